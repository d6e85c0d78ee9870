// The declared files of the record-access tests, shared by the tests and by the
// files_station helper (which plays another station on the same files):
//   Ticket     NUMBER (unique primary, auto-numbered in the tests), NAME, CITY, a memo
//   OrderLine  CUSTOMER + LINE (unique, the line auto-numbered), ITEM, CODE (unique)
//   Parent / Child / Grandchild: three levels linked by ID, (PARENTID, LINE) and
//   (CHILDPARENT, CHILDLINE), for the related-files tests.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/text.h"
#include "platform/storage/file.h"
#include "platform/storage/file_decl.h"

namespace files_test {

#pragma pack(push, 1)
struct Ticket {
  std::int32_t NUMBER;
  char NAME[16];
  char CITY[12];
};
struct OrderLine {
  std::int32_t CUSTOMER;
  std::int32_t LINE;
  char ITEM[12];
  char CODE[8];
};
struct Parent {
  std::int32_t ID;
  char NAME[12];
};
struct Child {
  std::int32_t PARENTID;
  std::int32_t LINE;
  char NAME[12];
};
struct Grandchild {
  std::int32_t CHILDPARENT;
  std::int32_t CHILDLINE;
  std::int32_t SEQ;
  char NAME[12];
};
#pragma pack(pop)

inline qor::FileDecl TicketDeclaration(const std::string& path) {
  qor::FileDecl decl;
  decl.name = path;
  decl.prefix = "TIC";
  decl.layout = qor::RecordLayout::Of<Ticket>()
                    .add("TIC:NUMBER", &Ticket::NUMBER)
                    .add("TIC:NAME", &Ticket::NAME)
                    .add("TIC:CITY", &Ticket::CITY);
  decl.keys.push_back({"TIC:BY_NUMBER", {{1, true}}, false, false, true});
  decl.keys.push_back({"TIC:BY_NAME", {{2, true}}, true, true, false});
  decl.keys.push_back({"TIC:BY_CITY", {{3, true}, {1, false}}, true, true, false});
  decl.memos.push_back({"TIC:NOTES", 40});
  return decl;
}

inline qor::FileDecl OrderLineDeclaration(const std::string& path) {
  qor::FileDecl decl;
  decl.name = path;
  decl.prefix = "LIN";
  decl.layout = qor::RecordLayout::Of<OrderLine>()
                    .add("LIN:CUSTOMER", &OrderLine::CUSTOMER)
                    .add("LIN:LINE", &OrderLine::LINE)
                    .add("LIN:ITEM", &OrderLine::ITEM)
                    .add("LIN:CODE", &OrderLine::CODE);
  decl.keys.push_back({"LIN:BY_CUSTOMER", {{1, true}, {2, true}}, false, false, false});
  decl.keys.push_back({"LIN:BY_CODE", {{4, true}}, false, false, false});
  return decl;
}

inline qor::FileDecl ParentDeclaration(const std::string& path) {
  qor::FileDecl decl;
  decl.name = path;
  decl.prefix = "PAR";
  decl.layout = qor::RecordLayout::Of<Parent>().add("PAR:ID", &Parent::ID).add("PAR:NAME", &Parent::NAME);
  decl.keys.push_back({"PAR:BY_ID", {{1, true}}, false, false, true});
  return decl;
}

inline qor::FileDecl ChildDeclaration(const std::string& path) {
  qor::FileDecl decl;
  decl.name = path;
  decl.prefix = "CHI";
  decl.layout = qor::RecordLayout::Of<Child>()
                    .add("CHI:PARENTID", &Child::PARENTID)
                    .add("CHI:LINE", &Child::LINE)
                    .add("CHI:NAME", &Child::NAME);
  decl.keys.push_back({"CHI:BY_PARENT", {{1, true}, {2, true}}, false, false, true});
  return decl;
}

inline qor::FileDecl GrandchildDeclaration(const std::string& path) {
  qor::FileDecl decl;
  decl.name = path;
  decl.prefix = "GRA";
  decl.layout = qor::RecordLayout::Of<Grandchild>()
                    .add("GRA:CHILDPARENT", &Grandchild::CHILDPARENT)
                    .add("GRA:CHILDLINE", &Grandchild::CHILDLINE)
                    .add("GRA:SEQ", &Grandchild::SEQ)
                    .add("GRA:NAME", &Grandchild::NAME);
  decl.keys.push_back({"GRA:BY_CHILD", {{1, true}, {2, true}, {3, true}}, true, false, false});
  return decl;
}

// A declared file over a record buffer of its own.
template <typename Record>
struct DeclaredFile {
  DeclaredFile(qor::FileDecl decl) : file(std::move(decl), &record) {}
  Record record{};
  qor::File file;
  qor::Key& key(int n) { return file.key(n); }
};

inline std::string Trimmed(const char* field, std::size_t size) {
  return std::string(qor::TrimRight(std::string_view(field, size)));
}

template <std::size_t N>
void Store(char (&field)[N], std::string_view value) {
  qor::StoreFixed(field, N, value);
}

}  // namespace files_test
