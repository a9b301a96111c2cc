// The caption animation of a window opening or closing (DrawAnimatedRects with
// IDANI_CAPTION): a caption-coloured rectangle flies from one rectangle to the other,
// and the call returns when it has arrived.
#pragma once
#include <functional>

#include "platform/x11/x11_windows.h"

namespace platform {
constexpr int IDANI_CAPTION = 3;
bool DrawAnimatedRects(HWND window, int idAni, const RECT& from, const RECT& to);
// Tests watch the animations (from, to) without looking at the screen.
void SetAnimationObserver(std::function<void(const RECT& from, const RECT& to)> observer);
// The pointer position in device pixels; false when it cannot be read.
bool GetCursorPos(int* x, int* y);
}  // namespace platform
