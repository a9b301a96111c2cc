// What Windows shows of Tessarin.scr: its version and description, and the manifest it runs by.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
// The path is joined at compile time from the build's own directory, so the tests read the saver
// this build produced; the leading L"" makes the whole joined literal a wide string.
const wchar_t* const kProgram = L"" TESSARIN_BINARY_DIR "/bin/Tessarin.scr";

std::wstring VersionString(const std::vector<char>& info, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  // Only the string table under this one language-and-code-page block is searched, so a value
  // stored under any other block reads as empty.
  const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  // A missing name and an empty value both come back as an empty string, so an expectation below
  // fails with a readable difference instead of touching a null pointer.
  if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) return L"";
  return static_cast<const wchar_t*>(value);
}
}  // namespace

TEST(ProgramResources, VersionAndDescription) {
  // Zero here means the file has no version resource or could not be read.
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
  // The root path yields the fixed-size block rather than a string; its signature field shows the
  // block was found where expected.
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
}

TEST(ProgramResources, TheManifestAsksForModernControlsAndPerMonitorPixels) {
  // Loaded only as data and image resources, so none of the program's code runs, yet its resources
  // can be searched like any module's.
  HMODULE program = LoadLibraryExW(kProgram, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(program, nullptr);
  HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_NE(found, nullptr);
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(program, found)));
  // The resource is not null-terminated, so the string's length comes from SizeofResource.
  const std::string manifest(bytes, SizeofResource(program, found));
  for (const char* part : {"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", "PerMonitorV2", "true/pm",
                           "level=\"asInvoker\"", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"})
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  FreeLibrary(program);
}

namespace {
// The sizes of the images in a program's first icon (its own, as Explorer shows it), in pixels.
std::vector<int> IconSizes(const wchar_t* path) {
  std::vector<int> sizes;
  HMODULE program = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (program == nullptr) return sizes;
  LPWSTR first = nullptr;
  EnumResourceNamesW(
      program, MAKEINTRESOURCEW(14),  // RT_GROUP_ICON
      [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR into) {
        *reinterpret_cast<LPWSTR*>(into) = name;
        // Returning FALSE stops the enumeration at the first name, so first holds the group listed
        // first, or stays null when there is none.
        return FALSE;
      },
      reinterpret_cast<LONG_PTR>(&first));
  if (HRSRC found = first ? FindResourceW(program, first, MAKEINTRESOURCEW(14)) : nullptr) {
    // A group: reserved, type and count (three WORDs), then 14 bytes an image, its width first
    // (0 for 256).
    const unsigned char* group = static_cast<const unsigned char*>(LockResource(LoadResource(program, found)));
    // The count is a little-endian WORD: bytes 4 and 0 give four images.
    const int count = group[4] | group[5] << 8;
    // Entry i's width sits at 6 + 14 * i, e.g. offset 34 for the third image.
    for (int i = 0; i < count; ++i) sizes.push_back(group[6 + 14 * i] ? group[6 + 14 * i] : 256);
  }
  FreeLibrary(program);
  return sizes;
}
}  // namespace

TEST(ProgramResources, TheSaverAndItsSetupCarryTessarinsIconAtEverySize) {
  const std::vector<int> all = {16, 32, 48, 256};
  std::vector<int> sizes = IconSizes(kProgram);
  // Sorting makes the comparison ignore the order the group lists its images in.
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, all);
  const std::wstring setup = L"" TESSARIN_BINARY_DIR "/packages/Tessarin-" TESSARIN_VERSION "-setup.exe";
  // A missing setup program skips the rest of the test rather than failing it.
  if (GetFileAttributesW(setup.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no setup program (makensis was not there)";
  sizes = IconSizes(setup.c_str());
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, all);
}
