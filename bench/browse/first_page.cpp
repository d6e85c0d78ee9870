// first_page: the real program on the X display in $DISPLAY (Xvfb), measured from outside
// as a person sees it: the time from starting it to its first page shown, with the data
// file in the page cache (warm) and not (cold), and its peak memory over a short session.
//
//   first_page QUILLET DIR RUNS
//
// QUILLET runs from DIR, which holds Data.kvd. The program's window with its first page is
// the same picture every time for one data file, so a first start waits until the window
// has settled (3 s) and keeps its picture. The rows that changed last before it settled
// are left out of every comparison when they are a line of text (at most a tenth of the
// window): the status line's record count, which a thread of the program counts after the
// first page is shown (seconds at 10^7 records), is not part of the first page. Every
// further start is then watched through the
// X server's DAMAGE extension: the server reports each change of the window's contents,
// and after each report the window's picture is taken and compared with the settled one.
// The time of the report after which the picture is the settled one is the time to the
// first page shown. (Taking pictures only when something changed costs the program no
// time while it starts, unlike taking them one after the other as fast as possible.)
// Warm and cold starts take turns; before a cold start the data file is dropped from the
// page cache (page_cache.h).
//
// The session: one more start, then keys as a person presses them (Page Down, End, Home,
// letters for the locator), sent with xdotool; the program's peak resident set (VmHWM)
// and its private part (RssAnon) are read after the window has settled again.
//
// Prints results lines (measure.h):
//   fact     first_window_late_rows ROWS   (rows left out of the comparisons)
//   time     first_window      quillet MEDIAN_US RUNS
//   time     first_window_cold quillet MEDIAN_US RUNS
//   program_memory PEAK_RSS_KB PRIVATE_KB
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/browse/measure.h"
#include "bench/browse/page_cache.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX asks for it

namespace {

using bench::Clock;

constexpr const char* kTitle = "Browse the Data File";
constexpr auto kDeadline = std::chrono::seconds(30);
constexpr auto kSettle = std::chrono::seconds(3);

// The number of the DAMAGE extension's first event on the display.
int damageEventBase = 0;

// The name of a window (WM_NAME or _NET_WM_NAME), empty when it has none.
std::string NameOf(Display* display, Window window) {
  std::string name;
  XTextProperty text{};
  if (XGetWMName(display, window, &text) != 0 && text.value != nullptr) {
    name.assign(reinterpret_cast<const char*>(text.value), text.nitems);
    XFree(text.value);
  }
  if (!name.empty()) return name;
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* value = nullptr;
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, AnyPropertyType, &type, &format, &items, &after,
                         &value) == Success &&
      value != nullptr) {
    name.assign(reinterpret_cast<const char*>(value), items);
    XFree(value);
  }
  return name;
}

// What the window shows: its size and its pixels, row after row.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  bool empty() const { return pixels.empty(); }
  const std::uint32_t* row(int y) const { return pixels.data() + static_cast<std::ptrdiff_t>(y) * width; }
};

// Rows [top, bottom) of a picture (none when top == bottom).
struct Rows {
  int top = 0, bottom = 0;
  bool holds(int y) const { return y >= top && y < bottom; }
};

// What the window shows now; empty when it cannot be read (not mapped yet, or gone).
Picture PictureOf(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) return {};
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  Picture picture;
  picture.width = image->width;
  picture.height = image->height;
  picture.pixels.reserve(static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height));
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) picture.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)));
  }
  XDestroyImage(image);
  return picture;
}

// Whether two pictures are the same, apart from the rows `skipped`.
bool SameApartFrom(const Picture& a, const Picture& b, Rows skipped) {
  if (a.empty() || a.width != b.width || a.height != b.height) return false;
  for (int y = 0; y < a.height; ++y) {
    if (!skipped.holds(y) && !std::equal(a.row(y), a.row(y) + a.width, b.row(y))) return false;
  }
  return true;
}

