// Building the live scene from the catalogue: the two meshes, the body material, the
// eleven bodies with their textures, rings and moons.
#pragma once
#include <string>

#include "scene/catalogue.h"
#include "scene/scene_frame.h"

namespace scene {
// Loads "\Vantorel1.x" and "\Vantorel2.x" from the program folder into fields.Meshes;
// true when both loaded. A failed body mesh leaves the ring mesh unloaded.
bool LoadMeshes(scene::DisplayFields& fields, const std::string& programFolder);
// One mesh file; texture names in the file are relative to folder. MaterialCount is
// -999 on any failure.
MeshRecord LoadMeshFile(scene::DisplayFields& fields, const std::string& path, const std::string& folder);

// The meshes come from the program folder, the bodies' texture files from textureFolder. The
// first failing texture load ends the build; the records keep what was set.
void BuildScene(scene::DisplayFields& fields, RandomSequence& random, const std::string& programFolder,
                const std::string& textureFolder);
}  // namespace scene
