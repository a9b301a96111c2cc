// The registry file (user.reg, where the password lock's flag lives) read and written. What it
// promises, for any file: reading never fails as a whole; setting the flag and reading the
// file back gives exactly the value set, whatever stood there before; and every other value
// of every key reads as it did before.
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "platform/system/registry_file.h"
#include "tests/fuzz/require.h"

namespace {
using namespace platform::regfile;
const std::string kDesktop = "HKEY_CURRENT_USER\\Control Panel\\desktop";
const std::string kFlag = "ScreenSaveUsePassword";

bool SameLookup(const Lookup& a, const Lookup& b) {
  return a.result == b.result && (a.result != Lookup::Result::Present || a.value == b.value);
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}
// Whether the line that decided a lookup (1-based) speaks of the flag.
bool NamesFlag(const Document& d, size_t line) {
  for (const Line& l : d.lines)
    if (l.first + 1 == line) return Lower(l.text).find(Lower(kFlag)) != std::string::npos;
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint32_t value = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
  const std::string bytes(reinterpret_cast<const char*>(data + 4), size - 4);
  const Document before = Parse(bytes);

  // Every key and value name the file speaks of.
  std::set<std::string> keys = {kDesktop}, names = {kFlag};
  for (const Line& line : before.lines) {
    if (line.kind == Line::Kind::Key || line.kind == Line::Kind::DeleteKey) keys.insert(line.text);
    if (line.kind == Line::Kind::Value || line.kind == Line::Kind::DeleteValue || line.named) names.insert(line.text);
  }

  Document after = Parse(bytes);
  SetDword(after, kDesktop, kFlag, value);
  const Document reread = Parse(Serialize(after));
  const Lookup flag = Find(reread, kDesktop, kFlag);
  REQUIRE(flag.result == Lookup::Result::Present);
  REQUIRE(flag.value.type == 4 && flag.value.data.size() == 4);
  REQUIRE((uint32_t(flag.value.data[0]) | uint32_t(flag.value.data[1]) << 8 | uint32_t(flag.value.data[2]) << 16 |
           uint32_t(flag.value.data[3]) << 24) == value);
  REQUIRE(KeyExists(reread, kDesktop));

  for (const std::string& key : keys)
    for (const std::string& name : names) {
      if (Lower(key) == Lower(kDesktop) && Lower(name) == Lower(kFlag)) continue;
      // A line naming the flag that cannot be read goes with it (it would keep the flag on), and
      // with it what it said of other values.
      const Lookup was = Find(before, key, name);
      if (was.result == Lookup::Result::Unreadable && NamesFlag(before, was.line)) continue;
      REQUIRE(SameLookup(was, Find(reread, key, name)));
    }
  return 0;
}
