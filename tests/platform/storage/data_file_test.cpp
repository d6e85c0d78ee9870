// The data dictionary's declaration of Data.kvd, as the program and the kvd tool share it.
#include "app/data_file.h"

#include "platform/storage/view.h"
#include "storage_test_support.h"

namespace {

// Works from the declaration alone: the shared file gets its driver bound but is not opened, so
// the labels and key properties are read without a data file on disk.
TEST(DataFileDeclaration, DeclaresTheRecordAndKeyTheProgramReads) {
  const qor::FileDecl decl = quillet::DataFileDeclaration();
  EXPECT_EQ(qor::ValidateDeclaration(decl), "");
  EXPECT_EQ(decl.name, "Data.kvd");
  EXPECT_EQ(decl.driver, "KORVANTE");
  EXPECT_EQ(decl.layout.recordSize(), 149u);
  ASSERT_EQ(decl.layout.fieldCount(), 10);
  EXPECT_EQ(decl.layout.field(1).label, "DAT:LNAME");
  EXPECT_EQ(decl.layout.field(8).offset, 140u);
  EXPECT_EQ(decl.layout.field(9).type, qor::FieldType::Date);
  EXPECT_EQ(decl.layout.field(10).offset, 145u);
  qor::File& file = quillet::DataFile();
  EXPECT_TRUE(qor::BindDriver(file));
  EXPECT_EQ(qor::FILE_GET_PROPERTY(file, qor::prop::FieldLabel, 10), "DAT:ENTERED_DATE");
  qor::Key& key = quillet::DataByLname();
  EXPECT_EQ(qor::KEY_GET_PROPERTY(key, qor::prop::KeyLabel), "DAT:BY_LNAME");
  EXPECT_EQ(qor::KEY_GET_PROPERTY(key, qor::prop::KeyComponents), "1");
  // The property gives a field number, not a position in the record: 1 is DAT:LNAME, the first
  // field.
  EXPECT_EQ(qor::KEY_GET_PROPERTY(key, qor::prop::KeyComponentField, 1), "1");
  EXPECT_EQ(qor::KEY_GET_PROPERTY(key, qor::prop::KeyNoCase), "1");
  EXPECT_EQ(qor::KEY_GET_PROPERTY(key, qor::prop::KeyDuplicates), "1");
}

// Every data file stores this text and is opened only by a program whose declaration gives
// the same, so the field table must make it byte for byte.
TEST(DataFileDeclaration, ItsTextIsTheOneEveryDataFileStores) {
  const qor::FileDecl decl = quillet::DataFileDeclaration();
  // The comparison covers the order of the lines too. Fields lie without gaps, each offset being
  // the one before plus its size: seven texts of 20 end at 140, SEX takes 1, and two dates of 4
  // end at 149, the record size.
  const std::vector<std::string> expected = {
      "record 149 prefix DAT",
      "field 1 DAT:LNAME text size 20 at 0",
      "field 2 DAT:FNAME text size 20 at 20",
      "field 3 DAT:ADD1 text size 20 at 40",
      "field 4 DAT:CITYFROM text size 20 at 60",
      "field 5 DAT:STATEFROM text size 20 at 80",
      "field 6 DAT:ZIPFROM text size 20 at 100",
      "field 7 DAT:COUNTRYFROM text size 20 at 120",
      "field 8 DAT:SEX text size 1 at 140",
      "field 9 DAT:LA_DATE date size 4 at 141",
      "field 10 DAT:ENTERED_DATE date size 4 at 145",
      "key 1 DAT:BY_LNAME dup nocase on +1",
  };
  EXPECT_EQ(qor::DeclarationText(decl), expected);
  // The search fields and the order expression have no line in the text above, so they are
  // compared on their own.
  EXPECT_EQ(decl.searchFields, (std::vector<int>{1, 2}));
  EXPECT_EQ(quillet::kByLnameOrder, "UPPER(DAT:LNAME)");
}

class DataFileOnEngine : public storage_test::EngineTest {};

TEST_P(DataFileOnEngine, ItsViewOrderReadsThroughItsKey) {
  quillet::DataRecord record{};
  auto decl = quillet::DataFileDeclaration();
  // Only this copy of the declaration is renamed, which puts the file in the test's own place.
  decl.name = place.file("Data.kvd");
  qor::File file(decl, &record);
  qor::FILE_CREATE(file);
  qor::FILE_OPEN(file, qor::OpenMode::ReadWriteShared);
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  for (const char* name : {"smith", "Adams", "Brown"}) {
    qor::FILE_CLEAR(file);
    qor::StoreFixed(record.LNAME, sizeof record.LNAME, name);
    qor::FILE_ADDf(file);
  }
  qor::View view(file);
  qor::FILE_OPEN(view);
  qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, "UPPER(DAT:LNAME)");
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  // Position 0 followed by a backward read starts from the end of the order. By name that is
  // smith; by order of adding it would be Brown, so the result shows the view's order at work.
  qor::VIEW_SETvl(view, 0);
  qor::FILE_PREV(view);
  EXPECT_EQ(std::string(record.LNAME, 5), "smith");
  EXPECT_EQ(std::string(record.FNAME, 20), std::string(20, ' '));
  // Record 1 is smith, the first one added. The blank SEX is stored as an empty text and the unset
  // date as 0.
  EXPECT_EQ(place.sql("Data.kvd", "SELECT LNAME, SEX, LA_DATE FROM {records} WHERE kvd_id = 1"), "smith||0\n");
}

ON_BOTH_ENGINES(DataFileOnEngine);

}  // namespace
