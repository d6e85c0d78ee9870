// An update form over real files: parents (PAR:ID numbered automatically, PAR:NAME) whose
// children (CHI:PARENTID) follow a change or delete of their parent by cascade. The form
// window has an entry per parent field, OK and Cancel; its controller is the framework's
// own, given the parents' related-files manager as its primary file. A test primes the
// buffer as a browse list would before it starts the form (a fresh numbered record for
// an insert, the record read with a watch for a change or delete), scripts the person
// and the answers, runs the form and looks at its response and at the files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "files/file_manager.h"
#include "files/related_files.h"
#include "platform/storage/file_services.h"
#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "platform/ui/properties.h"
#include "platform/ui/window_resource.h"
#include "platform/ui/windows.h"
#include "tests/files/files_test_support.h"
#include "tests/support/headless_session.h"
#include "windows/toolbar.h"
#include "windows/window_controller.h"

namespace forms_test {

using namespace files_test;
using quillet::Outcome;
using quillet::RequestCode;
using quillet::ResponseCode;

inline constexpr const char* kFormResource = "ParentForm";
inline constexpr const char* kFormTitle = "Parent";
inline constexpr qor::ControlId kId = 1, kName = 2, kOk = 3, kCancel = 4;

inline void RegisterFormWindow() {
  static qor::WindowResource form;
  form.name = kFormResource;
  form.title = kFormTitle;
  form.rect = {qor::kUnchanged, qor::kUnchanged, 160, 60};
  qor::ControlResource id{kId, qor::ctl::Entry, {40, 4, 40, 12}};
  id.picture = "@n6";
  qor::ControlResource name{kName, qor::ctl::Entry, {40, 20, 80, 12}};
  name.picture = "@s12";
  form.controls = {id,
                   name,
                   {kOk, qor::ctl::Button, {60, 40, 40, 14}, "OK"},
                   {kCancel, qor::ctl::Button, {110, 40, 40, 14}, "Cancel"}};
  form.controls[2].isDefault = true;
  qor::RegisterWindowResource(form);
}

// The framework's controller as a form over the parents: the window opens only when the
// request still needs it (PrepareRequest answered Proceed).
class ParentForm : public quillet::WindowController {
 public:
  ParentForm(quillet::RelatedFiles& parents, quillet::ErrorManager& errors, Parent& record)
      : parents_(parents), errors_(errors), record_(record) {}
  ~ParentForm() override { qor::freewindow(window); }

  Outcome Setup() override {
    if (const Outcome base = WindowController::Setup(); base != Outcome::Proceed) return base;
    PRIMARY = &parents_;
    ERRORS = &errors_;
    OKCONTROL = kOk;
    FIRSTFIELD = kName;
    if (configure) configure(*this);
    if (PrepareRequest() != Outcome::Proceed) return Outcome::Halt;
    if (!qor::pwopen(window, kFormResource, kFormResource)) return Outcome::Halt;
    qor::SetPropF(qor::prop::Use, kId, qor::FieldRef::Of(record_.ID));
    qor::SetPropF(qor::prop::Use, kName, qor::FieldRef::Of(record_.NAME));
    AddButton(kCancel, ResponseCode::Cancelled);
    qor::OPENwindow(window);
    OPENED = 1;
    qor::DISPLAY(0);
    ArmKeys();
    return Outcome::Proceed;
  }

  qor::Window window;
  std::function<void(ParentForm&)> configure;  // settings before the request is prepared

 private:
  quillet::RelatedFiles& parents_;
  quillet::ErrorManager& errors_;
  Parent& record_;
};

class FormTest : public FilesTest {
 protected:
  FormTest() : FilesTest({.stall = std::chrono::milliseconds(3000), .windows = RegisterFormWindow}) {}

  void SetUp() override {
    FilesTest::SetUp();
    CreateFile(parentFile_.file);
    CreateFile(childFile_.file);
    SetUpManager(parents_, parentFile_, errors_, {1});  // PAR:ID numbered
    SetUpManager(children_, childFile_, errors_);
    parentRel_.Setup(parents_, true);
    childRel_.Setup(children_, true);
    quillet::BufferedPairList* link =
        parentRel_.AppendRelation(childRel_, &childFile_.key(1), quillet::LinkCascade, quillet::LinkCascade);
    link->AppendPair(qor::FieldRef::Of(parentFile_.record.ID), qor::FieldRef::Of(childFile_.record.PARENTID));
    for (int id : {1, 2}) AddParent(id, "P" + std::to_string(id));
    AddChild(1, 1);
    AddChild(1, 2);
    parentRel_.OpenWithRelations(false);  // as the browse window keeps it open
  }
  void TearDown() override {
    parentRel_.CloseWithRelations(false);
    parentRel_.Teardown();
    childRel_.Teardown();
    for (quillet::FileManager* manager : {&parents_, &children_}) {
      while (manager->Usage().OPENED > 0) manager->CloseFile();
      manager->Teardown();
    }
    qor::testing::EndHeadlessSession();
    FilesTest::TearDown();
  }

