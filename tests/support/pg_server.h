// A PostgreSQL server of the tests' own: initdb and the server in a temporary folder,
// listening only on a Unix socket in that folder, run by an unprivileged user (when the
// tests run as root: the system's "postgres" user, or "quillet-pg", made when neither
// exists), stopped and removed at the end.
//
// `make test` starts one server for the whole run (tests/support/pg_test_server, a CTest
// fixture that also stops it) and tells the test programs where it is (the file
// pg-test-server in the build folder, QUILLET_PG_SERVER_FILE, names its folder); a test
// program run on its own starts one at its first use and stops it when it ends. Either way
// a test makes databases of its own on it (TestDatabase), so that tests run side by side.
//
// The server has three roles: "quillet", the superuser every test connects as by
// default; "secret", whose password is kTestPassword (scram-sha-256: a login without it is
// refused); "outsider", a login without any privilege on the tests' tables. Every database
// made from it has the amcheck extension.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor::testing {

inline constexpr const char* kTestPassword = "s3cret-Pa55";

struct ServerUser;

class PgTestServer {
 public:
  // Starts a new server; nullptr (with `error` saying why) when it cannot start. With
  // `detached` the server outlives this process (pg_ctl), for the fixture of `make test`;
  // otherwise it is this process's child and dies with it.
  static std::unique_ptr<PgTestServer> Start(std::string& error, bool detached = false);
  // The server whose folder is `folder`, which this object neither started nor stops.
  static std::unique_ptr<PgTestServer> Join(const std::string& folder);
  ~PgTestServer();  // stops a server this object started, and removes its folder
  PgTestServer(const PgTestServer&) = delete;
  PgTestServer& operator=(const PgTestServer&) = delete;

  // The folder of the server's socket (and of its data, when it started it).
  const std::string& folder() const { return folder_; }
  // A libpq connection URI of `database` as `user`, with the driver's `file` when given.
  std::string uri(const std::string& database, const std::string& file = {}, const std::string& user = "quillet") const;
  // Runs `sql` on `database` as the superuser: its rows, each value as text ("NULL" for
  // none) joined by '|', a line each; "error: <message>" when it fails.
  std::string sql(const std::string& database, const std::string& sql) const;
  // Stops the server now (the tests of a server stopped under a station); `fast` ends its
  // sessions at once, otherwise it dies as in a crash (immediate shutdown).
  void stop(bool fast = true);
  bool running() const { return running_; }
  // Leaves the server running when this object ends (the fixture's start command).
  void detach() { owned_ = false; }

  // A hot standby of this server, made with pg_basebackup -R and streaming from it, in a
  // folder of its own and run as this server is (its child, dying with this process);
  // nullptr with `error` saying why.
  std::unique_ptr<PgTestServer> StartStandby(std::string& error) const;
  // Promotes this standby to a primary, waiting until it takes writes; false on failure.
  bool promote() const;

 private:
  PgTestServer() = default;
  // A server object owning a new temporary folder that `user` owns; nullptr with `error`.
  static std::unique_ptr<PgTestServer> InNewFolder(const ServerUser& user, std::string& error);
  static bool Launch(PgTestServer& server, const ServerUser& user, const std::string& programs, const std::string& data,
                     const std::string& log, std::string& error);
  static bool WaitUntilAnswering(PgTestServer& server, const std::string& log, std::string& error);
  std::string folder_;
  bool owned_ = false;
  bool running_ = false;
  bool detached_ = false;
  int child_ = -1;  // the server process, when it is this process's child
};

// The server of this test program (see above); started at the first call when the program
// runs on its own. Fails the calling test (and answers nullptr) when there is none.
PgTestServer* SharedPgServer();

// A database of its own for one test on the shared server, dropped when it ends.
class TestDatabase {
 public:
  TestDatabase();
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  bool ready() const { return server_ != nullptr; }
  const std::string& name() const { return name_; }
  PgTestServer& server() const { return *server_; }
  // The URI of the file `file` in this database, as `user`.
  std::string uri(const std::string& file, const std::string& user = "quillet") const {
    return server_->uri(name_, file, user);
  }
  std::string sql(const std::string& statement) const { return server_->sql(name_, statement); }

 private:
  PgTestServer* server_ = nullptr;
  std::string name_;
};

}  // namespace qor::testing
