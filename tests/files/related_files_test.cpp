// Related files: opening and closing a group, quick scan, and changes and deletes that
// carry their consequences to linked records by each relation's mode, inside
// transactions that roll back at the point of failure.
#include "files/related_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/storage/properties.h"
#include "platform/storage/transactions.h"
#include "tests/files/family_test_support.h"

namespace quillet {
namespace {

using namespace files_test;

using Records = std::vector<std::string>;

// No relation is declared here, so the calls have only the parents file to deal with, and the
// empty log at the end confirms it.
TEST_F(FamilyTest, AFileWithoutRelationsChangesAndDeletesOnItsOwn) {
  ASSERT_EQ(parentRel_.OpenWithRelations(false), Outcome::Proceed);
  ReadParent(2);
  Store(parentFile_.record.NAME, "Second");
  EXPECT_EQ(parentRel_.UpdateWithRelations(0), Outcome::Proceed);
  EXPECT_EQ(parents_.Usage().OPENED, 1);  // the change opened and closed the group once

  ReadParent(3);
  // The answer is queued before the call that asks. After No the record must still be there, which
  // the next ReadParent proves.
  Answer({qor::button::No});
  EXPECT_EQ(parentRel_.DeleteWithRelations(true), Outcome::Notified);
  ReadParent(3);
  Answer({qor::button::Yes});
  EXPECT_EQ(parentRel_.DeleteWithRelations(true), Outcome::Proceed);
  EXPECT_EQ(Messages(), (std::vector<std::string>(2, "Are you sure you want to delete the highlighted record?")));
  parentRel_.CloseWithRelations(false);
  EXPECT_EQ(parents_.Usage().OPENED, 0);

  // Committed: another station sees both changes.
  DeclaredFile<Parent> other(ParentDeclaration(dir_.file("parents.kvd")));
  Open(other.file);
  std::vector<std::string> seen;
  qor::FILE_SETk(other.key(1));
  // The read comes before each test of ERRCODE, so the first failed read, at the end of the file,
  // ends the loop without adding anything.
  for (qor::FILE_NEXT(other.file); qor::ERRCODE() == 0; qor::FILE_NEXT(other.file)) {
    seen.push_back(std::to_string(other.record.ID) + ":" + Trimmed(other.record.NAME, sizeof other.record.NAME));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1:P1", "2:Second"}));
  EXPECT_TRUE(log_.empty());
}

// The two failures differ in outcome: a record changed elsewhere gives Notified, because the user
// must look at it again, while a rewrite that fails for another reason gives Confirm.
TEST_F(FamilyTest, AFailedRewriteTellsAChangeElsewhereFromAFailureWorthRetrying) {
  ASSERT_EQ(parentRel_.OpenWithRelations(false), Outcome::Proceed);
  parentFile_.record.ID = 2;
  qor::FILE_SETkk(parentFile_.key(1), parentFile_.key(1));
  // Without the watch the rewrite would have nothing to compare the saved record with.
  qor::FILE_WATCH(parentFile_.file);
  ASSERT_EQ(parents_.ReadNextRecord(true), Outcome::Proceed);
  {
    DeclaredFile<Parent> other(ParentDeclaration(dir_.file("parents.kvd")));  // another station
    Open(other.file);
    other.record.ID = 2;
    qor::FILE_SETkk(other.key(1), other.key(1));
    qor::FILE_NEXT(other.file);
    Store(other.record.NAME, "Theirs");
    qor::FILE_PUTf(other.file);
    ASSERT_EQ(qor::ERRCODE(), 0);
  }
  Store(parentFile_.record.NAME, "Mine");
  // UpdateWithRelations shows the message even in mode 0, where UpdateRecord on its own stays
  // silent. Only NAME is listed, since the ID is the same on both sides.
  EXPECT_EQ(parentRel_.UpdateWithRelations(0), Outcome::Notified);
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"This record was changed by another station.\n\nNAME: \"Theirs\" (saved by the "
                                     "other station), \"Mine\" (here)"});

  qor::FILE_GETfl(parentFile_.file, 0);  // no current record: the rewrite fails otherwise
  EXPECT_EQ(parentRel_.UpdateWithRelations(1), Outcome::Confirm);
  // One message from each attempt: the list still holds the first.
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Everything().at(1), "2:Theirs");
  parentRel_.CloseWithRelations(false);
}

