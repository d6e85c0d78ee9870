/*
 * Reads and writes the numbered properties of windows, controls, list columns and the system
 * target, with text as the common form. GetPropS and SetPropS find the target and go through
 * ReadProperty and WriteProperty to the window, control or column code; the V forms convert
 * numbers to and from text around them. The F forms bypass this path and deal with the field bound
 * to a control. Writes change the state under its mutex and mark what the backend has to be shown.
 * If another thread owns the window, SetPropS wakes that thread.
 */
#include "platform/ui/properties.h"

#include <algorithm>
#include <cctype>

#include "platform/core/text.h"
#include "platform/ui/property_access.h"
#include "platform/ui/tab_sheets.h"
#include "platform/ui/threads.h"
#include "platform/ui/window_resource.h"

namespace qor::ui {

// Reads blanks, an optional sign and digits, and stops at the first other character: "  -42px"
// gives -42. Text without a leading number gives 0, so writing such text to a numeric property
// acts like writing 0.
std::int64_t LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // The digits left over are dropped: twenty nines come out as eighteen nines, which Clamp32
    // then turns into INT32_MAX.
    if (value > (INT64_MAX - 9) / 10) break;  // stays in range instead of overflowing
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

namespace {

std::string Num(std::int64_t v) { return std::to_string(v); }
std::string Flag(bool v) { return v ? "1" : "0"; }
// The lower bound is INT32_MIN + 1, so the result can be negated without overflow.
int Clamp32(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN + 1, INT32_MAX)); }

// Takes a 1-based index and answers nullptr for other controls and for an index out of range. The
// pointer holds only as long as the `columns` vector is not resized.
ColumnState* Column(ControlState& c, int index) {
  if (c.type != ctl::List || index < 1 || index > static_cast<int>(c.columns.size())) return nullptr;
  return &c.columns[static_cast<std::size_t>(index - 1)];
}

// A property 4 above `base` gives slot 4 / 2 = 2. Callers pass properties their case labels have
// already matched, so the result stays within the four slots.
int SlotOf(int property, int base) { return (property - base) / 2; }  // four values two apart

// Answers nullopt for a property that is not about the font, so the window and control readers can
// use it as their last resort.
std::optional<std::string> ReadFont(const FontSpec& f, int property) {
  switch (property) {
    case prop::FontName: return f.typeface;
    case prop::FontSize: return Num(f.size);
    case prop::FontColor: return Num(f.color);
    case prop::FontStyle: return Num(f.style);
    default: return std::nullopt;
  }
}

// False means that the property is not about the font and nothing was changed; the callers pass
// this on as a refused write.
bool WriteFont(FontSpec& f, int property, std::string_view text) {
  switch (property) {
    case prop::FontName: f.typeface = std::string(text); return true;
    case prop::FontSize: f.size = Clamp32(LeadingNumber(text)); return true;
    case prop::FontColor: f.color = Clamp32(LeadingNumber(text)); return true;
    case prop::FontStyle: f.style = Clamp32(LeadingNumber(text)); return true;
    default: return false;
  }
}

// Answers nullopt for an unknown property or a bad index, which GetPropS turns into an empty text.
// The caller holds the state mutex.
std::optional<std::string> ReadWindow(WindowState& w, int property, int index) {
  switch (property) {
    case prop::Text: return w.title;
    case prop::WindowWidth: return Num(w.rect.width);
    case prop::WindowHeight: return Num(w.rect.height);
    case prop::Iconized: return Flag(w.iconized);
    case prop::Resizable: return Flag(w.resizable);
    case prop::Maximized: return Flag(w.maximized);
    case prop::NoRefresh: return Num(w.noRefresh);
    case prop::MinWidth: return Num(w.minWidth);
    case prop::MinHeight: return Num(w.minHeight);
    case prop::MaxWidth: return Num(w.maxWidth);
    case prop::MaxHeight: return Num(w.maxHeight);
    case prop::NextControl: {
      if (index < 0) return std::nullopt;
      // Finds the first control with a number above `index`, so the controls can be walked by
      // passing each answer back in. With controls 3, 7 and 12, index 0 gives 3, 3 gives 7, and 12
      // gives 0, the end.
      auto it = w.controls.upper_bound(index);
      return Num(it == w.controls.end() ? 0 : it->first);
    }
    case prop::AlertKey: {
      if (index < 1 || index > kAlertSlots) return std::nullopt;
      auto it = w.alerts.find(index);
      // A slot that was never set reads as 0, the same as a cleared one.
      return Num(it == w.alerts.end() ? 0 : it->second);
    }
    case prop::Visible: return Flag(w.shown && !w.closed);
    default: return ReadFont(w.font, property);
  }
}

