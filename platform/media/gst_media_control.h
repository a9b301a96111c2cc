// The media control service on GStreamer and libcdio.
//
// Provided: the command texts the music players send, and their replies:
//   cdaudio  open, set time format tmsf, status current track / number of tracks / mode /
//            position track N ("TT:MM:SS:FF"), play [from P] [to P] (to the disc's end),
//            stop, close. The disc's sectors (libcdio for a drive, our reader for a CUE
//            sheet with one or many BIN files) are fed to GStreamer as one stream, so the
//            tracks follow each other without a gap whether or not anyone asks for the
//            status; data tracks are never played and give no position (as a track the disc
//            lacks). During a track's pregap the current track is that track, as a drive
//            reports it. Track numbers are the disc's own. The drive is libcdio's default or
//            the device or image named by TESSARIN_CDROM. "play" without a position after
//            the disc has ended starts again from track 1.
//   open "<file>" type MPEGVideo alias <name> (a file that holds no sound fails, as a
//            missing one does), play [from ms], status mode, stop, close.
//   Wave sound: a file played in a loop without a gap, started at once and stopped at once
//            whatever the file holds; odd-sized wave data is cut to whole frames.
// Every stop and close returns promptly: nothing of ours runs on GStreamer's streaming
// threads while a state changes.
// Sound goes to the desktop's default output, or to the GStreamer pipeline text in
// TESSARIN_AUDIO_SINK. Error codes and descriptions are our own.
// Not provided: other devices, "wait"/"notify", video windows, recording.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/mci.h"

namespace platform::media {

enum MciError : int32_t {
  kUnrecognizedCommand = 261,
  kUnknownDevice = 263,
  kDeviceNotReady = 276,
  kCannotOpen = 275,
  kOutOfRange = 282,
  kBadPosition = 283,
  kReplyTooLong = 274,
  kPlaybackFailed = 277,
};

class FilePlayer;
class CdPlayer;

class GstMediaControl : public MediaControl {
 public:
  GstMediaControl();
  ~GstMediaControl() override;
  int32_t mciSendStringA(const std::string& command, char* reply, uint32_t capacity) override;
  bool mciGetErrorStringA(int32_t code, char* buffer, uint32_t capacity) override;
  bool PlaySoundA(const char* name, uint32_t flags) override;
  uint32_t waveOutGetNumDevs() override;

 private:
  int32_t Run(const std::string& command, std::string* reply);
  int32_t RunCd(const std::vector<std::string>& words, std::string* reply);
  int32_t RunFile(const std::vector<std::string>& words, std::string* reply);

  std::unique_ptr<CdPlayer> cd_;
  std::map<std::string, std::unique_ptr<FilePlayer>> files_;  // by lower-cased alias
  std::unique_ptr<FilePlayer> wave_;
};

// Splits a command text into words; a double-quoted part is one word, up to the last quote.
std::vector<std::string> SplitCommand(const std::string& command);
// "TT:MM:SS:FF" <-> track and frames (75 per second).
std::string FormatTmsf(int track, int frames);
bool ParseTmsf(const std::string& text, int* track, int* frames);
}  // namespace platform::media
