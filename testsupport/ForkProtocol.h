#pragma once
// What the case runner (test_runner.cpp) and a test program's fork server (ForkServer.cpp) say
// to each other over the server's local socket. Plain C++ and POSIX: the runner links no Qt.
//
// The runner sends one request: a Header, then `length` bytes holding `argc` then `envc`
// (each a uint32_t) and the folder, the arguments and the environment as NUL-terminated
// strings, in that order; its standard input, output and error travel with the header's bytes
// (SCM_RIGHTS). The server answers with the child's process id once it has forked it, then
// with the child's wait status once it ends (each an int32_t). A runner that goes away before
// that (a time-out) gets its child killed.
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include <sys/socket.h>
#include <unistd.h>

namespace qx::test::fork {

// Set in the server's environment: the socket to listen on, and the descriptor on which it
// reports that it listens (one byte, then closed).
inline constexpr const char* kServerSocketVar = "QX_TEST_FORK_SERVER";
inline constexpr const char* kServerReadyVar = "QX_TEST_FORK_READY";

inline constexpr std::uint32_t kMagic = 0x51584631;  // "QXF1"
inline constexpr std::uint32_t kMaxRequest = 4u << 20;

struct Header {
  std::uint32_t magic;
  std::uint32_t length;
};

// The message that carries a Header and, in `control`, the three descriptors.
inline msghdr headerMessage(Header& header, iovec& iov, char* control, std::size_t controlSize) {
  iov = {&header, sizeof header};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = controlSize;
  return msg;
}

// Reads exactly `size` bytes (through interruptions); false at an end or error before that.
inline bool readFully(int fd, void* data, std::size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace qx::test::fork
