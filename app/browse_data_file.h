// BrowseDataFile: the program's one window procedure, "Browse the Data File".
//
// Shows the records of DataFile in a list sorted by last name, with a step locator on
// the last name and a string scroll thumb, in a resizable window whose controls follow
// its size; column autofit by divider double-click and "Autofit all"; "Close" leaves.
// The data file is opened and closed through DataRelations, which SetupDictionary must
// have set up (dictionary.h). Main thread only.
#pragma once

namespace qor {
class View;
}

namespace quillet {

// Runs the browse window until it is closed and leaves its response in LastResponse
// (Cancelled when it was closed with "Close" or its close box).
void BrowseDataFile();

// Whether the last run of the browse window ended because the data file could not be
// read (a failed read closes the window after its message): the program then ends with
// exit code 1, as after any error.
bool BrowseEndedByFailure();

// The view of DataFile behind the list, declared once for the program: made on the
// first call of BrowseDataFile and shared by every later one.
qor::View& BrowseView();

}  // namespace quillet
