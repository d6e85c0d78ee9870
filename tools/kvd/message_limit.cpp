/*
 * Prints messages up to a limit and counts the rest, which finish() sums up in one line. The
 * progress bar, if there is one, is ended before each line printed.
 */
#include "tools/kvd/message_limit.h"

#include "platform/core/text.h"

namespace kvd {

MessageLimit::MessageLimit(std::ostream& err, std::size_t limit, ProgressBar* progress)
    : err_(err), limit_(limit), progress_(progress) {}

void MessageLimit::report(const std::string& message) {
  // With a limit of 2 the third message is only counted; 0 means no limit.
  if (limit_ != 0 && written_ >= limit_) {
    ++omitted_;
    return;
  }
  if (progress_) progress_->finish();
  err_ << "kvd: " << qor::EscapeControls(message) << '\n';  // texts from the CSV, shown, never obeyed
  ++written_;
}

void MessageLimit::finish() {
  if (omitted_ == 0) return;
  if (progress_) progress_->finish();
  err_ << "kvd: " << omitted_ << (omitted_ == 1 ? " more message" : " more messages")
       << " not shown (--max-messages 0 shows all)\n";
  // Reset so that a second finish() does not repeat the notice.
  omitted_ = 0;
}

}  // namespace kvd
