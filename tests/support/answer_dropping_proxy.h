// A proxy between the tests and their PostgreSQL server (pg_server.h) that loses the
// server's answer to one statement: it listens on a Unix socket in a folder of its own,
// passes every connection's bytes through to the server, and when a client's message
// holds `trigger` (as "COMMIT" or "UPDATE "), it passes that message on, waits for the
// server's answer, throws it away and closes that connection on both sides, as a network
// that fails at that moment would. It does so once; later traffic passes through.
//
// A libpq URI reaches the server through it with host=folder() (the same port). The proxy
// runs on a thread of its own until it is destroyed.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace qor::testing {

class AnswerDroppingProxy {
 public:
  AnswerDroppingProxy(const std::string& serverFolder, std::string trigger);
  ~AnswerDroppingProxy();
  AnswerDroppingProxy(const AnswerDroppingProxy&) = delete;
  AnswerDroppingProxy& operator=(const AnswerDroppingProxy&) = delete;

  bool ready() const { return listener_ >= 0; }
  const std::string& folder() const { return folder_; }
  // Whether an answer was thrown away (the server had answered it: the statement ran).
  bool dropped() const { return dropped_; }

 private:
  void run();
  std::string serverSocket_, folder_, trigger_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::atomic<bool> dropped_{false};
  std::thread thread_;
};

}  // namespace qor::testing
