// What Windows shows of Tessarin.scr: its version and description, and the manifest it runs by.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {
const wchar_t* const kProgram = L"" TESSARIN_BINARY_DIR "/bin/Tessarin.scr";

std::wstring VersionString(const std::vector<char>& info, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) return L"";
  return static_cast<const wchar_t*>(value);
}
}  // namespace

TEST(ProgramResources, VersionAndDescription) {
  const DWORD size = GetFileVersionInfoSizeW(kProgram, nullptr);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(kProgram, 0, size, info.data()));
  EXPECT_EQ(VersionString(info, L"FileDescription"), L"Tessarin");
  EXPECT_EQ(VersionString(info, L"ProductName"), L"Tessarin");
  EXPECT_EQ(VersionString(info, L"FileVersion"), L"" TESSARIN_VERSION);
  EXPECT_EQ(VersionString(info, L"ProductVersion"), L"" TESSARIN_VERSION);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
}

TEST(ProgramResources, TheManifestAsksForModernControlsAndPerMonitorPixels) {
  HMODULE program = LoadLibraryExW(kProgram, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(program, nullptr);
  HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_NE(found, nullptr);
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(program, found)));
  const std::string manifest(bytes, SizeofResource(program, found));
  for (const char* part : {"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", "PerMonitorV2", "true/pm",
                           "level=\"asInvoker\"", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"})
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  FreeLibrary(program);
}
