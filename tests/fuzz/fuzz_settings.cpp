// The settings file. What it promises: any file loads (a kind of 2 always with a file); and
// any seven values written are read back the same: the numbers whatever they are, and a
// music file's path of any length (past the 255 bytes of the other values), in characters
// code page 932 has and lacks, with blanks, quotes, '=' or '[' in it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/settings.h"
#include "tests/fuzz/require.h"

namespace {
namespace fs = std::filesystem;

// A folder of the run's, and one deep inside it (paths past 255 bytes).
const std::string& Folder() {
  static const std::string folder = [] {
    char name[] = "/tmp/fuzz-settings-XXXXXX";
    return std::string(mkdtemp(name));
  }();
  return folder;
}
const std::string& DeepFolder() {
  static const std::string deep = [] {
    std::string f = Folder();
    for (int i = 0; i < 2; ++i) fs::create_directory(f += "/" + std::string(150, char('a' + i)));
    return f;
  }();
  return deep;
}

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  unsigned Next() { return at_ < size_ ? data_[at_++] : 0; }
  int16_t Number() { return int16_t(Next() | Next() << 8); }
  bool Done() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A file name from the input: characters code page 932 has (kana, kanji, its ～ and －) and
// lacks (é, €, an emoji), and those a settings line makes much of.
std::string FileName(Bytes& b, size_t longest) {
  static const char* const kPieces[] = {"a", "Z", "0", " ", "\"", "'", "=", "[", "]", ";", "\\", "#", "-", ".",
                                        "音", "楽", "ﾌｧｲﾙ", "～", "－", "①", "é", "€", "😀", "\t"};
  std::string name = "f";  // never "." or ".."
  while (!b.Done() && name.size() < longest) name += kPieces[b.Next() % std::size(kPieces)];
  // A path ending in a backslash is tested without it (the settings' rule, from Windows): no
  // name here ends so.
  return name.back() == '\\' ? name + "x" : name;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string ini = Folder() + "/Tessarin.ini";
  // Any file loads.
  std::ofstream(ini, std::ios::binary | std::ios::trunc) << std::string(reinterpret_cast<const char*>(data), size);
  core::Settings loaded;
  core::LoadSettings(loaded, ini);
  REQUIRE(!(loaded.MusicKind == 2 && loaded.MusicFile.empty()));

  // Seven values written (over that file) and read back.
  Bytes b(data, size);
  core::Settings in;
  in.MusicKind = b.Number(), in.MusicRepeat = b.Number(), in.ViewDistance = b.Number();
  in.ViewRotation = b.Number(), in.ViewSpeed = b.Number(), in.ShowNames = b.Number();
  const bool deep = b.Next() & 1;
  const std::string folder = deep ? DeepFolder() : Folder();
  in.MusicFile = folder + "/" + FileName(b, 200);
  std::ofstream(in.MusicFile, std::ios::binary) << "x";
  REQUIRE(core::WriteAllSettings(in, ini));
  core::Settings out;
  core::LoadSettings(out, ini);
  REQUIRE(out.MusicKind == in.MusicKind && out.MusicRepeat == in.MusicRepeat && out.ViewDistance == in.ViewDistance &&
          out.ViewRotation == in.ViewRotation && out.ViewSpeed == in.ViewSpeed && out.ShowNames == in.ShowNames);
  if (out.MusicFile != in.MusicFile) std::fprintf(stderr, "wrote [%s]\nread  [%s]\n", in.MusicFile.c_str(), out.MusicFile.c_str());
  REQUIRE(out.MusicFile == in.MusicFile);
  fs::remove(in.MusicFile);
  return 0;
}
