// The settings dialog's decisions, whatever window system shows it: what each control shows
// when the dialog loads, what a choice enables, and what confirming writes.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/process_state.h"

namespace settings_dialog {

// The names box: empty, ticked, or the greyed state a hand-edited file may hold.
enum class NamesBox { Empty = 0, Ticked = 1, Greyed = 2 };

// What the controls show when the dialog has loaded.
struct LoadedControls {
  int musicChoice = -1;  // the chosen music mark (0 none, 1 CD, 2 file); -1: none shows chosen
  int turnChoice = -1;   // the chosen turning mark; -1 likewise
  bool repeatEnabled = false, fileEnabled = false, speedEnabled = false;
  std::vector<std::string> repeatItems;  // the list: "", "1" .. "20"
  std::string repeatText;
  std::string musicFile;
  std::optional<int> distance;  // the bar's position; nothing leaves it where it starts
  std::string distanceShown;    // the number shown above the bar (the stored one)
  std::optional<int> speed;
  NamesBox names = NamesBox::Empty;
};

// What a choice leaves enabled.
struct Enabled {
  bool repeat = false, file = false, speed = false;
};

class DialogModel {
 public:
  static constexpr int kDistanceMin = -200, kDistanceMax = 100, kDistanceStart = 0;
  static constexpr int kSpeedMin = 1, kSpeedMax = 20, kSpeedStart = 10;

  explicit DialogModel(core::ProcessState& state) : state_(state) {}

  LoadedControls Load() const;
  // A music or turning choice takes effect at once (in the settings record).
  Enabled ChooseMusic(int choice);
  Enabled ChooseTurning(int choice);
  void ChooseFile(const std::string& path);
  // "設定": the controls' values into the settings, and all seven written. A repeat text
  // that is no number that fits keeps the track loaded with the settings. False when the
  // settings file could not be written: the dialog then says so and stays open, rather than
  // close as if the settings were kept.
  bool Confirm(const std::string& repeatText, int distance, int speed, NamesBox names);

 private:
  Enabled EnabledNow() const;
  core::ProcessState& state_;
};
}  // namespace settings_dialog