TEST_F(FamilyTest, AChangeThatCannotBeFramedInATransactionIsNotMade) {
  ASSERT_EQ(parentRel_.OpenWithRelations(false), Outcome::Proceed);
  ReadParent(2);
  // A transaction of this station is open already: no second one can be framed.
  qor::FILE_SET_PROPERTY(parentFile_.file, qor::prop::Transaction, 0, "1");
  qor::LOGOUT(2);
  ASSERT_EQ(qor::ERRCODE(), 0);
  Store(parentFile_.record.NAME, "Changed");
  EXPECT_EQ(parentRel_.UpdateWithRelations(0), Outcome::Notified);
  ASSERT_EQ(Messages().size(), 1u);
  // Position 0 from rfind means that the message starts with this text. The error between the
  // opening and the file name is left open.
  EXPECT_EQ(Messages()[0].rfind("Error: (", 0), 0u) << Messages()[0];
  EXPECT_NE(Messages()[0].find("attempting to frame the transaction on " + dir_.file("parents.kvd") + "."),
            std::string::npos);
  // Ends the transaction that the test itself opened, before the files are read again.
  qor::ROLLBACK();
  EXPECT_EQ(Everything().at(1), "2:P2");
  parentRel_.CloseWithRelations(false);
}

TEST_F(FamilyTest, AFileThatCannotTakePartChangesWithoutATransaction) {
  // Open read only, the parents cannot take part in a transaction (80): the change goes on
  // without one, and it is the change itself that is refused.
  parents_.OPENMODE = qor::OpenMode::ReadShared;
  ASSERT_EQ(parentRel_.OpenWithRelations(false), Outcome::Proceed);
  ReadParent(2);
  Store(parentFile_.record.NAME, "Changed");
  EXPECT_NE(parentRel_.UpdateWithRelations(0), Outcome::Proceed);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].find("attempting to frame the transaction"), std::string::npos) << Messages()[0];
  // The refusal comes from the write itself and names error 5. The check before it makes sure that
  // framing a transaction was not what got reported.
  EXPECT_NE(
      Messages()[0].find("(Access Denied (5)) was experienced when making changes to the " + dir_.file("parents.kvd")),
      std::string::npos)
      << Messages()[0];
  EXPECT_EQ(parentRel_.USELOGOUT, 0);
  parentRel_.CloseWithRelations(false);
  EXPECT_EQ(Everything().at(1), "2:P2");
}

// The extra relation from children back to parents closes a circle, so opening and closing must
// recognise files they have already visited. Otherwise the walk would not end, or a file would be
// counted twice.
TEST_F(FamilyTest, FilesRelatedBothWaysOpenAndCloseOnceEach) {
  Relate(LinkCascade, LinkCascade, LinkCascade, LinkCascade);
  childRel_.AppendRelation(parentRel_, &parentFile_.key(1), LinkNone, LinkNone)
      ->AppendPair(qor::FieldRef::Of(childFile_.record.PARENTID), qor::FieldRef::Of(parentFile_.record.ID));
  const std::int32_t before = TraversalCounter;
  ASSERT_EQ(parentRel_.OpenWithRelations(false), Outcome::Proceed);
  // One call is one traversal, however many files it reaches.
  EXPECT_EQ(TraversalCounter, before + 1);
  for (FileManager* manager : {&parents_, static_cast<FileManager*>(&children_), &grands_}) {
    EXPECT_EQ(manager->Usage().OPENED, 1);
  }
  // OPENED counts the requests and USED the real use, so a file can be requested by the group and
  // still not be open.
  EXPECT_EQ(parents_.Usage().USED, 1);                              // the outermost file is opened at once
  EXPECT_EQ(children_.Usage().USED, 0);                             // the others when first used
  EXPECT_EQ(childRel_.OpenWithRelations(false), Outcome::Proceed);  // from the other side
  // The call from the children reaches the parents too, so each file now stands at 2. The two
  // closes below take one off each, whichever side they start from.
  EXPECT_EQ(parents_.Usage().OPENED, 2);
  EXPECT_EQ(grands_.Usage().OPENED, 2);
  childRel_.CloseWithRelations(false);
  parentRel_.CloseWithRelations(false);
  for (FileManager* manager : {&parents_, static_cast<FileManager*>(&children_), &grands_}) {
    EXPECT_EQ(manager->Usage().OPENED, 0);
  }
}

