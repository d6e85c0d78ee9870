// How a data file is named: a path on this machine, or a file on a PostgreSQL server.
//
// A file on a server is named by a PostgreSQL connection URI in libpq's form, with one
// parameter of the driver's own, `file`, naming the file on that server:
//
//   postgresql://user@host:5432/people?file=Data.kvd
//   postgresql:///people?host=/run/postgresql&file=Data.kvd     (over a local socket)
//
// A second parameter of the driver's, `read=standby`, lets browsing reads come from a
// standby server when the URI names several hosts (postgres/pg_engine.h); `read=primary`, the
// default, reads everything from the server that takes the writes.
//
// Without `file` the file is the declaration's own name (its last path component:
// Data.kvd for the program's data file). The driver takes `file` out before libpq reads
// the rest, so every other parameter is libpq's (host, port, dbname, user, sslmode,
// connect_timeout, options, ...). A file's name on a server is 1 to 50 bytes of UTF-8
// without control characters and without '#', which the driver keeps for the names it
// makes beside the file.
//
// Passwords: libpq finds them in its usual places (PGPASSWORD, ~/.pgpass, a password in
// the URI). None is ever shown: messages, properties and tools name the file by
// DisplayFileName, the URI without its password. Every parameter whose key looks like a
// secret's (any case of `password`, `passwd`, `pwd`, `secret`, `token`) is taken for one,
// so that a misspelt key, which libpq refuses, is kept out of messages too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qor {

// True when `name` is a PostgreSQL connection URI ("postgresql://" or "postgres://").
bool IsServerFileName(std::string_view name);

// `name` as messages show it: a server URI without the password of its user part or of
// its parameters; a path as it is.
std::string DisplayFileName(std::string_view name);

// A server URI taken apart.
struct ServerFileName {
  std::string error;                 // empty when the URI is sound, else what is wrong with it
  std::string connection;            // the URI for libpq: `file` taken out
  std::string table;                 // the file's name on the server
  std::vector<std::string> secrets;  // the password the URI carries, as written and decoded (kept out of messages)
  bool readStandby = false;          // read=standby: browsing reads from a standby when one answers
};
// Takes `name` apart; `defaultTable` is the file's name when the URI has no `file`.
ServerFileName ParseServerFileName(std::string_view name, std::string_view defaultTable);

// The longest name of a file on a server, in bytes.
inline constexpr std::size_t kLongestServerFileName = 50;

}  // namespace qor
