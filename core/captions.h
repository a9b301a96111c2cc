// The captions by which a running copy of the program is recognised: the one-copy rule
// looks for exactly these texts, so they must never change.
#pragma once

namespace core {
inline constexpr const char* kDisplayCaption = "Vantorel_Main";
inline constexpr const char* kDialogCaption = "Tessarinの設定";
inline constexpr const char* kPreviewCaption = "Preview Window";
}  // namespace core
