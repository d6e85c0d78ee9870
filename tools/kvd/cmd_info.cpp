// kvd info.
#include <iomanip>
#include <sstream>

#include "platform/storage/file_check.h"
#include "platform/storage/file_decl.h"
#include "tools/kvd/commands.h"
#include "tools/kvd/data_file_access.h"
#include "tools/kvd/index_listing.h"
#include "tools/kvd/progress.h"

namespace kvd {

namespace {

// The file's keys: the declared ones, then the orders declared in the file.
void WriteDeclaration(const qor::File& file, std::ostream& out) {
  // Keys, orders and memos are printed in the layout's terms: a key component holds a field
  // number, which layout.field() turns into the label shown in the field table.
  const qor::FileDecl& decl = file.declaration();
  const qor::RecordLayout& layout = decl.layout;
  out << "driver    " << decl.driver << ", field prefix " << decl.prefix << '\n';
  out << "record    " << layout.recordSize() << " bytes, " << layout.fieldCount() << " fields\n";
  out << "  field  label              type   offset  size\n";
  // Fields are numbered from 1, so the loop includes fieldCount(). std::setw holds for one value
  // only and is repeated, while std::left stays in force until std::right: label and type line up
  // on the left, the numbers on the right.
  for (int n = 1; n <= layout.fieldCount(); ++n) {
    const qor::FieldDecl& field = layout.field(n);
    out << "  " << std::setw(5) << n << "  " << std::left << std::setw(17) << field.label << "  " << std::setw(5)
        << qor::FieldTypeName(field.type) << std::right << "  " << std::setw(6) << field.offset << "  " << std::setw(4)
        << field.size << '\n';
  }
  // keyCount() takes in the orders too, and they come after the declared keys: with 2 keys in the
  // declaration and keyCount() 3, entry 3 is printed as an order.
  for (int n = 1; n <= file.keyCount(); ++n) {
    const qor::KeyDecl& key = file.key(n).declaration();
    out << (n > static_cast<int>(decl.keys.size()) ? "order     " : "key       ") << key.label << " on";
    for (std::size_t i = 0; i < key.components.size(); ++i) {
      const auto& component = key.components[i];
      out << (i ? ", " : " ") << layout.field(component.field).label
          << (component.ascending ? " ascending" : " descending");
    }
    out << "; " << (key.duplicates ? "duplicates allowed" : "unique") << ", "
        << (key.noCase ? "case ignored" : "case counts") << (key.primary ? ", primary" : "") << '\n';
  }
  for (const qor::MemoDecl& memo : decl.memos)
    out << "memo      " << memo.label << ", " << memo.size << " characters\n";
}

}  // namespace

// Whatever can fail comes before the first write to console.out, so a failed run prints its
// message on console.err and no partial report.
int RunInfo(const InfoOptions& options, Console& console) {
  DataFileAccess data(options.file);
  if (auto error = data.openForReading(); !error.empty()) return Fail(console, error);
  std::string error;
  const long long records = data.recordCount(error);
  // A negative count means failure, with the reason in `error`. It must be caught before the cast
  // to uint64_t below, which would turn -1 into 18446744073709551615.
  if (records < 0) return Fail(console, error);
  const long long bytes = data.storedBytes(error);
  if (bytes < 0) return Fail(console, error);
  const std::string format = qor::FILE_FORMAT(data.file());
  // Collected while the data file is still open, but printed last, after the declaration.
  std::ostringstream indexes;
  WriteIndexes(data, indexes);
  data.close();

  console.out << data.shown() << '\n';
  console.out << "size      " << GroupedNumber(static_cast<std::uint64_t>(bytes)) << " bytes\n";
  console.out << "records   " << GroupedNumber(static_cast<std::uint64_t>(records)) << '\n';
  console.out << "format    " << format << '\n';
  // Runs after close(), so it relies on data.file() still answering for its declaration and keys
  // then.
  WriteDeclaration(data.file(), console.out);
  console.out << indexes.str();
  return kSuccess;
}

}  // namespace kvd