// The option works as two bits: 1 follows relations without a key, 2 those with one. With 2 the
// walk goes from parents to children, on to grandchildren, then back to parents, where it stops.
// With 3 the parents' own relation without a key adds the grandchildren once more at the end.
TEST_F(FamilyTest, QuickScanReachesTheRelationsItIsAskedFor) {
  // parents -> children (by key) and -> grandchildren (no key); children -> grandchildren
  // (by key) and back -> parents (by key): a circle.
  parentRel_.AppendRelation(childRel_, &childFile_.key(1), LinkNone, LinkNone);
  parentRel_.AppendRelation(grandRel_, nullptr, LinkNone, LinkNone);
  childRel_.AppendRelation(grandRel_, &grandFile_.key(1), LinkNone, LinkNone);
  childRel_.AppendRelation(parentRel_, &parentFile_.key(1), LinkNone, LinkNone);
  struct Case {
    std::uint8_t propagate;
    std::vector<std::string> reached;
  };
  const Case cases[] = {
      {0, {"parents"}},
      {1, {"parents", "grandchildren"}},
      // A file reached again gets the option but goes no further.
      {2, {"parents", "children", "grandchildren", "parents"}},
      {3, {"parents", "children", "grandchildren", "parents", "grandchildren"}},
  };
  for (const Case& c : cases) {
    log_.clear();
    parentRel_.SwitchQuickScan(1, c.propagate);
    std::vector<std::string> expected;
    for (const auto& name : c.reached) expected.push_back("quickscan " + name);
    EXPECT_EQ(log_, expected) << int{c.propagate};
  }
}

// Parent 1 becomes 5. With cascade twice, child 1/1 becomes 5/1 and grandchild 1/1/1 becomes
// 5/1/1. If the parents' mode is clear, they become 0/1 and 0/1/1. If only the children's mode is
// clear, the grandchild loses both linking fields and ends as 0/0/1. With none, the children stay
// at 1, so nothing changes below them either.
TEST_F(FamilyTest, ChangingAParentCarriesItsNewIdByTheRelationsMode) {
  struct Case {
    std::uint8_t parentMode;
    std::uint8_t childMode;
    Records expected;
  };
  const Case cases[] = {
      {LinkCascade,
       LinkCascade,
       {"2:P2", "3:P3", "5:P1", "2/1:C21", "5/1:C11", "5/2:C12", "2/1/1:G211", "5/1/1:G111", "5/1/2:G112",
        "5/2/1:G121"}},
      {LinkClear,
       LinkCascade,
       {"2:P2", "3:P3", "5:P1", "0/1:C11", "0/2:C12", "2/1:C21", "0/1/1:G111", "0/1/2:G112", "0/2/1:G121",
        "2/1/1:G211"}},
      {LinkCascade,
       LinkClear,
       {"2:P2", "3:P3", "5:P1", "2/1:C21", "5/1:C11", "5/2:C12", "0/0/1:G111", "0/0/1:G121", "0/0/2:G112",
        "2/1/1:G211"}},
      {LinkNone,
       LinkCascade,
       {"2:P2", "3:P3", "5:P1", "1/1:C11", "1/2:C12", "2/1:C21", "1/1/1:G111", "1/1/2:G112", "1/2/1:G121",
        "2/1/1:G211"}},
  };
  for (const Case& c : cases) {
    // Shows both modes as one number in a failure, the parents' in the tens and the children's in
    // the units.
    SCOPED_TRACE(int{c.parentMode} * 10 + c.childMode);
    // Each case needs the files as first filled and no relations left from the case before, so the
    // fixture is taken down and set up again by hand.
    TearDown();
    SetUp();
    // Relate takes the parents' update and delete modes first, then those of the children.
    Relate(c.parentMode, LinkNone, c.childMode, LinkNone);
    ASSERT_EQ(parentRel_.OpenWithRelations(false), Outcome::Proceed);
    ReadParent(1);
    parentFile_.record.ID = 5;
    EXPECT_EQ(parentRel_.UpdateWithRelations(0), Outcome::Proceed);
    EXPECT_EQ(Everything(), c.expected);
    EXPECT_TRUE(Messages().empty());
    parentRel_.CloseWithRelations(false);
  }
}

