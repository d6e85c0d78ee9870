// Another station of the storage tests: a separate process that uses the test file while
// the test process does. Each command prints what it did on one line and flushes, so the
// test can wait for that moment; the test ends it (stdin closed, or SIGKILL).
//
//   storage_station exclusive PATH        open PATH denying all others (0x12), print "exclusive", wait
//                                         for stdin to close
//   storage_station hold PATH CODE        hold the record CODE, print "held", wait for stdin to close
//   storage_station put PATH CODE NAME    rewrite record CODE's name, print and exit with ERRCODE()
//   storage_station pending PATH          add a record in an open transaction, print "pending",
//                                         wait for stdin to close, then commit
//   storage_station writer PATH N FIRST   transactions forever from number FIRST, each adding N records whose
//                                         CITY names the transaction; prints "committed T"
//   storage_station pair PATH OTHER N FIRST   as writer, each transaction adding N records to
//                                         PATH and N to the file OTHER
//   storage_station trywrite PATH         print "write free" when a transaction can begin at once,
//                                         else "write busy"
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "person_file.h"
#include "platform/storage/transactions.h"

namespace {

using storage_test::PersonFile;

void Say(const std::string& line) {
  std::cout << line << std::endl;
}

void WaitForStdinToClose() {
  std::string ignored;
  while (std::getline(std::cin, ignored)) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string command = argv[1];
  PersonFile people(argv[2]);
  qor::FILE_OPEN(people.file, command == "exclusive" ? 0x12 : 0x42);
  if (qor::ERRCODE() != 0) {
    Say("open failed " + std::to_string(qor::ERRCODE()) + " " + qor::FILEERRORMSG());
    return 3;
  }
  if (command == "exclusive") {
    Say("exclusive");
    WaitForStdinToClose();
    return 0;
  }
  if (command == "hold" && argc == 4) {
    people.setAtCode(argv[3]);
    qor::FILE_HOLDf(people.file);
    qor::FILE_NEXT(people.file);
    Say(qor::ERRCODE() == 0 ? "held" : "hold failed " + std::to_string(qor::ERRCODE()));
    WaitForStdinToClose();
    return 0;
  }
  if (command == "put" && argc == 5) {
    people.setAtCode(argv[3]);
    qor::FILE_NEXT(people.file);
    if (qor::ERRCODE() != 0) return 4;
    qor::StoreFixed(people.record.NAME, sizeof people.record.NAME, argv[4]);
    qor::FILE_PUTf(people.file);
    Say("put " + std::to_string(qor::ERRCODE()));
    return qor::ERRCODE();
  }
  if (command == "trywrite") {
    qor::FILE_SET_PROPERTY(people.file, qor::prop::Transaction, 0, "1");
    qor::LOGOUT(0, nullptr);
    const bool free = qor::ERRCODE() == 0;
    if (free) qor::ROLLBACK();
    Say(free ? "write free" : "write busy");
    return 0;
  }
  if (command == "pending") {
    qor::FILE_SET_PROPERTY(people.file, qor::prop::Transaction, 0, "1");
    qor::LOGOUT(2, nullptr);
    people.add("Pending", "P", 1, "pending");
    Say(qor::ERRCODE() == 0 ? "pending" : "pending failed " + qor::FILEERRORMSG());
    WaitForStdinToClose();
    qor::COMMIT();
    return qor::ERRCODE();
  }
  const bool pair = command == "pair" && argc == 6;
  if ((command == "writer" && argc == 5) || pair) {
    std::unique_ptr<PersonFile> other;
    if (pair) {
      other = std::make_unique<PersonFile>(argv[3]);
      qor::FILE_OPEN(other->file, 0x42);
      if (qor::ERRCODE() != 0) {
        Say("open failed " + std::to_string(qor::ERRCODE()) + " " + qor::FILEERRORMSG());
        return 3;
      }
    }
    const int perTransaction = std::stoi(argv[pair ? 4 : 3]);
    for (int transaction = std::stoi(argv[pair ? 5 : 4]);; ++transaction) {
      qor::FILE_SET_PROPERTY(people.file, qor::prop::Transaction, 0, "1");
      if (other) qor::FILE_SET_PROPERTY(other->file, qor::prop::Transaction, 0, "1");
      qor::LOGOUT(5, nullptr);
      if (qor::ERRCODE() != 0) {
        Say("logout failed " + qor::FILEERRORMSG());
        return 5;
      }
      for (int i = 0; i < perTransaction; ++i) {
        const std::string code = std::to_string(transaction) + "-" + std::to_string(i);
        for (PersonFile* file : {&people, other.get()}) {
          if (file && !file->add("W" + code, "T" + std::to_string(transaction), transaction, code)) {
            Say("add failed " + qor::FILEERRORMSG());
            return 6;
          }
        }
      }
      qor::COMMIT();
      if (qor::ERRCODE() != 0) {
        Say("commit failed " + qor::FILEERRORMSG());
        return 7;
      }
      Say("committed " + std::to_string(transaction));
    }
  }
  return 2;
}
