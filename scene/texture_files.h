// The thirteen texture pictures written as bitmap files beside the program while the
// display runs, and removed again afterwards.
#pragma once
#include <string>

namespace scene {
// "\Vantorel00.bmp" .. "\Vantorel12.bmp"
std::string TextureFileName(int index);
// Writes every picture, replacing stale files; a file that cannot be written is skipped.
void WriteTextureFiles(const std::string& programFolder);
// Marks the files of the folder as used by this run until it ends (call before writing them).
void ClaimTextureFiles(const std::string& programFolder);
// Deletes every texture file, unless another run still uses them; one that is missing or
// cannot be deleted does not stop the rest.
void DeleteTextureFiles(const std::string& programFolder);
// Deletes them also when the process is ended by a library (the X server going away ends
// the program through exit()).
void DeleteTextureFilesAtExit(const std::string& programFolder);
}  // namespace scene