// Every mode is cascade, so only the comparison of the linking fields can keep the related files
// out. The ID stays as it was, and the log stays empty.
TEST_F(FamilyTest, AChangeThatLeavesTheLinkingFieldsAloneTouchesNoRelatedFile) {
  Relate(LinkCascade, LinkCascade, LinkCascade, LinkCascade);
  ASSERT_EQ(parentRel_.OpenWithRelations(false), Outcome::Proceed);
  ReadParent(1);
  Store(parentFile_.record.NAME, "First");
  EXPECT_EQ(parentRel_.UpdateWithRelations(0), Outcome::Proceed);
  EXPECT_TRUE(log_.empty());
  parentRel_.CloseWithRelations(false);
}

// The refusal resets the linking field in the buffer, so ID goes from 5 back to 1, while the new
// NAME stays there for the user. The file itself keeps its old content.
TEST_F(FamilyTest, ARestrictedChangeIsRefusedAndTheLinkingFieldGoesBack) {
  Relate(LinkRestrict, LinkNone, LinkCascade, LinkNone);
  ASSERT_EQ(parentRel_.OpenWithRelations(false), Outcome::Proceed);
  ReadParent(1);
  parentFile_.record.ID = 5;
  Store(parentFile_.record.NAME, "Renamed");
  EXPECT_EQ(parentRel_.UpdateWithRelations(0), Outcome::Notified);
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"This record is referenced from the file " + dir_.file("children.kvd") +
                                     ". Linking field(s) have been restricted from change and have "
                                     "been reset to original values."});
  EXPECT_EQ(parentFile_.record.ID, 1);
  EXPECT_EQ(Trimmed(parentFile_.record.NAME, sizeof parentFile_.record.NAME), "Renamed");  // other edits stay
  EXPECT_EQ(Everything(), kFilled);

  // Without linked records the same change goes through.
  ReadParent(3);
  parentFile_.record.ID = 6;
  EXPECT_EQ(parentRel_.UpdateWithRelations(0), Outcome::Proceed);
  EXPECT_EQ(Everything().at(2), "6:P3");
  parentRel_.CloseWithRelations(false);
}

TEST_F(FamilyTest, AFailureInTheMiddleOfACascadeRollsTheWholeChangeBack) {
  Relate(LinkCascade, LinkNone, LinkCascade, LinkNone);
  // The second child may not take the new id; the first one, and its own children, have
  // already been changed by then.
  children_.refuse = [](const Child& child) { return child.PARENTID == 5 && child.LINE == 2; };
  ASSERT_EQ(parentRel_.OpenWithRelations(false), Outcome::Proceed);
  ReadParent(1);
  parentFile_.record.ID = 5;
  EXPECT_EQ(parentRel_.UpdateWithRelations(0), Outcome::Notified);
  // A child's own children go before the child itself.
  EXPECT_EQ(log_,
            (std::vector<std::string>{"update children 5", "update grandchildren 5/1", "update grandchildren 5/2"}));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("was experienced when making changes to the " + dir_.file("children.kvd") + " file."),
            std::string::npos)
      << Messages()[0];
  EXPECT_EQ(parentFile_.record.ID, 1);
  EXPECT_EQ(Everything(), kFilled);
  parentRel_.CloseWithRelations(false);
  // The failed change has to give back every open that it made, or the counts would not return to
  // 0 after the close.
  EXPECT_EQ(parents_.Usage().OPENED, 0);
  EXPECT_EQ(children_.Usage().OPENED, 0);
}

