// The music module: the command channel to the media service, the music-CD player
// with its 200 ms monitor, and the MP3/WAV player with its 1000 ms repeat check.
#pragma once
#include <cstdint>
#include <string>

#include "core/settings.h"
#include "platform/media/mci.h"

namespace music {

class MusicPlayer {
 public:
  MusicPlayer(platform::media::MediaControl& service, const core::Settings& settings)
      : service_(service), settings_(settings) {}

  // Command channel.
  int32_t SendMciCommand(const std::string& command, std::string& reply);
  std::string MciQuery(const std::string& command);
  int32_t MciPlay(const std::string& device, const std::string& from, const std::string& to);

  // Music CD.
  void OpenCd();
  void MonitorCd();
  void PreviousCdTrack() { StepCdTrack(-1); }
  void NextCdTrack() { StepCdTrack(+1); }
  void CloseCd();

  // Music file.
  void PlayWav();
  void StopWav();
  void PlayMp3();
  bool IsMp3Playing();
  void RepeatMp3();
  void CloseMp3();

  bool CdMonitorActive = false;
  std::string MciReplyText;

 private:
  void StepCdTrack(int step);
  int32_t SendWithoutReply(const std::string& command);

  platform::media::MediaControl& service_;
  const core::Settings& settings_;
  char replyBuffer_[512] = {};
  char errorBuffer_[256] = {};
  char cdModeBuffer_[255] = {};
  char mp3ModeBuffer_[30] = {};
};

// The leading decimal number of a text, as the lenient reading gives it; 0 when none.
int32_t LeadingNumber(const std::string& text);
}  // namespace music
