// The music module's decisions over a scripted media service.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>

#include "music/music_player.h"

using music::MusicPlayer;

namespace {
// Answers commands from a script; records every command sent.
class ScriptedService : public platform::media::MediaControl {
 public:
  // Every command in the order it was sent, failing ones included; the tests compare its tail or
  // filter out status queries to see what the player did in response.
  std::vector<std::string> sent;
  // Keyed by the exact command text. A command with no entry answers 0 and leaves the reply buffer
  // untouched, so unscripted commands look like silent successes.
  std::map<std::string, std::pair<int32_t, std::string>> answers;  // command -> (code, reply)
  // When false, asking for an error's text fails, which makes the player fall back on its own
  // fixed message.
  bool describe = true;
  uint32_t devices = 1;
  // One entry per PlaySoundA call: the name and the flags as a number, or "stop" when the name is
  // null.
  std::vector<std::string> sounds;

  int32_t mciSendStringA(const std::string& command, char* reply, uint32_t capacity) override {
    sent.push_back(command);
    auto it = answers.find(command);
    if (it == answers.end()) return 0;
    // The reply is copied only on success, so a failing command leaves the caller's buffer as it
    // was. The copy is limited to capacity - 1 bytes.
    if (it->second.first == 0 && reply && capacity) std::strncpy(reply, it->second.second.c_str(), capacity - 1);
    return it->second.first;
  }
  bool mciGetErrorStringA(int32_t code, char* buffer, uint32_t capacity) override {
    if (!describe) return false;
    std::snprintf(buffer, capacity, "description of %d", code);
    return true;
  }
  // Always reports success, so the tests check only what the player asked for, not how playback
  // went.
  bool PlaySoundA(const char* name, uint32_t flags) override {
    sounds.push_back(name ? std::string(name) + " " + std::to_string(flags) : "stop");
    return true;
  }
  // Setting this to 0 makes the service report no wave device, which the silent-player case uses.
  uint32_t waveOutGetNumDevs() override { return devices; }
};

// Members are built in declaration order, so the service and settings exist before the player that
// is given them.
struct Player {
  ScriptedService service;
  core::Settings settings;
  MusicPlayer music{service, settings};
};
}  // namespace

// An empty command returns -1 with the player's own text and sends nothing. A failing query
// returns "Error:<code>" and keeps the service's description in MciReplyText. MciPlay adds "from"
// and "to" only for the bounds that are given.
TEST(CommandChannel, TextsAndCodes) {
  Player p;
  std::string reply;
  EXPECT_EQ(p.music.SendMciCommand("", reply), -1);
  EXPECT_EQ(reply, "コマンド文字列が指定されていません");
  EXPECT_TRUE(p.service.sent.empty());

  p.service.answers["status cdaudio mode"] = {276, ""};
  EXPECT_EQ(p.music.MciQuery("status cdaudio mode"), "Error:276");
  EXPECT_EQ(p.music.MciReplyText, "description of 276");
  p.service.describe = false;
  EXPECT_EQ(p.music.SendMciCommand("status cdaudio mode", reply), 276);
  EXPECT_EQ(reply, "Error (文字列が取れません)");
  p.service.answers["status cdaudio current track"] = {0, ""};
  EXPECT_EQ(p.music.MciQuery("status cdaudio current track"), "");

  p.music.MciPlay("cdaudio", "", "");
  p.music.MciPlay("cdaudio", "", "03:00:00:00");
  p.music.MciPlay("cdaudio", "02:00:00:00", "03:00:00:00");
  // The last three commands sent are the three plays, in call order.
  std::vector<std::string> plays(p.service.sent.end() - 3, p.service.sent.end());
  EXPECT_EQ(plays, (std::vector<std::string>{"play cdaudio", "play cdaudio to 03:00:00:00",
                                             "play cdaudio from 02:00:00:00 to 03:00:00:00"}));
}

