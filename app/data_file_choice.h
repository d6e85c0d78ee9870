// Which data file this run opens, settled before the window opens, and the files opened
// recently.
//
// With --choose and no FILE, when the working directory has no Data.kvd, a file chooser
// asks for one ("Open a Data File"): it starts in the folder of the file opened last and
// offers the files opened recently. A file given or chosen (a path; not a file on a
// server) is remembered as the most recent one, in the person's settings (section "Recent
// files", desktop.h), at most kRecentFiles of them. A .kvd file dropped on a window of the
// program opens in a new process, with the options that shape this run's window.
//
// Main thread only, once the runtime has started.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillet {

inline constexpr std::size_t kRecentFiles = 8;
inline constexpr const char* kDataFileExtension = ".kvd";

// Settles the data file of this run (asking for it when the options say so) and makes
// dropped files open in windows of their own. False when the person cancelled the
// chooser: the program then ends without a window, with exit code 0.
bool SettleDataFile();

// The files opened recently, most recent first (absolute paths).
std::vector<std::string> RecentDataFiles();
// Makes `path` (made absolute) the most recent file; the oldest beyond kRecentFiles goes.
void RememberDataFile(const std::string& path);

}  // namespace quillet
