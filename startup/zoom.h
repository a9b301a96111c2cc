// The settings dialog's zoom: it grows out of the point where the pointer was while it
// loaded, and shrinks back into that same point when it closes.
#pragma once
#include <cstdint>

#include "startup/settings.h"

namespace startup {
// Stores the pointer position (narrowed to 16 bits), or (0, 0) when it cannot be read.
void RecordZoomOrigin(SessionState& session);
void ZoomOpen(const SessionState& session, uint32_t window);
void ZoomClose(const SessionState& session, uint32_t window);
}  // namespace startup
