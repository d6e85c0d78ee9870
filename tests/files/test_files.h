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
#include "tests/support/declaration_builder.h"

namespace files_test {

using qor::testing::DeclarationBuilder;
using qor::testing::kDuplicates;
using qor::testing::kNoCase;
using qor::testing::kPrimary;
using qor::testing::kUnique;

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
  return DeclarationBuilder::Of<Ticket>(path, "TIC")
      .field("NUMBER", &Ticket::NUMBER)
      .field("NAME", &Ticket::NAME)
      .field("CITY", &Ticket::CITY)
      .key("BY_NUMBER", {{1, true}}, kPrimary)
      .key("BY_NAME", {{2, true}}, kDuplicates | kNoCase)
      .key("BY_CITY", {{3, true}, {1, false}}, kDuplicates | kNoCase)
      .memo("NOTES", 40);
}

inline qor::FileDecl OrderLineDeclaration(const std::string& path) {
  return DeclarationBuilder::Of<OrderLine>(path, "LIN")
      .field("CUSTOMER", &OrderLine::CUSTOMER)
      .field("LINE", &OrderLine::LINE)
      .field("ITEM", &OrderLine::ITEM)
      .field("CODE", &OrderLine::CODE)
      .key("BY_CUSTOMER", {{1, true}, {2, true}}, kUnique)
      .key("BY_CODE", {{4, true}}, kUnique);
}

inline qor::FileDecl ParentDeclaration(const std::string& path) {
  return DeclarationBuilder::Of<Parent>(path, "PAR")
      .field("ID", &Parent::ID)
      .field("NAME", &Parent::NAME)
      .key("BY_ID", {{1, true}}, kPrimary);
}

inline qor::FileDecl ChildDeclaration(const std::string& path) {
  return DeclarationBuilder::Of<Child>(path, "CHI")
      .field("PARENTID", &Child::PARENTID)
      .field("LINE", &Child::LINE)
      .field("NAME", &Child::NAME)
      .key("BY_PARENT", {{1, true}, {2, true}}, kPrimary);
}

inline qor::FileDecl GrandchildDeclaration(const std::string& path) {
  return DeclarationBuilder::Of<Grandchild>(path, "GRA")
      .field("CHILDPARENT", &Grandchild::CHILDPARENT)
      .field("CHILDLINE", &Grandchild::CHILDLINE)
      .field("SEQ", &Grandchild::SEQ)
      .field("NAME", &Grandchild::NAME)
      .key("BY_CHILD", {{1, true}, {2, true}, {3, true}}, kDuplicates);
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
