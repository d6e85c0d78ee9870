/*
 * Turns the runtime's window state into snapshots and hands them to the backend. Flush works
 * through the windows of the calling thread: it copies views and list rows under the state mutex,
 * gathers them as calls, and makes the calls after letting the mutex go. Marks on the window say
 * which parts to send, but a list's queue can change without a mark, so lists are compared with
 * what `presentedRows` remembers of them. Rows seen before keep their formatted cells. CallBackend
 * moves the calls to the GUI thread when the backend asks for that.
 */
#include "platform/ui/presentation.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "platform/ui/entry_picture.h"
#include "platform/ui/threads.h"
#include "platform/ui/window_resource.h"

namespace qor::ui {

// Thread 1 counts as the GUI thread, so it runs the call in place. With `wait` false the call may
// run after this function has returned, so such a `call` must hold its data by value.
void CallBackend(const std::function<void(Backend&)>& call, bool wait) {
  Backend& backend = CurrentBackend();
  if (backend.needsGuiThread() && THREAD() != 1) {
    if (wait) {
      backend.invokeOnGuiThread([&backend, &call] { call(backend); }, true);
    } else {
      // The caller's function object may be gone when the GUI thread gets to it, so the lambda
      // owns a copy.
      auto copy = call;
      backend.invokeOnGuiThread([&backend, copy] { copy(backend); }, false);
    }
    return;
  }
  call(backend);
}

// The view is a copy, so it can be used after the mutex is released. Its size, cell margin and row
// height rest on measured values, which is why Flush measures the window first.
ControlView MakeControlView(const WindowState& window, const ControlState& c) {
  ControlView v;
  v.id = c.id;
  v.type = c.type;
  v.parent = c.parent;
  v.rect = EffectiveRect(window, c);
  v.text = c.text;
  v.icon = c.icon;
  v.toolTip = c.toolTip;
  v.status = c.status;
  v.emptyText = c.emptyText;
  v.font = ResolveFont(window, c);
  v.hidden = c.hidden;
  v.disabled = c.disabled;
  v.isDefault = c.isDefault;
  v.transparent = c.transparent;
  if (c.type == ctl::Entry) {
    v.maxLength = static_cast<int>(EntryTextLimit(c.picture, c.use));
    v.refused = c.refused;
  }
  v.vscroll = c.vscroll;
  v.hscroll = ShowsHorizontalScroll(window, c);
  v.cellMargin = c.measured.chrome.cellMargin;
  v.thumb = c.thumb;
  v.sortColumn = c.sortColumn;
  v.selection = c.selection;
  bool anyEditor = false;
  for (const ColumnState& col : c.columns) {
    ListColumn shown = col.format;
    // The indents in the format give way to the column's own: there is one slot per alignment, so
    // a column that changes its alignment picks up another stored indent.
    shown.indent = col.dataIndents[IndentSlot(shown.align)];
    shown.headerIndent = col.headerIndents[IndentSlot(shown.headerAlign)];
    shown.textColor = col.textColor;
    v.columns.push_back(std::move(shown));
    anyEditor = anyEditor || col.editor != 0;
  }
  // Stays empty when no column has an editor. Otherwise it gets one value per column, zeros
  // included, so that its positions match those of `columns`.
  if (anyEditor)
    for (const ColumnState& col : c.columns) v.columnEditors.push_back(col.editor);
  // Slots may be cleared (0) or repeat a key: slots holding 13, 0, 27 and 13 end up as 13, 27.
  for (const auto& [slot, code] : c.alerts)
    if (code != 0) v.alerts.push_back(code);
  std::sort(v.alerts.begin(), v.alerts.end());
  v.alerts.erase(std::unique(v.alerts.begin(), v.alerts.end()), v.alerts.end());
  // A list without a measured row height gets 10 instead of 0; other controls get 0.
  v.rowHeight = c.type == ctl::List ? (c.measured.rowHeight > 0 ? c.measured.rowHeight : 10) : 0;
  return v;
}

// Without controls the view carries the window's own values alone, which is enough when just the
// header is dirty.
WindowView MakeWindowView(const WindowState& w, bool withControls) {
  WindowView v;
  v.id = w.id;
  v.thread = w.thread;
  v.owner = w.owner;
  v.label = w.label;
  v.title = w.title;
  v.font = w.font;
  v.rect = w.rect;
  v.resizable = w.resizable;
  v.systemMenu = w.systemMenu;
  v.help = w.help;
  v.maximized = w.maximized;
  v.iconized = w.iconized;
  v.minWidth = w.minWidth;
  v.minHeight = w.minHeight;
  v.maxWidth = w.maxWidth;
  v.maxHeight = w.maxHeight;
  v.focus = w.focus;
  for (const auto& [slot, code] : w.alerts)
    if (code != 0) v.alerts.push_back(code);
  if (withControls)
    for (const auto& [id, c] : w.controls) v.controls.push_back(MakeControlView(w, c));
  return v;
}

namespace {

// The cells of queue record `record` (nullptr: blank cells) in the list's columns.
std::vector<std::string> MakeCells(const ControlState& c, const void* record) {
  const RecordLayout& layout = c.queue->layout();
  std::vector<std::string> cells;
  cells.reserve(c.columns.size());
  for (std::size_t i = 0; i < c.columns.size(); ++i) {
    // Fields are numbered from 1, so column index 0 shows field 1. The cast is needed because
    // `ref` takes a non-const pointer; the field is read here, not written.
    FieldRef field = record ? layout.ref(const_cast<void*>(record), static_cast<int>(i) + 1) : FieldRef();
    cells.push_back(FormatPicture(c.columns[i].format.picture, field));
  }
  return cells;
}

}  // namespace

ListRows MakeListRows(const WindowState&, const ControlState& c) {
  ListRows rows;
  rows.selection = c.selection;
  if (!c.queue) return rows;
  const int count = c.queue->records();
  rows.cells.reserve(static_cast<std::size_t>(count));
  for (int n = 1; n <= count; ++n) rows.cells.push_back(MakeCells(c, c.queue->row(n)));
  return rows;
}

namespace {

// Collects what the presented rows depend on. A new input to the cells must be added both here and
// in MadeFrom, or the backend keeps showing old rows.
ListRowsSource SourceOf(const ControlState& c) {
  ListRowsSource source;
  source.queueSerial = c.queue ? c.queue->serial() : 0;
  source.queueChanges = c.queue ? c.queue->changes() : 0;
  source.selection = c.selection;
  source.pictures.reserve(c.columns.size());
  for (const ColumnState& col : c.columns) source.pictures.push_back(col.format.picture);
  return source;
}

// Whether the list's rows would be made from `source` now (compared without allocating:
// this runs for every list each time its thread waits).
bool MadeFrom(const ListRowsSource& source, const ControlState& c) {
  if (source.queueSerial != (c.queue ? c.queue->serial() : 0)) return false;
  if (c.queue && source.queueChanges != c.queue->changes()) return false;
  if (source.selection != c.selection || source.pictures.size() != c.columns.size()) return false;
  for (std::size_t i = 0; i < c.columns.size(); ++i)
    if (source.pictures[i] != c.columns[i].format.picture) return false;
  return true;
}

// Brings what the window presented of list `c` up to its queue and columns, and answers
// the rows to hand to the backend, or nullptr when they are the rows it has. A record
// presented last time with the same pictures keeps its cells: a step of one row formats
// one row, not the whole page.
std::shared_ptr<const ListRows> RowsToPresent(std::map<ControlId, PresentedList>& presentedRows,
                                              const ControlState& c) {
  PresentedList& last = presentedRows[c.id];  // no rows when nothing was presented yet
  ListRowsSource source = SourceOf(c);
  // Cells are finished text, so they can be kept only while the pictures that formatted them are
  // the same.
  const bool reusable = last.rows != nullptr && last.source.pictures == source.pictures;
  const int count = c.queue ? c.queue->records() : 0;
  const std::size_t size = c.queue ? c.queue->layout().recordSize() : 0;
  const auto stored = [&](int row) {
    const auto* record = static_cast<const char*>(c.queue->row(row));
    return record ? std::string_view(record, size) : std::string_view();
  };
  // The row presented last that each row shows again (-1: none). Rows move by whole
  // steps, so the shift found for one row is tried first for the next.
  std::vector<std::ptrdiff_t> from(static_cast<std::size_t>(count), -1);
  bool same = reusable && last.rows->selection == c.selection && last.records.size() == from.size();
  if (reusable) {
    const auto lastCount = static_cast<std::ptrdiff_t>(last.records.size());
    // Marks the old rows already claimed. Without it two equal records could claim the same old
    // row, and the second would find its cells moved away.
    std::vector<bool> taken(last.records.size());
    std::ptrdiff_t shift = 0;
    for (std::ptrdiff_t i = 0; i < count; ++i) {
      const std::string_view record = stored(static_cast<int>(i) + 1);
      const auto shows = [&](std::ptrdiff_t j) {
        return j >= 0 && j < lastCount && !taken[static_cast<std::size_t>(j)] &&
               last.records[static_cast<std::size_t>(j)] == record;
      };
      // Old rows A B C D and new rows B C D E: B is not at 0, the search finds it at 1, and the
      // shift becomes 1. C and D then match at once at 2 and 3. E finds nothing, so `from` is 1,
      // 2, 3, -1 and just E is formatted.
      std::ptrdiff_t j = i + shift;
      if (!shows(j)) {
        for (j = 0; j < lastCount && !shows(j); ++j) {
        }
        if (j == lastCount) j = -1;
        if (j >= 0) shift = j - i;
      }
      if (j >= 0) taken[static_cast<std::size_t>(j)] = true;
      from[static_cast<std::size_t>(i)] = j;
      same = same && j == i;
    }
  }
  if (same) {
    // Remembering the new source lets MadeFrom skip this list next time, although the queue's
    // change count has moved on.
    last.source = std::move(source);
    return nullptr;
  }
  // The cells move over from the rows presented last unless a backend call still holds
  // those (one made for another thread may not have run yet).
  const bool owned = reusable && last.rows.use_count() == 1;
  auto rows = std::make_shared<ListRows>();
  rows->selection = c.selection;
  rows->cells.reserve(from.size());
  std::vector<std::string> records;
  records.reserve(from.size());
  for (int i = 0; i < count; ++i) {
    const std::ptrdiff_t j = from[static_cast<std::size_t>(i)];
    if (j < 0) {
      rows->cells.push_back(MakeCells(c, c.queue->row(i + 1)));
    } else if (owned) {
      rows->cells.push_back(std::move(last.rows->cells[static_cast<std::size_t>(j)]));
    } else {
      rows->cells.push_back(last.rows->cells[static_cast<std::size_t>(j)]);
    }
    // `stored` gives a view into the queue's memory, so the bytes are copied for comparing with
    // the queue's later contents.
    records.emplace_back(stored(i + 1));
  }
  last = PresentedList{rows, std::move(records), std::move(source)};
  return rows;
}

}  // namespace

void Flush() {
  auto& s = State();
  int thread = THREAD();
  std::vector<WindowId> windows;
  {
    // Copies the window numbers so that the mutex is free while windows are measured and the
    // backend is called.
    std::lock_guard lock(s.mutex);
    if (ThreadState* t = FindThread(thread)) windows = t->windows;
  }
  for (WindowId id : windows) {
    {
      std::lock_guard lock(s.mutex);
      WindowState* w = FindWindow(id);
      if (!w || !w->shown) continue;
      if (w->presented && !w->headerDirty && w->dirtyControls.empty() && w->destroyedControls.empty()) {
        // A window with no marks still has to go on when it has a list, whose queue may have
        // changed.
        bool anyList = std::any_of(w->controls.begin(), w->controls.end(),
                                   [](const auto& entry) { return entry.second.type == ctl::List; });
        if (!anyList) continue;
      }
    }
    EnsureMeasuredAll(id);
    // Build the calls under the lock, make them after it.
    std::vector<std::function<void(Backend&)>> calls;
    {
      std::lock_guard lock(s.mutex);
      // The mutex was released for measuring, so the window is looked up and checked again.
      WindowState* w = FindWindow(id);
      if (!w || !w->shown) continue;
      if (!w->presented) {
        WindowView view = MakeWindowView(*w, true);
        calls.emplace_back([view](Backend& b) { b.showWindow(view); });
        w->presented = true;
        // A window shown for the first time needs all its rows, so whatever was remembered of
        // earlier rows is dropped.
        w->presentedRows.clear();
      } else {
        // Destroyed controls go first: when a number was destroyed and used again since the last
        // time, the backend drops the old control before it gets the new one.
        for (ControlId gone : w->destroyedControls)
          calls.emplace_back([id, gone](Backend& b) { b.controlDestroyed(id, gone); });
        if (w->headerDirty) {
          WindowView view = MakeWindowView(*w, false);
          calls.emplace_back([view](Backend& b) { b.windowChanged(view); });
        }
        for (ControlId changed : w->dirtyControls) {
          if (const ControlState* c = FindControl(*w, changed)) {
            ControlView view = MakeControlView(*w, *c);
            calls.emplace_back([id, view](Backend& b) { b.controlChanged(id, view); });
          }
        }
      }
      w->destroyedControls.clear();
      w->dirtyControls.clear();
      w->headerDirty = false;
      // Forgets the rows of lists that are gone, so that a later list with the same number is not
      // compared with them.
      for (auto it = w->presentedRows.begin(); it != w->presentedRows.end();) {
        const ControlState* c = FindControl(*w, it->first);
        it = (c && c->type == ctl::List) ? std::next(it) : w->presentedRows.erase(it);
      }
      for (const auto& [cid, c] : w->controls) {
        if (c.type != ctl::List) continue;
        auto known = w->presentedRows.find(cid);
        if (known != w->presentedRows.end() && MadeFrom(known->second.source, c)) continue;
        if (auto rows = RowsToPresent(w->presentedRows, c)) {
          const ControlId list = cid;
          calls.emplace_back([id, list, rows](Backend& b) { b.listRowsChanged(id, list, *rows); });
        }
      }
    }
    if (calls.empty()) continue;
    // One combined call keeps the steps in order and needs a single hop to the GUI thread. The
    // views and rows are held by value or shared pointer, so not waiting is possible.
    CallBackend(
        [calls = std::move(calls)](Backend& b) {
          for (const auto& call : calls) call(b);
        },
        false);
  }
}

// Passes just the number, since the window's state may already be erased.
void PresentClosed(WindowId window) {
  CallBackend([window](Backend& b) { b.closeWindow(window); }, false);
}

}  // namespace qor::ui
