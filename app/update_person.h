// UpdatePerson: the update form for one person of the data file, "Update a Person".
//
// The browse window runs it for its Insert, Change and Delete when the program edits in
// a form (--edit=form): its browse list's update procedure is kUpdatePersonProcedure,
// and the window's ExecuteOther runs this procedure with the request. Like every window
// procedure it takes PendingRequest (then cleared) and leaves its response in
// LastResponse. It works on DataRecordBuffer(), which the browse list has prepared: a
// fresh record for an insert, the selected record re-read with a watch for a change or
// delete.
//
// The form is the framework's window controller (windows/window_controller.h)
// over DataRelations, with an entry per field shown and read through its picture:
//   - insert: "OK" adds the record and asks "Do you want to add another record?"
//     (INSERTACTION insert_action::AskForAnother); Yes starts over with a fresh record, No closes;
//   - change: "OK" writes the record when something changed;
//   - delete: asks to confirm and deletes at once, without showing the form;
//   - closing a changed form (its close box, "Cancel", Esc) asks whether to save it.
// Enter in an entry completes the form as "OK" does. When another station changed the
// record since it was read, the write is refused with the message (which sets both
// stations' values side by side), the form stays open and shows that station's record
// with what the person changed over it: OK then writes exactly that.
//
// Main thread only; opened over the browse window, which is the target again afterwards.
#pragma once

#include <cstdint>

namespace quillet {

// The number by which a browse list names this procedure (its ASKPROCEDURE).
inline constexpr std::uint16_t kUpdatePersonProcedure = 1;

void UpdatePerson();

}  // namespace quillet
