// Tab sheets and what lies on their tabs, as the runtime and a backend both need them.
//
// A control lies on the window (parent 0), on another control, or on a tab; a tab lies
// on its sheet. Only the selected tab of a sheet (the first while none is selected)
// shows what lies on it. One rule for the runtime (property 31911, which buttons take input)
// and for a backend (which widgets it shows).
//
// The functions work on a window's controls by number. An entry gives the control
// through `project` (the runtime's ControlState is its own entry; a backend may keep a
// ControlView inside an entry of its own); the control needs the fields id, type,
// parent, hidden and selection, as ControlState and ControlView have. Pure functions.
#pragma once

#include <functional>
#include <map>

#include "platform/core/field_types.h"
#include "platform/ui/window_resource.h"

namespace qor {

// How many tabs `sheet` has.
template <typename Entry, typename Project = std::identity>
int TabCount(const std::map<ControlId, Entry>& controls, ControlId sheet, Project project = {}) {
  int count = 0;
  for (const auto& [id, entry] : controls) {
    const auto& c = project(entry);
    if (c.type == ctl::Tab && c.parent == sheet) ++count;
  }
  return count;
}

// The place of `tab` among the tabs of `sheet`, in control-number order (1-based); 0 when
// it is not one of them.
template <typename Entry, typename Project = std::identity>
int TabOrdinal(const std::map<ControlId, Entry>& controls, ControlId sheet, ControlId tab, Project project = {}) {
  int ordinal = 0;
  for (const auto& [id, entry] : controls) {
    const auto& c = project(entry);
    if (c.type != ctl::Tab || c.parent != sheet) continue;
    ++ordinal;
    if (id == tab) return ordinal;
  }
  return 0;
}

// Whether `control` (an entry of `controls`) shows where it lies: neither it nor any
// control it lies on is hidden, and every tab it lies on is its sheet's selected one. A
// parent that names no control counts as the window; a chain of parents deeper than 64
// (a cycle) counts as shown.
template <typename Entry, typename Project = std::identity>
bool ShownWhereItLies(const std::map<ControlId, Entry>& controls, const Entry& control, Project project = {}) {
  const auto* c = &project(control);
  for (int depth = 0; depth < 64; ++depth) {
    if (c->hidden) return false;
    if (c->parent == 0) return true;
    auto parent = controls.find(c->parent);
    if (parent == controls.end()) return true;
    const auto& on = project(parent->second);
    if (on.type == ctl::Tab) {
      auto sheet = controls.find(on.parent);
      if (sheet != controls.end() && project(sheet->second).type == ctl::Sheet) {
        const int selection = project(sheet->second).selection;
        if (TabOrdinal(controls, on.parent, on.id, project) != (selection > 0 ? selection : 1)) return false;
      }
    }
    c = &on;
  }
  return true;
}

}  // namespace qor
