// kvd generate.
#include <array>
#include <cstring>

#include "tools/kvd/adding_run.h"
#include "tools/kvd/commands.h"
#include "tools/kvd/interrupt.h"
#include "tools/kvd/person_generator.h"
#include "tools/kvd/person_record.h"
#include "tools/kvd/progress.h"
#include "tools/kvd/read_ahead.h"

namespace kvd {

// Adds options.count made-up records in one AddingRun, so either all of them are stored or the run
// is undone. A count of 0 skips the loop but still begins and commits, which creates a missing
// file without records.
int RunGenerate(const GenerateOptions& options, Console& console) {
  DataFileAccess data(options.file);
  AddingRun run(data);
  if (auto error = run.begin(); !error.empty()) return Fail(console, error);

  // The records are made on a thread of their own while they are added here.
  PersonGenerator generator(options.seed);
  // Once the thread runs, only the lambda touches made, generator and scratch. They are declared
  // before `records` and so are destroyed after it.
  std::uint64_t made = 0;
  using RecordBytes = std::array<char, sizeof(quillet::DataRecord)>;
  quillet::DataRecord scratch{};  // the making thread's
  ReadAhead<RecordBytes> records([&](RecordBytes& bytes) {
    if (made == options.count) return false;
    Person person;
    generator.next(person);
    FillDataRecord(person, scratch);
    std::memcpy(bytes.data(), &scratch, bytes.size());
    ++made;
    return true;
  });
  RecordBytes bytes;
  ProgressBar progress(console.progress, console.progress != nullptr);
  for (std::uint64_t done = 0; done < options.count; ++done) {
    if (Interrupted()) {
      // The destructor would undo the run as well, but only after the message is built;
      // undoneOutcome() needs it done first.
      run.undo();
      return Fail(console, data.shown() + ": interrupted; " + run.undoneOutcome());
    }
    // The result can be ignored: the lambda yields exactly options.count records and the loop asks
    // for no more.
    records.next(bytes);
    std::memcpy(&data.record(), bytes.data(), bytes.size());
    if (auto added = data.add(); !added.error.empty()) {
      run.undo();
      return Fail(console, added.error + "; " + run.undoneOutcome());
    }
    // With a count of 200, done is 49 after the 50th record, which gives 50/200 = 0.25.
    progress.update(done + 1, static_cast<double>(done + 1) / static_cast<double>(options.count));
  }
  progress.finish();
  if (auto error = run.commit(); !error.empty()) {
    return Fail(console, error + (run.outcomeUnknown()
                                      ? "; the server may have stored the records; count them before generating again"
                                      : "; " + run.undoneOutcome()));
  }
  console.out << data.shown() << ": " << Counted(options.count, "record", "records") << " generated (seed "
              << options.seed << ")\n";
  return kSuccess;
}

}  // namespace kvd
