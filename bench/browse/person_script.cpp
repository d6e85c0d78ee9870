/*
 * Drives the browse window through a headless backend and records how long it takes to wait for
 * input again after an input. An opening is scripted directly as one run step and a close; a
 * session is first laid out as a queue of chunks, and nothing in it happens until a run step calls
 * next(). A chunk hands its inputs and run steps to the backend, and its last run step calls
 * next() again, so chunks run strictly one after the other. That order matters because all timings
 * share the single started_.
 */
#include "bench/browse/person_script.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/text.h"
#include "platform/ui/events.h"
#include "query/example_values_window.h"
#include "resources/window_resources.h"

namespace bench {
namespace {

constexpr qor::ControlId kList = quillet::browse_window::List;
constexpr const char* kTitle = "Browse the Data File";
constexpr const char* kValuesTitle = "Example values";
// Initials that many last names begin with, for the locator.
constexpr const char kInitials[] = "ABCDGHKLMPRSTW";

}  // namespace

PersonScript::PersonScript(qor::HeadlessBackend& backend, Results& results, ScriptPlan plan)
    : backend_(backend), results_(results), plan_(plan), random_(plan.seed) {}

// Gives empty rows when no shown window has the title, so callers test cells for emptiness before
// relying on a page.
qor::ListRows PersonScript::shown() const {
  for (const qor::WindowView& window : backend_.shownWindows()) {
    // The title names the data file after it when the command line names one (a server's).
    if (window.title.rfind(kTitle, 0) == 0) return backend_.presentedRows(window.id, kList);
  }
  return {};
}

// Rows count from 1. A row outside the page, such as 0, or a row without cells gives an empty name
// instead of reading out of bounds.
std::string PersonScript::nameOfRow(const qor::ListRows& rows, int row) const {
  if (row < 1 || row > static_cast<int>(rows.cells.size()) || rows.cells[row - 1].empty()) return {};
  return std::string(qor::TrimRight(rows.cells[row - 1][0]));
}

void PersonScript::ScriptOpening(const std::string& step) {
  backend_.run([this, step] {
    // The time is taken before the rows are read, so that reading them does not count as part of
    // the opening.
    results_.time(step, "quillet", MicrosSince(started_));
    const qor::ListRows rows = shown();
    if (rows.cells.empty()) {
      std::fprintf(stderr, "the window waited for input without a page shown\n");
      std::exit(1);
    }
    pageRows_ = static_cast<int>(rows.cells.size());
    results_.sampleMemory();
  });
  backend_.closeBox();
}

void PersonScript::next() {
  if (chunks_.empty()) {
    backend_.closeBox();
    return;
  }
  // Moved out before the pop, which would otherwise destroy the function before it is called.
  auto chunk = std::move(chunks_.front());
  chunks_.pop_front();
  chunk();
}

void PersonScript::timed(const std::string& step, Input input, Landing landing) {
  add([this, step, input = std::move(input), landing] {
    backend_.run([this, landing, step] {
      // The name is read before the clock starts: this place is where the step sets out from, and
      // looking it up must stay out of the time.
      if (landing == Landing::LastRowBefore) {
        const qor::ListRows rows = shown();
        results_.place(step, nameOfRow(rows, static_cast<int>(rows.cells.size())));
      }
      started_ = Clock::now();
    });
    input();
    backend_.run([this, landing, step] {
      // Taken first, so that neither reading the rows nor sampling the memory is counted.
      const double micros = MicrosSince(started_);
      results_.time(step, "quillet", micros);
      if (landing == Landing::SelectedAfter || landing == Landing::FirstAfter) {
        const qor::ListRows rows = shown();
        results_.place(step, nameOfRow(rows, landing == Landing::FirstAfter ? 1 : rows.selection));
      }
      results_.sampleMemory();
      next();
    });
  });
}

// Only queues the steps and returns at once. Since beforeOk runs after the typing and just before
// OK, a clock started there leaves out opening the window and filling it in.
void PersonScript::query(const std::string& example, std::function<void()> beforeOk) {
  backend_.pressButton(quillet::browse_window::Query);
  backend_.typeText(quillet::ExampleValuesWindow::EntryOf(1, quillet::QueryValue::Example), example, kValuesTitle);
  backend_.run(std::move(beforeOk), kValuesTitle);
  backend_.pressButton(quillet::query_window::Ok, kValuesTitle);
}

void PersonScript::timedQuery(const std::string& step, const std::string& example, const std::string& thenAll) {
  add([this] {
    backend_.key(qor::key::Home, 0, kList);
    backend_.run([this] { next(); }, kTitle);
  });
  // Two chunks follow the Home chunk. For ("query", "^smi*", "query_all") they are ^smi* timed as
  // query, then the empty text timed as query_all. With an empty thenAll the second still runs, to
  // bring all records back, but records no time or place.
  for (const auto& [name, typed] : {std::pair{step, example}, std::pair{thenAll, std::string()}}) {
    add([this, name = name, typed = typed] {  // a structured binding is captured by copy
      query(typed, [this] { started_ = Clock::now(); });
      backend_.run(
          [this, name] {
            const double micros = MicrosSince(started_);
            if (!name.empty()) results_.time(name, "quillet", micros);
            const qor::ListRows rows = shown();
            if (rows.cells.empty()) {
              std::fprintf(stderr, "the query %s showed no record\n", name.c_str());
              std::exit(1);
            }
            if (!name.empty()) results_.place(name, nameOfRow(rows, 1));
            results_.sampleMemory();
            next();
          },
          kTitle);
    });
  }
}

// The position is drawn while the session is laid out, not when the chunk runs, so the same seed
// and plan give the same sequence of places.
void PersonScript::placeAtRandom() {
  const int position = 2 + static_cast<int>(random_() % 97);  // 2 to 98: not an end
  add([this, position] {
    backend_.dragThumb(kList, position);
    backend_.run([this] { next(); });
  });
}

void PersonScript::selectLastRow() {
  add([this] {
    // The page is read when the chunk runs, after the drag before it has been handled; the row
    // count is also the number of the last row.
    backend_.clickRow(kList, static_cast<int>(shown().cells.size()));
    backend_.run([this] { next(); });
  });
}

void PersonScript::ScriptSession() {
  // The time of the script's own steps: a timed step without input.
  for (int i = 0; i < plan_.samples; ++i)
    timed(
        "idle", [] {}, Landing::None);
  for (int i = 0; i < plan_.samples; ++i) {
    placeAtRandom();
    selectLastRow();
    timed(
        "row", [this] { backend_.key(qor::key::Down, 0, kList); }, Landing::LastRowBefore);
  }
  for (int i = 0; i < plan_.samples; ++i) {
    placeAtRandom();
    selectLastRow();
    timed(
        "page", [this] { backend_.key(qor::key::PgDn, 0, kList); }, Landing::LastRowBefore);
  }
  for (int i = 0; i < plan_.samples; ++i) {
    placeAtRandom();
    timed(
        "end", [this] { backend_.key(qor::key::End, 0, kList); }, Landing::None);
    // A second random place, so that Home does not set out from the end of the file where the step
    // before left the list.
    placeAtRandom();
    timed(
        "start", [this] { backend_.key(qor::key::Home, 0, kList); }, Landing::None);
  }
  for (int i = 0; i < plan_.samples; ++i) {
    placeAtRandom();
    const char initial = kInitials[random_() % (sizeof kInitials - 1)];
    timed(
        "locator", [this, initial] { backend_.typeChar(initial, kList); }, Landing::SelectedAfter);
  }
  for (int round = 0; round < plan_.thumbRounds; ++round) {
    for (int position = 5; position <= 95; position += 10) {
      timed(
          "thumb", [this, position] { backend_.dragThumb(kList, position); }, Landing::FirstAfter);
    }
  }
  for (int i = 0; i < plan_.samples; ++i) {
    placeAtRandom();
    timed(
        "autofit", [this] { backend_.pressButton(quillet::browse_window::AutofitAll); }, Landing::None);
  }
  for (int i = 0; i < plan_.samples; ++i) timedQuery("query", "^smi*", "query_all");
  for (int i = 0; i < plan_.scanSamples; ++i) timedQuery("query_contains", "*ann", "");
  // Sets the queue going: the chunks added above wait until this step takes the first one, and
  // once none are left next() closes the window.
  backend_.run([this] { next(); });
}

}  // namespace bench
