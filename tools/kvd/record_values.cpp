/*
 * Moves the values of one record between CSV texts and the record buffer. FillRecord sends each
 * value of a row through the column map to its field and gathers errors and notes, while
 * RecordValues walks the fields in order and gives a text for each. Both treat whatever is not a
 * date as a text, so a layout has to pass CheckConvertible before either is used on it.
 */
#include "tools/kvd/record_values.h"

#include "platform/core/text.h"
#include "tools/kvd/date_text.h"
#include "tools/kvd/text_value.h"

namespace kvd {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Joins the pieces for a note, quoting characters but not the names of stray bytes: the pieces Ł
// and byte 0xC3 become "Ł" and byte 0xC3.
std::string ReplacedList(const std::vector<std::string>& replaced) {
  std::string list;
  for (std::size_t i = 0; i < replaced.size(); ++i) {
    if (i > 0) list += i + 1 == replaced.size() ? " and " : ", ";
    list += replaced[i].rfind("byte ", 0) == 0 ? replaced[i] : Quoted(replaced[i]);
  }
  return list;
}

// The notes for a text value of `column` that did not fit as it was (most fit: the
// column's name is looked up only for a note).
void NoteTextChanges(const TextStoring& storing, const ColumnMap& map, std::size_t column, std::size_t line,
                     std::vector<RowMessage>& notes) {
  if (storing.replaced.empty() && !storing.nul && !storing.cut) return;
  const std::string where = map.describe(column);
  if (!storing.replaced.empty()) {
    std::string text = where + ": " + ReplacedList(storing.replaced) + " not in Windows-1252, replaced by \"?\"";
    // The stored text is left to the cut note when there is one, so that a value both changed and
    // cut shows it once.
    if (!storing.cut) text += ": stored as " + Quoted(storing.storedUtf8);
    notes.push_back({line, std::move(text)});
  }
  if (storing.nul) {
    std::string text = where + ": NUL (byte 0x00), which a text cannot hold, replaced by \"?\"";
    if (!storing.cut) text += ": stored as " + Quoted(storing.storedUtf8);
    notes.push_back({line, std::move(text)});
  }
  if (storing.cut) {
    notes.push_back({line, where + ": " + std::to_string(storing.length) + " characters, more than the field's " +
                               std::to_string(storing.capacity) + ", cut: stored as " + Quoted(storing.storedUtf8)});
  }
}

}  // namespace

std::string CheckConvertible(const qor::RecordLayout& layout) {
  for (const auto& field : layout.fields()) {
    if (!qor::IsInlineText(field.type) && field.type != qor::FieldType::Date) {
      return "field " + field.label + " is neither a text nor a date, which kvd cannot convert";
    }
  }
  return {};
}

RowFilling FillRecord(const CsvRow& row, const ColumnMap& map, const qor::RecordLayout& layout, void* record) {
  RowFilling filling;
  qor::ClearRecord(layout, record);

  if (!row.problem.empty()) {
    filling.errors.push_back({row.line, row.problem});
    return filling;
  }
  // Has to come before the loop, which uses the position of a value as its column in the map.
  if (row.values.size() != map.columnCount()) {
    filling.errors.push_back({row.line, std::to_string(row.values.size()) +
                                            (row.values.size() == 1 ? " value" : " values") + ", but the header has " +
                                            std::to_string(map.columnCount()) + " columns"});
    return filling;
  }
  for (std::size_t column = 0; column < row.values.size(); ++column) {
    const int n = map.fieldOfColumn[column];
    // A quoted value may hold line breaks, so a value can be on a later line than the start of its
    // row; the row's line serves when the value has none of its own.
    const std::size_t line = column < row.valueLines.size() ? row.valueLines[column] : row.line;
    qor::FieldRef field = layout.ref(record, n);
    const std::string& value = row.values[column];
    if (field.type() == qor::FieldType::Date) {
      const DateReading reading = ReadDateText(value);
      if (!reading.dayNumber) {
        filling.errors.push_back({line, map.describe(column) + ": \"" + value + "\" is " + reading.problem});
        // Goes on to the next column, so that one pass reports every bad date of the row. The
        // record then holds the row's other values beside a cleared date, and is to be used only
        // when ok() is true.
        continue;
      }
      field.assignInteger(*reading.dayNumber);
    } else {
      NoteTextChanges(StoreUtf8Text(field, value), map, column, line, filling.notes);
    }
  }
  return filling;
}

std::vector<std::string> RecordValues(const qor::RecordLayout& layout, const void* record,
                                      std::vector<std::string>* problems) {
  std::vector<std::string> values;
  values.reserve(static_cast<std::size_t>(layout.fieldCount()));
  void* bytes = const_cast<void*>(record);  // only read through the references
  for (int n = 1; n <= layout.fieldCount(); ++n) {
    const qor::FieldRef field = layout.ref(bytes, n);
    if (field.type() == qor::FieldType::Date) {
      const auto day = static_cast<std::int32_t>(field.integer());
      if (auto text = DateTextOf(day)) {
        values.push_back(std::move(*text));
      } else {
        // Still adds a value, so that values[n - 1] belongs to field n whatever the field holds.
        values.push_back(std::to_string(day));
        if (problems) {
          problems->push_back(layout.field(n).label + " holds day number " + std::to_string(day) +
                              ", which is no date of years 1-9999; written as the number");
        }
      }
    } else {
      values.push_back(TextFieldAsUtf8(field));
    }
  }
  return values;
}

}  // namespace kvd
