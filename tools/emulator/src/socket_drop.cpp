/*
 * Finds a TCP connection of this process by walking its open descriptors in /proc/self/fd and
 * comparing port numbers, then shuts it down. The descriptor itself stays open for its owner to
 * close.
 */
#include "socket_drop.h"

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace emulator {
namespace {

int PortOf(const sockaddr_storage& addr) {
  if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
  if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
  // No real port is -1, so sockets of other families never match.
  return -1;
}

std::vector<int> OpenDescriptors() {
  std::vector<int> fds;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return fds;
  while (const dirent* entry = readdir(dir)) {
    // Skips the "." and ".." entries.
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    fds.push_back(std::atoi(entry->d_name));
  }
  closedir(dir);
  return fds;
}

}  // namespace

bool ShutdownConnection(int local_port, int peer_port) {
  for (const int fd : OpenDescriptors()) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
    sockaddr_storage local{}, peer{};
    socklen_t local_len = sizeof local, peer_len = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_len) != 0) continue;
    // Fails for the listening socket, which shares the local port but has no peer.
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_len) != 0) continue;
    if (PortOf(local) == local_port && PortOf(peer) == peer_port) {
      shutdown(fd, SHUT_RDWR);
      return true;
    }
  }
  return false;
}

}  // namespace emulator
