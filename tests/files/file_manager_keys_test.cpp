// File manager set-up: defaults, the declared keys and their order texts, components,
// the registry, and tear-down.
#include <gtest/gtest.h>

#include "files/file_manager.h"
#include "files/file_registry.h"
#include "platform/core/bind.h"
#include "platform/storage/file_services.h"
#include "tests/files/files_test_support.h"

namespace quillet {
namespace {

using namespace files_test;

class FileManagerKeysTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    SetUpManager(tickets_, ticketFile_, errors_);
  }
  // Declared before the manager that points to it, so it is destroyed after the manager.
  DeclaredFile<Ticket> ticketFile_{TicketDeclaration(dir_.file("tickets.kvd"))};
  FileManager tickets_;
};

// A manager given only its file, without declared keys, has PRIMARYKEY 0. Once keys are declared
// it holds the number of the primary key, counted from 1.
TEST_F(FileManagerKeysTest, SetupGivesTheDefaultsAndTheDeclaredName) {
  FileManager manager;
  manager.Setup(ticketFile_.file, errors_);
  EXPECT_EQ(manager.CREATE, 1);
  EXPECT_EQ(manager.LAZYOPEN, 1);
  EXPECT_EQ(manager.LOCKRECOVER, 10);
  EXPECT_EQ(manager.OPENMODE, qor::OpenMode::ReadWriteShared);
  EXPECT_EQ(manager.PRIMARYKEY, 0);
  EXPECT_EQ(manager.SKIPHELDRECORDS, 0);
  EXPECT_EQ(manager.ERRORS, &errors_);
  EXPECT_EQ(manager.FileNameText(), dir_.file("tickets.kvd"));
  manager.Teardown();
}

TEST_F(FileManagerKeysTest, FileNameVariableNamesTheFileInMessagesWhenSet) {
  char shown[20];
  Store(shown, "Current tickets");
  // Refers to the caller's variable instead of the declared path. The shown name comes back
  // without the unused rest of the 20 characters.
  tickets_.FILENAME = qor::FieldRef::Of(shown);
  EXPECT_EQ(tickets_.FileNameText(), "Current tickets");
  // Hands the shown name to the error manager, whose messages put it in place of %File.
  tickets_.SelectUsage();
  EXPECT_EQ(errors_.FILENAME.view(), "Current tickets");
}

TEST_F(FileManagerKeysTest, DeclaredKeysKnowTheirAttributesAndTerms) {
  EXPECT_EQ(tickets_.PRIMARYKEY, 1);
  EXPECT_EQ(tickets_.HASAUTOINC, 0);
  ASSERT_TRUE(tickets_.SelectKey(ticketFile_.key(2)));

  // The order text lists the components from first onwards, separated by commas. UPPER marks text
  // in a case-blind key and a minus marks a descending component, so key 3 from component 2 leaves
  // only "-TIC:NUMBER".
  struct Case {
    int key;
    int first;
    std::string order;
  };
  const Case cases[] = {
      {1, 1, "TIC:NUMBER"},
      {2, 0, "UPPER(TIC:NAME)"},              // first 0 counts as 1
      {3, 1, "UPPER(TIC:CITY),-TIC:NUMBER"},  // a number keeps its plain label in a case-blind key
      {3, 2, "-TIC:NUMBER"},
      {1, 2, ""},  // beyond the last component
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tickets_.KeyOrderText(&ticketFile_.key(c.key), c.first), c.order) << c.key << "/" << c.first;
  }
  EXPECT_EQ(tickets_.KeyOrderText(nullptr), "");
  EXPECT_EQ(tickets_.ComponentCount(ticketFile_.key(3)), 2);
  // Components count from 1. A number past the last gives an empty name instead of an error.
  EXPECT_EQ(tickets_.ComponentName(ticketFile_.key(3), 1), "UPPER(TIC:CITY)");
  EXPECT_EQ(tickets_.ComponentName(ticketFile_.key(3), 3), "");
  EXPECT_EQ(tickets_.ComponentField(ticketFile_.key(3), 2), qor::FieldRef::Of(ticketFile_.record.NUMBER));
}