// The counts in the log show the order. At the pass for child 1/1 all 3 children are there; at the
// pass for 1/2 there are 2, so child 1/1 went after its own grandchildren. The parent is still
// there both times and goes last.
TEST_F(FamilyTest, ACascadedDeleteGoesFromTheGrandchildrenUp) {
  Relate(LinkNone, LinkCascade, LinkNone, LinkCascade);
  // At each grandchild pass: how many children and parents are still there.
  grandRel_.onDelete = [this] {
    return "children " + std::to_string(qor::RECORDS(childFile_.file)) + " parents " +
           std::to_string(qor::RECORDS(parentFile_.file));
  };
  ASSERT_EQ(parentRel_.OpenWithRelations(false), Outcome::Proceed);
  ReadParent(1);
  EXPECT_EQ(parentRel_.DeleteWithRelations(false), Outcome::Proceed);
  EXPECT_EQ(log_, (std::vector<std::string>{"delete children 1", "delete grandchildren 1/1 children 3 parents 3",
                                            "delete grandchildren 1/2 children 2 parents 3"}));
  // The family of parent 2 has no part in the delete and stays complete.
  EXPECT_EQ(Everything(), (Records{"2:P2", "3:P3", "2/1:C21", "2/1/1:G211"}));
  EXPECT_TRUE(Messages().empty());
  parentRel_.CloseWithRelations(false);
}

// With clear the parent goes and its children stay with link 0. Their own update mode is cascade,
// so grandchild 1/1/1 follows to 0/1/1. With restrict one referring child is enough to keep the
// parent.
TEST_F(FamilyTest, DeletingAParentClearsOrRefusesByTheRelationsMode) {
  struct Case {
    std::uint8_t parentMode;
    Records expected;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {LinkClear,
       {"2:P2", "3:P3", "0/1:C11", "0/2:C12", "2/1:C21", "0/1/1:G111", "0/1/2:G112", "0/2/1:G121", "2/1/1:G211"},
       {}},
      {LinkRestrict,
       kFilled,
       {"This record is referenced from the file " + dir_.file("children.kvd") +
        ". This record cannot be deleted while these references exist."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.parentMode});
    TearDown();
    SetUp();
    Relate(LinkNone, c.parentMode, LinkCascade, LinkCascade);  // cleared children carry their change on
    ASSERT_EQ(parentRel_.OpenWithRelations(false), Outcome::Proceed);
    ReadParent(1);
    // A case without messages is one where the delete goes through, so the outcome follows from
    // the expected texts.
    EXPECT_EQ(parentRel_.DeleteWithRelations(false), c.shown.empty() ? Outcome::Proceed : Outcome::Notified);
    EXPECT_EQ(Everything(), c.expected);
    EXPECT_EQ(Messages(), c.shown);
    parentRel_.CloseWithRelations(false);
  }
}

// By the children's update mode: they carry their cleared link on, or clear their own.
class ClearingLinks : public FamilyTest, public ::testing::WithParamInterface<std::uint8_t> {};

TEST_P(ClearingLinks, ARefusalRollsBackWhatTheClearWroteFurtherDown) {
  // Deleting a parent clears its children's link, and each cleared child rewrites its own
  // children by its update mode. The second child refuses to be written: by then the
  // first one's children were rewritten, and they are rolled back with everything else.
  Relate(LinkNone, LinkClear, GetParam(), LinkNone);
  // PARENTID is 0 only once the link has been cleared, so the refusal strikes during the delete
  // and not on the data as filled.
  children_.refuse = [](const Child& child) { return child.PARENTID == 0 && child.LINE == 2; };
  ASSERT_EQ(parentRel_.OpenWithRelations(false), Outcome::Proceed);
  ReadParent(1);
  EXPECT_EQ(parentRel_.DeleteWithRelations(false), Outcome::Notified);
  parentRel_.CloseWithRelations(false);
  EXPECT_EQ(Everything(), kFilled);
}

// With cascade the first child's grandchildren were rewritten to 0/1 before the refusal, with
// clear to 0/0. Both runs must end with the same content as before.
INSTANTIATE_TEST_SUITE_P(ChildUpdateModes, ClearingLinks, ::testing::Values(LinkCascade, LinkClear));

