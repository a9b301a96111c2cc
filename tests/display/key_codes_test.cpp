// Qt's keys turned into the window system's key codes the run's rules are written in.
#include <gtest/gtest.h>

#include <Qt>

#include "core/settings.h"
#include "display/linux/key_codes.h"
#include "display/session_input.h"

using namespace display;

TEST(KeyCodes, OnlyTheArrowsOfQtStepTracks) {
  // Only the arrows step tracks; keys whose Qt codes share the arrows' low bits end the run.
  struct QtKey {
    int key;
    KeyAction withCd;
  } qtKeys[] = {{Qt::Key_Left, KeyAction::PreviousCdTrack}, {Qt::Key_Right, KeyAction::NextCdTrack},
                {Qt::Key_Apostrophe, KeyAction::EndSession},  {Qt::Key_Percent, KeyAction::EndSession},
                {Qt::Key_NumLock, KeyAction::EndSession},     {Qt::Key_Home, KeyAction::EndSession},
                {Qt::Key_Up, KeyAction::EndSession},          {0, KeyAction::EndSession},
                {Qt::Key_unknown, KeyAction::EndSession}};
  for (const QtKey& k : qtKeys)
    EXPECT_EQ(KeyDownAction(WindowsKeyCodeOf(k.key), core::music_kind::Cd), k.withCd) << std::hex << k.key;
}
