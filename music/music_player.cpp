/*
 * Drives a media service through text commands. SendMciCommand sends one command and copies the
 * reply or error text into a string, and MciQuery and MciPlay build on it, leaving the last reply
 * in MciReplyText. The CD part opens the drive in tmsf time format, and its monitor restarts a
 * stopped disc or goes back to the track set to repeat; it can also step between tracks. The file
 * part plays a WAV looping in the background, or opens an MP3 under the alias MP3Play and restarts
 * it once it stops playing. Each reply buffer is a member cleared before its call.
 */
#include "music/music_player.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>

#include "core/launch_mode.h"
#include "core/number_text.h"
#include "platform/system/debug_log.h"

namespace music {
namespace {
// strnlen stops at capacity, so a buffer filled to the end without a terminator still yields at
// most capacity characters.
std::string BufferText(const char* buffer, size_t capacity) {
  return std::string(buffer, strnlen(buffer, capacity));
}

// The copy is upper-cased so that "err", "Err" and the "Error:" text from MciQuery all match.
bool ContainsErr(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text.find("ERR") != std::string::npos;
}

// A whole track number from a reply text; nothing when the text is not a number.
std::optional<int32_t> TrackNumber(const std::string& text) {
  std::string_view number = core::TrimBlanks(text);
  if (number.empty()) return std::nullopt;
  // One sign may lead, then only digits and dots. For example " 3 " passes and "Error:263" is
  // refused at 'E'; "." alone has no digit and is refused.
  size_t i = (number[0] == '-' || number[0] == '+') ? 1 : 0;
  bool digits = false;
  for (; i < number.size(); ++i) {
    if (core::IsDigit(number[i])) digits = true;
    else if (number[i] != '.') return std::nullopt;
  }
  if (!digits) return std::nullopt;
  return core::LenientNumber(number);
}
}  // namespace

int32_t LeadingNumber(const std::string& text) {
  return core::LenientNumber(text).value_or(0);
}

int32_t MusicPlayer::SendMciCommand(const std::string& command, std::string& reply) {
  if (command.empty()) {
    reply = "コマンド文字列が指定されていません";
    return -1;
  }
  // Cleared so a short reply cannot carry on with the text of an earlier one.
  std::memset(replyBuffer_, 0, sizeof replyBuffer_);
  int32_t code = service_.mciSendStringA(command, replyBuffer_, sizeof replyBuffer_);
  if (code == 0) {
    reply = BufferText(replyBuffer_, sizeof replyBuffer_);
    return 0;
  }
  std::memset(errorBuffer_, 0, sizeof errorBuffer_);
  if (service_.mciGetErrorStringA(code, errorBuffer_, sizeof errorBuffer_))
    reply = BufferText(errorBuffer_, sizeof errorBuffer_);
  else
    reply = "Error (文字列が取れません)";
  platform::DebugSkip("music", "\"" + command + "\" failed: " + reply);
  return code;
}

std::string MusicPlayer::MciQuery(const std::string& command) {
  // A failure becomes "Error:" plus the code, which MonitorCd detects through ContainsErr.
  int32_t code = SendMciCommand(command, MciReplyText);
  if (code != 0) return "Error:" + std::to_string(code);
  return MciReplyText;
}

int32_t MusicPlayer::MciPlay(const std::string& device, const std::string& from, const std::string& to) {
  std::string command = "play " + device;
  if (!from.empty()) command += " from " + from;
  if (!to.empty()) command += " to " + to;
  return SendMciCommand(command, MciReplyText);
}

int32_t MusicPlayer::SendWithoutReply(const std::string& command) {
  int32_t code = service_.mciSendStringA(command, nullptr, 0);
  if (code != 0) platform::DebugSkip("music", "\"" + command + "\" failed");
  return code;
}

void MusicPlayer::OpenCd() {
  SendWithoutReply("open cdaudio");
  SendWithoutReply("set cdaudio time format tmsf");
}

void MusicPlayer::MonitorCd() {
  CdMonitorActive = true;
  std::string current = MciQuery("status cdaudio current track");
  // If either query fails, CdMonitorActive is cleared and nothing is played.
  if (ContainsErr(current) || ContainsErr(MciQuery("status cdaudio number of tracks"))) {
    CdMonitorActive = false;
    return;
  }
  std::memset(cdModeBuffer_, 0, sizeof cdModeBuffer_);
  service_.mciSendStringA("status cdaudio mode", cdModeBuffer_, sizeof cdModeBuffer_);
  // Only the first seven characters are compared, so any mode text beginning "stopped" counts.
  const bool stopped = std::strncmp(cdModeBuffer_, "stopped", 7) == 0;
  // With no repeat track set, a stopped disc is simply played again from where it stands.
  if (settings_.MusicRepeat == 0) {
    if (stopped) MciPlay("cdaudio", "", "");
    return;
  }
  std::optional<int32_t> currentTrack = TrackNumber(current);
  if (!currentTrack) {  // a reply that is not a number ends the monitoring
    platform::DebugSkip("music", "current track is not a number");
    CdMonitorActive = false;
    return;
  }
  // Example: MusicRepeat 2 and a current-track reply of "3" ask for track 2's position and play
  // from there to the end.
  if (stopped || *currentTrack != settings_.MusicRepeat) {
    std::string start = MciQuery("status cdaudio position track " + std::to_string(settings_.MusicRepeat));
    MciPlay("cdaudio", start, "");
  }
}

void MusicPlayer::StepCdTrack(int step) {
  int16_t track = int16_t(LeadingNumber(MciQuery("status cdaudio current track")));
  // The step is added without bounds, so track 1 stepped by -1 asks for track 0's position.
  std::string start = MciQuery("status cdaudio position track " + std::to_string(int32_t(track) + step));
  MciPlay("cdaudio", start, "");
}

void MusicPlayer::CloseCd() {
  SendWithoutReply("stop cdaudio");
  SendWithoutReply("close cdaudio");
}

void MusicPlayer::PlayWav() {
  if (service_.waveOutGetNumDevs() < 1) {
    platform::DebugSkip("music", "no wave output device");
    return;
  }
  // SND_ASYNC returns at once and SND_LOOP repeats until StopWav passes a null sound.
  if (!service_.PlaySoundA(settings_.MusicFile.c_str(), platform::media::SND_ASYNC | platform::media::SND_LOOP))
    platform::DebugSkip("music", "the wave file cannot be played");
}

void MusicPlayer::StopWav() {
  service_.PlaySoundA(nullptr, 0);
}

void MusicPlayer::PlayMp3() {
  // Playback is sent only when the open succeeded.
  if (SendWithoutReply("open \"" + settings_.MusicFile + "\" type MPEGVideo Alias MP3Play") == 0)
    SendWithoutReply("play MP3Play");
}

bool MusicPlayer::IsMp3Playing() {
  std::memset(mp3ModeBuffer_, 0, sizeof mp3ModeBuffer_);
  service_.mciSendStringA("status MP3Play mode", mp3ModeBuffer_, sizeof mp3ModeBuffer_);
  // Any mode other than one beginning "playing", including an empty buffer after a failed query,
  // counts as not playing.
  return std::strncmp(mp3ModeBuffer_, "playing", 7) == 0;
}

void MusicPlayer::RepeatMp3() {
  if (IsMp3Playing()) return;
  // Stopping first, then playing from 0, rewinds the finished file.
  SendWithoutReply("stop MP3Play");
  SendWithoutReply("play MP3Play from 0");
}

void MusicPlayer::CloseMp3() {
  SendWithoutReply("stop MP3Play");
  SendWithoutReply("close MP3Play");
}
}  // namespace music