// The delete first removes child 1/1, which has no grandchildren left, and then meets grandchild
// 1/2/1, which restricts child 1/2. The refusal two levels down must bring child 1/1 back as well.
TEST_F(FamilyTest, ARefusalDeepInADeleteCascadeRollsEverythingBack) {
  Relate(LinkNone, LinkCascade, LinkNone, LinkRestrict);
  // Child 1/1 loses its own children first, so that it is deleted before child 1/2,
  // whose children refuse.
  ASSERT_EQ(parentRel_.OpenWithRelations(false), Outcome::Proceed);
  grands_.OpenFile();
  // OpenFile only registers the use, and the file itself opens when first needed. EnsureOpen
  // forces that now, because the calls below go straight to the file.
  grands_.EnsureOpen();
  for (int seq : {1, 2}) {
    grandFile_.record.CHILDPARENT = 1;
    grandFile_.record.CHILDLINE = 1;
    grandFile_.record.SEQ = seq;
    // All three parts of the key are filled in, so the next read delivers exactly the grandchild
    // to be removed.
    qor::FILE_SETkk(grandFile_.key(1), grandFile_.key(1));
    qor::FILE_NEXT(grandFile_.file);
    qor::FILE_DELETE(grandFile_.file);
    ASSERT_EQ(qor::ERRCODE(), 0);
  }
  grands_.CloseFile();
  // Taken after the two grandchildren are gone, because the rollback must lead back to this state
  // and not to kFilled.
  const Records before = Everything();
  ReadParent(1);
  EXPECT_EQ(parentRel_.DeleteWithRelations(false), Outcome::Notified);
  EXPECT_EQ(log_,
            (std::vector<std::string>{"delete children 1", "delete grandchildren 1/1", "delete grandchildren 1/2"}));
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"This record is referenced from the file " + dir_.file("grandchildren.kvd") +
                                     ". This record cannot be deleted while these references exist."});
  EXPECT_EQ(Everything(), before);
  parentRel_.CloseWithRelations(false);
}

TEST_F(FamilyTest, ARecordThatCannotBeDeletedOffersToTryAgain) {
  ASSERT_EQ(parentRel_.OpenWithRelations(false), Outcome::Proceed);
  Station other({"hold-parent", dir_.file("parents.kvd"), "3"});
  ASSERT_TRUE(other.WaitReady());
  ReadParent(3);
  // Each failure is told (OK), then asked about: try again once, then give up.
  Answer({qor::button::Ok, qor::button::Yes, qor::button::Ok, qor::button::No});
  EXPECT_EQ(parentRel_.DeleteWithRelations(false), Outcome::Notified);
  const auto messages = Messages();
  ASSERT_EQ(messages.size(), 4u) << ::testing::PrintToString(messages);
  // Messages 0 and 2 are the two failures; the question that belongs to each follows directly
  // after it.
  for (int attempt : {0, 2}) {
    EXPECT_EQ(messages[attempt].rfind("An error (Record Is Already Held", 0), 0u) << messages[attempt];
    EXPECT_NE(messages[attempt].find("when deleting a record from the " + dir_.file("parents.kvd") + " file."),
              std::string::npos);
    EXPECT_EQ(messages[attempt + 1],
              "An error was experienced deleting this record. Do you want to try to delete it again?");
  }
  EXPECT_EQ(Everything(), kFilled);
  EXPECT_EQ(backend_->cursor(), "");  // the wait cursor is gone again
  parentRel_.CloseWithRelations(false);
}

TEST_F(FamilyTest, AReservedNumberIsWithdrawnWithItsRelations) {
  Relate(LinkNone, LinkNone, LinkNone, LinkCascade);
  children_.Teardown();
  // The 2 makes the second component of key 1, the LINE, the one that is numbered.
  SetUpManager(children_, childFile_, errors_, {2});  // the line is numbered per parent
  childRel_.ME = &children_;
  ASSERT_EQ(childRel_.OpenWithRelations(false), Outcome::Proceed);
  qor::FILE_CLEAR(childFile_.file);
  childFile_.record.PARENTID = 2;
  ASSERT_EQ(children_.PrepareNewRecord(true), Outcome::Proceed);
  EXPECT_EQ(childFile_.record.LINE, 2);
  EXPECT_EQ(qor::RECORDS(childFile_.file), 4);
  // Withdrawing deletes the reserved child by way of its relations, so the pass over grandchildren
  // 2/2 runs although there are none. Afterwards the file is as it was filled.
  EXPECT_EQ(childRel_.WithdrawAutoNumber(), Outcome::Proceed);
  EXPECT_EQ(log_, std::vector<std::string>{"delete grandchildren 2/2"});
  EXPECT_EQ(Everything(), kFilled);
  childRel_.CloseWithRelations(false);
}

}  // namespace
}  // namespace quillet
