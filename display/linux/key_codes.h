// The window system's key codes the display's rules are written in, from Qt's keys.
#pragma once

namespace display {
// The code of the key the rules tell apart (the arrows), or kVkOther for every other key.
// Qt's codes are never cut down to fit: Qt::Key_Apostrophe, Key_Percent and Key_NumLock
// share their low bits with the arrows' codes.
constexpr int kVkOther = 0;
int WindowsKeyCodeOf(int qtKey);
}  // namespace display
