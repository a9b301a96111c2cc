// The lock's packets, both ways, and the prompt acting on them. What they promise: the
// packets read are the same however a pipe cuts the stream; an answer arrives as it was
// written, never longer than the buffer it lands in; and only an "accepted" verdict, during
// an attempt, opens the lock.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/require.h"
#include "lock/auth_protocol.h"
#include "lock/unlock_prompt.h"

namespace {
std::vector<lock::auth::Packet> ReadAll(lock::auth::PacketReader& reader, bool* broken) {
  std::vector<lock::auth::Packet> packets;
  while (std::optional<lock::auth::Packet> p = reader.Next()) packets.push_back(*p);
  *broken = reader.Broken();
  return packets;
}

bool Same(const std::vector<lock::auth::Packet>& a, const std::vector<lock::auth::Packet>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].type != b[i].type || a[i].text != b[i].text) return false;
  return true;
}

class CountingAuthenticator : public lock::Authenticator {
 public:
  void Begin() override { ++begun; }
  void Answer(const platform::SecretBuffer&) override {}
  void Abandon() override {}
  int begun = 0;
};

// The lock's side: bytes through a pipe into ReadAnswer.
void ThroughPipe(const std::string& bytes) {
  int fds[2];
  if (pipe(fds) != 0) return;
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  const ssize_t written = write(fds[1], bytes.data(), std::min<size_t>(bytes.size(), 60000));
  close(fds[1]);
  platform::SecretBuffer answer;
  if (written >= 0) {
    const std::optional<lock::auth::Type> type = lock::auth::ReadAnswer(fds[0], answer);
    REQUIRE(!type || *type == lock::auth::kAnswer || *type == lock::auth::kNoAnswer);
    REQUIRE(answer.size() < platform::SecretBuffer::kCapacity);
  }
  close(fds[0]);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const unsigned cut = data[0] | 1u;
  const std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);

  // From the authentication process: whole, and cut into pieces of `cut` bytes.
  lock::auth::PacketReader whole, pieces;
  whole.Add(stream.data(), stream.size());
  bool wholeBroken = false, piecesBroken = false;
  const std::vector<lock::auth::Packet> expected = ReadAll(whole, &wholeBroken);
  std::vector<lock::auth::Packet> got;
  for (size_t at = 0; at < stream.size(); at += cut) {
    pieces.Add(stream.data() + at, std::min<size_t>(cut, stream.size() - at));
    for (lock::auth::Packet& p : ReadAll(pieces, &piecesBroken)) got.push_back(std::move(p));
  }
  REQUIRE(Same(expected, got) && wholeBroken == piecesBroken);

  // To it: an answer written is the answer read; any bytes are read safely.
  const std::string answer = stream.substr(0, std::min<size_t>(stream.size(), cut % 600));
  {
    int fds[2];
    if (pipe(fds) == 0) {
      const bool sent = lock::auth::WritePacket(fds[1], lock::auth::kAnswer, answer);
      close(fds[1]);
      platform::SecretBuffer read;
      const std::optional<lock::auth::Type> type = lock::auth::ReadAnswer(fds[0], read);
      close(fds[0]);
      if (answer.size() < platform::SecretBuffer::kCapacity) {
        REQUIRE(sent && type == lock::auth::kAnswer && std::string(read.c_str(), read.size()) == answer);
      } else {
        REQUIRE(!type);
      }
    }
  }
  ThroughPipe(stream);

  // The prompt: woken, an attempt begun, the packets delivered between keys and ticks.
  CountingAuthenticator auth;
  lock::UnlockPrompt prompt("user", auth);
  auto now = lock::Clock::time_point{} + std::chrono::hours(1);
  platform::LockInput key(platform::LockInput::Kind::Text);
  key.text = "k";
  prompt.Take(key, now);
  bool verdictOpened = false;
  for (size_t i = 0; i < expected.size(); ++i) {
    prompt.Tick(now);
    const bool running = auth.begun > 0;
    const lock::auth::Packet& p = expected[i];
    prompt.FromAuth(p, now);
    if (running && (p.type == lock::auth::kAccepted || p.type == lock::auth::kAcceptedExpired)) verdictOpened = true;
    if (!verdictOpened) REQUIRE(!prompt.Unlocked());
    if (prompt.Unlocked()) break;
    platform::LockInput next((data[i % size] & 3) == 0 ? platform::LockInput::Kind::Enter : platform::LockInput::Kind::Text);
    next.text = "p";
    prompt.Take(next, now);
    if (data[i % size] & 4) prompt.AuthEnded(now);
    now += std::chrono::milliseconds(300 * (data[i % size] >> 3));
  }
  prompt.View(now);
  return 0;
}
