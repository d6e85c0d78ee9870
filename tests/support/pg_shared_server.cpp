// The server of a test program and the tests' databases on it (pg_server.h).
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>

#include "tests/support/pg_server.h"

namespace qor::testing {

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::mutex sharedMutex;
std::unique_ptr<PgTestServer> shared;

// Stops a server this program started for itself when the tests end.
class SharedServerEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    std::lock_guard lock(sharedMutex);
    // Runs the destructor, which stops a server started here but leaves a joined one alone.
    shared.reset();
  }
};

const ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SharedServerEnvironment);

}  // namespace

PgTestServer* SharedPgServer() {
  std::lock_guard lock(sharedMutex);
  // A server that a test has stopped is replaced here at the next call; pointers to the old object
  // are then no longer valid.
  if (shared && shared->running()) return shared.get();
#ifdef QUILLET_PG_SERVER_FILE
  {
    std::string folder = ReadText(QUILLET_PG_SERVER_FILE);
    while (!folder.empty() && (folder.back() == '\n' || folder.back() == ' ')) folder.pop_back();
    if (!folder.empty()) {
      auto joined = PgTestServer::Join(folder);
      // A file left by a server that no longer answers falls through to starting one.
      if (joined->running()) {
        shared = std::move(joined);
        return shared.get();
      }
    }
  }
#endif
  std::string error;
  shared = PgTestServer::Start(error);
  if (!shared) ADD_FAILURE() << "no PostgreSQL server for the tests: " << error;
  return shared.get();
}

namespace {
std::atomic<int> databaseCount{0};
}  // namespace

TestDatabase::TestDatabase() {
  PgTestServer* server = SharedPgServer();
  if (!server) return;
  // The pid keeps programs on the same server apart, the counter the tests within one: t4711_2 is
  // the second database of process 4711.
  name_ = "t" + std::to_string(::getpid()) + "_" + std::to_string(++databaseCount);
  const std::string made = server->sql("postgres", "CREATE DATABASE " + name_);
  if (!made.empty()) {
    ADD_FAILURE() << "cannot make the test's database: " << made;
    return;
  }
  // Set last, so without a database ready() is false and the destructor drops nothing.
  server_ = server;
}

TestDatabase::~TestDatabase() {
  // FORCE ends sessions still open on the database, which would otherwise make the drop fail.
  if (server_ && server_->running()) server_->sql("postgres", "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
}

}  // namespace qor::testing
