// files_station: another station on the test files, run as a separate process by the
// record-access tests. Each command opens a file, does one thing to it and, when it keeps
// something (a hold, an exclusive open, an open transaction), prints "ready" and keeps
// it until its standard input is closed.
//
//   files_station exclusive PATH                      the ticket file, denying all others
//   files_station hold-ticket PATH NUMBER             holds ticket NUMBER
//   files_station hold-parent PATH ID                 holds parent ID
//   files_station change-ticket PATH NUMBER CITY      rewrites ticket NUMBER's city
//   files_station rename-parent PATH ID NAME          rewrites parent ID's name
//   files_station pending-line PATH CUSTOMER LINE CODE MILLIS
//        adds an order line inside a transaction, prints "ready", commits MILLIS later
//
// Exit code 0 on success, 2 with the runtime's error on standard error otherwise.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "platform/core/error_state.h"
#include "platform/storage/file_services.h"
#include "platform/storage/properties.h"
#include "platform/storage/transactions.h"
#include "tests/files/test_files.h"

namespace {

using namespace files_test;

int Fail(const std::string& what) {
  std::cerr << what << ": " << qor::ERRCODE() << " " << qor::ERROR() << " " << qor::FILEERRORMSG() << "\n";
  return 2;
}

bool Ok() { return qor::ERRCODE() == 0; }

void Ready() { std::cout << "ready" << std::endl; }

// Keeps what the command took until the test closes our standard input.
void WaitForRelease() {
  char byte;
  while (::read(STDIN_FILENO, &byte, 1) > 0) {
  }
}

template <typename Record>
bool ReadHeld(DeclaredFile<Record>& f, std::int32_t Record::*field, std::int32_t value) {
  f.record.*field = value;
  qor::FILE_SETkk(f.key(1), f.key(1));
  qor::FILE_HOLDf(f.file);
  qor::FILE_NEXT(f.file);
  return Ok() && f.record.*field == value;
}

int Run(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string command = argv[1];
  const std::string path = argv[2];
  if (command == "exclusive") {
    DeclaredFile<Ticket> tickets(TicketDeclaration(path));
    qor::FILE_OPEN(tickets.file, qor::OpenMode::ReadWriteExclusive);
    if (!Ok()) return Fail("open");
    Ready();
    WaitForRelease();
    return 0;
  }
  if (command == "hold-ticket" && argc == 4) {
    DeclaredFile<Ticket> tickets(TicketDeclaration(path));
    qor::FILE_OPEN(tickets.file, qor::OpenMode::ReadWriteShared);
    if (!Ok()) return Fail("open");
    if (!ReadHeld(tickets, &Ticket::NUMBER, std::atoi(argv[3]))) return Fail("hold");
    Ready();
    WaitForRelease();
    return 0;
  }
  if (command == "hold-parent" && argc == 4) {
    DeclaredFile<Parent> parents(ParentDeclaration(path));
    qor::FILE_OPEN(parents.file, qor::OpenMode::ReadWriteShared);
    if (!Ok()) return Fail("open");
    if (!ReadHeld(parents, &Parent::ID, std::atoi(argv[3]))) return Fail("hold");
    Ready();
    WaitForRelease();
    return 0;
  }
  if (command == "change-ticket" && argc == 5) {
    DeclaredFile<Ticket> tickets(TicketDeclaration(path));
    qor::FILE_OPEN(tickets.file, qor::OpenMode::ReadWriteShared);
    if (!Ok()) return Fail("open");
    tickets.record.NUMBER = std::atoi(argv[3]);
    qor::FILE_SETkk(tickets.key(1), tickets.key(1));
    qor::FILE_NEXT(tickets.file);
    if (!Ok()) return Fail("read");
    Store(tickets.record.CITY, argv[4]);
    qor::FILE_PUTf(tickets.file);
    if (!Ok()) return Fail("rewrite");
    return 0;
  }
  if (command == "rename-parent" && argc == 5) {
    DeclaredFile<Parent> parents(ParentDeclaration(path));
    qor::FILE_OPEN(parents.file, qor::OpenMode::ReadWriteShared);
    if (!Ok()) return Fail("open");
    parents.record.ID = std::atoi(argv[3]);
    qor::FILE_SETkk(parents.key(1), parents.key(1));
    qor::FILE_NEXT(parents.file);
    if (!Ok() || parents.record.ID != std::atoi(argv[3])) return Fail("read");
    Store(parents.record.NAME, argv[4]);
    qor::FILE_PUTf(parents.file);
    if (!Ok()) return Fail("rewrite");
    return 0;
  }
  if (command == "pending-line" && argc == 7) {
    DeclaredFile<OrderLine> lines(OrderLineDeclaration(path));
    qor::FILE_OPEN(lines.file, qor::OpenMode::ReadWriteShared);
    if (!Ok()) return Fail("open");
    qor::FILE_SET_PROPERTY(lines.file, qor::prop::Transaction, 0, "1");
    if (!Ok()) return Fail("enlist");
    qor::LOGOUT(2);
    if (!Ok()) return Fail("logout");
    qor::FILE_CLEAR(lines.file);
    lines.record.CUSTOMER = std::atoi(argv[3]);
    lines.record.LINE = std::atoi(argv[4]);
    Store(lines.record.ITEM, "other");
    Store(lines.record.CODE, argv[5]);
    qor::FILE_ADDf(lines.file);
    if (!Ok()) return Fail("add");
    Ready();
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[6])));
    qor::COMMIT();
    if (!Ok()) return Fail("commit");
    return 0;
  }
  std::cerr << "unknown command\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) { return Run(argc, argv); }
