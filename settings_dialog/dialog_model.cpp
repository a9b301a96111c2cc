/*
 * Moves values between the process state's settings record and the dialog's controls: Load reads
 * the record into control states, the Choose methods write a choice into the record at once and
 * return what it enables, and Confirm writes the remaining controls and then saves the file.
 */
#include "settings_dialog/dialog_model.h"

#include "settings_dialog/dialog_values.h"

namespace settings_dialog {

Enabled DialogModel::EnabledNow() const {
  const core::Settings& s = state_.settings;
  // CD music enables the repeat box, file music enables the file button, and any turning other
  // than none enables the speed bar.
  return {s.MusicKind == core::music_kind::Cd, s.MusicKind == core::music_kind::File,
          s.ViewRotation != core::view_rotation::None};
}

LoadedControls DialogModel::Load() const {
  const core::Settings& s = state_.settings;
  LoadedControls c;
  // A value no mark stands for leaves every mark of its group unchosen.
  c.musicChoice = s.MusicKind >= 0 && s.MusicKind <= 2 ? s.MusicKind : -1;
  c.turnChoice = s.ViewRotation >= 0 && s.ViewRotation <= 2 ? s.ViewRotation : -1;
  const Enabled e = EnabledNow();
  c.repeatEnabled = e.repeat;
  c.fileEnabled = e.file;
  c.speedEnabled = e.speed;
  // Items for 0 to 20; 0 formats as the empty text.
  for (int i = 0; i <= 20; ++i) c.repeatItems.push_back(FormatRepeat(i));
  c.repeatText = FormatRepeat(s.MusicRepeat);
  c.musicFile = s.MusicFile;
  // A stored value the bar cannot hold is not applied: the bar keeps its start position.
  if (s.ViewDistance >= kDistanceMin && s.ViewDistance <= kDistanceMax) c.distance = s.ViewDistance;
  // Always the stored number, even when it is out of range, so it may differ from the bar's
  // position.
  c.distanceShown = std::to_string(s.ViewDistance);
  if (s.ViewSpeed >= kSpeedMin && s.ViewSpeed <= kSpeedMax) c.speed = s.ViewSpeed;
  using namespace core::show_names;
  c.names = s.ShowNames == Shown ? NamesBox::Ticked : s.ShowNames == Greyed ? NamesBox::Greyed : NamesBox::Empty;
  return c;
}

Enabled DialogModel::ChooseMusic(int choice) {
  state_.settings.MusicKind = int16_t(choice);
  return EnabledNow();
}

Enabled DialogModel::ChooseTurning(int choice) {
  state_.settings.ViewRotation = int16_t(choice);
  return EnabledNow();
}

void DialogModel::ChooseFile(const std::string& path) {
  state_.settings.MusicFile = path;
}

bool DialogModel::Confirm(const std::string& repeatText, int distance, int speed, NamesBox names) {
  core::Settings& s = state_.settings;
  // A number too large for 16 bits keeps the stored repeat; text that is not a number gives 0.
  if (std::optional<int16_t> repeat = RepeatFromText(repeatText)) s.MusicRepeat = *repeat;
  s.ViewDistance = int16_t(distance);
  s.ViewSpeed = int16_t(speed);
  s.ShowNames = int16_t(names);
  return core::WriteAllSettings(s, state_.SettingsFile());
}
}  // namespace settings_dialog
