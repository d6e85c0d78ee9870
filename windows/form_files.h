// What a window controller needs of the files of an update form: the file managers
// whose record buffers the form saves (FILES entries) and the form's primary file
// (PRIMARY, a related-files manager). The file managers of files/ implement them.
//
// Only the operations the controller's tear-down needs are here: dropping a saved
// buffer copy. The completion and close of update forms extend these interfaces with
// the record operations they use.
#pragma once

#include <cstdint>

namespace quillet {

// A file manager that keeps saved copies of its record buffer.
class FormBufferFile {
 public:
  // Puts the saved copy `copyId` back into the record buffer (apply true) or only drops
  // it (apply false); `copyId` is set to 0. A copy id of 0 names no copy.
  virtual void ReinstateBuffer(std::uint16_t& copyId, bool apply) = 0;

 protected:
  ~FormBufferFile() = default;
};

// The primary file of a form: a related-files manager and its own file manager.
class FormPrimaryFile {
 public:
  // The primary file's file manager (the related-files manager's ME); null when none.
  virtual FormBufferFile* PrimaryFileManager() = 0;

 protected:
  ~FormPrimaryFile() = default;
};

}  // namespace quillet
