// The person at the browse window, as a script for the headless backend: what they do,
// and how long each thing takes until the window waits for input again.
//
// Every timed step is scripted as three steps: a run step that notes the time, the
// input, and a run step that notes the time again once the window's thread waits for
// its next event, that is once the input and every event it posted have been handled.
// Steps that bring the list to a random place first (a thumb drag) are not timed. The
// script is laid out as it goes: each step's last run step adds the next one, so that a
// step can depend on what the list shows (its last row, its page size).
//
// What the list shows is read from what the backend was handed (presented rows), as a
// person reads it off the screen.
//
// Main thread only: the callbacks run on the window's thread, which is the main thread.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <random>
#include <string>

#include "bench/browse/measure.h"
#include "platform/ui/headless_backend.h"

namespace bench {

struct ScriptPlan {
  int samples = 30;     // timed steps of each kind
  int thumbRounds = 3;  // rounds over the ten thumb positions
  int scanSamples = 3;  // queries read through the filter (each reads much of the file)
  unsigned seed = 1;
};

class PersonScript {
 public:
  PersonScript(qor::HeadlessBackend& backend, Results& results, ScriptPlan plan);

  // Scripts one opening: when the window first waits for input, the time since
  // StartClock is `step` ("open", or "open_cold" for a file not in the page cache); the
  // page shown then must not be empty; then the window closes.
  void ScriptOpening(const std::string& step);
  // Call right before the window procedure starts.
  void StartClock() { started_ = Clock::now(); }
  // Scripts the whole session: every step `plan.samples` times at random places, the
  // thumb positions 5, 15, ... 95 `plan.thumbRounds` times, the example queries (the
  // window has its Query button), then the window closes. The queries: from the
  // first record, the first page of a prefix of the last name (read through the key's
  // index range) and of a text the last name contains (read through the filter), each
  // timed from OK in the "Example values" window; an empty query shows every record again
  // after each (timed after the prefix: the same way to a page, in plain key order).
  void ScriptSession();

  // The number of rows the list showed on its first page (0 before).
  int pageRows() const { return pageRows_; }

 private:
  using Input = std::function<void()>;  // adds the input steps
  enum class Landing { None, LastRowBefore, SelectedAfter, FirstAfter };

  void next();
  void add(std::function<void()> chunk) { chunks_.push_back(std::move(chunk)); }
  void timed(const std::string& step, Input input, Landing landing);
  // From the first record: `example` timed as `step`, then the empty query, timed as
  // `thenAll` (untimed when empty).
  void timedQuery(const std::string& step, const std::string& example, const std::string& thenAll);
  // The query window's inputs for `example`, OK pressed after `beforeOk` ran.
  void query(const std::string& example, std::function<void()> beforeOk);
  void placeAtRandom();
  void selectLastRow();
  qor::ListRows shown() const;
  std::string nameOfRow(const qor::ListRows& rows, int row) const;

  qor::HeadlessBackend& backend_;
  Results& results_;
  ScriptPlan plan_;
  std::mt19937 random_;
  std::deque<std::function<void()>> chunks_;
  Clock::time_point started_;
  int pageRows_ = 0;
};

}  // namespace bench
