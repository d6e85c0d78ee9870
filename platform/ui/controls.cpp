/*
 * Changes and reads the controls of the calling thread's target window, or the window itself. The
 * calls that touch them resolve that window while holding the state mutex, edit its state in place
 * and mark what has to be presented again. Some also queue events; the window's own thread is then
 * woken once the mutex is released, if it is not the caller. Measuring and flushing also happen
 * outside the mutex, whereas the cursor and the beep go to the backend without needing a window.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <functional>

#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/ui/events.h"
#include "platform/ui/presentation.h"
#include "platform/ui/threads.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window_resource.h"

namespace qor {

using namespace ui;

namespace {

// Runs `change` on the target window's controls `first`..`last` (0 last: only first;
// first 0 with `allForZero`: every control). Under the mutex.
void ForControls(ControlId first, ControlId last, bool allForZero,
                 const std::function<void(WindowState&, ControlState&)>& change) {
  CurrentThread();
  std::lock_guard lock(State().mutex);
  WindowState* w = ResolveTarget();
  if (!w) return;
  if (first == 0 && allForZero) {
    for (auto& [id, c] : w->controls) change(*w, c);
    return;
  }
  // Numbers the window lacks are skipped: with controls 3, 5 and 9, the range 4 to 8 visits only
  // 5. A `last` below `first` collapses the range, so 5 to 2 also visits only 5.
  if (last < first) last = first;
  for (auto it = w->controls.lower_bound(first); it != w->controls.end() && it->first <= last; ++it)
    change(*w, it->second);
}

// Zero does not stand for every control here, because `allForZero` is false: 0 to 0 looks for
// number 0 itself, and 0 to 5 covers whatever exists up to 5.
void SetFlag(ControlId first, ControlId last, bool ControlState::*flag, bool value) {
  ForControls(first, last, false, [&](WindowState& w, ControlState& c) {
    // A flag that already has the value leaves the control unmarked, so repeating a call causes no
    // new presentation.
    if (c.*flag == value) return;
    c.*flag = value;
    MarkControl(w, c.id);
  });
}

}  // namespace

void SELECT(ControlId control) {
  auto& s = State();
  CurrentThread();
  int owner = 0;
  {
    std::lock_guard lock(s.mutex);
    WindowState* w = ResolveTarget();
    if (!w) return;
    // Copied while the mutex is held, because `w` must not be used once it is released.
    owner = w->thread;
    if (control == 0) {
      // The completion pass: every entry accepts its value, or the first one that
      // refuses it is rejected and takes the focus.
      bool allRead = true;
      // The walk goes up by control number, so the refused entry is the lowest one. Entries before
      // it have been read already, and those after it are not tried.
      for (auto& [id, c] : w->controls) {
        std::vector<QueuedItem> rejected;
        if (ReadEntry(c, rejected)) continue;
        MarkControl(*w, id);
        // ReadEntry can refuse without supplying an event. One is made here, so a failed pass
        // still queues a Rejected event.
        if (rejected.empty()) rejected.push_back(QueuedItem{.event = event::Rejected, .control = id});
        Enqueue(*w, std::move(rejected.front()));
        w->focus = id;
        MarkHeader(*w);
        allRead = false;
        break;
      }
      if (allRead) Enqueue(*w, QueuedItem{.event = event::Completed});
    } else {
      if (!FindControl(*w, control)) return;
      if (w->focus != control) {
        w->focus = control;
        MarkHeader(*w);
      }
      // Queued even when the control already had the focus; only the header mark depends on a
      // change.
      Enqueue(*w, QueuedItem{.event = event::Selected, .control = control});
    }
  }
  if (owner != THREAD()) Wake(owner);
}

void DISPLAY(ControlId control) {
  // Every other change of a control marks it as it is made, and a list's rows are
  // compared with its queue at every presentation: only a text that follows its field
  // can be out of date here, and only what changed is presented again.
  ForControls(control, control, true, [](WindowState& w, ControlState& c) {
    if (c.use.empty() || (c.type != ctl::Entry && c.type != ctl::Text)) return;
    if (c.edited) return;  // what the person typed and its field has not taken yet stays
    const std::string before = c.text;
    const bool refused = c.refused;
    ShowEntryValue(c);
    // ShowEntryValue may rewrite the text or the refusal, so both are compared with their earlier
    // values to find out whether anything needs presenting.
    if (c.text == before && c.refused == refused) return;
    MarkControl(w, c.id);
  });
  // Runs after ForControls has released the mutex, and also when no text changed, so marks left by
  // earlier calls are flushed too.
  Flush();
}

void UPDATE(ControlId control) {
  bool refused = false;
  int owner = 0;
  ForControls(control, control, true, [&](WindowState& w, ControlState& c) {
    std::vector<QueuedItem> rejected;
    if (ReadEntry(c, rejected)) return;
    MarkControl(w, c.id);  // shown refused: its text selected for correction
    refused = true;
    // Stays 0 unless an entry is refused, which is how the wake below is skipped when nothing was
    // queued.
    owner = w.thread;
    // Unlike SELECT(0), the walk carries on to the remaining controls after a refusal and leaves
    // the focus alone.
    for (QueuedItem& item : rejected) Enqueue(w, std::move(item));
  });
  if (owner != 0 && owner != THREAD()) Wake(owner);
  // Without a target window, or with an unknown control, nothing is refused and the error is
  // cleared.
  if (refused) {
    SetError(err::EntryRefused);
  } else {
    ClearError();
  }
}

void ENABLE(ControlId control, ControlId last) { SetFlag(control, last, &ControlState::disabled, false); }
void DISABLE(ControlId control, ControlId last) { SetFlag(control, last, &ControlState::disabled, true); }
void HIDE(ControlId control, ControlId last) { SetFlag(control, last, &ControlState::hidden, true); }
void UNHIDE(ControlId control, ControlId last) { SetFlag(control, last, &ControlState::hidden, false); }

int CHOICE(ControlId list) {
  CurrentThread();
  std::lock_guard lock(State().mutex);
  WindowState* w = ResolveTarget();
  ControlState* c = w ? FindControl(*w, list) : nullptr;
  return c && c->type == ctl::List ? c->selection : 0;
}

ControlId CREATE(ControlId control, int type, ControlId parent, int /*before*/) {
  if (type < 1 || type > 127) return 0;
  CurrentThread();
  std::lock_guard lock(State().mutex);
  WindowState* w = ResolveTarget();
  if (!w) return 0;
  ControlId id = control;
  // With 1, 2 and 4 in use, asking for 2, 0 or a negative number gives 3.
  if (id <= 0 || w->controls.count(id)) {
    id = 1;
    while (w->controls.count(id)) ++id;
  }
  ControlState c;
  c.id = id;
  c.type = type;
  // An unknown parent becomes 0. The lookup comes before the insertion, so a control cannot become
  // its own parent.
  c.parent = parent != 0 && FindControl(*w, parent) ? parent : 0;
  c.hidden = true;
  c.autoWidth = c.autoHeight = true;
  if (type == ctl::Sheet) c.selection = 1;
  w->controls.emplace(id, std::move(c));
  // The number may still be listed from an earlier DESTROY; left there, it would mark the new
  // control as destroyed.
  w->destroyedControls.erase(id);
  MarkControl(*w, id);
  return id;
}

