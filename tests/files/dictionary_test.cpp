// The data dictionary: DataFileManager and DataRelations over "Data.kvd" in the working
// directory, set up and torn down as the program does it.
#include "app/dictionary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/data_file.h"
#include "app/program_objects.h"
#include "files/file_registry.h"
#include "tests/files/files_test_support.h"
#include "tests/support/headless_session.h"

namespace quillet {
namespace {

using namespace files_test;

// Runs in a fresh working directory with the program's error manager set up, as the
// program does before SetupDictionary.
class DictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = &qor::testing::StartHeadlessSession();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    AppErrors().Setup();
    SetupDictionary();
  }
  void TearDown() override {
    TeardownDictionary();
    AppErrors().Teardown();
    std::filesystem::current_path(previous_);
  }
  std::vector<std::string> Messages() const { return MessageTexts(*backend_); }

  qor::HeadlessBackend* backend_ = nullptr;
  TempFolder dir_;
  std::filesystem::path previous_;
};

TEST_F(DictionaryTest, SetupGivesTheManagersTheDictionarysSettings) {
  ASSERT_EQ(DataFileManagerRef, &DataFileManager());
  ASSERT_EQ(DataRelationsRef, &DataRelations());
  const FileManager& manager = DataFileManager();
  EXPECT_EQ(manager.FILE, &DataFile());
  EXPECT_EQ(manager.ERRORS, &AppErrors());
  EXPECT_EQ(manager.BUFFER.start, &DataRecordBuffer());
  EXPECT_EQ(manager.BUFFER.size, 149u);
  EXPECT_EQ(manager.CREATE, 0);
  EXPECT_EQ(manager.LOCKRECOVER, 10);
  EXPECT_EQ(manager.LAZYOPEN, 1);
  EXPECT_EQ(manager.OPENMODE, qor::OpenMode::ReadWriteShared);
  EXPECT_EQ(manager.SKIPHELDRECORDS, 0);
  EXPECT_EQ(manager.ALIASEDFILE, nullptr);
  EXPECT_EQ(manager.FileNameText(), "Data.kvd");
  EXPECT_EQ(DataFileManager().KeyOrderText(&DataByLname()), "UPPER(DAT:LNAME)");
  EXPECT_EQ(FindFileManager(DataFile()), &DataFileManager());
  EXPECT_EQ(DataRelations().ME, &DataFileManager());
  EXPECT_EQ(DataRelations().USELOGOUT, 1);
  EXPECT_EQ(DataRelations().RelationCount(), 0);
}

TEST_F(DictionaryTest, WithoutADataFileTheProgramEndsWithError23AndCreatesNone) {
  EXPECT_THROW(DataRelations().OpenWithRelations(false), qor::Halted);
  ASSERT_EQ(Messages().size(), 1u);
  // The message names the path that was looked for in full and how to make a file there.
  const std::string path = (std::filesystem::current_path() / "Data.kvd").string();
  EXPECT_EQ(Messages()[0], "File (" + path +
                               ") could not be opened.  Error: File Not Found (2).  To make one, run "
                               "\"kvd create " +
                               path + "\" (an empty file) or \"kvd generate " + path +
                               " 1000\" (1,000 sample people).  Press OK to end this application");
  EXPECT_EQ(backend_->messageBoxes()[0].request.caption, "File Access Error");
  EXPECT_FALSE(std::filesystem::exists(dir_.file("Data.kvd")));
  DataRelations().CloseWithRelations(false);
}

TEST_F(DictionaryTest, TheWindowsOpenReachesTheFileAtOnceAndAChangeIsCommitted) {
  CreateFile(DataFile());
  ASSERT_EQ(DataRelations().OpenWithRelations(false), Outcome::Proceed);
  EXPECT_EQ(DataFileManager().Usage().USED, 1);  // lazy, yet opened by the window's open
  DataRecord& record = DataRecordBuffer();
  DataFileManager().PrepareNewRecord(false);
  Store(record.LNAME, "Quill");
  ASSERT_EQ(DataFileManager().AddRecord(), Outcome::Proceed);
  Store(record.FNAME, "Ada");
  EXPECT_EQ(DataRelations().UpdateWithRelations(0), Outcome::Proceed);
  DataRelations().CloseWithRelations(false);
  EXPECT_EQ(DataFileManager().Usage().OPENED, 0);
  EXPECT_TRUE(Messages().empty());

  DeclaredFile<DataRecord> other(DataFileDeclaration());  // another station, same folder
  qor::FILE_OPEN(other.file, qor::OpenMode::ReadShared);
  qor::FILE_SETk(other.key(1));
  qor::FILE_NEXT(other.file);
  ASSERT_EQ(qor::ERRCODE(), 0);
  EXPECT_EQ(Trimmed(other.record.FNAME, sizeof other.record.FNAME), "Ada");
}

TEST_F(DictionaryTest, TeardownEmptiesBothReferencesAndTheRegistryEntry) {
  TeardownDictionary();
  EXPECT_EQ(DataFileManagerRef, nullptr);
  EXPECT_EQ(DataRelationsRef, nullptr);
  EXPECT_EQ(FindFileManager(DataFile()), nullptr);
  EXPECT_EQ(DataFileManager().KEYS, nullptr);
  EXPECT_EQ(DataRelations().RELATIONS, nullptr);
  TeardownDictionary();  // nothing left to release
  SetupDictionary();     // and it can be set up again
  EXPECT_EQ(FindFileManager(DataFile()), &DataFileManager());
}

}  // namespace
}  // namespace quillet
