// The declarations of the tests' files, built in one expression where a FileDecl would take
// a statement per part and a label would repeat its prefix on every line:
//
//   qor::FileDecl decl = DeclarationBuilder::Of<Ticket>(path, "TIC")
//                            .field("NUMBER", &Ticket::NUMBER)
//                            .field("NAME", &Ticket::NAME)
//                            .key("BY_NUMBER", {{1, true}}, kPrimary)
//                            .key("BY_NAME", {{2, true}}, kDuplicates | kNoCase)
//                            .memo("NOTES", 40);
//
// Fields, keys and memos are labelled PREFIX:NAME and numbered in the order they are added;
// a key's components name fields by those numbers. Nothing is checked here: a test of an
// unsound declaration builds one as it likes and the driver says what is wrong.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/record_layout.h"
#include "platform/storage/file_decl.h"

namespace qor::testing {

// What a key allows, or-ed together; kUnique (none of them) is a unique key.
enum KeyFlags : unsigned {
  kUnique = 0,
  kDuplicates = 1u << 0,  // several records may share one key value
  kNoCase = 1u << 1,      // texts compare upper-cased
  kPrimary = 1u << 2,     // the file's primary key
};

class DeclarationBuilder {
 public:
  // A declaration of the file at `path` whose records are `Record`s and whose labels begin
  // with `prefix`; no fields yet.
  template <typename Record>
  static DeclarationBuilder Of(std::string path, std::string prefix) {
    FileDecl decl;
    decl.name = std::move(path);
    decl.prefix = std::move(prefix);
    decl.layout = RecordLayout::Of<Record>();
    return DeclarationBuilder(std::move(decl));
  }
  // `base` (the program's own declaration, say) for the file at `path`, to add to.
  DeclarationBuilder(FileDecl base, std::string path) : decl_(std::move(base)) { decl_.name = std::move(path); }

  // The next field: PREFIX:`name`, the member `member` of the record.
  template <typename Record, typename Member>
  DeclarationBuilder& field(std::string_view name, Member Record::*member) {
    decl_.layout.add(label(name), member);
    return *this;
  }
  // The next key: PREFIX:`name` over `components`, allowing what `flags` say.
  DeclarationBuilder& key(std::string_view name, std::vector<KeyComponentDecl> components, unsigned flags) {
    decl_.keys.push_back({label(name), std::move(components), (flags & kDuplicates) != 0, (flags & kNoCase) != 0,
                          (flags & kPrimary) != 0});
    return *this;
  }
  // The next memo part: PREFIX:`name`, up to `size` characters.
  DeclarationBuilder& memo(std::string_view name, std::uint32_t size) {
    decl_.memos.push_back({label(name), size});
    return *this;
  }
  // The text fields (1-based) a new file gets a search index over.
  DeclarationBuilder& searchOver(std::vector<int> fields) {
    decl_.searchFields = std::move(fields);
    return *this;
  }

  const FileDecl& decl() const { return decl_; }
  operator FileDecl() const { return decl_; }  // NOLINT(google-explicit-constructor): the builder stands for its result

 private:
  explicit DeclarationBuilder(FileDecl decl) : decl_(std::move(decl)) {}
  std::string label(std::string_view name) const { return decl_.prefix + ":" + std::string(name); }

  FileDecl decl_;
};

}  // namespace qor::testing