void DESTROY(ControlId control) {
  CurrentThread();
  std::lock_guard lock(State().mutex);
  WindowState* w = ResolveTarget();
  if (!w || !w->controls.erase(control)) return;
  // Records kept under this number go too, or a later control that reuses it would inherit them.
  w->dirtyControls.erase(control);
  w->presentedRows.erase(control);
  if (w->presented) w->destroyedControls.insert(control);
  if (w->focus == control) {
    w->focus = 0;
    MarkHeader(*w);
  }
  // Children outlive their parent and move to the window, so no control keeps a parent number that
  // could later belong to another control.
  for (auto& [id, c] : w->controls)
    if (c.parent == control) c.parent = 0;
}

Rect GetPosition(ControlId control) {
  WindowId id = 0;
  {
    CurrentThread();
    std::lock_guard lock(State().mutex);
    WindowState* w = ResolveTarget();
    if (!w) return {};
    if (control == 0) {
      Rect r = w->rect;
      // A coordinate that was never set is reported as 0, not as the marker value.
      if (r.x == kUnchanged) r.x = 0;
      if (r.y == kUnchanged) r.y = 0;
      return r;
    }
    if (!FindControl(*w, control)) return {};
    id = w->id;
  }
  EnsureMeasured(id, control);
  std::lock_guard lock(State().mutex);
  // The mutex was free during measuring, so the window or the control may be gone. Both are looked
  // up again by number instead of reusing the old pointers.
  WindowState* w = FindWindow(id);
  ControlState* c = w ? FindControl(*w, control) : nullptr;
  return c ? EffectiveRect(*w, *c) : Rect{};
}