// Answers false when the property cannot be written. Cases that break go on to mark the header for
// presenting; cases that return true early have nothing to present.
bool WriteWindow(WindowState& w, int property, int index, std::string_view text) {
  std::int64_t n = LeadingNumber(text);
  switch (property) {
    case prop::Text: w.title = std::string(text); break;
    case prop::WindowWidth:
    case prop::WindowHeight: {
      int v = std::max(0, Clamp32(n));
      int& field = property == prop::WindowWidth ? w.rect.width : w.rect.height;
      // Writing the size the window already has queues no Sized event, so a handler of that event
      // may write the same size without setting off another one.
      if (field == v) return true;
      field = v;
      QueuedItem sized;
      sized.event = event::Sized;
      Enqueue(w, std::move(sized));
      break;
    }
    case prop::Iconized: w.iconized = n != 0; break;
    case prop::Resizable: w.resizable = n != 0; break;
    case prop::Maximized: w.maximized = n != 0; break;
    // Kept in the runtime's state alone: it is not part of the WindowView, so no header mark is
    // needed.
    case prop::NoRefresh: w.noRefresh = Clamp32(n); return true;
    case prop::MinWidth: w.minWidth = std::max(0, Clamp32(n)); break;
    case prop::MinHeight: w.minHeight = std::max(0, Clamp32(n)); break;
    case prop::MaxWidth: w.maxWidth = std::max(0, Clamp32(n)); break;
    case prop::MaxHeight: w.maxHeight = std::max(0, Clamp32(n)); break;
    case prop::AlertKey:
      if (index < 1 || index > kAlertSlots) return false;
      w.alerts[index] = Clamp32(n);
      break;
    default:
      if (!WriteFont(w.font, property, text)) return false;
      w.font = ResolveWindowFont(w.font);
      // A control's font is resolved against the window's font, so a change here can alter how the
      // controls look and they are marked too.
      for (const auto& [id, c] : w.controls) MarkControl(w, id);
      break;
  }
  MarkHeader(w);
  return true;
}

std::optional<std::string> ReadColumn(ControlState& c, int property, int index) {
  ColumnState* col = Column(c, index);
  // Must come before the check for a missing column: here a missing column is an answer ("0"), not
  // a failure.
  if (property == prop::ColumnExists)
    return c.type == ctl::List ? std::optional<std::string>(Flag(col != nullptr)) : std::nullopt;
  if (!col) return std::nullopt;
  switch (property) {
    case prop::ColumnHeader: return col->format.header;
    case prop::ColumnWidth: return Num(col->format.width);
    case prop::ColumnPicture: return col->format.picture;
    case prop::ColumnEditor: return Num(col->editor);
    case prop::ColumnTextColor: return Num(col->textColor);
    case prop::DataLeftIndent:
    case prop::DataRightIndent:
    case prop::DataCenterOffset:
    case prop::DataDecimalOffset:
      return Num(DataIndent(c, *col, static_cast<std::size_t>(SlotOf(property, prop::DataLeftIndent))));
    case prop::HeaderLeftIndent:
    case prop::HeaderRightIndent:
    case prop::HeaderCenterOffset:
    case prop::HeaderDecimalOffset:
      return Num(col->headerIndents[static_cast<std::size_t>(SlotOf(property, prop::HeaderLeftIndent))]);
    default: return std::nullopt;
  }
}

