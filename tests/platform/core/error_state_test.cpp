/*
 * Checks the error state that SetError writes and that ERRCODE, ERROR, FILEERRORCODE and
 * FILEERRORMSG read back, including the driver's own code beside the general one. The tests share
 * the main thread's state, so the two that end with an error set clear it last.
 */
#include "platform/core/error_state.h"

#include <gtest/gtest.h>

#include <thread>

namespace qor {
namespace {

TEST(ErrorState, CodesCarryTheRuntimeTexts) {
  // A code without a text of its own, such as 123, falls back to "Error " and its number, while 0
  // means no error and gives empty text.
  const std::pair<int, const char*> texts[] = {
      {2, "File Not Found"},
      {5, "Access Denied"},
      {30, "Entry Not Found"},
      {33, "Record Not Available"},
      {40, "Creates Duplicate Key"},
      {43, "Record Is Already Held"},
      {46, "Key File Must Be Rebuilt"},
      {52, "File Already Open"},
      {80, "Function Not Supported"},
      {89, "Record Changed By Another Station"},
      {90, "File System Error"},
      {123, "Error 123"},
      {0, ""},
  };
  for (const auto& [code, text] : texts) {
    EXPECT_EQ(ErrorTextFor(code), text);
    SetError(code);
    EXPECT_EQ(ERRCODE(), code);
    EXPECT_EQ(ERROR(), text);
    EXPECT_EQ(FILEERRORCODE(), "");
  }
}

TEST(ErrorState, DriverFailuresKeepTheDriversOwnCodeUntilCleared) {
  SetError(err::DriverError, "File System Error", "SQLITE_CORRUPT", "database disk image is malformed");
  EXPECT_EQ(ERRCODE(), 90);
  EXPECT_EQ(FILEERRORCODE(), "SQLITE_CORRUPT");
  EXPECT_EQ(FILEERRORMSG(), "database disk image is malformed");
  // A new error replaces the whole state, so the driver's message from above must not show
  // through.
  SetError(err::NoRecord, "custom");
  EXPECT_EQ(ERROR(), "custom");
  EXPECT_EQ(FILEERRORMSG(), "");
  ClearError();
  EXPECT_EQ(ERRCODE(), 0);
  EXPECT_EQ(ERROR(), "");
}

TEST(ErrorState, EachThreadHasItsOwnState) {
  SetError(err::RecordHeld);
  int seenByOther = -1, afterSet = -1;
  std::thread other([&] {
    seenByOther = ERRCODE();
    SetError(err::FileNotFound);
    afterSet = ERRCODE();
  });
  // The two results are plain variables written by the other thread, so they may be read only
  // after the join.
  other.join();
  EXPECT_EQ(seenByOther, 0);
  EXPECT_EQ(afterSet, 2);
  EXPECT_EQ(ERRCODE(), 43);
  ClearError();
}

}  // namespace
}  // namespace qor