// The rows from the first to the last in which two pictures of one size differ; none when
// they do not differ, and all of them when their sizes do.
Rows ChangedRows(const Picture& before, const Picture& after) {
  if (before.width != after.width || before.height != after.height) return {0, after.height};
  Rows changed{after.height, 0};
  for (int y = 0; y < after.height; ++y) {
    if (std::equal(before.row(y), before.row(y) + after.width, after.row(y))) continue;
    changed.top = std::min(changed.top, y);
    changed.bottom = y + 1;
  }
  return changed.bottom == 0 ? Rows{} : changed;
}

// One start of the program, watched on the display.
class Start {
 public:
  Start(Display* display, const std::string& program, const std::string& dir) : display_(display) {
    // Every window made on the display from now on is reported (MapNotify on the root).
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
    started_ = Clock::now();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Start() { Stop(); }
  Start(const Start&) = delete;
  Start& operator=(const Start&) = delete;

  pid_t pid() const { return pid_; }
  Window window() const { return window_; }

  // Waits for the window; false when the program ended or showed none in time.
  bool WaitForWindow() {
    return Watch(started_ + kDeadline, [this] { return window_ != None; });
  }

  // Waits until the window shows `picture`, apart from the rows `skipped`: the time from
  // the start to the change after which it did; nothing when it did not in time.
  std::optional<double> WaitForPicture(const Picture& picture, Rows skipped) {
    bool shown = false;
    Clock::time_point changedAt = started_;
    const bool ok = Watch(started_ + kDeadline, [&] {
      if (window_ == None || !changed_) return false;
      changedAt = lastChange_;
      changed_ = false;
      XDamageSubtract(display_, damage_, None, None);
      shown = SameApartFrom(PictureOf(display_, window_), picture, skipped);
      return shown;
    });
    if (!ok || !shown) return std::nullopt;
    return std::chrono::duration<double, std::micro>(changedAt - started_).count();
  }

  // Watches the window for `time` after the start: the last two different pictures it
  // showed (the one before the last is empty when it showed only one).
  std::pair<Picture, Picture> Settle(std::chrono::seconds time) {
    std::pair<Picture, Picture> shown;
    Watch(started_ + time, [&] {
      if (window_ == None || !changed_) return false;
      changed_ = false;
      XDamageSubtract(display_, damage_, None, None);
      Picture now = PictureOf(display_, window_);
      if (!now.empty() && !SameApartFrom(now, shown.second, {})) shown = {std::move(shown.second), std::move(now)};
      return false;
    });
    return shown;
  }

  void Stop() {
    if (damage_ != None) {
      XDamageDestroy(display_, damage_);
      damage_ = None;
    }
    XSelectInput(display_, DefaultRootWindow(display_), NoEventMask);
    XSync(display_, True);  // drops the events of this start
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }

 private:
  // Handles the display's events until `done` answers true (false after `deadline` or
  // when the program ended).
  template <typename Done>
  bool Watch(Clock::time_point deadline, Done done) {
    for (;;) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        Handle(event);
      }
      if (done()) return true;
      if (Clock::now() > deadline) return false;
      if (pid_ <= 0 || ::waitpid(pid_, nullptr, WNOHANG) != 0) return false;
      // Events read while the picture was taken wait in the queue, not on the connection.
      if (XEventsQueued(display_, QueuedAlready) > 0) continue;
      pollfd connection{ConnectionNumber(display_), POLLIN, 0};
      ::poll(&connection, 1, 20);
    }
  }

  void Handle(const XEvent& event) {
    if (event.type == damageEventBase + XDamageNotify) {
      lastChange_ = Clock::now();
      changed_ = true;
      return;
    }
    if (window_ != None) return;
    Window candidate = None;
    if (event.type == MapNotify) candidate = event.xmap.window;
    if (event.type == PropertyNotify) candidate = event.xproperty.window;
    if (candidate == None) return;
    if (NameOf(display_, candidate) != kTitle) {
      // Its name may come after it was mapped.
      if (event.type == MapNotify) XSelectInput(display_, candidate, PropertyChangeMask);
      return;
    }
    window_ = candidate;
    damage_ = XDamageCreate(display_, window_, XDamageReportNonEmpty);
    lastChange_ = Clock::now();
    changed_ = true;  // look at once: it may have been drawn before the damage was made
  }

  Display* display_;
  pid_t pid_ = -1;
  Clock::time_point started_;
  Window window_ = None;
  Damage damage_ = None;
  bool changed_ = false;
  Clock::time_point lastChange_;
};

