/*
 * Frames the lock's messages with the authentication process: one type byte, a two-byte big-endian
 * payload size, then the payload. WritePacket sends a whole packet, PacketReader cuts complete
 * packets out of bytes read elsewhere, and ReadAnswer reads one answer straight into a
 * SecretBuffer.
 */
#include "lock/auth_protocol.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lock::auth {
namespace {
// Only the types the authentication process sends; any other first byte breaks a PacketReader.
bool FromAuthentication(char type) {
  switch (type) {
    case kSecretQuestion:
    case kVisibleQuestion:
    case kInfo:
    case kError:
    case kAccepted:
    case kAcceptedExpired:
    case kRejected:
    case kAccountRefused:
    case kFailDelay: return true;
    default: return false;
  }
}

bool ReadExactly(int fd, char* into, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t r = read(fd, into + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += size_t(r);
  }
  return true;
}
}  // namespace

bool WritePacket(int fd, Type type, const char* payload, size_t size) {
  if (size > kLargestPayload) return false;
  char header[3] = {char(type), char(size >> 8), char(size & 0xFF)};
  iovec parts[2] = {{header, sizeof header}, {const_cast<char*>(payload), size}};
  size_t left = sizeof header + size;
  int first = 0;
  while (left > 0) {
    const ssize_t n = writev(fd, parts + first, 2 - first);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    left -= size_t(n);
    size_t done = size_t(n);
    while (first < 2 && done >= parts[first].iov_len) done -= parts[first++].iov_len;
    if (first < 2) {
      parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + done;
      parts[first].iov_len -= done;
    }
  }
  return true;
}

void PacketReader::Add(const char* bytes, size_t n) {
  pending_.insert(pending_.end(), bytes, bytes + n);
}

std::optional<Packet> PacketReader::Next() {
  if (broken_ || pending_.empty()) return std::nullopt;
  // The type byte is checked as soon as it arrives, before the size is complete; once broken,
  // every later call returns nothing.
  if (!FromAuthentication(pending_[0])) {
    broken_ = true;
    return std::nullopt;
  }
  if (pending_.size() < 3) return std::nullopt;
  const size_t size = size_t(static_cast<unsigned char>(pending_[1])) << 8 | static_cast<unsigned char>(pending_[2]);
  if (size > kLargestPayload) {
    broken_ = true;
    return std::nullopt;
  }
  if (pending_.size() < 3 + size) return std::nullopt;
  Packet p{Type(pending_[0]), std::string(pending_.begin() + 3, pending_.begin() + 3 + long(size))};
  pending_.erase(pending_.begin(), pending_.begin() + 3 + long(size));
  return p;
}

std::optional<Type> ReadAnswer(int fd, platform::SecretBuffer& answer) {
  char header[3];
  if (!ReadExactly(fd, header, sizeof header)) return std::nullopt;
  const size_t size = size_t(static_cast<unsigned char>(header[1])) << 8 | static_cast<unsigned char>(header[2]);
  // A size at or over the buffer's capacity is refused before any byte is read.
  if ((header[0] != kAnswer && header[0] != kNoAnswer) || size >= platform::SecretBuffer::kCapacity) return std::nullopt;
  answer.Clear();
  char byte;
  for (size_t i = 0; i < size; ++i) {
    // Reading byte by byte keeps the answer out of every buffer but the SecretBuffer and one byte,
    // which is wiped after the loop.
    if (!ReadExactly(fd, &byte, 1)) return std::nullopt;
    answer.Append(&byte, 1);
  }
  explicit_bzero(&byte, 1);
  return Type(header[0]);
}
}  // namespace lock::auth
