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
//   storage_station browse PATH SECONDS   page through a view of the file in name order, both ways,
//                                         for SECONDS (0: until stdin closes); prints "browsing" after
//                                         the first page, then "browsed PAGES" at the end, or
//                                         "error CODE MESSAGE" at the first error other than 33
//   storage_station count PATH CODE SECONDS  for SECONDS add 1 to the AGE of record CODE under a
//                                         hold, again and again, and rewrite other records watched;
//                                         prints "counted INCREMENTS HELD CHANGED" (the 43s and 89s
//                                         met), or "error CODE MESSAGE" at any other error
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "person_file.h"
#include "platform/storage/transactions.h"
#include "platform/storage/view.h"

namespace {

using storage_test::PersonFile;

void Say(const std::string& line) { std::cout << line << std::endl; }

void WaitForStdinToClose() {
  std::string ignored;
  while (std::getline(std::cin, ignored)) {
  }
}

bool StdinClosed() {
  pollfd input{0, POLLIN, 0};
  if (::poll(&input, 1, 0) <= 0) return false;
  char byte;
  return ::read(0, &byte, 1) <= 0;
}

// Whether the time of a command given `seconds` (0: until stdin closes) is up.
class Until {
 public:
  explicit Until(int seconds)
      : seconds_(seconds), end_(std::chrono::steady_clock::now() + std::chrono::seconds(seconds)) {}
  bool over() const { return seconds_ > 0 ? std::chrono::steady_clock::now() >= end_ : StdinClosed(); }

 private:
  int seconds_;
  std::chrono::steady_clock::time_point end_;
};

int SayError() {
  Say("error " + std::to_string(qor::ERRCODE()) + " " + qor::FILEERRORMSG());
  return 1;
}

// Pages of 10 through the file in name order, down and up at random, as a browse list does.
int Browse(PersonFile& people, int seconds) {
  qor::View view(people.file);
  qor::FILE_OPEN(view);
  qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, "UPPER(PER:NAME)");
  qor::FILE_BUFFER(view, 10, 2, 1, 1);
  if (qor::ERRCODE() != 0) return SayError();
  std::mt19937 random(static_cast<unsigned>(::getpid()));
  long pages = 0;
  bool forward = true;
  qor::VIEW_SETvl(view, 0);
  for (Until until(seconds); !until.over();) {
    for (int row = 0; row < 10; ++row) {
      forward ? qor::FILE_NEXT(view) : qor::FILE_PREV(view);
      if (qor::ERRCODE() == qor::err::NoRecord) {
        qor::VIEW_SETvl(view, 0);
        break;
      }
      if (qor::ERRCODE() != 0) return SayError();
    }
    if (pages++ == 0) Say("browsing");
    if (random() % 4 == 0) forward = !forward;
    if (random() % 4 == 0) {  // the thumb or a locator: somewhere else
      qor::StoreFixed(people.record.NAME, sizeof people.record.NAME,
                      std::string(1, static_cast<char>('A' + random() % 26)));
      qor::VIEW_SETvl(view, 1);
    }
  }
  Say("browsed " + std::to_string(pages));
  return 0;
}

// Adds 1 to record `code`'s AGE under a hold, again and again, and rewrites other records
// watched; a 43 or 89 is counted and the step tried again later.
int Count(PersonFile& people, const std::string& code, int seconds) {
  std::mt19937 random(static_cast<unsigned>(::getpid()));
  long increments = 0, held = 0, changed = 0;
  for (Until until(seconds); !until.over();) {
    people.setAtCode(code);
    qor::FILE_HOLDf(people.file);
    qor::FILE_NEXT(people.file);
    if (qor::ERRCODE() == qor::err::RecordHeld) {
      ++held;
      continue;
    }
    if (qor::ERRCODE() != 0) return SayError();
    people.record.AGE += 1;
    qor::FILE_PUTf(people.file);
    if (qor::ERRCODE() != 0) return SayError();
    ++increments;
    // Another record, read watched and rewritten: 89 when the other writer was quicker.
    people.setAtCode("w" + std::to_string(random() % 20));
    qor::FILE_WATCH(people.file);
    qor::FILE_NEXT(people.file);
    if (qor::ERRCODE() != 0) return SayError();
    people.record.SCORE += 1;
    qor::FILE_PUTf(people.file);
    if (qor::ERRCODE() == qor::err::RecordChanged) {
      ++changed;
    } else if (qor::ERRCODE() != 0 && qor::ERRCODE() != qor::err::RecordHeld) {
      return SayError();
    }
  }
  Say("counted " + std::to_string(increments) + " " + std::to_string(held) + " " + std::to_string(changed));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string command = argv[1];
  PersonFile people(argv[2]);
  qor::FILE_OPEN(people.file,
                 command == "exclusive" ? qor::OpenMode::ReadWriteExclusive : qor::OpenMode::ReadWriteShared);
  if (qor::ERRCODE() != 0) {
    Say("open failed " + std::to_string(qor::ERRCODE()) + " " + qor::FILEERRORMSG());
    return 3;
  }
  if (command == "exclusive") {
    Say("exclusive");
    WaitForStdinToClose();
    return 0;
  }
  if (command == "browse" && argc == 4) return Browse(people, std::atoi(argv[3]));
  if (command == "count" && argc == 5) return Count(people, argv[3], std::atoi(argv[4]));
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
      qor::FILE_OPEN(other->file, qor::OpenMode::ReadWriteShared);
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