// Decides whether a property goes to the column code. A property handled in ReadColumn or
// WriteColumn but absent here would fall through to the control's own switch and never reach them.
bool IsColumnProperty(int property) {
  switch (property) {
    case prop::ColumnHeader:
    case prop::ColumnWidth:
    case prop::ColumnPicture:
    case prop::ColumnExists:
    case prop::ColumnEditor:
    case prop::ColumnTextColor:
    case prop::DataLeftIndent:
    case prop::DataRightIndent:
    case prop::DataCenterOffset:
    case prop::DataDecimalOffset:
    case prop::HeaderLeftIndent:
    case prop::HeaderRightIndent:
    case prop::HeaderCenterOffset:
    case prop::HeaderDecimalOffset: return true;
    default: return false;
  }
}

// Answers false for a missing column, for a colour that does not fit 32 bits, and for a property
// that cannot be written. Marking the control is left to WriteControl.
bool WriteColumn(ControlState& c, int property, int index, std::string_view text) {
  ColumnState* col = Column(c, index);
  if (!col) return false;
  std::int64_t n = LeadingNumber(text);
  switch (property) {
    case prop::ColumnHeader: col->format.header = std::string(text); return true;
    case prop::ColumnWidth: col->format.width = std::max(0, Clamp32(n)); return true;
    case prop::ColumnPicture: col->format.picture = std::string(text); return true;
    case prop::ColumnEditor: col->editor = Clamp32(n); return true;
    case prop::ColumnTextColor:
      // A colour is 32 bits, written signed or unsigned (0x80000011 is a system colour).
      if (n < INT32_MIN || n > UINT32_MAX) return false;
      // Keeps the bit pattern: 0x80000011 written unsigned is 2147483665 and is stored as
      // -2147483631. Clamp32 would have turned it into INT32_MAX and lost the system colour.
      col->textColor = static_cast<int>(static_cast<std::uint32_t>(n));
      return true;
    case prop::DataLeftIndent:
    case prop::DataRightIndent:
    case prop::DataCenterOffset:
    case prop::DataDecimalOffset:
      col->dataIndents[static_cast<std::size_t>(SlotOf(property, prop::DataLeftIndent))] = Clamp32(n);
      return true;
    case prop::HeaderLeftIndent:
    case prop::HeaderRightIndent:
    case prop::HeaderCenterOffset:
    case prop::HeaderDecimalOffset:
      col->headerIndents[static_cast<std::size_t>(SlotOf(property, prop::HeaderLeftIndent))] = Clamp32(n);
      return true;
    default: return false;  // 32266 is read only
  }
}

// A control laid over a list's cell is shown there; the one it replaces is hidden.
void ShowColumnEditor(WindowState& w, int before, int now) {
  // Writing the same editor again leaves its hidden state alone, whatever the program has set in
  // the meantime.
  if (before == now) return;
  // 0 means no editor, and a number without a control behind it is passed over, so a column may
  // name a control that does not exist.
  if (ControlState* old = before != 0 ? FindControl(w, before) : nullptr) {
    old->hidden = true;
    MarkControl(w, old->id);
  }
  if (ControlState* editor = now != 0 ? FindControl(w, now) : nullptr) {
    editor->hidden = false;
    MarkControl(w, editor->id);
  }
}

