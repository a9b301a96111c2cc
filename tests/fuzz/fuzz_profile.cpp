// Profile files: read keys from arbitrary bytes, write one key, read it back; every other
// line of the file survives the write byte for byte.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/system/profile.h"

static std::string Folder() {
  static std::string folder = [] {
    char tmpl[] = "/tmp/fuzz-profile-XXXXXX";
    return std::string(mkdtemp(tmpl));
  }();
  return folder;
}

static std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

static size_t CountLines(const std::string& s, const std::string& line) {
  size_t n = 0, at = 0;
  while ((at = s.find(line, at)) != std::string::npos) ++n, at += line.size();
  return n;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string file = Folder() + "/t.ini";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  char buffer[256];
  for (const char* key : {"a", "BGM", "k"}) platform::GetPrivateProfileStringA("Section", key, "", buffer, 256, file);
  const std::string marker = "fuzz-unique-key";
  if (!platform::WritePrivateProfileStringA("Section", marker, "v", file)) abort();
  platform::GetPrivateProfileStringA("Section", marker, "", buffer, 256, file);
  if (std::string(buffer) != "v") abort();
  // A new key adds one line and changes nothing else: the old bytes are all still there.
  std::string after = Slurp(file);
  if (after.size() < bytes.size()) abort();
  size_t i = 0;
  for (char c : after)
    if (i < bytes.size() && c == bytes[i]) ++i;
  if (i != bytes.size() && CountLines(bytes, marker) == 0) abort();
  return 0;
}
