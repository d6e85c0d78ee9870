// File and Key: the runtime's objects for one declared keyed file and its keys.
//
// A File is made once from its declaration (FileDecl) over a record buffer that the
// program owns; it then lives as long as the program. Opening, reading and writing are the
// runtime's calls in file_services.h; a File only carries the declaration, the buffer, its
// keys and the driver's state of the open file. A Key belongs to its File and is reached
// through it (file.key(1)).
//
// Thread safety: a File and its keys are used by one thread at a time (the runtime keeps
// one instance for all threads, file property 31893 reads 0); callers that share a file
// between threads serialise their calls. Files and keys are not copyable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/file_decl.h"

namespace qor {

class File;

class Key {
 public:
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  File& file() const { return *file_; }
  int number() const { return number_; }  // 1-based position among the file's keys
  const KeyDecl& declaration() const;

 private:
  friend class File;
  Key(File& file, int number) : file_(&file), number_(number) {}
  File* file_;
  int number_;
};

class File {
 public:
  // A file of `decl` whose record buffer is `record` (decl.layout.recordSize() bytes,
  // owned by the caller, outliving the File). The declaration is checked when the file is
  // bound to its driver (BindDriver), not here.
  File(FileDecl decl, void* record);
  ~File();  // closes the file when it is still open
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  const FileDecl& declaration() const { return decl_; }
  const RecordLayout& layout() const { return decl_.layout; }
  void* record() const { return record_; }

  // The file's keys: the declared ones (declaration().keys), then the orders declared in
  // the file itself as its driver found them when it last opened, checked or rebuilt it
  // (declared_orders.h). A Key lives as long as its File; a key number past keyCount()
  // (an order that a later open no longer found) has an empty declaration.
  int keyCount() const;
  Key& key(int n) const;                       // 1-based, up to keyCount()
  Key* findKey(std::string_view label) const;  // ignoring case; nullptr when none
  // Makes the Keys of orders the driver found in the file (called by the driver).
  void adoptKeys();

  // The name the next FILE_OPEN or FILE_CREATE uses (the declaration's name until set).
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // A number that identifies this file among all files of the process (never 0).
  std::int32_t label() const { return label_; }

  // The driver's state of this file; only the storage library looks inside.
  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  FileDecl decl_;
  void* record_;
  std::vector<std::unique_ptr<Key>> keys_;
  std::string name_;
  std::int32_t label_;
  std::unique_ptr<Impl> impl_;
};

// The file whose label() is `label`, or nullptr (a file no longer exists after its
// destruction). Thread safe.
File* FindFile(std::int32_t label);

}  // namespace qor
