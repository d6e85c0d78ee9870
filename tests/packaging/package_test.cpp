// The Debian package as `make package` builds it (the build's CPack): its name and control
// fields, and an install and a purge with dpkg in a throw-away root, which leave the
// package's files there and then nothing of them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/packaging/install_fixture.h"

namespace quillet::install {
namespace {

// Packs the build once for the whole suite. SetUpTestSuite works out deb_ from the expected name
// instead of searching the folder, so the tests' check that deb_ exists is also the check of the
// package's file name.
class DebianPackage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<qor::testing::TempFolder>();
    const CommandRun pack = Command(
        {QUILLET_CPACK, "--config", std::string(QUILLET_BUILD_DIR) + "/CPackConfig.cmake", "-B", folder_->file("out")});
    ASSERT_EQ(pack.exitCode, 0) << pack.output;
    std::string architecture = Command({"dpkg", "--print-architecture"}).output;
    // Cuts the line break that would otherwise end up in the file name: for "amd64\n" the last
    // other character is at 4, so erasing starts at 5. With no such character npos + 1 wraps to 0
    // and the text becomes empty.
    architecture.erase(architecture.find_last_not_of('\n') + 1);
    deb_ = folder_->path() / "out" / ("quillet_" + std::string(QUILLET_VERSION) + "_" + architecture + ".deb");
  }
  static void TearDownTestSuite() { folder_.reset(); }

  // Asked for a single field, dpkg-deb prints the value without its name. Only the line breaks at
  // the end are cut, so a value of several lines, such as Description, keeps its inner ones.
  static std::string Field(const std::string& name) {
    std::string value = Command({"dpkg-deb", "--field", deb_.string(), name}).output;
    value.erase(value.find_last_not_of('\n') + 1);
    return value;
  }

  static std::unique_ptr<qor::testing::TempFolder> folder_;
  static fs::path deb_;
};

std::unique_ptr<qor::testing::TempFolder> DebianPackage::folder_;
fs::path DebianPackage::deb_;

TEST_F(DebianPackage, IsNamedByVersionAndArchitectureAndCarriesItsControlFields) {
  ASSERT_TRUE(fs::exists(deb_)) << deb_;
  EXPECT_EQ(Field("Package"), "quillet");
  EXPECT_EQ(Field("Version"), QUILLET_VERSION);
  EXPECT_EQ(Field("Section"), "database");
  EXPECT_NE(Field("Maintainer").find('@'), std::string::npos);
  const std::string description = Field("Description");
  // The first line of the field is the short description; the long one follows it.
  EXPECT_EQ(description.substr(0, description.find('\n')), "browse and keep a keyed file of names and addresses");
  EXPECT_NE(description.find("kvd"), std::string::npos) << "the long description does not name kvd";
  // Computed from the programs' libraries, not written down.
  const std::string depends = Field("Depends");
  // The " (>= " after the name asks for a minimum version and also keeps a longer package name
  // that merely starts the same from matching.
  for (const std::string library : {"libqt6widgets6", "libqt6gui6", "libqt6core6", "libsqlite3-0", "libpq5", "libc6"})
    EXPECT_NE(depends.find(library + " (>= "), std::string::npos) << library << " not in: " << depends;
}

// dpkg's own database in a folder of its own: the package's dependencies are the
// machine's, not the throw-away root's, so they are not checked there.
TEST_F(DebianPackage, InstallsAndPurgesCleanlyInAThrowAwayRoot) {
  ASSERT_TRUE(fs::exists(deb_)) << deb_;
  qor::testing::TempFolder root;
  const fs::path admin = root.path() / "var/lib/dpkg";
  fs::create_directories(admin / "info");
  fs::create_directories(admin / "updates");
  // Opening the stream is what creates the file; it stays empty, which dpkg reads as a database
  // with no packages installed.
  std::ofstream(admin / "status").flush();
  // Both calls share these options, so the purge works on the same root and database as the
  // install. --force-not-root lets an ordinary user run them.
  const std::vector<std::string> dpkg{"dpkg", "--root=" + root.path().string(), "--force-depends", "--force-not-root",
                                      "--log=/dev/null"};
  std::vector<std::string> install = dpkg;
  install.insert(install.end(), {"--install", deb_.string()});
  const CommandRun installed = Command(install);
  ASSERT_EQ(installed.exitCode, 0) << installed.output;
  for (const char* file : {"usr/bin/quillet", "usr/bin/kvd", "usr/share/applications/org.quillet.Quillet.desktop",
                           "usr/share/man/man1/quillet.1", "usr/share/mime/packages/org.quillet.Quillet.xml"})
    EXPECT_TRUE(fs::is_regular_file(root.path() / file)) << file;
  EXPECT_EQ(Command({(root.path() / "usr/bin/kvd").string(), "--version"}).output,
            std::string("kvd ") + QUILLET_VERSION + "\n");

  std::vector<std::string> purge = dpkg;
  purge.insert(purge.end(), {"--purge", "quillet"});
  const CommandRun purged = Command(purge);
  ASSERT_EQ(purged.exitCode, 0) << purged.output;
  std::vector<std::string> left;
  // The database folder is left out because dpkg goes on keeping its own files there after a
  // purge.
  for (const auto& entry : fs::recursive_directory_iterator(root.path()))
    if (!entry.is_directory() && !entry.path().string().starts_with(admin.string())) left.push_back(entry.path());
  EXPECT_TRUE(left.empty()) << left.size() << " files left, the first " << (left.empty() ? "" : left.front());
  // The loop above passes over folders, so an empty tree left behind would show only here.
  EXPECT_FALSE(fs::exists(root.path() / "usr")) << "the package's folders stay";
}

}  // namespace
}  // namespace quillet::install
