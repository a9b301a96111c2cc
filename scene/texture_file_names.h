// The names of the thirteen texture files beside the program, and their removal: plain
// file work, shared by the display that writes them and the lock that removes them when the
// display has gone.
#pragma once
#include <string>

namespace scene {
constexpr int kTextureCount = 13;

// "\Vantorel00.bmp" .. "\Vantorel12.bmp"
std::string TextureFileName(int index);
// Marks the files of the folder as used by this run until it ends (call before writing them).
void ClaimTextureFiles(const std::string& programFolder);
// Deletes every texture file, unless another run still uses them; one that is missing or
// cannot be deleted does not stop the rest.
void DeleteTextureFiles(const std::string& programFolder);
// Deletes them also when the process is ended by a library (the X server going away ends
// the program through exit()).
void DeleteTextureFilesAtExit(const std::string& programFolder);
}  // namespace scene
