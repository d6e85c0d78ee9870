// How a file on a server is named: the URI taken apart (the driver's `file` out, libpq's
// parameters left as written, passwords kept aside), the URI as messages show it, and
// files whose names hold what SQL gives a meaning (quotes, semicolons, spaces), made,
// written, read and removed on the server like any other, touching nothing else.
#include "platform/storage/file_name.h"
#include "platform/storage/file_remove.h"
#include "storage_test_support.h"

namespace {

using namespace storage_test;

TEST(ServerFileName, TheDriversParameterIsTakenOutAndTheRestLeftToLibpq) {
  struct Case {
    const char* uri;
    const char* connection;  // what libpq is given (when the URI is sound)
    const char* table;       // the file's name on the server (when the URI is sound)
    const char* error;       // part of the refusal; "" when none
  };
  const Case cases[] = {
      {"postgresql://ann@db:5432/people?file=Data.kvd", "postgresql://ann@db:5432/people", "Data.kvd", ""},
      {"postgresql://ann@db/people", "postgresql://ann@db/people", "Default.kvd", ""},
      {"postgres:///people?host=/run/postgresql&file=A.kvd&sslmode=disable",
       "postgres:///people?host=/run/postgresql&sslmode=disable", "A.kvd", ""},
      {"postgresql:///people?host=%2Frun%2Fpostgresql&fil%65=O%22Brien%27s%20file%3B.kvd",
       "postgresql:///people?host=%2Frun%2Fpostgresql", "O\"Brien's file;.kvd", ""},
      {"postgresql:///people?file=Z%C3%BCrich.kvd", "postgresql:///people", "Z\xC3\xBCrich.kvd", ""},
      {"postgresql:///people?host=a,b&port=5432,5433&read=standby&file=A.kvd",
       "postgresql:///people?host=a,b&port=5432,5433", "A.kvd", ""},
      {"postgresql:///people?read=primary&file=A.kvd", "postgresql:///people", "A.kvd", ""},
      {"postgresql:///people?read=replica", "", "", "read takes standby or primary"},
      {"postgresql:///people?read=standby&read=standby", "", "", "read is given twice"},
      {"postgresql:///people?file=a.kvd&file=b.kvd", "", "", "given twice"},
      {"postgresql:///people?file=a%2", "", "", "broken %-escape"},
      {"postgresql:///people?file=", "", "", "is empty"},
      {"postgresql:///people?file=a%23k1", "", "", "holds '#'"},
      {"postgresql:///people?file=a%0Ab", "", "", "control character"},
      {"postgresql:///people?file=%FF.kvd", "", "", "not UTF-8"},
      // What a lax reading of UTF-8 lets through and a server refuses: a surrogate, an
      // overlong form, a code point past U+10FFFF.
      {"postgresql:///people?file=a%ED%A0%80.kvd", "", "", "not UTF-8"},
      {"postgresql:///people?file=a%E0%80%AF.kvd", "", "", "not UTF-8"},
      {"postgresql:///people?file=a%F4%90%80%80.kvd", "", "", "not UTF-8"},
      {"postgresql:///people?file=12345678901234567890123456789012345678901234567890", "postgresql:///people",
       "12345678901234567890123456789012345678901234567890", ""},
      {"postgresql:///people?file=123456789012345678901234567890123456789012345678901", "", "", "longer than 50"},
  };
  for (const Case& c : cases) {
    const qor::ServerFileName parsed = qor::ParseServerFileName(c.uri, "Default.kvd");
    if (*c.error) {
      EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.uri << ": " << parsed.error;
      continue;
    }
    EXPECT_EQ(parsed.error, "") << c.uri;
    EXPECT_EQ(parsed.connection, c.connection) << c.uri;
    EXPECT_EQ(parsed.table, c.table) << c.uri;
    EXPECT_EQ(parsed.readStandby, std::string(c.uri).find("read=standby") != std::string::npos) << c.uri;
  }
}

TEST(ServerFileName, PasswordsAreKeptAsideAndNeverShown) {
  struct Case {
    const char* uri;
    const char* shown;
    std::vector<std::string> secrets;
  };
  const Case cases[] = {
      {"postgresql://ann:s%40cret@db/people?file=A.kvd",
       "postgresql://ann@db/people?file=A.kvd",
       {"s%40cret", "s@cret"}},
      {"postgresql://ann@db/people?password=pw&file=A.kvd", "postgresql://ann@db/people?file=A.kvd", {"pw"}},
      {"postgresql://ann@db/people?pass%77ord=pw", "postgresql://ann@db/people", {"pw"}},
      // Misspelt keys that libpq refuses, naming them, are secrets all the same.
      {"postgresql://ann@db/people?Password=pw1&file=A.kvd", "postgresql://ann@db/people?file=A.kvd", {"pw1"}},
      {"postgresql://ann@db/people?passwd=pw2&sslpassword=pw3", "postgresql://ann@db/people", {"pw2", "pw3"}},
      {"postgresql://ann@db/people?PWD=pw4&api_token=pw5", "postgresql://ann@db/people", {"pw4", "pw5"}},
      {"postgresql://ann@db/people?file=A.kvd", "postgresql://ann@db/people?file=A.kvd", {}},
      {"/home/ann/Data.kvd", "/home/ann/Data.kvd", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qor::DisplayFileName(c.uri), c.shown) << c.uri;
    if (qor::IsServerFileName(c.uri)) {
      EXPECT_EQ(qor::ParseServerFileName(c.uri, "A.kvd").secrets, c.secrets) << c.uri;
    }
  }
}

TEST(ServerFileNames, NamesThatMeanSomethingToSqlNameOnlyTheirFile) {
  qor::testing::TestDatabase database;
  ASSERT_TRUE(database.ready());
  ASSERT_EQ(database.sql("CREATE TABLE victim(n int); INSERT INTO victim VALUES (1)"), "");
  for (const char* name : {"O\"Brien's file.kvd", "x\"; DROP TABLE victim; --", "a'); DROP TABLE victim; --",
                           "$kvd$ Z\xC3\xBCrich.kvd", "public.victim"}) {
    PersonFile people(database.uri(name));
    CreateAndOpen(people);
    ADD_PERSON(people, "Adams", "Here", 1, "a1");
    ADD_PERSON(people, "Brown", "There", 2, "b2");
    qor::FILE_SETk(people.byName());
    qor::FILE_PREV(people.file);
    EXPECT_EQ(qor::ERRCODE(), 0) << name << ": " << qor::FILEERRORMSG();
    EXPECT_EQ(people.name(), "Brown") << name;
    EXPECT_EQ(database.sql("SELECT count(*) FROM " + qor::storage::Quoted(name)), "2\n") << name;
    qor::FILE_CLOSE(people.file);
    qor::FILE_REMOVE(people.file);
    EXPECT_EQ(qor::ERRCODE(), 0) << name << ": " << qor::FILEERRORMSG();
    EXPECT_EQ(database.sql("SELECT count(*) FROM pg_class WHERE relname LIKE 'x%' OR relname LIKE '%Brien%' OR "
                           "relname LIKE 'a''%' OR relname LIKE '$kvd$%' OR relname LIKE 'public.%'"),
              "0\n")
        << name;
    EXPECT_EQ(database.sql("SELECT n FROM victim"), "1\n") << name;
  }
}

}  // namespace