void GETPOSITION(ControlId control, std::int32_t& x, std::int32_t& y, std::int32_t& width, std::int32_t& height) {
  Rect r = GetPosition(control);
  x = r.x;
  y = r.y;
  width = r.width;
  height = r.height;
}

void SETPOSITION(ControlId control, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  CurrentThread();
  int owner = 0;
  {
    std::lock_guard lock(State().mutex);
    WindowState* w = ResolveTarget();
    if (!w) return;
    if (control == 0) {
      Rect before = w->rect;
      if (x != kUnchanged) w->rect.x = x;
      if (y != kUnchanged) w->rect.y = y;
      // The marker is tested first because it is a negative number, which the clamp would turn
      // into 0.
      if (width != kUnchanged) w->rect.width = std::max(0, width);
      if (height != kUnchanged) w->rect.height = std::max(0, height);
      if (w->rect == before) return;
      MarkHeader(*w);
      // A pure move marks the header but queues no Sized event.
      if (w->rect.width == before.width && w->rect.height == before.height) return;
      Enqueue(*w, QueuedItem{.event = event::Sized});
      owner = w->thread;
    } else {
      ControlState* c = FindControl(*w, control);
      if (!c) return;
      if (x != kUnchanged) c->rect.x = x;
      if (y != kUnchanged) c->rect.y = y;
      if (width != kUnchanged) {
        c->rect.width = std::max(0, width);
        // An explicit width ends automatic sizing for the width only; the height keeps its own
        // flag.
        c->autoWidth = false;
      }
      if (height != kUnchanged) {
        c->rect.height = std::max(0, height);
        c->autoHeight = false;
      }
      MarkControl(*w, control);
      return;
    }
  }
  if (owner != THREAD()) Wake(owner);
}

void SETFONT(ControlId control, std::string_view typeface, std::int32_t size, std::int32_t color, std::int32_t style) {
  CurrentThread();
  std::lock_guard lock(State().mutex);
  WindowState* w = ResolveTarget();
  if (!w) return;
  FontSpec* font = nullptr;
  if (control == 0) {
    font = &w->font;
  } else if (ControlState* c = FindControl(*w, control)) {
    font = &c->font;
  } else {
    return;
  }
  if (!typeface.empty()) font->typeface = std::string(typeface);
  if (size > 0) font->size = size;
  if (color != -1) font->color = color;
  if (style > 0) font->style = style;
  if (control == 0) {
    MarkHeader(*w);
    // A window font call marks every control along with the header, even if no part of the font
    // changed.
    for (const auto& [id, c] : w->controls) MarkControl(*w, id);
  } else {
    MarkControl(*w, control);
  }
}

void SETCURSOR(std::string_view cursor) {
  std::string copy(cursor.substr(0, 4));
  {
    std::lock_guard lock(State().mutex);
    State().cursor = copy;
  }
  // The id is captured by value, so the callback does not depend on the caller's text or on this
  // frame.
  CallBackend([copy](Backend& b) { b.setCursor(copy); }, false);
}

void BEEP(std::int32_t frequency, std::int32_t duration) {
  CallBackend([frequency, duration](Backend& b) { b.beep(frequency, duration); }, false);
}

}  // namespace qor
