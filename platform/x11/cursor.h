// The cursor display count: the pointer is shown on our windows while it is 0 or more.
//
// Provided: ShowCursor(TRUE/FALSE) raising or lowering a process-wide count and
// returning the new count; while the count is below 0 every window of this program
// shows a blank pointer. Not provided: the count of other programs' windows.
#pragma once

namespace platform {
int ShowCursor(bool show);
int CursorDisplayCount();
// Shows the blank pointer when the count went below 0 before the application existed.
void ApplyCursorDisplayCount();
// Raises or lowers the count until the pointer shows (count 0 or more) or is hidden.
void ShowCursorUntilVisible();
void HideCursorUntilHidden();
}  // namespace platform
