// One QApplication for a whole Qt test program: made before the first case and deleted
// after the last (a QtBackend makes none while one exists). Include this header in one
// source file of the program and call QtApplicationEnvironment::Install there.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

namespace qor::testing {

class QtApplicationEnvironment : public ::testing::Environment {
 public:
  explicit QtApplicationEnvironment(const char* programName) : programName_(programName) {}

  void SetUp() override {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(programName_), nullptr};
    application() = new QApplication(argc, argv);
  }
  void TearDown() override { Drop(); }

  // Deletes the application now (a case that must see Qt without one); safe twice.
  static void Drop() {
    delete application();
    application() = nullptr;
  }

  // Registers the environment with GoogleTest; returns it for a static initialiser.
  static ::testing::Environment* Install(const char* programName) {
    return ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment(programName));
  }

 private:
  static QApplication*& application() {
    static QApplication* instance = nullptr;
    return instance;
  }
  const char* programName_;
};

}  // namespace qor::testing
