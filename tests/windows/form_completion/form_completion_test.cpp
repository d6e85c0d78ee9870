// An update form over real files: what completing and closing it does to the files, what
// it asks, and what it answers its caller.
#include <string>
#include <vector>

#include "platform/ui/dialogs.h"
#include "tests/windows/form_completion/form_fixture.h"

namespace forms_test {
namespace {

namespace button = qor::button;
using Strings = std::vector<std::string>;

// Plays a person at an update form and checks the answer to the caller, the questions asked and
// the records left in the files. A test primes the record buffer, queues typing, buttons and
// message box answers, and RunForm then plays the queue to its end. The queue must be complete
// before RunForm, and things to be seen while the form is open are collected by steps within it.
// Parents() reads through a file of its own, so it shows what was stored and not the form's
// buffer; kBoth is its result when nothing changed.
const Strings kBoth = {"1 P1", "2 P2"};

TEST_F(FormTest, UntouchedFormsCloseWithoutAQuestion) {
  for (RequestCode request : {RequestCode::Insert, RequestCode::Change}) {
    for (bool byCancelButton : {false, true}) {
      SCOPED_TRACE(std::string(request == RequestCode::Insert ? "insert" : "change") +
                   (byCancelButton ? " by Cancel" : " by the close box"));
      // The id matters for the change only. An insert ignores it and puts a new numbered record
      // into the file, which the closing form has to take out again.
      Prime(request, 1);
      if (byCancelButton) {
        backend_->pressButton(kCancel);
      } else {
        backend_->closeBox();
      }
      EXPECT_EQ(RunForm(request), ResponseCode::Cancelled);
      EXPECT_TRUE(Captions().empty());
      EXPECT_EQ(Parents(), kBoth);  // the insert's record numbered in advance is gone again
    }
  }
}

// One way of closing a changed form. A close that is refused needs a further one, so a case with
// two closes also has two answers and two questions.
struct CloseCase {
  const char* name;
  // As the cases use it: 0 closes without a check, 1 saves without asking, 2 warns that changes
  // will be lost, 3 asks whether to save.
  std::uint8_t cancelAction;
  std::vector<int> answers;
  int closes;  // how often the person closes the window
  ResponseCode response;
  const char* stored;  // parent 1's name in the file afterwards
  Strings questions;
};

// Traced for "asked, Cancel stays": the first close asks, Cancel keeps the form open, the second
// close asks again, and No drops "Pam". The file still has P1 and the caller gets Cancelled.
TEST_F(FormTest, ClosingAChangedFormFollowsTheCancelAction) {
  const CloseCase cases[] = {
      {"asked, No", 3, {button::No}, 1, ResponseCode::Cancelled, "P1", {"Save Record"}},
      {"asked, Yes", 3, {button::Yes}, 1, ResponseCode::Completed, "Pam", {"Save Record"}},
      {"asked, Cancel stays",
       3,
       {button::Cancel, button::No},
       2,
       ResponseCode::Cancelled,
       "P1",
       {"Save Record", "Save Record"}},
      {"saved without asking", 1, {}, 1, ResponseCode::Completed, "Pam", {}},
      {"changes lost, Yes", 2, {button::Yes}, 1, ResponseCode::Cancelled, "P1", {"Changes will be lost!"}},
      {"changes lost, No stays",
       2,
       {button::No, button::Yes},
       2,
       ResponseCode::Cancelled,
       "P1",
       {"Changes will be lost!", "Changes will be lost!"}},
      {"no check", 0, {}, 1, ResponseCode::Cancelled, "P1", {}},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts a fresh session, so the captions checked below belong to this case alone.
    NextCase();
    Prime(RequestCode::Change, 1);
    backend_->typeText(kName, "Pam");
    // The closes can be queued ahead of the answers because an answer waits for its message box
    // and not for its turn among the steps.
    for (int i = 0; i < c.closes; ++i) backend_->closeBox();
    for (int answer : c.answers) backend_->answerMessageBox(answer);
    const std::uint8_t cancelAction = c.cancelAction;
    EXPECT_EQ(RunForm(RequestCode::Change, [cancelAction](ParentForm& f) { f.CANCELACTION = cancelAction; }),
              c.response);
    EXPECT_EQ(Captions(), c.questions);
    EXPECT_EQ(Parents(), (Strings{std::string("1 ") + c.stored, "2 P2"}));
    if (c.response == ResponseCode::Completed) {  // P1 again for the next case
      // The record is read again with a watch before it is renamed, as the update works on the
      // record in the buffer. Without this the next case would start from "Pam".
      Prime(RequestCode::Change, 1);
      Store(parentFile_.record.NAME, "P1");
      ASSERT_EQ(parentRel_.UpdateWithRelations(0), Outcome::Proceed);
    }
  }
}

// OK on an unchanged record normally answers Cancelled, since nothing was written. With a toolbar
// attached and a navigation request of 0 it answers Completed.
TEST_F(FormTest, AChangeCompletedWithoutAChangeIsCompletedOnlyWithAToolbarAndNoNavigation) {
  for (bool toolbar : {false, true}) {
    SCOPED_TRACE(toolbar ? "with a toolbar" : "without a toolbar");
    Prime(RequestCode::Change, 2);
    backend_->pressButton(kOk);
    // Both are declared outside the lambda because the form keeps pointers to them while it runs.
    quillet::Toolbar bar;
    std::int32_t navigation = 0;
    const ResponseCode response = RunForm(RequestCode::Change, [&](ParentForm& f) {
      if (!toolbar) return;
      f.VCRREQUEST = &navigation;
      f.AttachToolbar(&bar);
    });
    EXPECT_EQ(response, toolbar ? ResponseCode::Completed : ResponseCode::Cancelled);
    EXPECT_EQ(Parents(), kBoth);
  }
}

TEST_F(FormTest, AfterAnInsertThatStaysClosingAnswersCompletedWithTheLastRecordAdded) {
  Prime(RequestCode::Insert);
  // Ids 1 and 2 exist, so the record added in advance gets 3.
  ASSERT_EQ(parentFile_.record.ID, 3);
  std::string idShown, nameShown;
  backend_->typeText(kName, "Dora").pressButton(kOk);
  backend_->run([&] {  // the form starts over: a fresh record, numbered anew
    idShown = qor::GetPropS(qor::prop::Text, kId);
    nameShown = qor::GetPropS(qor::prop::Text, kName);
  });
  backend_->closeBox();
  // With INSERTACTION 3 the form stays open after OK. Record 3 is saved as Dora, 4 is begun and
  // left untouched, and closing still answers Completed because one record was added.
  EXPECT_EQ(RunForm(RequestCode::Insert, [](ParentForm& f) { f.INSERTACTION = 3; }), ResponseCode::Completed);
  EXPECT_EQ(idShown, "4");
  EXPECT_EQ(nameShown, "");
  EXPECT_TRUE(Captions().empty());
  EXPECT_EQ(parentFile_.record.ID, 3);  // the last record added, read again
  EXPECT_EQ(BufferName(), "Dora");
  // RunForm copies the position out of the form before the form is destroyed.
  EXPECT_FALSE(lastInserted_.empty());
  EXPECT_EQ(Parents(), (Strings{"1 P1", "2 P2", "3 Dora"}));  // 4, numbered in advance, withdrawn
}

// With INSERTACTION 4 the question follows each insert. Yes starts the form over, which gives Eve
// the id 4, and No ends it without beginning a fifth record.
TEST_F(FormTest, AnInsertAsksWhetherToAddAnotherRecord) {
  Prime(RequestCode::Insert);
  backend_->typeText(kName, "Dora").pressButton(kOk);
  backend_->answerMessageBox(button::Yes);
  backend_->typeText(kName, "Eve").pressButton(kOk);
  backend_->answerMessageBox(button::No);
  EXPECT_EQ(RunForm(RequestCode::Insert, [](ParentForm& f) { f.INSERTACTION = 4; }), ResponseCode::Completed);
  EXPECT_EQ(Captions(), (Strings{"Record Added", "Record Added"}));
  EXPECT_EQ(Parents(), (Strings{"1 P1", "2 P2", "3 Dora", "4 Eve"}));
}

TEST_F(FormTest, AnUpdateErrorThatMayBeRetriedOffersTheQuestionAgainAfterEachFailure) {
  Station holder({"hold-parent", parentFile_.file.name(), "1"});
  // The hold must be in place before the form saves, or the first write could succeed and no
  // question would appear.
  ASSERT_TRUE(holder.WaitReady());
  Prime(RequestCode::Change, 1);
  backend_->typeText(kName, "Pam").pressButton(kOk);
  // Each failed write is reported (OK), then the question; No closes, and closing the
  // changed form asks whether to save it.
  for (int answer : {button::Ok, button::Yes, button::Ok, button::No, button::No}) backend_->answerMessageBox(answer);
  // Five answers go to five boxes: failure, retry Yes, failure, retry No, and finally No to
  // saving, which makes the response Cancelled.
  EXPECT_EQ(RunForm(RequestCode::Change), ResponseCode::Cancelled);
  EXPECT_EQ(Captions(), (Strings{"Record was not updated", "Record Update Error", "Record was not updated",
                                 "Record Update Error", "Save Record"}));
  holder.Release();
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_EQ(Parents(), kBoth);
}

// Another station renames the record while the person types in the form (and looks at
// another window meanwhile): the save is refused with the message, the form stays with
// what was typed, and OK again writes it over the record as that station left it.
TEST_F(FormTest, ARecordChangedByAnotherStationIsNotOverwrittenAndTheFormKeepsWhatWasTyped) {
  Prime(RequestCode::Change, 1);
  backend_->typeText(kName, "Pam").activate(false).activate(true);
  // Placed between the typing and OK, so the record changes after the form has read it. Waiting
  // for the station ensures its rename is stored before OK is pressed.
  backend_->run([&] {
    Station other({"rename-parent", parentFile_.file.name(), "1", "Other"});
    EXPECT_EQ(other.Wait(), 0);
  });
  std::string shown;
  Strings stored;
  backend_->pressButton(kOk);
  backend_->answerMessageBox(button::Ok);
  // Taken while the form is still open after the refusal, because the second OK overwrites the
  // file and ends the form.
  backend_->run([&] {
    shown = qor::GetPropS(qor::prop::Text, kName);
    stored = Parents();
  });
  // The same text is accepted now, since the form goes on from the record as the other station
  // left it.
  backend_->pressButton(kOk);
  EXPECT_EQ(RunForm(RequestCode::Change), ResponseCode::Completed);
  EXPECT_EQ(Captions(), Strings{"Record Was Not Updated"});
  const std::string text = backend_->messageBoxes().front().request.text;
  // The message has to name both values, so the person can see what the next OK would replace.
  EXPECT_NE(text.find("\"Other\" (saved by the other station), \"Pam\" (here)"), std::string::npos) << text;
  EXPECT_EQ(shown, "Pam");
  EXPECT_EQ(stored, (Strings{"1 Other", "2 P2"}));
  EXPECT_EQ(Parents(), (Strings{"1 Pam", "2 P2"}));
}

// One delete with what it leaves behind. The children are listed by parent id: {1, 1} means both
// are still there, and an empty list means the cascade took them.
struct DeleteCase {
  const char* name;
  std::uint8_t deleteAction;
  std::vector<int> answers;
  ResponseCode response;
  Strings parents;
  std::vector<int> children;
  Strings questions;
};

// The request is settled while it is being prepared, so the form's Setup stops before opening a
// window. DELETEACTION 2 asks first and 4 does not.
TEST_F(FormTest, ADeleteIsDoneWithoutTheFormAndCarriesTheChildrenWithIt) {
  const DeleteCase cases[] = {
      {"confirmed", 2, {button::Yes}, ResponseCode::Completed, {"2 P2"}, {}, {"Confirm Delete"}},
      {"declined", 2, {button::No}, ResponseCode::Cancelled, kBoth, {1, 1}, {"Confirm Delete"}},
      {"without a question", 4, {}, ResponseCode::Completed, {"2 P2"}, {}, {}},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.name);
    NextCase();
    Prime(RequestCode::Delete, 1);
    for (int answer : c.answers) backend_->answerMessageBox(answer);
    const std::uint8_t deleteAction = c.deleteAction;
    EXPECT_EQ(RunForm(RequestCode::Delete, [deleteAction](ParentForm& f) { f.DELETEACTION = deleteAction; }),
              c.response);
    EXPECT_EQ(Captions(), c.questions);
    EXPECT_EQ(Parents(), c.parents);
    EXPECT_EQ(ChildParents(), c.children);
    // Holds for the declined delete too: No ends the request without showing the record.
    EXPECT_TRUE(backend_->shownWindows().empty());
    if (c.response == ResponseCode::Completed) {
      // The cascade removed the children along with the parent, so all three records are added
      // back for the next case.
      AddParent(1, "P1");
      AddChild(1, 1);
      AddChild(1, 2);
    }
  }
}

// DELETEACTION 1 shows the form and deletes on OK. The held record makes the delete fail, and the
// parents must be unchanged at the end.
TEST_F(FormTest, ADeleteCompletedInTheFormRetriesAfterAFailure) {
  Station holder({"hold-parent", parentFile_.file.name(), "1"});
  ASSERT_TRUE(holder.WaitReady());
  Prime(RequestCode::Delete, 1);
  backend_->pressButton(kOk);
  // Confirm Delete, the failure (OK), the framework's own retry question of the related
  // files (No), then the form's: Cancel stays; the close box closes.
  for (int answer : {button::Yes, button::Ok, button::No, button::Cancel}) backend_->answerMessageBox(answer);
  // Nothing was typed, so this close brings no question about saving; the four captions below are
  // complete.
  backend_->closeBox();
  EXPECT_EQ(RunForm(RequestCode::Delete, [](ParentForm& f) { f.DELETEACTION = 1; }), ResponseCode::Cancelled);
  // The last two captions are equal but come from different places: first the related files'
  // question, then the form's.
  EXPECT_EQ(Captions(),
            (Strings{"Confirm Delete", "Record was not deleted", "Record Delete Error", "Record Delete Error"}));
  holder.Release();
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_EQ(Parents(), kBoth);
}

}  // namespace
}  // namespace forms_test