std::optional<std::string> ReadControl(WindowState& w, ControlState& c, int property, int index) {
  bool list = c.type == ctl::List;
  // Column properties are split off first, whatever the type of the control; for one that is not a
  // list ReadColumn has no answer.
  if (IsColumnProperty(property)) return ReadColumn(c, property, index);
  switch (property) {
    case prop::Parent: return Num(c.parent);
    case prop::Use: return c.use.empty() ? std::string() : c.use.text();
    case prop::Skip: return Flag(c.skip);
    case prop::FixedWidth: return Flag(c.fixedWidth);
    case prop::Text: return c.text;
    case prop::Picture: return c.type == ctl::Entry ? std::optional(c.picture) : std::nullopt;
    case prop::Type: return Num(c.type);
    // Gives the size in effect, not the stored one, which matters for controls sized
    // automatically. GetPropS has the control measured before it gets here.
    case prop::Width: return Num(EffectiveRect(w, c).width);
    case prop::Height: return Num(EffectiveRect(w, c).height);
    case prop::MouseRow: return list ? std::optional(Num(c.mouseRow)) : std::nullopt;
    case prop::ClickedColumn: return list ? std::optional(Num(c.clickedColumn)) : std::nullopt;
    case prop::MouseColumn: return list ? std::optional(Num(c.mouseColumn)) : std::nullopt;
    case prop::DefaultButton: return Flag(c.isDefault);
    case prop::Disabled: return Flag(c.disabled);
    case prop::Drop: return list ? std::optional(Flag(c.drop)) : std::nullopt;
    case prop::Icon: return c.icon;
    case prop::Transparent: return Flag(c.transparent);
    case prop::VScroll: return list ? std::optional(Flag(c.vscroll)) : std::nullopt;
    case prop::VisibleRows: return list ? std::optional(Num(VisibleRows(w, c))) : std::nullopt;
    case prop::RowTop: return list ? std::optional(Num(RowTop(w, c, index))) : std::nullopt;
    case prop::Selection: return list || c.type == ctl::Sheet ? std::optional(Num(c.selection)) : std::nullopt;
    case prop::ThumbPosition: return list ? std::optional(Num(c.thumb)) : std::nullopt;
    case prop::ToolTip: return c.toolTip;
    case prop::EmptyText: return list ? std::optional(c.emptyText) : std::nullopt;
    case prop::SortColumn: return list ? std::optional(Num(c.sortColumn)) : std::nullopt;
    case prop::Visible: return Flag(IsVisible(w, c));
    case prop::AlertKey: {
      if (index < 1 || index > kAlertSlots) return std::nullopt;
      auto it = c.alerts.find(index);
      return Num(it == c.alerts.end() ? 0 : it->second);
    }
    default: {
      // Reads the resolved font, so what is answered is the font in effect for the control, not
      // just what was stored on it.
      auto font = ReadFont(ResolveFont(w, c), property);
      return font;
    }
  }
}

// Stores `value` in `field`; true when that changed it.
template <typename Field, typename Value>
bool Store(Field& field, const Value& value) {
  if (field == value) return false;
  field = value;
  return true;
}

