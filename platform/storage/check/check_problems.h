// What a thorough check of a file (FILE_CHECK, file_check.h) finds, gathered by kind, and
// the checks of the records every engine makes. Internal to the storage library.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/storage/file_check.h"
#include "platform/storage/file_impl.h"

namespace qor::storage {

// Problems of one kind, listed up to kProblemsOfAKind and counted beyond.
class ProblemList {
 public:
  static constexpr std::size_t kProblemsOfAKind = 20;
  explicit ProblemList(std::string kind) : kind_(std::move(kind)) {}
  void add(std::string problem) {
    if (count_++ < kProblemsOfAKind) lines_.push_back(std::move(problem));
  }
  bool any() const { return count_ > 0; }
  void appendTo(std::vector<std::string>& problems) const;

 private:
  std::string kind_;
  std::vector<std::string> lines_;
  std::size_t count_ = 0;
};

// The problems of a check: with damaged records (FILE_BUILDf cannot repair them), with
// keys (it can), and values that do not fit their fields.
struct CheckFindings {
  ProblemList records{"problems with records"};
  ProblemList keys{"problems with keys"};
  ProblemList values{"values that do not fit"};
  // The report of a check that read the file: the worst first.
  void fill(FileCheckReport& report) const;
};

// A file of an earlier format (file_format.h): FILE_BUILDf brings it up to date.
void CheckFormat(const FileState& state, CheckFindings& findings);

// Reads every record through `db` (ForEachRecord): counts them into `report`, checks
// every stored value against its field (its kind, a text's length), every record number
// and version, and (in a file of this format) every key value against the value its
// fields give.
void CheckEveryRecord(FileState& state, Connection& db, FileCheckReport& report, CheckFindings& findings);

}  // namespace qor::storage
