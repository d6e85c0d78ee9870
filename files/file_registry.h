// FileRegistry: the program-wide list that maps each runtime file to its FileManager,
// so that code holding only a runtime file (the view manager, which gets its files from
// the view) can find the file's manager.
//
// Entries are kept in FILELABEL order; the label identifies a runtime file
// (qor::File::label()). One manager per file is expected; when two are registered for
// one file, FindFileManager answers the one registered first.
//
// Thread safe: every operation takes the registry's lock.
#pragma once

#include <cstdint>

namespace qor {
class File;
}

namespace quillet {

class FileManager;

// Record of the registry queue.
struct RegistryEntry {
  std::int32_t FILELABEL = 0;
  FileManager* FILEMANAGER = nullptr;
};

// The number that identifies a runtime file in the registry.
std::int32_t FileLabelOf(const qor::File& file);

// Adds (file, manager) in label order.
void RegisterFileManager(qor::File& file, FileManager& manager);
// Removes the entry of `manager` for `file`, when there is one.
void UnregisterFileManager(qor::File& file, FileManager& manager);
// The manager registered for `file`, or nullptr.
FileManager* FindFileManager(const qor::File& file);
// Number of entries (for shutdown checks and tests).
int RegisteredFileManagers();
// Empties the registry; the program does it once, at its end.
void EmptyFileRegistry();

}  // namespace quillet