// Each case runs one MonitorCd on a fresh player. Filtering out the three status queries leaves
// only the commands the monitor chose to send.
TEST(CdPlayer, MonitorDecisions) {
  using V = std::vector<std::string>;
  const std::string current = "status cdaudio current track", tracks = "status cdaudio number of tracks",
                    mode = "status cdaudio mode";
  struct Case {
    const char* what;
    int16_t repeat;
    std::string currentReply;
    std::string modeReply;
    bool currentFails;
    V expectedAfterQueries;  // commands after the three status queries
    bool activeAfter;
  } cases[] = {
      {"playing, no repeat: left alone", 0, "4", "playing", false, {}, true},
      {"stopped, no repeat: played again", 0, "9", "stopped", false, {"play cdaudio"}, true},
      {"paused, no repeat: stays paused", 0, "2", "paused", false, {}, true},
      {"repeat track current: left alone", 3, "3", "playing", false, {}, true},
      {"repeat track not current: jump", 3, "4", "playing", false,
       {"status cdaudio position track 3", "play cdaudio from 03:00:00:00"}, true},
      {"repeat track current but stopped: restart", 3, "3", "stopped", false,
       {"status cdaudio position track 3", "play cdaudio from 03:00:00:00"}, true},
      {"no disc: the monitor switches off", 0, "", "", true, {}, false},
      {"a current track that is no number ends the poll", 3, "x1", "playing", false, {}, false},
  };
  for (const Case& c : cases) {
    Player p;
    p.settings.MusicRepeat = c.repeat;
    // Code 276 on the current-track query stands for a missing disc.
    p.service.answers[current] = {c.currentFails ? 276 : 0, c.currentReply};
    p.service.answers[tracks] = {0, "12"};
    p.service.answers[mode] = {0, c.modeReply};
    // The repeat cases hold track 3, so this answer becomes the "from" of the jump back.
    p.service.answers["status cdaudio position track 3"] = {0, "03:00:00:00"};
    p.music.MonitorCd();
    EXPECT_EQ(p.music.CdMonitorActive, c.activeAfter) << c.what;
    V after;
    for (const std::string& s : p.service.sent)
      if (s != current && s != tracks && s != mode) after.push_back(s);
    EXPECT_EQ(after, c.expectedAfterQueries) << c.what;
    if (c.currentFails) {
      // After a failed current-track query, nothing else is asked.
      EXPECT_EQ(p.service.sent, V{current}) << c.what;
    }
  }
}

// With current track 5, the previous step asks for track 4's position and plays from it. The next
// step asks for track 6; its failure text, Error:282, goes unchecked into the play command.
TEST(CdPlayer, TrackStepsAndTheirEnds) {
  Player p;
  p.service.answers["status cdaudio current track"] = {0, "5"};
  p.service.answers["status cdaudio position track 4"] = {0, "04:00:00:00"};
  p.music.PreviousCdTrack();
  EXPECT_EQ(p.service.sent.back(), "play cdaudio from 04:00:00:00");
  p.service.answers["status cdaudio position track 6"] = {282, ""};
  p.music.NextCdTrack();  // past the end: the failure text goes into the play command, which fails
  EXPECT_EQ(p.service.sent.back(), "play cdaudio from Error:282");
  // No disc answering: the step starts from track 0 + 1 and is ignored all the same.
  Player none;
  none.service.answers["status cdaudio current track"] = {276, ""};
  none.music.NextCdTrack();
  // sent[0] is the failed current-track query. The player reads it as track 0, so the step asks
  // for track 1.
  EXPECT_EQ(none.service.sent[1], "status cdaudio position track 1");
  none.music.OpenCd();
  none.music.CloseCd();
  // OpenCd sends the open command and then sets the tmsf time format; CloseCd stops before it
  // closes.
  std::vector<std::string> tail(none.service.sent.end() - 4, none.service.sent.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"open cdaudio", "set cdaudio time format tmsf", "stop cdaudio",
                                            "close cdaudio"}));
}

// The path is quoted in the open command, so its space survives. RepeatMp3 only queries while the
// file plays; once it has stopped, the file is stopped again and played from 0.
TEST(FilePlayer, WaveAndMp3Commands) {
  Player p;
  p.settings.MusicFile = "/music/with space/a.mp3";
  p.service.answers["open \"/music/with space/a.mp3\" type MPEGVideo Alias MP3Play"] = {0, ""};
  p.music.PlayMp3();
  EXPECT_EQ(p.service.sent.back(), "play MP3Play");
  p.service.answers["status MP3Play mode"] = {0, "playing"};
  p.music.RepeatMp3();
  EXPECT_EQ(p.service.sent.back(), "status MP3Play mode");
  p.service.answers["status MP3Play mode"] = {0, "stopped"};
  p.music.RepeatMp3();
  EXPECT_EQ(std::vector<std::string>(p.service.sent.end() - 2, p.service.sent.end()),
            (std::vector<std::string>{"stop MP3Play", "play MP3Play from 0"}));
  p.music.CloseMp3();
  EXPECT_EQ(p.service.sent.back(), "close MP3Play");

  Player unopenable;
  unopenable.settings.MusicFile = "/x.mp3";
  unopenable.service.answers["open \"/x.mp3\" type MPEGVideo Alias MP3Play"] = {275, ""};
  unopenable.music.PlayMp3();
  // A failed open (275) means no play command is sent.
  EXPECT_EQ(unopenable.service.sent.size(), 1u);  // no play after a failed open

  Player wave;
  wave.settings.MusicFile = "/a.wav";
  wave.music.PlayWav();
  wave.music.StopWav();
  // PlayWav passes the file with flags 9; StopWav passes a null name, recorded as "stop".
  EXPECT_EQ(wave.service.sounds, (std::vector<std::string>{"/a.wav 9", "stop"}));
  Player silent;
  silent.service.devices = 0;
  // With no wave device reported, PlayWav never reaches PlaySoundA.
  silent.music.PlayWav();
  EXPECT_TRUE(silent.service.sounds.empty());
}
