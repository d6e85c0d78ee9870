// The insert, change or delete that the browse list starts on its selected record.
#include "browse/browse_list.h"
#include "platform/ui/events.h"
#include "windows/window_controller.h"

namespace quillet {

ResponseCode BrowseList::RequestRecordAction(RequestCode request) {
  ResponseCode response = ResponseCode::NotSet;
  do {
    if (WINDOW && WINDOW->VCRREQUEST) *WINDOW->VCRREQUEST = navigation::None;
    if (request == RequestCode::Insert) PrimeNewRecord(false);
    if (qor::KEYCODE() == qor::key::MouseRightUp) qor::SETKEYCODE(0);
    if (ASKPROCEDURE != 0) {
      // The form changes the record as it now is; one deleted meanwhile is not shown.
      const bool gone = request == RequestCode::Change && !TakeSelectedRecordForChange();
      response = gone || !WINDOW ? ResponseCode::Cancelled : WINDOW->ExecuteOther(ASKPROCEDURE, request);
      RefreshAfterAction(request, response);
    } else {
      response = EditRowInPlace(request);
    }
  } while (NavigationRequest() != navigation::None);
  return response;
}

}  // namespace quillet
