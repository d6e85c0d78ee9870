/*
 * Keeps the windows of the runtime's threads in one shared table guarded by the state mutex, and
 * lets callers reach them by number alone. pwopen fills a WindowState from a resource and enters
 * it in the table, Open marks it shown and queues its first events, and freewindow takes it out
 * again. Callers hold just a number that is looked up at each use, so a handle kept after
 * freewindow finds nothing instead of a dead object. Showing works once per window and must follow
 * building.
 */
#include "platform/ui/windows.h"

#include <algorithm>

#include "platform/core/error_state.h"
#include "platform/ui/events.h"
#include "platform/ui/presentation.h"
#include "platform/ui/property_access.h"
#include "platform/ui/ui_state.h"

namespace qor {

using namespace ui;

namespace {

ControlState BuildControl(const ControlResource& r) {
  ControlState c;
  c.id = r.id;
  c.type = r.type;
  c.parent = r.parent;
  c.rect = r.rect;
  // A width of -1 becomes autoWidth with a stored width of 0, so the marker itself never enters
  // the rectangle; heights go the same way.
  c.autoWidth = r.rect.width == kDefaultSize;
  c.autoHeight = r.rect.height == kDefaultSize;
  if (c.autoWidth) c.rect.width = 0;
  if (c.autoHeight) c.rect.height = 0;
  c.text = r.text;
  c.status = r.status;
  c.picture = r.picture;
  c.font = r.font;
  c.vscroll = r.vscroll;
  c.isDefault = r.isDefault;
  c.hidden = r.hidden;
  c.disabled = r.disabled;
  if (r.type == ctl::List) {
    for (const ListColumn& column : ParseListFormat(r.format)) {
      ColumnState col;
      col.format = column;
      col.dataIndents[IndentSlot(column.align)] = column.indent;
      col.headerIndents[IndentSlot(column.headerAlign)] = column.headerIndent;
      c.columns.push_back(std::move(col));
    }
  }
  return c;
}

// The thread's most recent window that still exists, 0 when none. Under the mutex.
WindowId MostRecentWindow(const ThreadState& thread) {
  for (auto it = thread.windows.rbegin(); it != thread.windows.rend(); ++it)
    if (FindWindow(*it)) return *it;
  return 0;
}

void Open(Window& handle, Window owner) {
  auto& s = State();
  ThreadState& thread = CurrentThread();
  {
    std::lock_guard lock(s.mutex);
    WindowState* w = FindWindow(handle.number);
    // A second call stops here, so a window gets its OpenWindow and Sized pair once.
    if (!w || w->shown || w->closed || w->thread != thread.number) return;
    w->shown = true;
    w->owner = FindWindow(owner.number) ? owner.number : 0;
    thread.target = w->id;
    Enqueue(*w, QueuedItem{.event = event::OpenWindow});
    Enqueue(*w, QueuedItem{.event = event::Sized});
  }
  Wake(thread.number);
}

}  // namespace

bool pwopen(Window& handle, std::string_view resource, std::string_view label, std::vector<Queue*> queues) {
  const WindowResource* found = FindWindowResource(resource);
  if (!found) {
    handle = {};
    SetError(err::FileNotFound);
    return false;
  }
  return pwopen(handle, *found, label, std::move(queues));
}

bool pwopen(Window& handle, const WindowResource& resource, std::string_view label, std::vector<Queue*> queues) {
  auto& s = State();
  ThreadState& thread = CurrentThread();
  std::lock_guard lock(s.mutex);
  auto window = std::make_unique<WindowState>();
  WindowState& w = *window;
  w.id = s.nextWindow++;
  w.thread = thread.number;
  w.label = std::string(label);
  w.title = resource.title;
  w.font = ResolveWindowFont(resource.font);
  w.rect = resource.rect;
  w.resizable = resource.resizable;
  w.systemMenu = resource.systemMenu;
  w.help = resource.help;
  std::size_t nextQueue = 0;
  std::vector<const ControlResource*> ordered;
  for (const ControlResource& c : resource.controls)
    if (c.id > 0 && c.type >= 1 && c.type <= 127) ordered.push_back(&c);
  // Queues are handed out in number order: lists 7 and 3 with queues {a, b} bind 3 to a and 7 to
  // b. The sort is stable so that, of two controls with one number, the one declared first comes
  // first and is kept below.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const ControlResource* a, const ControlResource* b) { return a->id < b->id; });
  for (const ControlResource* c : ordered) {
    if (w.controls.count(c->id)) continue;  // the first declaration of a number wins
    ControlState control = BuildControl(*c);
    if (c->type == ctl::List) {
      control.queue = nextQueue < queues.size() ? queues[nextQueue] : nullptr;
      ++nextQueue;
    }
    w.controls.emplace(c->id, std::move(control));
  }
  for (auto& [id, c] : w.controls)
    if (c.type == ctl::Sheet) c.selection = 1;
  // Properties come after the controls exist and after sheets got their selection of 1, so a
  // declared property overrides what was set before it.
  for (const ControlResource* c : ordered)
    for (const auto& [property, value] : c->properties) WriteProperty(w, FindControl(w, c->id), property, 0, value);
  handle.number = w.id;
  thread.windows.push_back(w.id);
  thread.target = w.id;
  s.windows.emplace(w.id, std::move(window));
  ClearError();
  return true;
}

void OPENwindow(Window& handle) { Open(handle, {}); }
void OPENowned(Window& handle, Window owner) { Open(handle, owner); }

void freewindow(Window& handle) {
  auto& s = State();
  bool presented = false;
  WindowId id = handle.number;
  int thread = 0;
  {
    std::lock_guard lock(s.mutex);
    WindowState* w = FindWindow(id);
    if (!w) {
      handle = {};
      return;
    }
    // Erasing destroys the WindowState, so what is needed after the lock is copied out first.
    presented = w->presented;
    thread = w->thread;
    MarkClosed(*w);
    s.windows.erase(id);
    if (ThreadState* t = FindThread(thread)) {
      t->windows.erase(std::remove(t->windows.begin(), t->windows.end(), id), t->windows.end());
      // A target naming another window that still exists is kept; only a target that is gone moves
      // to the newest one left.
      if (t->target == id || !FindWindow(t->target)) t->target = MostRecentWindow(*t);
      // Events still queued for the window go with it, or the thread's loop would be handed a
      // number that no longer resolves.
      std::erase_if(t->queue, [id](const QueuedItem& item) { return item.window == id; });
    }
  }
  handle = {};
  if (presented) PresentClosed(id);
  Wake(thread);
}

void SETTARGET(Window window) {
  auto& s = State();
  ThreadState& thread = CurrentThread();
  std::lock_guard lock(s.mutex);
  if (!window) {
    thread.target = MostRecentWindow(thread);
    return;
  }
  if (FindWindow(window.number)) thread.target = window.number;
}

Window TARGET() {
  auto& s = State();
  ThreadState& thread = CurrentThread();
  std::lock_guard lock(s.mutex);
  // Checked again at each call, because freewindow corrects the target of the window's own thread
  // only; another thread may still hold the freed number.
  return FindWindow(thread.target) ? Window{thread.target} : Window{};
}

std::string WindowLabel(Window window) {
  std::lock_guard lock(State().mutex);
  WindowState* w = FindWindow(window.number);
  return w ? w->label : std::string();
}

bool IsWindowOpen(Window window) {
  std::lock_guard lock(State().mutex);
  WindowState* w = FindWindow(window.number);
  return w && !w->closed;
}

}  // namespace qor
