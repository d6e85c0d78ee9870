// FileManager: set-up, tear-down, key declarations and the key texts views order by.
#include <string>

#include "files/file_manager.h"
#include "files/file_manager_layouts.h"
#include "files/file_registry.h"
#include "files/heap_copy.h"
#include "platform/core/bind.h"
#include "platform/core/text.h"
#include "platform/storage/file.h"
#include "platform/storage/file_services.h"
#include "platform/storage/properties.h"

namespace quillet {

using detail::PropertyFlag;
using detail::PropertyNumber;
using qor::RowOf;

namespace {
// Attaches a manager to its file, takes it apart again and answers questions about its keys. Setup
// makes the four queues, whose rows pass through usage_, key_, copy_ and state_, and must run
// before DeclareKey, which adds a row for the key and a queue of its components. The key questions
// load that row through SelectKey and so change the shared key_. The record helpers at the end
// prefer an attached BUFFER to the file's own record.
constexpr std::size_t kOrderTextCapacity = 511;
}

FileManager::~FileManager() { Teardown(); }

void FileManager::Setup(qor::File& file, ErrorManager& errors) {
  // Must run while FILE still refers to the old file, which it unregisters; it also frees the
  // queues of an earlier set-up.
  Teardown();
  ERRORS = &errors;
  FILE = &file;
  INFO = qor::NEWqueue(detail::UsageLayout(), &usage_);
  KEYS = qor::NEWqueue(detail::KeyEntryLayout(), &key_);
  BUFFERS = qor::NEWqueue(detail::CopyLayout(), &copy_);
  SAVED = qor::NEWqueue(detail::StateLayout(), &state_);
  SKIPHELDRECORDS = 0;
  // Set again on each set-up, since OpenCore may have turned it read only.
  OPENMODE = qor::OpenMode::ReadWriteShared;
  CREATE = 1;
  LOCKRECOVER = 10;
  PRIMARYKEY = 0;
  // With this set, OpenFile only counts the open, and EnsureOpen opens the file at its first use.
  LAZYOPEN = 1;
  qor::StoreFixed(FILENAMEVALUE, sizeof FILENAMEVALUE, qor::FILE_GET_PROPERTY(file, qor::prop::FileName));
  RegisterFileManager(file, *this);
}

void FileManager::Teardown() {
  if (INFO == nullptr && KEYS == nullptr && BUFFERS == nullptr && SAVED == nullptr) return;
  if (FILE != nullptr) UnregisterFileManager(*FILE, *this);
  qor::DISPOSEqueue(INFO);
  if (KEYS != nullptr) {
    for (int k = 1; k <= qor::RECORDSqueue(*KEYS); ++k) {
      KeyEntry entry = KeyEntryAt(k);
      // The names are reached through the rows, so they are freed before the queue holding them,
      // and the component queues before KEYS.
      for (int c = 1; entry.FIELDS != nullptr && c <= qor::RECORDSqueue(*entry.FIELDS); ++c) {
        KeyComponent component = RowOf<KeyComponent>(entry.FIELDS, c);
        FreeHeapCopy(component.FIELDNAME);  // FIELD refers to the record and owns nothing
      }
      qor::DISPOSEqueue(entry.FIELDS);
    }
    qor::DISPOSEqueue(KEYS);
  }
  if (BUFFERS != nullptr) {
    for (int n = 1; n <= qor::RECORDSqueue(*BUFFERS); ++n) {
      BufferCopy copy = RowOf<BufferCopy>(BUFFERS, n);
      FreeHeapCopy(copy.BUFFER);
    }
    qor::DISPOSEqueue(BUFFERS);
  }
  qor::DISPOSEqueue(SAVED);
  HASAUTOINC = 0;
}

// `autoComponent` is the place of the numbered component, counted from 1, or 0 for none. One
// numbered key sets HASAUTOINC for the whole manager. Before Setup the call does nothing.
void FileManager::DeclareKey(qor::Key& key, std::uint8_t autoComponent, std::string_view description) {
  if (KEYS == nullptr || FILE == nullptr) return;
  key_ = KeyEntry{};
  key_.KEY = &key;
  qor::StoreFixed(key_.DESCRIPTION, sizeof key_.DESCRIPTION, description);
  key_.FIELDS = qor::NEWqueue(detail::ComponentLayout(), &component_);
  key_.AUTOINC = autoComponent;
  if (autoComponent != 0) HASAUTOINC = 1;
  key_.DUPS = PropertyFlag(qor::KEY_GET_PROPERTY(key, qor::prop::KeyDuplicates)) ? 1 : 0;
  key_.NOCASE = PropertyFlag(qor::KEY_GET_PROPERTY(key, qor::prop::KeyNoCase)) ? 1 : 0;
  // The row keeps the pointer to FIELDS, so the components added below still belong to it.
  qor::ADDqueue(*KEYS);
  if (PropertyFlag(qor::KEY_GET_PROPERTY(key, qor::prop::KeyPrimary))) {
    // Counted after the add: the third key declared gives 3, and 0 stays free to mean no primary
    // key.
    PRIMARYKEY = static_cast<std::uint8_t>(qor::RECORDSqueue(*KEYS));
  }
  const long long components = PropertyNumber(qor::KEY_GET_PROPERTY(key, qor::prop::KeyComponents));
  for (int i = 1; i <= components; ++i) {
    component_ = KeyComponent{};
    component_.ASCEND = PropertyFlag(qor::KEY_GET_PROPERTY(key, qor::prop::KeyComponentAscending, i)) ? 1 : 0;
    const int field = static_cast<int>(PropertyNumber(qor::KEY_GET_PROPERTY(key, qor::prop::KeyComponentField, i)));
    component_.FIELD = qor::WHAT(*FILE, field);
    const std::string label(qor::TrimRight(qor::FILE_GET_PROPERTY(*FILE, qor::prop::FieldLabel, field)));
    // Only text fields are upper-cased: the key's case rule means nothing for numbers.
    const bool upper = key_.NOCASE != 0 && component_.FIELD.isText();
    component_.FIELDNAME = HeapCopyTrimmed(upper ? "UPPER(" + label + ")" : label);
    qor::ADDqueue(*key_.FIELDS);
  }
}

// Finds the key by its address. A miss empties key_, so callers must test the answer before using
// key_.FIELDS.
bool FileManager::SelectKey(qor::Key& key) {
  for (int n = 1; KEYS != nullptr && n <= qor::RECORDSqueue(*KEYS); ++n) {
    if (KeyEntryAt(n).KEY == &key) {
      qor::GETqueueptr(*KEYS, n);
      return true;
    }
  }
  key_ = KeyEntry{};
  return false;
}

std::string FileManager::KeyOrderText(qor::Key* key, int first) {
  std::string text;
  if (key == nullptr || !SelectKey(*key)) return text;
  // A caseless text field CUS:Name followed by a descending CUS:Date gives
  // "UPPER(CUS:Name),-CUS:Date"; `first` = 2 gives "-CUS:Date", and 0 counts as 1.
  for (int n = first == 0 ? 1 : first; n <= qor::RECORDSqueue(*key_.FIELDS); ++n) {
    const KeyComponent component = RowOf<KeyComponent>(key_.FIELDS, n);
    if (!text.empty()) text += ',';
    if (component.ASCEND == 0) text += '-';
    text += component.FIELDNAME.view();
  }
  if (text.size() > kOrderTextCapacity) text.resize(kOrderTextCapacity);
  return text;
}

int FileManager::ComponentCount(qor::Key& key) { return SelectKey(key) ? qor::RECORDSqueue(*key_.FIELDS) : 0; }

// Answers the name as kept for ordering, so "UPPER(...)" is part of it for a caseless text field.
// The caller keeps n between 1 and ComponentCount.
std::string FileManager::ComponentName(qor::Key& key, int n) {
  if (!SelectKey(key)) return {};
  return std::string(RowOf<KeyComponent>(key_.FIELDS, n).FIELDNAME.view());
}

qor::FieldRef FileManager::ComponentField(qor::Key& key, int n) {
  if (!SelectKey(key)) return {};
  return RowOf<KeyComponent>(key_.FIELDS, n).FIELD;
}

void FileManager::ClearComponents(qor::Key& key, int first, int last, bool toHigh) {
  if (!SelectKey(key)) return;
  for (int n = first; n <= last && n <= qor::RECORDSqueue(*key_.FIELDS); ++n) {
    if (n < 1) continue;
    KeyComponent component = RowOf<KeyComponent>(key_.FIELDS, n);
    const bool ascending = component.ASCEND != 0;
    // `toHigh` means the far end in key order, not the highest value. Clearing with 1 gives the
    // highest value, which lies last in an ascending component but first in a descending one. So
    // `toHigh` with a descending component clears with 0, and without `toHigh` that component
    // clears with 1.
    component.FIELD.clear(toHigh == ascending ? 1 : 0);
  }
}

std::string FileManager::FileNameText() const {
  if (!FILENAME.empty()) return std::string(qor::TrimRight(FILENAME.text()));
  return std::string(qor::TrimRight(std::string_view(FILENAMEVALUE, sizeof FILENAMEVALUE)));
}

void FileManager::ExposeFields() {
  // A BUFFER with a start but no layout falls through to the file's own record here, though
  // RecordStart would still use it.
  if (BUFFER.layout != nullptr && BUFFER.start != nullptr) {
    qor::BindG(*BUFFER.layout, BUFFER.start);
  } else if (FILE != nullptr) {
    qor::BindG(FILE->layout(), FILE->record());
  }
}

KeyEntry FileManager::KeyEntryAt(int n) const { return RowOf<KeyEntry>(KEYS, n); }

qor::Key* FileManager::PrimaryKey() const { return PRIMARYKEY == 0 ? nullptr : KeyEntryAt(PRIMARYKEY).KEY; }

void* FileManager::RecordStart() const {
  if (BUFFER.start != nullptr) return BUFFER.start;
  return FILE != nullptr ? FILE->record() : nullptr;
}

// Tests BUFFER.start just as RecordStart does, so that size and address describe the same bytes;
// with neither buffer nor file the size is 0.
std::uint32_t FileManager::RecordSize() const {
  if (BUFFER.start != nullptr) return BUFFER.size;
  return FILE != nullptr ? FILE->layout().recordSize() : 0;
}

}  // namespace quillet
