/*
 * Drives PostgreSQL's own programs through fork and exec, and talks to the resulting server with
 * libpq over the Unix socket in its folder. Starting picks a user and a program folder, makes a
 * temporary folder, runs initdb there, rewrites the login rules, launches the server and polls it
 * until it answers; only then are the roles and the extension created through sql(). A server is
 * either this process's child, known by child_, or a detached one reached through pg_ctl and its
 * data folder, and stopping follows that split. The flags owned_ and running_ tell the destructor
 * what to stop and remove, so a start that fails halfway cleans up by dropping its object.
 */
#include "tests/support/pg_server.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/temp_folder.h"

namespace qor::testing {

// The user that runs the server: none (this process's own) unless this process is root,
// whom initdb and the server refuse.
struct ServerUser {
  // While false, the children skip the change of user and uid and gid are not read.
  bool other = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

namespace {

namespace fs = std::filesystem;

// Leaves `user` as it was when the name is unknown, so lookups can be chained with ||. The ids are
// copied out at once because getpwnam's entry lives in storage that the next lookup may overwrite.
bool FindUser(const char* name, ServerUser& user) {
  const passwd* entry = ::getpwnam(name);
  if (!entry) return false;
  user = {true, entry->pw_uid, entry->pw_gid};
  return true;
}

// Runs `argv` (as `user`), its output to `log`, and waits; its exit code, -1 when it could not run.
int Run(const ServerUser& user, const std::vector<std::string>& argv, const std::string& log) {
  // No shell and no PATH search are involved: argv[0] must be a full path, and each argument
  // arrives as written. A child that cannot change user exits with 126, one whose exec fails with
  // 127.
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups.
    if (user.other && (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0))
      ::_exit(126);
    if (!log.empty()) {
      // Opened after the change of user, so that a log made here belongs to the server's user, who
      // must be able to append to it later.
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
      }
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by a signal has no exit code and counts as -1, so callers that compare with 0
  // see a failure.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool UserFor(ServerUser& user, std::string& error) {
  if (::geteuid() != 0) {
    user = {};
    return true;
  }
  if (FindUser("postgres", user) || FindUser("quillet-pg", user)) return true;
  // Made once on a machine without PostgreSQL's own user: a system user without a home.
  Run({},
      {"/usr/sbin/useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent", "--shell",
       "/usr/sbin/nologin", "quillet-pg"},
      {});
  // The lookup decides, not useradd's exit code: if another run has just made the user, useradd
  // fails but the user is there.
  if (FindUser("quillet-pg", user)) return true;
  error = "no unprivileged user to run the PostgreSQL server as (useradd quillet-pg failed)";
  return false;
}

// PostgreSQL's programs: QUILLET_PG_BIN, else the newest /usr/lib/postgresql/N/bin.
std::string ServerPrograms() {
  // A variable that is set but empty counts as unset.
  if (const char* given = std::getenv("QUILLET_PG_BIN"); given && *given) return given;
  std::string best;
  int newest = 0;
  std::error_code ignored;
  // With the error_code, a missing folder gives an empty loop instead of an exception; `best` then
  // stays empty, which Start reports as programs not installed.
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ignored)) {
    // Compared as numbers, so 16 wins over 9, which as text would sort last. A name that isn't a
    // number gives 0 and is never newer.
    const int version = std::atoi(entry.path().filename().c_str());
    if (version > newest && fs::exists(entry.path() / "bin" / "initdb")) {
      newest = version;
      best = (entry.path() / "bin").string();
    }
  }
  return best;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Cuts by bytes, so the first line may be partial: of a 2000-byte log, bytes 500 to the end are
// returned. A missing log gives an empty text.
std::string LastLines(const std::string& path) {
  const std::string text = ReadText(path);
  return text.size() > 1500 ? text.substr(text.size() - 1500) : text;
}

std::string PercentEncoded(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because a byte from 0x80 up would be negative as a signed char, which isalnum does
  // not accept and which would index `hex` wrongly. A space (0x20) becomes hex[2] and hex[0],
  // "%20"; é in UTF-8 becomes "%C3%A9".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// wal_retrieve_retry_interval: a standby that lost its primary looks for its log again
// soon, which a promotion waits for.
constexpr const char* kServerOptions[] = {"-c", "listen_addresses=",        "-c", "fsync=off",
                                          "-c", "synchronous_commit=off",   "-c", "full_page_writes=off",
                                          "-c", "max_connections=300",      "-c", "shared_buffers=64MB",
                                          "-c", "log_min_messages=warning", "-c", "wal_retrieve_retry_interval=200ms"};

// A host that starts with a slash is a socket folder to libpq. A server still starting up rejects
// connections, which is not PQPING_OK, so the callers go on waiting.
bool Ping(const std::string& folder) {
  const std::string conninfo = "host=" + folder + " dbname=postgres user=quillet connect_timeout=2";
  return PQping(conninfo.c_str()) == PQPING_OK;
}

}  // namespace

std::unique_ptr<PgTestServer> PgTestServer::InNewFolder(const ServerUser& user, std::string& error) {
  const std::string pattern = MakeTempFolder("quillet-pg");
  if (pattern.empty()) {
    error = "cannot make a folder for the server";
    return nullptr;
  }
  std::unique_ptr<PgTestServer> server(new PgTestServer());
  server->folder_ = pattern;
  // Set before the chown, so that if it fails the destructor removes the folder.
  server->owned_ = true;
  if (user.other && ::chown(pattern.c_str(), user.uid, user.gid) != 0) {
    error = "cannot give the server's folder to its user";
    return nullptr;
  }
  return server;
}

std::unique_ptr<PgTestServer> PgTestServer::Start(std::string& error, bool detached) {
  ServerUser user;
  if (!UserFor(user, error)) return nullptr;
  const std::string programs = ServerPrograms();
  if (programs.empty()) {
    error = "PostgreSQL's server programs are not installed (scripts/install-deps.sh installs them)";
    return nullptr;
  }
  std::unique_ptr<PgTestServer> server = InNewFolder(user, error);
  if (!server) return nullptr;
  server->detached_ = detached;
  const std::string& pattern = server->folder_;
  const std::string data = pattern + "/data", log = pattern + "/server.log";
  if (Run(user,
          {programs + "/initdb", "-D", data, "-U", "quillet", "-A", "trust", "-E", "UTF8", "--locale=C", "--no-sync",
           "--no-instructions"},
          log) != 0) {
    error = "initdb failed: " + LastLines(log);
    return nullptr;
  }
  // The password role logs in with its password only; everyone else is trusted (the
  // socket is reachable from this folder only).
  {
    std::ofstream hba(data + "/pg_hba.conf", std::ios::trunc);
    // The first matching line decides, so the line of "secret" must come before the one that
    // trusts all. "all" as a database does not cover replication, hence the third line, which
    // StartStandby's pg_basebackup and the standby's streaming need.
    hba << "local all secret scram-sha-256\nlocal all all trust\nlocal replication all trust\n";
  }
  if (user.other) ::chown((data + "/pg_hba.conf").c_str(), user.uid, user.gid);
  if (detached) {
    std::string options = "-k " + pattern;
    for (const char* option : kServerOptions) {
      options += " ";
      // pg_ctl hands the options to the shell: '' is the empty value there.
      options += std::string(option) == "listen_addresses=" ? "listen_addresses=''" : option;
    }
    if (Run(user, {programs + "/pg_ctl", "-D", data, "-l", log, "-w", "-t", "60", "-o", options, "start"}, log) != 0) {
      error = "the server did not start: " + LastLines(log);
      return nullptr;
    }
  } else if (!Launch(*server, user, programs, data, log, error)) {
    return nullptr;
  }
  // child_ stays -1 here, as the server is not this process's child: the wait is bounded by its
  // deadline only, and stop() goes through pg_ctl.
  if (detached) {
    server->running_ = true;
    if (!WaitUntilAnswering(*server, log, error)) return nullptr;
  }
  const std::string setup = server->sql(
      "postgres", std::string("CREATE ROLE secret LOGIN PASSWORD '") + kTestPassword + "'; CREATE ROLE outsider LOGIN");
  // New databases are copied from template1 by default, so the extension must be there before the
  // tests create theirs.
  const std::string extension = server->sql("template1", "CREATE EXTENSION IF NOT EXISTS amcheck");
  if (setup.rfind("error:", 0) == 0 || extension.rfind("error:", 0) == 0) {
    error = "the server could not be set up: " + setup + extension;
    return nullptr;
  }
  return server;
}

// Runs the server of `data` as this process's child (it dies with this process) and waits
// until it answers; false with `error` saying why.
bool PgTestServer::Launch(PgTestServer& server, const ServerUser& user, const std::string& programs,
                          const std::string& data, const std::string& log, std::string& error) {
  const std::string& folder = server.folder_;
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    error = "cannot start the server";
    return false;
  }
  if (child == 0) {
    if (user.other && (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0))
      ::_exit(126);
    // Set after the change of user, which clears it: the server dies with the tests.
    ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
    // The death signal is sent only for a parent that dies after prctl. If the parent ended
    // between fork and prctl, getppid already names another process, and the server must not
    // start.
    if (::getppid() != parent) ::_exit(1);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    const std::string postgres = programs + "/postgres";
    // No shell reads these, so "listen_addresses=" is passed as it stands, without the quotes
    // pg_ctl needs.
    std::vector<std::string> argv{postgres, "-D", data, "-k", folder};
    for (const char* option : kServerOptions) argv.emplace_back(option);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  server.child_ = child;
  server.running_ = true;
  return WaitUntilAnswering(server, log, error);
}

bool PgTestServer::WaitUntilAnswering(PgTestServer& server, const std::string& log, std::string& error) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!Ping(server.folder_)) {
    int status = 0;
    // child_ > 0 is checked first because waitpid(-1) would reap any child of the test program.
    // WNOHANG answers 0 while the server runs and its pid once it has exited, so a server that
    // dies at once is reported without waiting out the 60 seconds.
    if ((server.child_ > 0 && ::waitpid(server.child_, &status, WNOHANG) == server.child_) ||
        std::chrono::steady_clock::now() > until) {
      server.child_ = -1;
      server.running_ = false;
      error = "the server did not start: " + LastLines(log);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::unique_ptr<PgTestServer> PgTestServer::StartStandby(std::string& error) const {
  ServerUser user;
  if (!UserFor(user, error)) return nullptr;
  const std::string programs = ServerPrograms();
  std::unique_ptr<PgTestServer> standby = InNewFolder(user, error);
  if (!standby) return nullptr;
  const std::string& pattern = standby->folder_;
  // A copy of this server that follows it by streaming replication (-R writes
  // primary_conninfo and standby.signal), as an office would make one.
  const std::string data = pattern + "/data", log = pattern + "/server.log";
  if (Run(user,
          {programs + "/pg_basebackup", "-h", folder_, "-U", "quillet", "-D", data, "-R", "-X", "stream",
           "--checkpoint=fast", "--no-sync"},
          log) != 0) {
    error = "pg_basebackup failed: " + LastLines(log);
    return nullptr;
  }
  // Both servers get the same options: a hot standby needs max_connections at least as high as its
  // primary's. Their sockets lie in different folders, so the same port number does not clash.
  if (!Launch(*standby, user, programs, data, log, error)) return nullptr;
  return standby;
}

bool PgTestServer::promote() const {
  ServerUser user;
  std::string error;
  if (!UserFor(user, error)) return false;
  // pg_ctl finds the server through its data folder, so this works for a child of this process
  // too; it runs as the server's user because it refuses root.
  return Run(user, {ServerPrograms() + "/pg_ctl", "-D", folder_ + "/data", "-w", "-t", "60", "promote"},
             folder_ + "/server.log") == 0;
}

std::unique_ptr<PgTestServer> PgTestServer::Join(const std::string& folder) {
  std::unique_ptr<PgTestServer> server(new PgTestServer());
  server->folder_ = folder;
  // Asked once: if the server does not answer now, a later stop() returns without doing anything.
  server->running_ = Ping(folder);
  server->detached_ = true;
  return server;
}

PgTestServer::~PgTestServer() {
  if (!owned_) return;
  // Stopped before its folder goes, since it still has files open there; an immediate shutdown
  // will do, as the data is thrown away.
  if (running_) stop(false);
  RemoveTempFolder(folder_);
}

void PgTestServer::stop(bool fast) {
  if (!running_) return;
  // Cleared first, so that a second call, such as the destructor's after a test's own stop, does
  // nothing.
  running_ = false;
  if (child_ > 0) {
    ::kill(child_, fast ? SIGINT : SIGQUIT);
    int status = 0;
    ::waitpid(child_, &status, 0);
    // The child has been reaped and its pid may be given to another process, so it must not be
    // signalled again.
    child_ = -1;
    return;
  }
  ServerUser user;
  std::string error;
  if (!UserFor(user, error)) return;
  Run(user,
      {ServerPrograms() + "/pg_ctl", "-D", folder_ + "/data", "-w", "-t", "60", "-m", fast ? "fast" : "immediate",
       "stop"},
      folder_ + "/server.log");
}

std::string PgTestServer::uri(const std::string& database, const std::string& file, const std::string& user) const {
  std::string uri = "postgresql:///" + PercentEncoded(database) + "?host=" + PercentEncoded(folder_) +
                    "&user=" + PercentEncoded(user);
  if (!file.empty()) uri += "&file=" + PercentEncoded(file);
  return uri;
}

std::string PgTestServer::sql(const std::string& database, const std::string& statement) const {
  const std::string conninfo = "host=" + folder_ + " dbname=" + database + " user=quillet";
  // A connection for each call: settings and temporary tables do not last from one call to the
  // next.
  PGconn* conn = PQconnectdb(conninfo.c_str());
  std::string out;
  if (PQstatus(conn) != CONNECTION_OK) {
    out = std::string("error: ") + PQerrorMessage(conn);
    PQfinish(conn);
    return out;
  }
  PQsetNoticeProcessor(
      conn, [](void*, const char*) {}, nullptr);
  PGresult* result = PQexec(conn, statement.c_str());
  const ExecStatusType status = PQresultStatus(result);
  if (status == PGRES_TUPLES_OK) {
    // Rows (1, null) and (2, x) give "1|NULL\n2|x\n". A command without rows leaves `out` empty,
    // so Start can tell success from failure by the "error:" prefix.
    for (int row = 0; row < PQntuples(result); ++row) {
      for (int column = 0; column < PQnfields(result); ++column) {
        if (column) out += '|';
        out += PQgetisnull(result, row, column) ? "NULL" : PQgetvalue(result, row, column);
      }
      out += '\n';
    }
  } else if (status != PGRES_COMMAND_OK) {
    out = std::string("error: ") + PQresultErrorMessage(result);
  }
  PQclear(result);
  PQfinish(conn);
  return out;
}

}  // namespace qor::testing
