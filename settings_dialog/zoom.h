// The settings dialog's zoom: it grows out of the point where the pointer was while it
// loaded, and shrinks back into that same point when it closes.
#pragma once
#include <cstdint>

#include "core/settings.h"

namespace settings_dialog {
// Stores the pointer position (narrowed to 16 bits), or (0, 0) when it cannot be read.
void RecordZoomOrigin(core::SessionState& session);
void ZoomOpen(const core::SessionState& session, uint32_t window);
void ZoomClose(const core::SessionState& session, uint32_t window);
}  // namespace settings_dialog
