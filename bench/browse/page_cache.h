// The system's page cache for one file: what makes an opening cold or warm.
//
// An opening is cold when none of the data file's pages are in the system's page cache,
// as after a restart or after other work pushed them out: every page the opening reads
// then comes from the disk. Only the file itself is dropped, not the whole cache (as
// `echo 3 > /proc/sys/vm/drop_caches` would do): the program's libraries stay as they are
// after any earlier start, and the other work on a shared machine keeps its files.
#pragma once

#include <string>

namespace bench {

// Writes the file's changed pages back and drops all of its pages from the page cache.
// Returns how many of its pages are still cached afterwards (0 when all were dropped),
// or -1 when the file cannot be opened or mapped.
long DropFromPageCache(const std::string& path);

// Reads the whole file, so that all of it is in the page cache. False when it cannot.
bool ReadIntoPageCache(const std::string& path);

// How many of the file's pages are in the page cache; -1 when it cannot be told.
long CachedPages(const std::string& path);

}  // namespace bench
