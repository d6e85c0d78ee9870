// kvd info.
#include <sys/stat.h>

#include <iomanip>

#include "tools/kvd/commands.h"
#include "tools/kvd/data_file_access.h"
#include "tools/kvd/progress.h"

namespace kvd {

namespace {

const char* TypeName(qor::FieldType type) {
  switch (type) {
    case qor::FieldType::FixedText: return "text";
    case qor::FieldType::CString: return "cstring";
    case qor::FieldType::PString: return "pstring";
    case qor::FieldType::Date: return "date";
    case qor::FieldType::Real: return "real";
    case qor::FieldType::Int8: return "int8";
    case qor::FieldType::UInt8: return "uint8";
    case qor::FieldType::Int16: return "int16";
    case qor::FieldType::UInt16: return "uint16";
    case qor::FieldType::Int32: return "int32";
    case qor::FieldType::UInt32: return "uint32";
    default: return "other";
  }
}

void WriteDeclaration(const qor::FileDecl& decl, std::ostream& out) {
  const qor::RecordLayout& layout = decl.layout;
  out << "driver    " << decl.driver << ", field prefix " << decl.prefix << '\n';
  out << "record    " << layout.recordSize() << " bytes, " << layout.fieldCount() << " fields\n";
  out << "  field  label              type   offset  size\n";
  for (int n = 1; n <= layout.fieldCount(); ++n) {
    const qor::FieldDecl& field = layout.field(n);
    out << "  " << std::setw(5) << n << "  " << std::left << std::setw(17) << field.label << "  " << std::setw(5)
        << TypeName(field.type) << std::right << "  " << std::setw(6) << field.offset << "  " << std::setw(4)
        << field.size << '\n';
  }
  for (const qor::KeyDecl& key : decl.keys) {
    out << "key       " << key.label << " on";
    for (std::size_t i = 0; i < key.components.size(); ++i) {
      const auto& component = key.components[i];
      out << (i ? ", " : " ") << layout.field(component.field).label << (component.ascending ? " ascending" : " descending");
    }
    out << "; " << (key.duplicates ? "duplicates allowed" : "unique") << ", "
        << (key.noCase ? "case ignored" : "case counts") << (key.primary ? ", primary" : "") << '\n';
  }
  for (const qor::MemoDecl& memo : decl.memos) out << "memo      " << memo.label << ", " << memo.size << " characters\n";
}

}  // namespace

int RunInfo(const InfoOptions& options, Console& console) {
  DataFileAccess data(options.file);
  if (auto error = data.openForReading(); !error.empty()) return Fail(console, error);
  std::string error;
  const long long records = data.recordCount(error);
  if (records < 0) return Fail(console, error);
  data.close();
  struct stat info {};
  ::stat(options.file.c_str(), &info);

  console.out << options.file << '\n';
  console.out << "size      " << GroupedNumber(static_cast<std::uint64_t>(info.st_size)) << " bytes\n";
  console.out << "records   " << GroupedNumber(static_cast<std::uint64_t>(records)) << '\n';
  WriteDeclaration(data.declaration(), console.out);
  return kSuccess;
}

}  // namespace kvd
