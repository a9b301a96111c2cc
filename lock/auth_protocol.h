// The pipe between the lock and its authentication process: small packets of a type byte,
// a two-byte length (big-endian) and that many bytes of UTF-8.
//
// From the authentication process: a question (echo off or on), an info or error message,
// the delay the PAM stack asks for after a failure, and one verdict. Only the verdict
// "accepted" opens the lock; anything else it sends, a malformed packet, its crash or its
// silence are a failed attempt.
// To it: the answer to the last question, or "no answer" (the attempt is given up).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/secret_buffer.h"

namespace lock::auth {
enum Type : char {
  kSecretQuestion = 'P',   // a question whose answer is not shown (a password)
  kVisibleQuestion = 'Q',  // a question whose answer is shown as typed (a user name, a code)
  kInfo = 'I',
  kError = 'E',
  kAccepted = 'A',         // the verdict that opens the lock (in check mode: PAM can start)
  kAcceptedExpired = 'X',  // accepted; the password must be changed (PAM's words follow)
  kRejected = 'R',         // the verdict that keeps it (PAM's words follow)
  kAccountRefused = 'D',   // kept: the password was right, the account rules said no
  kFailDelay = 'W',        // the stack's delay before the next attempt, in milliseconds (decimal)
  kAnswer = 'a',
  kNoAnswer = 'x',
};
constexpr size_t kLargestPayload = 4096;

struct Packet {
  Type type;
  std::string text;
};

// Writes one packet; the payload is written from where it lies (an answer is never copied).
// False when it cannot be written whole or is too long.
bool WritePacket(int fd, Type type, const char* payload, size_t size);
inline bool WritePacket(int fd, Type type, const std::string& text) {
  return WritePacket(fd, type, text.data(), text.size());
}

// Reads the authentication process's packets from a stream as they arrive, in any pieces.
class PacketReader {
 public:
  // Adds bytes read from the stream.
  void Add(const char* bytes, size_t n);
  // The next whole packet, if one has arrived.
  std::optional<Packet> Next();
  // True once the stream held something that is no packet of the authentication process.
  bool Broken() const { return broken_; }

 private:
  std::vector<char> pending_;
  bool broken_ = false;
};

// For the authentication process: reads one packet from the lock, blocking; an answer's
// payload lands in the secret buffer. Nothing on end of stream or a malformed packet.
std::optional<Type> ReadAnswer(int fd, platform::SecretBuffer& answer);
}  // namespace lock::auth
