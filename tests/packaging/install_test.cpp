// The build installed into a temporary prefix: the files where a desktop looks for them,
// each passing its validator, the programs running from the prefix alone, the manual pages
// saying what --help says and the keys the help window shows, the bash completion of kvd.
#include <gtest/gtest.h>

#include <QMimeDatabase>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "resources/key_help.h"
#include "tests/packaging/install_fixture.h"

namespace quillet::install {
namespace {

constexpr const char* kId = "org.quillet.Quillet";
constexpr const char* kDataType = "application/x-quillet-data";

std::string Id(const std::string& suffix) { return std::string(kId) + suffix; }

// The long options (--name) a text names; in a manual page's roff "\-" stands for "-".
std::set<std::string> LongOptions(std::string text) {
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  std::set<std::string> options;
  const std::regex option(R"(--[a-z][a-z-]*[a-z])");
  for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) options.insert(it->str());
  return options;
}

// The lines of `text` from the one starting with `from` to the next one starting with `to`
// (not included), each with its line break.
std::string Section(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t begin = text.find("\n" + from);
  if (begin == std::string::npos) return {};
  const std::size_t end = text.find("\n" + to, begin + 1);
  return text.substr(begin, end == std::string::npos ? std::string::npos : end + 1 - begin);
}

// Roff's escapes of the manual pages taken back: "\-" a hyphen, "\e" a backslash.
std::string Unroff(const std::string& text) {
  return std::regex_replace(std::regex_replace(text, std::regex(R"(\\-)"), "-"), std::regex(R"(\\e)"), "\\");
}

class InstalledFiles : public InstalledTree {};

TEST_F(InstalledFiles, ProgramsGoToBinAndEverythingElseUnderShare) {
  const std::set<std::string> expected{
      "bin/quillet",
      "bin/kvd",
      "share/applications/" + Id(".desktop"),
      "share/mime/packages/" + Id(".xml"),
      "share/icons/hicolor/scalable/apps/" + Id(".svg"),
      "share/icons/hicolor/48x48/apps/" + Id(".png"),
      "share/icons/hicolor/256x256/apps/" + Id(".png"),
      "share/metainfo/" + Id(".metainfo.xml"),
      "share/man/man1/quillet.1",
      "share/man/man1/kvd.1",
      "share/bash-completion/completions/kvd",
      "share/doc/quillet/README.md",
      "share/doc/quillet/screenshot.png",
  };
  std::set<std::string> installed;
  for (const auto& entry : fs::recursive_directory_iterator(Prefix()))
    if (!entry.is_directory()) installed.insert(fs::relative(entry.path(), Prefix()).string());
  EXPECT_EQ(installed, expected);
}

TEST_F(InstalledFiles, ProgramsRunFromThePrefixAlone) {
  qor::testing::TempFolder work;
  const std::vector<std::string> environment{"PATH=" + (Prefix() / "bin").string() + ":/usr/bin:/bin",
                                             "QUILLET_BIN_DIR=", "QT_QPA_PLATFORM=offscreen"};
  EXPECT_EQ(Command({"kvd", "--version"}, work.path(), environment).output,
            std::string("kvd ") + QUILLET_VERSION + "\n");
  EXPECT_EQ(Command({"quillet", "--version"}, work.path(), environment).output,
            std::string("quillet ") + QUILLET_VERSION + "\n");
  ASSERT_EQ(Command({"kvd", "generate", "people.kvd", "25"}, work.path(), environment).exitCode, 0);
  EXPECT_EQ(Command({"kvd", "count", "people.kvd"}, work.path(), environment).output, "25\n");
  EXPECT_EQ(Command({"kvd", "check", "people.kvd"}, work.path(), environment).exitCode, 0);
  for (const std::string program : {"quillet", "kvd"}) {
    const CommandRun libraries = Command({"ldd", Bin(program).string()});
    EXPECT_EQ(libraries.exitCode, 0) << libraries.output;
    EXPECT_EQ(libraries.output.find("not found"), std::string::npos) << libraries.output;
    EXPECT_EQ(libraries.output.find(QUILLET_BUILD_DIR), std::string::npos) << libraries.output;
    const CommandRun dynamic = Command({"readelf", "--dynamic", Bin(program).string()});
    EXPECT_EQ(dynamic.output.find("PATH"), std::string::npos) << program << " carries a library path";
  }
}

struct ValidatorCase {
  const char* name;
  std::vector<std::string> command;  // the file's path is added
  std::string file;
};

TEST_F(InstalledFiles, DesktopFilesPassTheirValidators) {
  const std::vector<ValidatorCase> cases{
      {"desktop entry", {"desktop-file-validate"}, "share/applications/" + Id(".desktop")},
      {"AppStream metadata", {"appstreamcli", "validate", "--no-net"}, "share/metainfo/" + Id(".metainfo.xml")},
      {"MIME type", {"xmllint", "--noout"}, "share/mime/packages/" + Id(".xml")},
      {"scalable icon", {"xmllint", "--noout"}, "share/icons/hicolor/scalable/apps/" + Id(".svg")},
  };
  for (const ValidatorCase& c : cases) {
    std::vector<std::string> command = c.command;
    command.push_back((Prefix() / c.file).string());
    const CommandRun run = Command(command);
    EXPECT_EQ(run.exitCode, 0) << c.name << ":\n" << run.output;
    if (c.command.front() == "desktop-file-validate") {
      EXPECT_EQ(run.output, "") << c.name;
    }
  }
  const std::string entry = ReadFile(Share() / "applications" / Id(".desktop"));
  EXPECT_NE(entry.find("\nExec=quillet --choose %f\n"), std::string::npos);
  EXPECT_NE(entry.find(std::string("\nMimeType=") + kDataType + ";\n"), std::string::npos);
}

// PNG: the width and the height are the big-endian words at bytes 16 and 20.
TEST_F(InstalledFiles, IconPicturesHaveTheirSizes) {
  for (const int size : {48, 256}) {
    const std::string size_text = std::to_string(size);
    const std::string png = ReadFile(Share() / "icons/hicolor" / (size_text + "x" + size_text) / "apps" / Id(".png"));
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    const auto word = [&](std::size_t at) {
      return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
             (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(word(16), size);
    EXPECT_EQ(word(20), size);
  }
}

// The MIME database as a desktop builds it (update-mime-database) from the system's types
// and the installed one, read through Qt's own MIME database: a data file is known by its
// name and, without the name, by its header; another SQLite database is not a data file.
TEST_F(InstalledFiles, DataFilesAreKnownByNameAndByHeader) {
  qor::testing::TempFolder data;
  const fs::path packages = data.path() / "mime" / "packages";
  fs::create_directories(packages);
  fs::copy_file("/usr/share/mime/packages/freedesktop.org.xml", packages / "freedesktop.org.xml");
  fs::copy_file(Share() / "mime/packages" / Id(".xml"), packages / Id(".xml"));
  const CommandRun update = Command({"update-mime-database", (data.path() / "mime").string()});
  ASSERT_EQ(update.exitCode, 0) << update.output;
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  ::setenv("XDG_DATA_DIRS", data.path().c_str(), 1);

  qor::testing::TempFolder files;
  ASSERT_EQ(Command({Bin("kvd").string(), "create", "people"}, files.path()).exitCode, 0);
  ASSERT_EQ(Command({"sqlite3", "other", "CREATE TABLE t(a)"}, files.path()).exitCode, 0);
  std::ofstream(files.file("empty.kvd")).put('\n');

  const QMimeDatabase types;
  EXPECT_EQ(types.mimeTypeForFile(QString::fromStdString(files.file("people")), QMimeDatabase::MatchContent).name(),
            kDataType);
  EXPECT_EQ(types.mimeTypeForFile(QString::fromStdString(files.file("other")), QMimeDatabase::MatchContent).name(),
            "application/vnd.sqlite3");
  EXPECT_EQ(
      types.mimeTypeForFile(QString::fromStdString(files.file("empty.kvd")), QMimeDatabase::MatchExtension).name(),
      kDataType);
}

TEST_F(InstalledFiles, ManualPagesRenderWithoutWarnings) {
  for (const std::string page : {"quillet.1", "kvd.1"}) {
    const CommandRun render = Command(
        {"sh", "-c", "man --warnings -E UTF-8 -l \"$0\" 2>&1 >/dev/null", (Share() / "man/man1" / page).string()}, {},
        {"LC_ALL=C.UTF-8", "MANWIDTH=80"});
    EXPECT_EQ(render.exitCode, 0) << page;
    EXPECT_EQ(render.output, "") << page;
  }
}

TEST_F(InstalledFiles, QuilletsManualPageNamesTheOptionsOfHelp) {
  const std::set<std::string> help = LongOptions(Command({Bin("quillet").string(), "--help"}).output);
  ASSERT_TRUE(help.contains("--choose"));
  EXPECT_EQ(LongOptions(ReadFile(Share() / "man/man1/quillet.1")), help);
}

TEST_F(InstalledFiles, KvdsManualPageNamesEverySubcommandAndItsOptions) {
  const std::string kvd = Bin("kvd").string();
  const std::string page = ReadFile(Share() / "man/man1/kvd.1");
  const std::string overview = Command({kvd, "--help"}).output;
  std::set<std::string> helpOptions = LongOptions(overview.substr(0, overview.find("Subcommands:")));
  std::istringstream lines(overview.substr(overview.find("Subcommands:")));
  std::string line;
  std::getline(lines, line);
  int subcommands = 0;
  while (std::getline(lines, line)) {
    std::smatch name;
    if (!std::regex_match(line, name, std::regex(R"(  ([a-z]+) .*)"))) continue;
    ++subcommands;
    const std::string heading = "\n.SS \"" + name[1].str();
    EXPECT_NE(page.find(heading), std::string::npos) << "no section for " << name[1];
    const std::set<std::string> options = LongOptions(Command({kvd, name[1], "--help"}).output);
    helpOptions.insert(options.begin(), options.end());
    const std::string section = Section(page, ".SS \"" + name[1].str(), ".S");
    for (const std::string& option : options) {
      if (option == "--help") continue;
      // The query options are described once, under QUERY.
      const std::string where = option == "--example" || option == "--low" || option == "--high"
                                    ? Section(page, ".SS QUERY", ".SH")
                                    : section;
      EXPECT_TRUE(LongOptions(where).contains(option)) << name[1] << " " << option;
    }
  }
  EXPECT_EQ(subcommands, 8);
  EXPECT_EQ(LongOptions(page), helpOptions);
}

// Every row of the table of keys, part by part, is in quillet(1)'s KEYS, and nothing else.
TEST_F(InstalledFiles, QuilletsManualPageKeysAreTheHelpWindowsTable) {
  const std::string keys = Unroff(Section(ReadFile(Share() / "man/man1/quillet.1"), ".SH KEYS", ".SH"));
  std::size_t at = 0;
  for (const KeyPart part : KeyParts()) {
    at = keys.find("\n.SS \"" + std::string(KeyPartHeading(part)) + "\"\n", at);
    ASSERT_NE(at, std::string::npos) << KeyPartHeading(part);
    for (const KeyHelpRow& row : KeyHelpRows()) {
      if (row.part != part) continue;
      const std::string entry = "\n.TP\n.B " + std::string(row.keys) + "\n" + std::string(row.action) + ".\n";
      at = keys.find(entry, at);
      ASSERT_NE(at, std::string::npos) << row.keys;
    }
  }
  std::size_t entries = 0;
  for (std::size_t p = keys.find("\n.TP\n"); p != std::string::npos; p = keys.find("\n.TP\n", p + 1)) ++entries;
  EXPECT_EQ(entries, KeyHelpRows().size());
}

struct CompletionCase {
  const char* line;             // what is typed before Tab
  std::set<std::string> offer;  // what the completion offers
};

TEST_F(InstalledFiles, BashCompletesKvdsSubcommandsOptionsAndFiles) {
  qor::testing::TempFolder folder;
  std::ofstream(folder.file("people.kvd")).put('\n');
  std::ofstream(folder.file("people.csv")).put('\n');
  std::ofstream(folder.file("notes.txt")).put('\n');
  fs::create_directory(folder.path() / "more");
  const std::vector<CompletionCase> cases{
      {"kvd ex", {"export"}},
      {"kvd c", {"create", "count", "check"}},
      {"kvd check --r", {"--repair"}},
      {"kvd import --", {"--help", "--skip-bad", "--max-messages"}},
      {"kvd --v", {"--version"}},
      {"kvd info ", {"people.kvd", "more"}},
      {"kvd import people.kvd ", {"people.csv", "more"}},
      {"kvd count people.kvd --example LN", {"LNAME="}},
      {"kvd ", {"create", "import", "export", "count", "generate", "info", "check", "index"}},
      {"kvd in", {"info", "index"}},
      // Each subcommand's options, as its --help lists them.
      {"kvd create --", {"--help", "--force"}},
      {"kvd export --", {"--help", "--example", "--low", "--high"}},
      {"kvd count --", {"--help", "--example", "--low", "--high"}},
      {"kvd generate --", {"--help", "--seed"}},
      {"kvd info --", {"--help"}},
      {"kvd check --", {"--help", "--repair"}},
      {"kvd index --", {"--help", "--sort", "--no-sort", "--search", "--no-search"}},
      {"kvd index --no-", {"--no-sort", "--no-search"}},
      // The values of options: fields where they take fields, nothing for a number.
      {"kvd export people.kvd --low CITY", {"CITYFROM="}},
      {"kvd count people.kvd --high S", {"STATEFROM=", "SEX="}},
      {"kvd count people.kvd --example LA_", {}},  // the dates are not queryable
      {"kvd index people.kvd --sort CI", {"CITYFROM"}},
      {"kvd index people.kvd --sort CITYFROM,-LA", {"CITYFROM,-LA_DATE"}},
      {"kvd index people.kvd --no-sort E", {"ENTERED_DATE"}},
      {"kvd index people.kvd --search F", {"FNAME"}},
      {"kvd index people.kvd --no-search LNAME,A", {"LNAME,ADD1"}},
      {"kvd import --max-messages ", {}},
      {"kvd generate --seed ", {}},
      // The arguments after options with values: FILE, then CSV or nothing.
      {"kvd index --sort CITYFROM ", {"people.kvd", "more"}},
      {"kvd import --max-messages 5 people.kvd ", {"people.csv", "more"}},
      {"kvd export --example LNAME=smi* people.kvd ", {"people.csv", "more"}},
      {"kvd export --low DAT:CITYFROM=m people.kvd ", {"people.csv", "more"}},
      {"kvd count people.kvd --example CITYFROM=m --low LN", {"LNAME="}},
      {"kvd generate people.kvd ", {}},
      {"kvd info people.kvd ", {}},
  };
  // The words as bash gives them to a completion: split at blanks, and at = and : (the
  // characters of COMP_WORDBREAKS that a kvd command line holds), which stand as words.
  const std::string script =
      "source /usr/share/bash-completion/bash_completion && source \"$1\" && "
      "COMP_LINE=$2 && COMP_POINT=${#COMP_LINE} && split=${COMP_LINE//=/ = } && split=${split//:/ : } && "
      "read -ra COMP_WORDS <<< \"$split\" && "
      "if [[ $COMP_LINE == *' ' ]]; then COMP_WORDS+=(''); fi && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && "
      "_kvd 2>/dev/null; printf '%s\\n' \"${COMPREPLY[@]}\"";
  for (const CompletionCase& c : cases) {
    const CommandRun run = Command(
        {"bash", "-c", script, "bash", (Share() / "bash-completion/completions/kvd").string(), c.line}, folder.path());
    std::set<std::string> offered;
    std::istringstream words(run.output);
    for (std::string word; std::getline(words, word);)
      if (!word.empty()) offered.insert(word);
    EXPECT_EQ(offered, c.offer) << c.line << "\n" << run.output;
  }
}

}  // namespace
}  // namespace quillet::install
