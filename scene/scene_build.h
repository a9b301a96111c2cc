// Building the live scene from the catalogue: the two meshes, the body material, the
// eleven bodies with their textures, rings and moons.
#pragma once
#include <string>

#include "assets/embedded_pictures.h"
#include "scene/catalogue.h"
#include "scene/scene_frame.h"

namespace scene {
// Loads "\Vantorel1.x" and "\Vantorel2.x" from the program folder into fields.Meshes, each
// the mesh the program carries where the file is missing or cannot be read; true when both
// loaded. A failed body mesh leaves the ring mesh unloaded.
bool LoadMeshes(scene::DisplayFields& fields, const std::string& programFolder);
// One mesh file, or the .x bytes of builtIn where it cannot be loaded (none: no stand-in);
// texture names in the file are relative to folder. MaterialCount is -999 on any failure.
MeshRecord LoadMeshFile(scene::DisplayFields& fields, const std::string& path, const std::string& folder,
                        assets::StoredBytes builtIn = {});

// The meshes come from the program folder, the bodies' texture files from textureFolder. The
// first failing texture load ends the build; the records keep what was set.
void BuildScene(scene::DisplayFields& fields, RandomSequence& random, const std::string& programFolder,
                const std::string& textureFolder);
}  // namespace scene