  // Records added as another program would (through files of their own).
  void AddParent(int id, const std::string& name) {
    DeclaredFile<Parent> writer(ParentDeclaration(parentFile_.file.name()));
    Open(writer.file);
    writer.record.ID = id;
    Store(writer.record.NAME, name);
    qor::FILE_ADDf(writer.file);
    qor::FILE_CLOSE(writer.file);
  }
  void AddChild(int parent, int line) {
    DeclaredFile<Child> writer(ChildDeclaration(childFile_.file.name()));
    Open(writer.file);
    writer.record.PARENTID = parent;
    writer.record.LINE = line;
    Store(writer.record.NAME, "C" + std::to_string(parent) + std::to_string(line));
    qor::FILE_ADDf(writer.file);
    qor::FILE_CLOSE(writer.file);
  }
  // A fresh script and fresh records of what is shown, for the next case of a table.
  void NextCase() { backend_ = &qor::testing::StartHeadlessSession({.stall = std::chrono::milliseconds(3000)}); }
  static void Open(qor::File& file) {
    qor::FILE_OPEN(file, qor::OpenMode::ReadWriteShared);
    ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  }

  // Primes the buffer as a browse list does before the form: an insert gets a fresh
  // record (numbered and added in advance), a change or delete the record of parent `id`
  // read with a watch.
  void Prime(RequestCode request, int id = 0) {
    if (request == RequestCode::Insert) {
      ASSERT_EQ(parents_.PrepareNewRecord(false), Outcome::Proceed);
      return;
    }
    parentFile_.record.ID = id;
    qor::FILE_SETkk(parentFile_.key(1), parentFile_.key(1));
    qor::FILE_WATCH(parentFile_.file);
    qor::FILE_NEXT(parentFile_.file);
    ASSERT_EQ(qor::ERRCODE(), 0);
    ASSERT_EQ(parentFile_.record.ID, id);
  }
  // Runs the form for `request` with the script given so far; answers its response.
  ResponseCode RunForm(RequestCode request, std::function<void(ParentForm&)> configure = {}) {
    ParentForm form(parentRel_, errors_, parentFile_.record);
    form.configure = std::move(configure);
    form.REQUEST = request;
    const ResponseCode response = form.Execute();
    lastInserted_ = Trimmed(form.LASTINSERTEDPOSITION, sizeof form.LASTINSERTEDPOSITION);
    EXPECT_EQ(backend_->pendingSteps(), 0u) << "the form closed before the script ended";
    return response;
  }

  // The parents in the file (id and name), by id; the children's parent ids.
  std::vector<std::string> Parents() {
    std::vector<std::string> found;
    DeclaredFile<Parent> reader(ParentDeclaration(parentFile_.file.name()));
    Open(reader.file);
    qor::FILE_SETk(reader.key(1));
    for (qor::FILE_NEXT(reader.file); qor::ERRCODE() == 0; qor::FILE_NEXT(reader.file))
      found.push_back(std::to_string(reader.record.ID) + " " + Trimmed(reader.record.NAME, sizeof reader.record.NAME));
    qor::FILE_CLOSE(reader.file);
    return found;
  }
  std::vector<int> ChildParents() {
    std::vector<int> found;
    DeclaredFile<Child> reader(ChildDeclaration(childFile_.file.name()));
    Open(reader.file);
    qor::FILE_SETk(reader.key(1));
    for (qor::FILE_NEXT(reader.file); qor::ERRCODE() == 0; qor::FILE_NEXT(reader.file))
      found.push_back(reader.record.PARENTID);
    qor::FILE_CLOSE(reader.file);
    return found;
  }
  std::string BufferName() const { return Trimmed(parentFile_.record.NAME, sizeof parentFile_.record.NAME); }
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const auto& box : backend_->messageBoxes()) captions.push_back(box.request.caption);
    return captions;
  }

  DeclaredFile<Parent> parentFile_{ParentDeclaration(dir_.file("parents.kvd"))};
  DeclaredFile<Child> childFile_{ChildDeclaration(dir_.file("children.kvd"))};
  quillet::FileManager parents_, children_;
  quillet::RelatedFiles parentRel_, childRel_;
  std::string lastInserted_;
};

}  // namespace forms_test
