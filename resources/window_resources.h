// The program's window resources, declared in code.
//
// RegisterWindowResources() registers all of them by name, so that qor::pwopen finds
// them; the program calls it once at start (tests call it too). Registering twice is
// harmless.
#pragma once

#include <string_view>

#include "app/data_fields.h"
#include "platform/ui/window_resource.h"

namespace quillet {

// "Browse the Data File": the list, "Autofit all", the sheet with its tab "By Name",
// "Close".
inline constexpr std::string_view kBrowseWindow = "Quillet$QUILL001";
// "Update a Person", the update form: an entry per field of the data record, each with
// its caption and the field's picture, "OK" and "Cancel".
inline constexpr std::string_view kUpdatePersonWindow = "Quillet$QUILL002";
// The cell editors' chooser window "Choose items and order" (loaded, never shown).
inline constexpr std::string_view kChooserWindow = "QZEIP";
// The popup menu's toolbox: no controls of its own; its buttons are made at run time.
inline constexpr std::string_view kToolboxWindow = "QZPOPUP";
// "Example values", the query window with "&OK" and "Cancel"; the query adds its rows.
inline constexpr std::string_view kQueryWindow = "QZQUERY";

// Control numbers of the browse window.
namespace browse_window {
inline constexpr int List = 1;
inline constexpr int AutofitAll = 2;
inline constexpr int Sheet = 3;
inline constexpr int ByNameTab = 4;
inline constexpr int Close = 5;
// Buttons that command-line options add (app/browse_window_buttons.h).
inline constexpr int Insert = 6;
inline constexpr int Change = 7;
inline constexpr int Delete = 8;
inline constexpr int Query = 9;
// The status line under the list, made at run time (app/status_line.cpp).
inline constexpr int StatusLine = 10;
}  // namespace browse_window

// Control numbers of the update form, counted from the field table: entry
// FirstEntry + n - 1 edits field n of the data record, label FirstLabel + n - 1 names it,
// then the buttons.
namespace update_window {
inline constexpr int FirstEntry = 1;
inline constexpr int Fields = kDataFieldCount;
inline constexpr int FirstLabel = FirstEntry + Fields;
inline constexpr int Ok = FirstLabel + Fields;
inline constexpr int Cancel = Ok + 1;
}  // namespace update_window

// Control numbers of the query window.
namespace query_window {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
}  // namespace query_window

const qor::WindowResource& BrowseWindowResource();
const qor::WindowResource& UpdatePersonWindowResource();
const qor::WindowResource& ChooserWindowResource();
const qor::WindowResource& ToolboxWindowResource();
const qor::WindowResource& QueryWindowResource();

void RegisterWindowResources();

}  // namespace quillet
