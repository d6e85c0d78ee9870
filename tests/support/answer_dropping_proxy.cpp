/*
 * Relays bytes between Unix-socket clients and the server from a single background thread, cutting
 * one connection when the trigger text turns up. The constructor prepares the listening socket and
 * a wake pipe, then starts run(), which polls the pipe, the listener and both ends of each
 * connection in one loop. The connections are local to run(), so no lock guards them; dropped_ is
 * atomic because the owner may read it while the thread runs. The destructor wakes the loop
 * through the pipe and joins it before closing the descriptors it polls.
 */
#include "tests/support/answer_dropping_proxy.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "tests/support/temp_folder.h"

namespace qor::testing {
namespace {

// PostgreSQL's socket name for the default port.
constexpr const char* kSocketName = "/.s.PGSQL.5432";

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

// A single write may take only part of the data: if 4 of 10 bytes go out, the next turn sends the
// remaining 6 from data + 4. False means that some bytes may already have been sent.
bool WriteAll(int fd, const char* data, ssize_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, static_cast<std::size_t>(size));
    if (written <= 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

}  // namespace

AnswerDroppingProxy::AnswerDroppingProxy(const std::string& serverFolder, std::string trigger)
    : serverSocket_(serverFolder + kSocketName), trigger_(std::move(trigger)) {
  folder_ = MakeTempFolder("quillet-proxy");
  if (folder_.empty()) return;
  const sockaddr_un address = AddressOf(folder_ + kSocketName);
  listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0 || ::pipe(wake_) != 0) {
    ::close(listener_);
    // With -1 here ready() is false, and no thread has been started for the destructor to join.
    listener_ = -1;
    return;
  }
  thread_ = std::thread([this] { run(); });
}

AnswerDroppingProxy::~AnswerDroppingProxy() {
  if (thread_.joinable()) {
    const char stop = 0;
    WriteAll(wake_[1], &stop, 1);
    thread_.join();
  }
  for (int fd : {listener_, wake_[0], wake_[1]}) {
    if (fd >= 0) ::close(fd);
  }
  if (!folder_.empty()) RemoveTempFolder(folder_);
}

void AnswerDroppingProxy::run() {
  struct Pair {
    int client, server;
  };
  std::vector<Pair> pairs;
  // Shared by all connections, so the first match on one of them disarms the rest.
  bool armed = true;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    std::vector<pollfd> watched{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    for (const Pair& pair : pairs) {
      watched.push_back({pair.client, POLLIN, 0});
      watched.push_back({pair.server, POLLIN, 0});
    }
    if (::poll(watched.data(), watched.size(), -1) < 0) continue;
    if (watched[0].revents) break;
    std::vector<Pair> kept;
    // The pairs polled; one accepted now joins them after.
    for (std::size_t i = 0; i < (watched.size() - 2) / 2; ++i) {
      const Pair pair = pairs[i];
      bool open = true;
      for (const bool fromClient : {true, false}) {
        // Slots 0 and 1 are the pipe and the listener, so pair 1 has its client at 4 and its
        // server at 5.
        const pollfd& ready = watched[2 + 2 * i + (fromClient ? 0 : 1)];
        if (!open || !(ready.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const int from = fromClient ? pair.client : pair.server, to = fromClient ? pair.server : pair.client;
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got <= 0 || !WriteAll(to, buffer.data(), got)) {
          open = false;
          continue;
        }
        if (!fromClient || !armed ||
            std::string_view(buffer.data(), static_cast<std::size_t>(got)).find(trigger_) == std::string_view::npos)
          continue;
        // The statement has gone to the server: its answer (the statement has run once
        // the first byte of it comes) is read and thrown away, and both sides are closed.
        armed = false;
        pollfd answer{pair.server, POLLIN, 0};
        // After ten seconds without an answer, or if the server closes without sending one,
        // dropped_ stays false, yet the connection is still closed.
        if (::poll(&answer, 1, 10000) > 0 && ::read(pair.server, buffer.data(), buffer.size()) > 0) dropped_ = true;
        // This also skips the server's turn in this inner loop, so no later part of the answer
        // reaches the client.
        open = false;
      }
      if (open) {
        kept.push_back(pair);
      } else {
        ::close(pair.client);
        ::close(pair.server);
      }
    }
    pairs = std::move(kept);
    if (watched[1].revents & POLLIN) {
      const int client = ::accept(listener_, nullptr, nullptr);
      const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
      const sockaddr_un address = AddressOf(serverSocket_);
      if (client >= 0 && ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        pairs.push_back({client, server});
      } else {
        ::close(client);
        ::close(server);
      }
    }
  }
  for (const Pair& pair : pairs) {
    ::close(pair.client);
    ::close(pair.server);
  }
}

}  // namespace qor::testing