TEST_F(FileManagerKeysTest, AKeyNotDeclaredHasNoComponents) {
  // Has the same declaration as the managed file, but its keys are other objects. A key is
  // recognised by its identity, not by its name or components.
  DeclaredFile<Ticket> other(TicketDeclaration(dir_.file("other.kvd")));
  EXPECT_FALSE(tickets_.SelectKey(other.key(1)));
  EXPECT_EQ(tickets_.ComponentCount(other.key(1)), 0);
  EXPECT_EQ(tickets_.KeyOrderText(&other.key(1)), "");
  tickets_.ClearComponents(other.key(1), 1, 22, true);  // nothing to clear, nothing breaks
}

TEST_F(FileManagerKeysTest, ClearComponentsGoesTowardsEitherEndOfTheKeyOrder) {
  Ticket& t = ticketFile_.record;
  qor::Key& byCity = ticketFile_.key(3);  // CITY ascending, NUMBER descending
  t.NUMBER = 5;
  Store(t.CITY, "Bern");
  // The two numbers are the first and last component to clear. 22 is more than the key has, so it
  // means all from the first on.
  tickets_.ClearComponents(byCity, 1, 22, false);  // towards the start
  EXPECT_EQ(Trimmed(t.CITY, sizeof t.CITY), "");
  EXPECT_EQ(t.NUMBER, INT32_MAX);  // descending: its start is the highest value

  tickets_.ClearComponents(byCity, 1, 22, true);  // towards the end
  // The highest byte value sorts after ordinary text, which puts the record at the end of an
  // ascending component.
  EXPECT_EQ(static_cast<unsigned char>(t.CITY[0]), 0xFF);
  // The end of the descending number is 0, not INT32_MIN, so the two directions are not mirror
  // images.
  EXPECT_EQ(t.NUMBER, 0);

  Store(t.CITY, "Bern");
  t.NUMBER = 5;
  // Only component 2 is in the range, so the city keeps its value. This allows searching to the
  // end of the records of one city.
  tickets_.ClearComponents(byCity, 2, 2, true);
  EXPECT_EQ(Trimmed(t.CITY, sizeof t.CITY), "Bern");
  EXPECT_EQ(t.NUMBER, 0);
}

TEST_F(FileManagerKeysTest, OpeningMakesTheRecordsFieldsKnownByTheirLabels) {
  // Must be paired with PopBind below, so that labels bound here do not stay known to later tests.
  qor::PushBind2(0);
  EXPECT_TRUE(qor::LookupBound("TIC:CITY").empty());
  tickets_.OpenFile();
  EXPECT_EQ(qor::LookupBound("TIC:CITY"), qor::FieldRef::Of(ticketFile_.record.CITY));
  // Labels are found whatever their case.
  EXPECT_EQ(qor::LookupBound("tic:number"), qor::FieldRef::Of(ticketFile_.record.NUMBER));
  tickets_.CloseFile();
  qor::PopBind();
}

TEST_F(FileManagerKeysTest, TheRegistryFindsTheManagerUntilTeardown) {
  EXPECT_EQ(FindFileManager(ticketFile_.file), &tickets_);
  DeclaredFile<Ticket> other(TicketDeclaration(dir_.file("other.kvd")));
  EXPECT_EQ(FindFileManager(other.file), nullptr);
  FileManager second;
  second.Setup(other.file, errors_);
  EXPECT_EQ(FindFileManager(other.file), &second);
  EXPECT_EQ(FindFileManager(ticketFile_.file), &tickets_);
  // Compared as a difference, because the registry may hold other managers than those of this
  // test.
  const int registered = RegisteredFileManagers();
  second.Teardown();
  EXPECT_EQ(FindFileManager(other.file), nullptr);
  EXPECT_EQ(RegisteredFileManagers(), registered - 1);
  tickets_.Teardown();
  EXPECT_EQ(FindFileManager(ticketFile_.file), nullptr);
  tickets_.Teardown();  // twice does nothing
}

// A report made after a lookup still needs the error of the failed operation, so neither a hit nor
// a miss may replace Access Denied.
TEST_F(FileManagerKeysTest, RegistryLookupsKeepTheRuntimeErrorForItsReport) {
  qor::SetError(qor::err::AccessDenied, "Access Denied");
  EXPECT_EQ(FindFileManager(ticketFile_.file), &tickets_);
  DeclaredFile<Ticket> other(TicketDeclaration(dir_.file("other.kvd")));
  EXPECT_EQ(FindFileManager(other.file), nullptr);
  EXPECT_EQ(qor::ERRCODE(), qor::err::AccessDenied);
}

}  // namespace
}  // namespace quillet
