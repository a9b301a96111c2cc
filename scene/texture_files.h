// The thirteen texture pictures written as bitmap files beside the program while the
// display runs, and removed again afterwards (texture_file_names.h).
#pragma once
#include <string>

#include "scene/texture_file_names.h"

namespace scene {
// Writes every picture, replacing stale files (and whatever else stands at their names, a
// link included); a file that cannot be written is skipped.
void WriteTextureFiles(const std::string& programFolder);
}  // namespace scene
