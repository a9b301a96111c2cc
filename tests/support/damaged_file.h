// A kept file spoiled the ways a crash, a full disk or another program leave one: each damaged
// copy is written over the file in turn, and the test says what must follow.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace testsupport {
struct Damage {
  std::string what;
  std::string bytes;
};

// The bytes with the one at offset replaced.
inline std::string WithByte(std::string bytes, size_t offset, char value) {
  bytes.at(offset) = value;
  return bytes;
}

// What any kept file must survive: cut short, grown, a byte near its end changed, emptied.
inline std::vector<Damage> CommonDamages(const std::string& whole) {
  return {{"truncated", whole.substr(0, whole.size() - 1)},
          {"longer", whole + "x"},
          {"a byte near the end changed", WithByte(whole, whole.size() - 5, '\x7f')},
          {"empty", ""}};
}

// Writes each damaged copy over file in turn and calls check after each with what was done.
inline void ForEachDamage(const std::string& file, const std::vector<Damage>& damages,
                          const std::function<void(const std::string& what)>& check) {
  for (const Damage& d : damages) {
    WriteFile(file, d.bytes);
    check(d.what);
  }
}
}  // namespace testsupport
