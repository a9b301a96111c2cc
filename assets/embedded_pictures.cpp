/*
 * Looks each stored file up by exact name in a linear scan of the kEmbeddedFiles table; the mesh
 * and texture lookups build or filter a name and then use that same scan.
 */
#include "assets/embedded_pictures.h"

#include <cstdio>

namespace assets {
struct EmbeddedFile {
  std::string_view name;
  const unsigned char* bytes;
  std::size_t size;
};
extern const EmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;

StoredBytes Picture(std::string_view name) {
  for (std::size_t i = 0; i < kEmbeddedFileCount; ++i)
    if (kEmbeddedFiles[i].name == name) return {kEmbeddedFiles[i].bytes, kEmbeddedFiles[i].size};
  return {};
}

StoredBytes BuiltInMesh(std::string_view fileName) {
  // Any other name returns empty, even if the table holds it.
  return fileName == "Vantorel1.x" || fileName == "Vantorel2.x" ? Picture(fileName) : StoredBytes{};
}

StoredBytes TexturePicture(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "texture%02d.jpg", index);
  return Picture(name);
}
}  // namespace assets
