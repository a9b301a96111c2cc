// The Linux build's .x parser (Assimp) is a module of its own, mapped only while a file is read.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/render/x_mesh_file.h"
#include "tests/support/temp_dir.h"

using namespace platform::mesh;

namespace {
const char* const kTetrahedron =
    "xof 0302txt 0032\nMesh T {\n 4;\n 0.0;1.0;0.0;, 1.0;-1.0;-1.0;, -1.0;-1.0;-1.0;, 0.0;-1.0;1.0;;\n 4;\n"
    " 3;0,1,2;, 3;0,3,1;, 3;1,3,2;, 3;2,3,0;;\n}\n";
}  // namespace

// The parser library is mapped only while a file is read: a run keeps none of it.
TEST(XMeshFile, TheParserIsUnloadedOnceTheFileIsRead) {
  auto parserMapped = [] {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
      if (line.find("libassimp") != std::string::npos) return true;
    return false;
  };
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "good.x", kTetrahedron);
  testsupport::WriteFile(dir / "refused.x", "xof 0302txt 0032\nFrame F { }\n");  // a file the parser refuses too
  XMeshFile m;
  std::string why;
  ASSERT_TRUE(LoadXMeshFile(dir / "good.x", &m, &why)) << why;
  EXPECT_FALSE(LoadXMeshFile(dir / "refused.x", &m, &why));
  EXPECT_FALSE(parserMapped());
}
