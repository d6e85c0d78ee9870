// File drivers by name. A declaration names the driver that stores it ("KORVANTE"); the
// program binds each declared file to its driver once at start (BindDriver), which also
// checks the declaration. KORVANTE, the keyed-file driver of this library (files on this
// machine over SQLite, files on a server over PostgreSQL: engine.h), is registered from the
// start; it is the only driver the runtime has.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qor {

class File;

inline constexpr std::string_view kKorvanteDriver = "KORVANTE";

// Names of the registered drivers. Thread safe.
std::vector<std::string> RegisteredDrivers();

// Binds `file` to the driver its declaration names. On success ERRCODE() is 0 and the
// result true. An unknown driver name, or a declaration the driver cannot store
// (ValidateDeclaration), gives DriverError with the reason as the driver's message, and false.
// File operations on a file that was never bound bind it first.
bool BindDriver(File& file);

}  // namespace qor