// Answers false when the property or value is refused, and true when it was accepted, even if
// nothing changed. The caller holds the state mutex.
bool WriteControl(WindowState& w, ControlState& c, int property, int index, std::string_view text) {
  bool list = c.type == ctl::List;
  std::int64_t n = LeadingNumber(text);
  if (IsColumnProperty(property)) {
    const ColumnState* col = Column(c, index);
    // Has to be read before WriteColumn overwrites it, because ShowColumnEditor needs the old
    // editor in order to hide it.
    const int editorBefore = col ? col->editor : 0;
    if (!WriteColumn(c, property, index, text)) return false;
    MarkControl(w, c.id);
    // `col` is not null here: WriteColumn answers false for a missing column, and it does not
    // resize the columns.
    if (property == prop::ColumnEditor) ShowColumnEditor(w, editorBefore, col->editor);
    return true;
  }
  // Only a change is presented: writing a property its value again (as a refresh of the
  // window's controls after every step does) costs the backend nothing.
  bool changed = true;
  switch (property) {
    case prop::Parent: {
      ControlId parent = Clamp32(n);
      // A control cannot be its own parent, and a parent other than 0 must exist on the same
      // window.
      if (parent == c.id || (parent != 0 && !FindControl(w, parent))) return false;
      changed = Store(c.parent, parent);
      break;
    }
    // Returns without a mark, since the ControlView does not carry this value; the same goes for
    // the fixed width and the mouse positions below.
    case prop::Skip: c.skip = n != 0; return true;
    case prop::FixedWidth: c.fixedWidth = n != 0; return true;
    // The single | is needed: all three stores must run, while || would stop at the first change
    // and leave `edited` or `refused` set beside the new text.
    case prop::Text: changed = Store(c.text, text) | Store(c.edited, false) | Store(c.refused, false); break;
    case prop::Picture:
      if (c.type != ctl::Entry) return false;
      c.picture = std::string(text);
      return true;
    // A written width also ends automatic sizing. Writing the stored number again therefore still
    // counts as a change when `autoWidth` was on.
    case prop::Width: changed = Store(c.rect.width, std::max(0, Clamp32(n))) | Store(c.autoWidth, false); break;
    case prop::Height: changed = Store(c.rect.height, std::max(0, Clamp32(n))) | Store(c.autoHeight, false); break;
    case prop::MouseRow:
      if (!list) return false;
      c.mouseRow = std::max(0, Clamp32(n));
      return true;
    case prop::ClickedColumn:
      if (!list) return false;
      c.clickedColumn = std::max(0, Clamp32(n));
      return true;
    case prop::MouseColumn:
      if (!list) return false;
      c.mouseColumn = std::max(0, Clamp32(n));
      return true;
    case prop::DefaultButton: changed = Store(c.isDefault, n != 0); break;
    case prop::Disabled: changed = Store(c.disabled, n != 0); break;
    case prop::Drop:
      if (!list) return false;
      changed = Store(c.drop, n != 0);
      break;
    case prop::Icon: changed = Store(c.icon, text); break;
    case prop::Transparent: changed = Store(c.transparent, n != 0); break;
    case prop::VScroll:
      if (!list) return false;
      changed = Store(c.vscroll, n != 0);
      break;
    case prop::Selection:
      if (list) {
        int rows = c.queue ? c.queue->records() : 0;
        // An out-of-range row is moved to the nearest end: row 12 of a queue with 10 records
        // selects 10, and a list without a queue stays at 0, no selection.
        changed = Store(c.selection, static_cast<int>(std::clamp<std::int64_t>(n, 0, rows)));
      } else if (c.type == ctl::Sheet) {
        int tabs = TabCount(w.controls, c.id);
        // Unlike a list, a sheet refuses a number out of range instead of clamping it, so its
        // selection cannot be set to 0 here.
        if (n < 1 || n > tabs) return false;
        changed = Store(c.selection, static_cast<int>(n));
      } else {
        return false;
      }
      break;
    case prop::ThumbPosition:
      if (!list) return false;
      changed = Store(c.thumb, static_cast<int>(std::clamp<std::int64_t>(n, 0, 100)));
      break;
    case prop::ToolTip: changed = Store(c.toolTip, text); break;
    case prop::EmptyText:
      if (!list) return false;
      changed = Store(c.emptyText, text);
      break;
    case prop::SortColumn:
      if (!list) return false;
      changed = Store(c.sortColumn, Clamp32(n));
      break;
    case prop::AlertKey:
      if (index < 1 || index > kAlertSlots) return false;
      // The subscript creates a missing slot with 0, so clearing a slot that was never set counts
      // as no change.
      changed = Store(c.alerts[index], Clamp32(n));
      break;
    default:
      // Font writes do not go through Store, so `changed` stays true and the control is presented
      // again even for an equal value.
      if (!WriteFont(c.font, property, text)) return false;  // 31745, 31886, 31911 ... read only
      break;
  }
  if (changed) MarkControl(w, c.id);
  return true;
}

}  // namespace

// A null `control` means the window itself. Call with the state mutex held, as GetPropS and
// SetPropS do.
std::optional<std::string> ReadProperty(WindowState& window, ControlState* control, int property, int index) {
  return control ? ReadControl(window, *control, property, index) : ReadWindow(window, property, index);
}

bool WriteProperty(WindowState& window, ControlState* control, int property, int index, std::string_view text) {
  return control ? WriteControl(window, *control, property, index, text) : WriteWindow(window, property, index, text);
}

}  // namespace qor::ui

