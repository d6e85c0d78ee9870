/*
 * Loads, evicts and counts one file's pages in the kernel's page cache. Each call opens its own
 * descriptor, which closes on every return path. Counting maps the file and asks mincore about it
 * without touching the mapped bytes, so the count itself loads no pages.
 */
#include "bench/browse/page_cache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace bench {
namespace {

// An open descriptor that closes itself.
class Descriptor {
 public:
  explicit Descriptor(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

long CachedPagesOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return -1;
  // mmap refuses a length of zero, so an empty file is answered here.
  if (info.st_size == 0) return 0;
  const auto size = static_cast<std::size_t>(info.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return -1;
  const long page = ::sysconf(_SC_PAGESIZE);
  // One byte per page, rounded up: 10000 bytes in 4096-byte pages need 3.
  std::vector<unsigned char> resident((size + static_cast<std::size_t>(page) - 1) / static_cast<std::size_t>(page));
  long cached = -1;
  if (::mincore(map, size, resident.data()) == 0) {
    cached = 0;
    // Only the lowest bit tells whether the page is resident.
    for (unsigned char flags : resident) cached += flags & 1;
  }
  ::munmap(map, size);
  return cached;
}

}  // namespace

long DropFromPageCache(const std::string& path) {
  Descriptor file(path);
  if (file.get() < 0) return -1;
  ::fdatasync(file.get());  // dirty pages cannot be dropped
  ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_DONTNEED);
  // The advice does not bind the kernel, so the pages still cached are counted.
  return CachedPagesOf(file.get());
}

bool ReadIntoPageCache(const std::string& path) {
  Descriptor file(path);
  if (file.get() < 0) return false;
  std::vector<char> buffer(1 << 20);
  ssize_t got;
  while ((got = ::read(file.get(), buffer.data(), buffer.size())) > 0) {
  }
  // read gives 0 at the end of the file and -1 on an error.
  return got == 0;
}

long CachedPages(const std::string& path) {
  Descriptor file(path);
  return file.get() < 0 ? -1 : CachedPagesOf(file.get());
}

}  // namespace bench
