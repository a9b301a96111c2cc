/*
 * Joins folder and name with a single separator between them: "dir" and "\x.ini" give "dir/x.ini",
 * and an empty folder gives "/x.ini".
 */
#include "platform/system/files.h"

namespace platform {
std::string JoinProgramPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  std::string_view rest = name;
  while (!rest.empty() && (rest.front() == '\\' || rest.front() == '/')) rest.remove_prefix(1);
  if (out.empty() || (out.back() != '/' && out.back() != '\\')) out += '/';
  out += rest;
  return out;
}
}  // namespace platform
