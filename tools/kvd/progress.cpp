/*
 * Formats the progress of a run and redraws it in place on one terminal line. update() hands the
 * row count and the share done to ProgressLine(), which leaves out what can't be computed yet;
 * finish() erases the line, but only if drawn_ says that an update has really drawn one.
 */
#include "tools/kvd/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace kvd {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr std::size_t kBarWidth = 24;

std::string Duration(double seconds) {
  // Rounds to whole seconds and treats negative times as 0; 3725 gives "1:02:05" and 65 gives
  // "1:05".
  const auto total = static_cast<std::uint64_t>(std::llround(std::max(0.0, seconds)));
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(total / 3600),
                  static_cast<unsigned long long>(total / 60 % 60), static_cast<unsigned long long>(total % 60));
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(total / 60),
                  static_cast<unsigned long long>(total % 60));
  }
  return text;
}

std::size_t TerminalWidth(std::FILE* stream) {
  winsize size{};
  // A width of 0 counts as unknown; update() subtracts 1 from the result, which would wrap around.
  if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace

std::string GroupedNumber(std::uint64_t number) {
  std::string digits = std::to_string(number);
  // Works from the right, so commas already put in don't shift the places still to come: 1234567
  // becomes 1234,567 and then 1,234,567.
  for (std::size_t pos = digits.size(); pos > 3; pos -= 3) digits.insert(pos - 3, 1, ',');
  return digits;
}

std::string Counted(std::uint64_t number, const char* one, const char* many) {
  return GroupedNumber(number) + " " + (number == 1 ? one : many);
}

std::string ProgressLine(const ProgressState& state, std::size_t width) {
  std::string line;
  // Tested before the clamp, which turns a negative (unknown) share into 0.
  const bool known = state.fraction >= 0;
  const double fraction = std::clamp(state.fraction, 0.0, 1.0);
  if (known) {
    const auto filled = static_cast<std::size_t>(fraction * kBarWidth);
    // At 45% this gives 10 '=', the '>' and 13 spaces. When the bar is full, min() keeps the
    // unsigned subtraction from wrapping.
    line = "[" + std::string(filled, '=') + (filled < kBarWidth ? ">" : "") +
           std::string(kBarWidth - std::min(kBarWidth, filled + 1), ' ') + "]";
    char percent[8];
    std::snprintf(percent, sizeof percent, " %3d%%", static_cast<int>(fraction * 100));
    line += percent;
  }
  line += "  " + GroupedNumber(state.rows) + " rows";
  if (state.seconds > 0) {
    line += "  " + GroupedNumber(static_cast<std::uint64_t>(state.rows / state.seconds)) + " rows/s";
    // After 10 s at 25%, 10 * 0.75 / 0.25 gives 30 s left; a share of 0 would divide by zero.
    if (known && fraction > 0) line += "  " + Duration(state.seconds * (1 - fraction) / fraction) + " left";
  }
  if (line.size() > width) line.resize(width);
  return line;
}

bool IsTerminal(std::FILE* stream) { return stream && ::isatty(::fileno(stream)) == 1; }

ProgressBar::ProgressBar(std::FILE* out, bool enabled)
    : out_(out), enabled_(enabled), start_(std::chrono::steady_clock::now()), lastDraw_(start_) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update(std::uint64_t rows, double fraction) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  // lastDraw_ starts at the construction time, so a run shorter than 100 ms draws nothing.
  if (now - lastDraw_ < kRedrawInterval) return;
  lastDraw_ = now;
  ProgressState state{rows, fraction, std::chrono::duration<double>(now - start_).count()};
  // Leave the last column free: writing there makes some terminals wrap.
  const std::string line = ProgressLine(state, TerminalWidth(out_) - 1);
  std::fprintf(out_, "\r%s\x1b[K", line.c_str());
  std::fflush(out_);
  drawn_ = true;
}

void ProgressBar::finish() {
  if (!drawn_) return;
  std::fprintf(out_, "\r\x1b[K");
  std::fflush(out_);
  drawn_ = false;
}

}  // namespace kvd
