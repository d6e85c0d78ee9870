// The records a FileManager keeps in its queues: declared keys and their components,
// per-thread usage, saved buffer copies and saved file states. Each is a plain record of
// a queue (copied as bytes), so the heap texts they refer to are owned by the manager
// that made them and freed by it.
#pragma once

#include <cstdint>

#include "platform/core/field_ref.h"
#include "platform/core/field_types.h"
#include "platform/core/queue.h"
#include "platform/storage/file_services.h"

namespace qor {
class Key;
}

namespace quillet {

// The record buffer of a file: where it starts, its layout and its size in bytes.
struct RecordBufferRef {
  void* start = nullptr;
  const qor::RecordLayout* layout = nullptr;
  std::uint32_t size = 0;
};

// One component of a declared key (record of KeyEntry::FIELDS).
struct KeyComponent {
  qor::FieldRef FIELD;      // the record field of this component
  qor::TextRef FIELDNAME;   // its term in an order text ("PER:NAME", "UPPER(PER:NAME)"); heap
  std::uint8_t ASCEND = 0;  // the component sorts ascending
};

// One declared key (record of KEYS).
struct KeyEntry {
  qor::Key* KEY = nullptr;
  char DESCRIPTION[80] = {};     // blank-padded; fills "%Message" of the duplicate-key error
  qor::Queue* FIELDS = nullptr;  // KeyComponent records in key order; owned by the manager
  std::uint8_t AUTOINC = 0;      // number of the auto-numbered component, 0 none
  std::uint8_t DUPS = 0;         // duplicates allowed
  std::uint8_t NOCASE = 0;       // letter case ignored
};

// The use of the file by one thread, or by all threads when the runtime keeps one
// instance of the file for all of them (record of INFO).
struct FileUsage {
  std::int32_t ID = 0;           // thread number, or 1 for all threads
  std::uint8_t USED = 0;         // the runtime's open has happened
  std::uint16_t OPENED = 0;      // OpenFile calls not yet matched by CloseFile
  std::uint8_t ATEOF = 0;        // the last forward read hit the end of the file
  std::uint8_t AUTOINCDONE = 0;  // a record was added in advance by auto-numbering
  std::uint8_t LASTERROR = 0;    // error id last noted
};

// A saved copy of the record buffer or of one memo part (record of BUFFERS).
struct BufferCopy {
  std::int32_t ID = 0;  // copy id; memo part i of copy id is id + i
  qor::TextRef BUFFER;  // the saved bytes without trailing spaces, at least one; heap
};

// A saved file state (record of SAVED).
struct FileState {
  std::uint16_t BUFFER = 0;                     // id of the BufferCopy taken with the state
  std::uint16_t ID = 0;                         // state id
  std::uint8_t WHELD = 0;                       // the current record was held
  std::uint8_t WWATCH = 0;                      // the current record was watched
  char POS[qor::kMostPositionLength + 1] = {};  // position of the current record, zero-terminated
  qor::Key* KEY = nullptr;                      // the key the file read by; null for the file's own order
};

}  // namespace quillet