namespace qor {

using namespace ui;

namespace {

std::optional<std::string> ReadSystem(int property) {
  auto& s = State();
  ThreadState& thread = CurrentThread();
  std::lock_guard lock(s.mutex);
  switch (property) {
    // A target window that no longer exists reads as 0 instead of its old number.
    case prop::TargetWindow: return std::to_string(FindWindow(thread.target) ? thread.target : 0);
    case prop::DeferMoves: return std::to_string(s.deferMoves);
    default: return std::nullopt;
  }
}

// The window named by `target` and whether `control` exists on it; 0 when neither.
WindowId Locate(int target, ControlId control) {
  // Answers the number and not a pointer, because the mutex is released on return and the window
  // could be gone before the caller takes it again.
  CurrentThread();
  std::lock_guard lock(State().mutex);
  WindowState* w = ResolveTarget(target);
  if (!w) return 0;
  if (control != 0 && !FindControl(*w, control)) return 0;
  return w->id;
}

}  // namespace

// Works in three steps: locate, measure without the mutex, then lock and read. A missing window or
// control and an unknown property give an empty text, which cannot be told from a property that is
// empty.
std::string GetPropS(int property, ControlId control, int index, int target) {
  if (target == kSystemTarget) return ReadSystem(property).value_or(std::string());
  WindowId id = Locate(target, control);
  if (id == 0) return {};
  if (control != 0) EnsureMeasured(id, control);
  std::lock_guard lock(State().mutex);
  // Looked up again, since the window or the control may have gone while the mutex was free.
  WindowState* w = FindWindow(id);
  if (!w) return {};
  ControlState* c = control != 0 ? FindControl(*w, control) : nullptr;
  if (control != 0 && !c) return {};
  return ReadProperty(*w, c, property, index).value_or(std::string());
}

// Whatever GetPropS answers with an empty text, a missing control included, comes out as 0 here.
std::int64_t GetPropV(int property, ControlId control, int index, int target) {
  return LeadingNumber(GetPropS(property, control, index, target));
}

// Serves the Use property of a control only; anything else, and a control that does not exist,
// gives an empty reference.
FieldRef GetPropF(int property, ControlId control, int index, int target) {
  (void)index;
  if (property != prop::Use || control == 0 || target == kSystemTarget) return {};
  CurrentThread();
  std::lock_guard lock(State().mutex);
  WindowState* w = ResolveTarget(target);
  ControlState* c = w ? FindControl(*w, control) : nullptr;
  return c ? c->use : FieldRef();
}

void SetPropS(int property, ControlId control, std::string_view value, int index, int target) {
  auto& s = State();
  if (target == kSystemTarget) {
    // The one property that can be written on the system target; others are ignored without a
    // sign.
    if (property == prop::DeferMoves) {
      std::lock_guard lock(s.mutex);
      s.deferMoves = static_cast<int>(std::clamp<std::int64_t>(LeadingNumber(value), INT32_MIN, INT32_MAX));
    }
    return;
  }
  CurrentThread();
  int owner = 0;
  {
    std::lock_guard lock(s.mutex);
    WindowState* w = ResolveTarget(target);
    if (!w) return;
    ControlState* c = control != 0 ? FindControl(*w, control) : nullptr;
    if (control != 0 && !c) return;
    // A refused write ends here, so the owner is not woken for nothing.
    if (!WriteProperty(*w, c, property, index, value)) return;
    owner = w->thread;
  }
  // Flush covers the windows of the thread that calls it, so a change made from another thread
  // needs the owner awake to be shown. The mutex is already released, so the woken thread does not
  // have to wait for it.
  if (owner != THREAD()) Wake(owner);
}

// Goes through text, so numbers meet the same ranges and refusals as in SetPropS.
void SetPropV(int property, ControlId control, std::int64_t value, int index, int target) {
  SetPropS(property, control, std::to_string(value), index, target);
}

// Binds a field to a control. Another property, the system target, control 0 or a missing control
// is ignored without a sign.
void SetPropF(int property, ControlId control, FieldRef field, int index, int target) {
  (void)index;
  if (property != prop::Use || control == 0 || target == kSystemTarget) return;
  CurrentThread();
  std::lock_guard lock(State().mutex);
  WindowState* w = ResolveTarget(target);
  ControlState* c = w ? FindControl(*w, control) : nullptr;
  if (c) c->use = field;
}

}  // namespace qor
