// The PostgreSQL server of a whole `make test` run, started before the tests that use it
// and stopped after them, as a CTest fixture:
//
//   pg_test_server start FILE    starts a server (pg_server.h) and writes its folder to FILE;
//                                a server a run before left behind (FILE exists) is stopped first
//   pg_test_server stop FILE     stops the server FILE names and removes its folder and FILE
//
// Exit code 0 on success; 1 with a message on the error stream.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/pg_server.h"
#include "tests/support/temp_folder.h"

namespace {

std::string FolderIn(const std::string& file) {
  std::ifstream in(file);
  std::string folder;
  std::getline(in, folder);
  return folder;
}

// Stops the server of `file` and removes what it kept.
void StopServerOf(const std::string& file) {
  const std::string folder = FolderIn(file);
  if (!folder.empty() && std::filesystem::exists(folder + "/data")) {
    auto server = qor::testing::PgTestServer::Join(folder);
    server->stop(false);
    qor::testing::RemoveTempFolder(folder);
  }
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pg_test_server start|stop FILE\n");
    return 1;
  }
  const std::string command = argv[1], file = argv[2];
  if (command == "stop") {
    StopServerOf(file);
    return 0;
  }
  if (command != "start") {
    std::fprintf(stderr, "pg_test_server: unknown command %s\n", command.c_str());
    return 1;
  }
  StopServerOf(file);
  std::string error;
  auto server = qor::testing::PgTestServer::Start(error, /*detached*/ true);
  if (!server) {
    std::fprintf(stderr, "pg_test_server: %s\n", error.c_str());
    return 1;
  }
  std::ofstream(file, std::ios::trunc) << server->folder() << '\n';
  server->detach();
  std::printf("PostgreSQL test server in %s\n", server->folder().c_str());
  return 0;
}
