/*
 * Tells PostgreSQL connection URIs from paths and takes the URIs apart. Split cuts a name into
 * views, and the query is then walked parameter by parameter, with keys percent-decoded before
 * they are compared. DisplayFileName puts the URI together again without its secrets, while
 * ParseServerFileName leaves them in the URI for libpq, lists them separately and takes out the
 * driver's own parameters. Both use AuthorityWithout and IsSecretKey, so they judge a secret by
 * the same rules.
 */
#include "platform/storage/file_name.h"

#include <vector>

#include "platform/core/text.h"

namespace qor {
namespace {

constexpr std::string_view kSchemes[] = {"postgresql://", "postgres://"};

// The match is case-sensitive. A length of 0 also means "not a server URI", which IsServerFileName
// relies on.
std::size_t SchemeLength(std::string_view name) {
  for (std::string_view scheme : kSchemes) {
    if (name.substr(0, scheme.size()) == scheme) return scheme.size();
  }
  return 0;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The text of a URI part with its %XX escapes decoded; false for a broken escape.
bool PercentDecoded(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // The bounds tests make an escape cut short by the end of the text, such as "%4", count as
    // broken. A whole one such as "%41" gives 4 * 16 + 1 = 65, the letter A.
    const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

// What is wrong with `table` as a file's name on a server; empty when nothing.
std::string ProblemOfTableName(const std::string& table) {
  if (table.empty()) return "the file's name on the server is empty";
  if (table.size() > kLongestServerFileName) {
    return "the file's name on the server is longer than " + std::to_string(kLongestServerFileName) + " bytes";
  }
  if (!IsUtf8(table)) return "the file's name on the server is not UTF-8";
  // Read as unsigned because the bytes of multi-byte UTF-8 characters would be negative in a
  // signed char and fall under the 0x20 test.
  for (unsigned char c : table) {
    if (c < 0x20 || c == 0x7F) return "the file's name on the server holds a control character";
    if (c == '#') return "the file's name on the server holds '#', which the driver keeps for its own names";
  }
  return {};
}

// The parts are views into the name given to Split, so that text must outlive them.
struct UriParts {
  std::string_view scheme, authority, rest, query;  // rest: from the path to before '?'
  bool hasQuery = false;
};

UriParts Split(std::string_view name) {
  UriParts parts;
  const std::size_t schemeLength = SchemeLength(name);
  parts.scheme = name.substr(0, schemeLength);
  std::string_view body = name.substr(schemeLength);
  // The query is cut off first, so that a slash inside it, as in "host=/run/postgresql", is not
  // taken for the start of the path.
  if (auto question = body.find('?'); question != std::string_view::npos) {
    parts.query = body.substr(question + 1);
    parts.hasQuery = true;
    body = body.substr(0, question);
  }
  const std::size_t slash = body.find('/');
  parts.authority = body.substr(0, slash);
  parts.rest = slash == std::string_view::npos ? std::string_view() : body.substr(slash);
  return parts;
}

// Empty pieces are dropped: "a=1&&b=2&" yields two parameters.
std::vector<std::string_view> Parameters(std::string_view query) {
  std::vector<std::string_view> parameters;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    std::string_view parameter = query.substr(0, amp);
    if (!parameter.empty()) parameters.push_back(parameter);
    if (amp == std::string_view::npos) break;
    query = query.substr(amp + 1);
  }
  return parameters;
}

// The decoded key of a parameter "key=value" (the whole text when it has no '=').
std::string KeyOf(std::string_view parameter) {
  std::string key;
  // With a broken escape the whole parameter, value included, serves as the key. It can then equal
  // neither "file" nor "read", so ParseServerFileName passes it on to libpq as written.
  if (!PercentDecoded(parameter.substr(0, parameter.find('=')), key)) return std::string(parameter);
  return key;
}

std::string_view ValueOf(std::string_view parameter) {
  const std::size_t equals = parameter.find('=');
  return equals == std::string_view::npos ? std::string_view() : parameter.substr(equals + 1);
}

// Whether a parameter's key names a secret: libpq's `password` and `sslpassword`, and
// every key spelt like one (`Password`, `passwd`, `pwd`, `secret`, `token`), so that a
// misspelt key libpq refuses never shows its value in the refusal's message.
bool IsSecretKey(std::string_view key) {
  std::string lower;
  for (char c : key) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  // Words are looked for anywhere in the key, so "pass" matches sslpassword and also passfile,
  // whose value is therefore kept out of messages too.
  for (std::string_view word : {"pass", "pwd", "secret", "token"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

// A password as written in the URI and decoded, for `secrets`.
void AddSecret(std::string_view written, std::vector<std::string>& secrets) {
  if (written.empty()) return;
  secrets.emplace_back(written);
  std::string decoded;
  // A password with escapes is listed in both forms, "p%40ss" and "p@ss", since a message could
  // repeat either. One without escapes is listed once.
  if (PercentDecoded(written, decoded) && decoded != written && !decoded.empty()) secrets.push_back(decoded);
}

// An authority ("user:password@host") without the password of its user part; `secrets`
// (when given) receives the password.
std::string AuthorityWithout(std::string_view authority, std::vector<std::string>* secrets) {
  // The last '@' ends the user part and the first ':' within it starts the password, so the
  // password itself may hold both characters: in "u:a@b@host" it is "a@b".
  const std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(authority);
  std::string_view user = authority.substr(0, at);
  const std::size_t colon = user.find(':');
  if (colon == std::string_view::npos) return std::string(authority);
  if (secrets) AddSecret(user.substr(colon + 1), *secrets);
  return std::string(user.substr(0, colon)) + std::string(authority.substr(at));
}

}  // namespace

bool IsServerFileName(std::string_view name) { return SchemeLength(name) != 0; }

std::string DisplayFileName(std::string_view name) {
  if (!IsServerFileName(name)) return std::string(name);
  const UriParts parts = Split(name);
  std::string shown = std::string(parts.scheme) + AuthorityWithout(parts.authority, nullptr) + std::string(parts.rest);
  if (!parts.hasQuery) return shown;
  std::string query;
  for (std::string_view parameter : Parameters(parts.query)) {
    if (IsSecretKey(KeyOf(parameter))) continue;
    query += (query.empty() ? "" : "&") + std::string(parameter);
  }
  // When every parameter was left out, no bare '?' remains at the end.
  return query.empty() ? shown : shown + "?" + query;
}

// Expects a name that IsServerFileName accepts. A bad driver parameter returns early with
// connection still empty, but a bad table name is found only after connection is filled, so
// callers must test error first.
ServerFileName ParseServerFileName(std::string_view name, std::string_view defaultTable) {
  ServerFileName parsed;
  const UriParts parts = Split(name);
  std::string connection = std::string(parts.scheme) + std::string(parts.authority) + std::string(parts.rest);
  // Called only to collect the secrets. The shortened text it returns is dropped, because libpq
  // needs the password in the URI.
  AuthorityWithout(parts.authority, &parsed.secrets);
  std::string query;
  bool named = false, readGiven = false;
  for (std::string_view parameter : Parameters(parts.query)) {
    const std::string key = KeyOf(parameter);
    if (IsSecretKey(key)) AddSecret(ValueOf(parameter), parsed.secrets);
    if (key == "read") {
      std::string value;
      // A second read is refused even when it repeats the first value. The decoded value is
      // compared, while the message quotes it as written.
      if (readGiven || !PercentDecoded(ValueOf(parameter), value) || (value != "standby" && value != "primary")) {
        parsed.error =
            readGiven ? "the parameter read is given twice"
                      : "the parameter read takes standby or primary, not \"" + std::string(ValueOf(parameter)) + "\"";
        return parsed;
      }
      readGiven = true;
      parsed.readStandby = value == "standby";
      continue;
    }
    if (key != "file") {
      // Kept with its escapes, since libpq decodes the URI itself. Secret parameters come through
      // here too.
      query += (query.empty() ? "" : "&") + std::string(parameter);
      continue;
    }
    if (named) {
      parsed.error = "the parameter file is given twice";
      return parsed;
    }
    named = true;
    if (!PercentDecoded(ValueOf(parameter), parsed.table)) {
      parsed.error = "the parameter file holds a broken %-escape";
      return parsed;
    }
  }
  // An empty "file=" counts as named, so it does not fall back to defaultTable and
  // ProblemOfTableName refuses it below. The default name has to pass the same test.
  if (!named) parsed.table.assign(defaultTable);
  parsed.connection = query.empty() ? connection : connection + "?" + query;
  parsed.error = ProblemOfTableName(parsed.table);
  return parsed;
}

}  // namespace qor