// Runs xdotool with `args` on the display; false when it failed.
bool Xdotool(const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>("xdotool")};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A number of kB from /proc/PID/status ("VmHWM:", "RssAnon:"); 0 when not found.
long StatusKb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  while (status >> word) {
    if (word == field) {
      long kb = 0;
      status >> kb;
      return kb;
    }
  }
  return 0;
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "first_page: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: first_page QUILLET DIR RUNS\n");
    return 2;
  }
  char* absolute = ::realpath(argv[1], nullptr);  // the program starts in DIR
  if (absolute == nullptr) return Fail(std::string(argv[1]) + " not found");
  const std::string program = absolute;
  std::free(absolute);
  const std::string dir = argv[2];
  const int runs = std::max(1, std::atoi(argv[3]));
  const std::string dataFile = dir + "/Data.kvd";
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return Fail("cannot open the display (DISPLAY not set?)");
  int errorBase = 0;
  if (!XDamageQueryExtension(display, &damageEventBase, &errorBase)) return Fail("the display has no DAMAGE");

  // The settled picture (the first start also brings the file into the page cache). The
  // window's status line shows the number of records once a thread has counted them, which
  // at 10^7 records takes seconds: the rows that changed last, when they are a line of
  // text (at most a tenth of the window), are not waited for.
  Picture settled;
  Rows late;
  {
    Start start(display, program, dir);
    if (!start.WaitForWindow()) return Fail(program + " in " + dir + " showed no window \"" + kTitle + "\"");
    auto [before, last] = start.Settle(kSettle);
    if (last.empty()) return Fail("cannot read the window's picture");
    settled = std::move(last);
    late = ChangedRows(before, settled);
    if (late.bottom - late.top > settled.height / 10) late = {};
  }
  std::printf("fact\tfirst_window_late_rows\t%d\n", late.bottom - late.top);

  std::vector<double> warm, cold;
  for (int run = 0; run < 2 * runs; ++run) {
    const bool isCold = run % 2 == 1;
    if (isCold && bench::DropFromPageCache(dataFile) != 0)
      return Fail("cannot drop " + dataFile + " from the page cache");
    Start start(display, program, dir);
    const std::optional<double> micros = start.WaitForPicture(settled, late);
    if (!micros) return Fail("the first page did not show within 30 s (start " + std::to_string(run + 1) + ")");
    (isCold ? cold : warm).push_back(*micros);
  }
  std::printf("time\tfirst_window\tquillet\t%.0f\t%zu\n", bench::Median(warm), warm.size());
  std::printf("time\tfirst_window_cold\tquillet\t%.0f\t%zu\n", bench::Median(cold), cold.size());

  // The session, for the program's memory.
  long peak = 0, own = 0;
  {
    Start start(display, program, dir);
    if (!start.WaitForPicture(settled, late)) return Fail("the first page did not show for the session");
    std::vector<std::string> keys = {"windowfocus", "--sync", std::to_string(start.window()), "key", "--delay", "30"};
    for (int i = 0; i < 20; ++i) keys.emplace_back("Next");
    for (const char* key : {"End", "Home", "m", "m", "s", "w", "End", "Prior", "Prior", "Home"}) keys.emplace_back(key);
    if (!Xdotool(keys)) return Fail("xdotool could not send the session's keys");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    peak = StatusKb(start.pid(), "VmHWM:");
    own = StatusKb(start.pid(), "RssAnon:");
  }
  if (peak == 0) return Fail("the program ended during the session");
  std::printf("program_memory\t%ld\t%ld\n", peak, own);
  XCloseDisplay(display);
  return 0;
}
