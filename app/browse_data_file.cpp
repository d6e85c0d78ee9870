#include "app/browse_data_file.h"

#include "app/browse_procedure.h"
#include "app/browse_window_buttons.h"
#include "app/command_line.h"
#include "app/data_file.h"
#include "app/data_query.h"
#include "app/dictionary.h"
#include "app/program_objects.h"
#include "app/program_variables.h"
#include "app/update_person.h"
#include "platform/core/field_ref.h"
#include "platform/core/record_layout.h"
#include "platform/storage/view.h"
#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "platform/ui/properties.h"
#include "platform/ui/windows.h"
#include "resources/window_resources.h"

namespace quillet {

namespace {

constexpr const char* kWindowLabel = "QUICKWINDOW";
// The view position a row keeps of its record.
constexpr std::int32_t kPositionLength = sizeof(BrowseRow::VIEWPOSITION);

}  // namespace

qor::View& BrowseView() {
  static qor::View view(DataFile());
  return view;
}

namespace {
bool gEndedByFailure = false;
}  // namespace

void BrowseDataFile() {
  BrowseDataFileProcedure procedure;
  procedure.Run();
  gEndedByFailure = procedure.readFailed;
}

bool BrowseEndedByFailure() { return gEndedByFailure; }

Outcome BrowseDataFileProcedure::DataBrowseList::ReadNext() {
  const Outcome read = BrowseList::ReadNext();
  if (read == Outcome::Halt) procedure_.readFailed = true;
  return read;
}

Outcome BrowseDataFileProcedure::DataBrowseList::ReadPrevious() {
  const Outcome read = BrowseList::ReadPrevious();
  if (read == Outcome::Halt) procedure_.readFailed = true;
  return read;
}

BrowseDataFileProcedure::~BrowseDataFileProcedure() { qor::freewindow(window); }

void BrowseDataFileProcedure::Run() {
  qor::ClearRecord(BrowseRowLayout(), &row);
  qor::pwopen(window, BrowseWindowFor(CurrentProgramOptions()), kWindowLabel, {&listQueue});
  BrowseView();

  LastResponse = browseWindow.Execute();

  locator.Teardown();
  for (auto& order : orderTabs) order->locator.Teardown();
  qor::freewindow(window);
  qor::FREEqueue(listQueue);
  qor::FILE_CLOSE(BrowseView());
}

Outcome BrowseDataFileProcedure::DataBrowseWindow::Setup() {
  REQUEST = PendingRequest;
  if (const Outcome base = WindowController::Setup(); base != Outcome::Proceed) return base;
  BrowseDataFileProcedure& p = procedure_;
  FIRSTFIELD = browse_window::List;
  VCRREQUEST = &NavigationRequest;
  ERRORS = &AppErrors();
  AttachToolbar(&p.toolbar);
  PendingRequest = RequestCode::None;
  LastResponse = ResponseCode::NotSet;
  AddButton(browse_window::Close, ResponseCode::Cancelled);

  // Browsing never writes: the file is opened read only, so a file the person may read
  // but not write opens without a word.
  if (CurrentProgramOptions().edit == EditMode::None) DataFileManager().OPENMODE = qor::OpenMode::ReadShared;
  DataRelations().OpenWithRelations(false);
  p.dataOpen = 1;

  DataBrowseList& list = p.browseList;
  list.Setup(browse_window::List, kPositionLength, p.row.VIEWPOSITION, *this, DataRelations(), p.listQueue,
             BrowseView());
  qor::OPENwindow(p.window);
  OPENED = 1;
  // The string thumb: letters only, samples computed between the view's first and last names.
  p.thumb.Setup(thumb_option::Letters, ThumbLookup::Computed);
  list.DefineSortOrder(&p.thumb, &DataByLname());
  list.SetSortLocator(&p.locator);

  DataRecord& record = DataRecordBuffer();
  p.locator.Setup(0, DataFieldRef(record, KeyedField().role), true, list);
  p.AddOrderTabs();
  // Each listed field of the record to the row's field of the same number: texts as
  // columns, the others (the date) as long columns, measured on their stored values.
  for (int n = 1; n <= kListedFieldCount; ++n) {
    const qor::FieldRef from = DataRecordLayout().ref(&record, n);
    const qor::FieldRef to = BrowseRowLayout().ref(&p.row, n);
    if (kDataFields[n - 1].isText()) {
      list.BindColumn(static_cast<char*>(from.address()), from.size(), static_cast<char*>(to.address()), to.size());
    } else {
      list.BindLongColumn(from, to);
    }
  }
  if (const EditMode edit = CurrentProgramOptions().edit; edit != EditMode::None) {
    // Records are inserted, changed and deleted in the list, or in the update form; the
    // action settings keep their defaults (Enter and leaving the row save, Tab past the
    // last column asks).
    list.INSERTCONTROL = browse_window::Insert;
    list.CHANGECONTROL = browse_window::Change;
    list.DELETECONTROL = browse_window::Delete;
    list.ASKPROCEDURE = edit == EditMode::Form ? kUpdatePersonProcedure : 0;
  }
  if (CurrentProgramOptions().query) {
    DeclareDataQueryFields(p.query);
    list.QUERY = &p.query;
    list.QUERYCONTROL = browse_window::Query;
    list.QUERYSHARED = 1;
  }
  p.CreateStatusLine();

  // The resizer: the size at set-up is the minimum, no maximum.
  p.resizer.Setup(ResizeStrategy::Stretching, 1, 0);
  AttachResizer(&p.resizer);
  p.resizer.AUTOTRANSPARENT = 1;
  p.resizer.DeriveParents();
  p.AnchorStatusLine();
  p.designedListFontSize = static_cast<std::int32_t>(qor::GetPropV(qor::prop::FontSize, browse_window::List));
  // The layout kept from the last run, laid out at once so that the first page fills it.
  if (CurrentProgramOptions().resetLayout) p.layout.Forget();
  else if (p.layout.Restore(browse_window::List)) p.resizer.Relayout();

  ArmKeys();
  p.ArmDesktopKeys();
  return Outcome::Proceed;
}

Outcome BrowseDataFileProcedure::DataBrowseWindow::Teardown() {
  if (OPENED != 0 && DEAD == 0) procedure_.layout.Keep(browse_window::List);
  if (const Outcome base = WindowController::Teardown(); base != Outcome::Proceed) return base;
  if (procedure_.dataOpen != 0) DataRelations().CloseWithRelations(false);
  return Outcome::Proceed;
}

ResponseCode BrowseDataFileProcedure::DataBrowseWindow::ExecuteOther(std::int32_t procedure, RequestCode request) {
  if (procedure != kUpdatePersonProcedure) return WindowController::ExecuteOther(procedure, request);
  PendingRequest = request;
  UpdatePerson();
  return LastResponse;
}

Outcome BrowseDataFileProcedure::DataBrowseWindow::OnAccepted() {
  if (qor::ACCEPTED() == browse_window::AutofitAll) {
    procedure_.AutofitAllColumns();
    qor::SELECT(browse_window::List);  // End and letters work at once, as before the click
  }
  return WindowController::OnAccepted();
}

}  // namespace quillet
