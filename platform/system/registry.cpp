/*
 * Provides a few registry calls on top of one text file. RegOpenKeyExA reads and parses the file
 * once and returns a heap RegistryKey that holds this snapshot. RegQueryValueExA looks values up
 * in the snapshot, and RegCloseKey deletes it. HKEY_CURRENT_USER points at a static key that is
 * never queried or deleted. WriteDwordValue works apart from open keys: it rereads the file, edits
 * it and replaces it whole, so keys opened before keep showing the old contents.
 */
#include "platform/system/registry.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/system/debug_log.h"
#include "platform/system/file_replace.h"
#include "platform/system/registry_file.h"
#include "platform/system/whole_file.h"

namespace platform {

struct RegistryKey {
  regfile::Document document;  // the file as it was when the key was opened
  std::string path;            // HKEY_CURRENT_USER\...
};

namespace {
// Only its address matters: it is what HKEY_CURRENT_USER points to, and the query and close calls
// refuse it.
RegistryKey currentUserRoot;
// Larger than any registry file of this program's: a file past it is not read.
constexpr size_t kLargestRegistryFile = 1 << 20;

// The registry file as it is now; nothing when there is none (or it cannot be read).
std::optional<regfile::Document> ReadRegistryFile() {
  const std::string path = RegistryFilePath();
  const BoundedFile file = ReadRegularFile(path, kLargestRegistryFile);
  if (!file.bytes) {
    if (file.problem != BoundedFile::Problem::Missing) DebugSkip("registry file", path + " " + file.Why());
    return std::nullopt;
  }
  return regfile::Parse(*file.bytes);
}
}  // namespace

const HKEY HKEY_CURRENT_USER = &currentUserRoot;

std::string RegistryFilePath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  // $XDG_CONFIG_HOME counts only when absolute, as the XDG base directory rules require; with HOME
  // unset too, the path becomes "/.config/tessarin/user.reg".
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : "") + "/.config";
  }
  return base + "/tessarin/user.reg";
}

int32_t RegOpenKeyExA(HKEY root, const std::string& subKey, uint32_t, uint32_t, HKEY* result) {
  if (result == nullptr) return ERROR_INVALID_HANDLE;
  *result = nullptr;
  // Only the current user's root is known; any other root fails.
  if (root != HKEY_CURRENT_USER) return ERROR_INVALID_HANDLE;
  std::optional<regfile::Document> document = ReadRegistryFile();
  // A missing or unreadable file and a missing key both give ERROR_FILE_NOT_FOUND.
  if (!document) return ERROR_FILE_NOT_FOUND;
  const std::string path = "HKEY_CURRENT_USER\\" + subKey;
  // Once the key is found, the parsed file moves into a new heap key, so its queries never touch
  // the disk again; the caller frees it with RegCloseKey.
  if (!regfile::KeyExists(*document, path)) return ERROR_FILE_NOT_FOUND;
  *result = new RegistryKey{std::move(*document), path};
  return ERROR_SUCCESS;
}

int32_t RegQueryValueExA(HKEY key, const std::string& valueName, uint32_t*, uint32_t* type, uint8_t* data, uint32_t* size) {
  // The root is not an opened key, so it holds no document to query.
  if (key == nullptr || key == HKEY_CURRENT_USER) return ERROR_INVALID_HANDLE;
  const regfile::Lookup found = regfile::Find(key->document, key->path, valueName);
  if (found.result == regfile::Lookup::Result::Absent) return ERROR_FILE_NOT_FOUND;
  if (found.result == regfile::Lookup::Result::Unreadable) {
    DebugSkip("registry file", RegistryFilePath() + ", line " + std::to_string(found.line) + ": the value " + valueName +
                                   " cannot be read");
    return ERROR_INVALID_DATA;
  }
  const regfile::Value& v = found.value;
  if (type != nullptr) *type = v.type;
  if (data != nullptr) {
    if (size == nullptr) return ERROR_INVALID_HANDLE;
    // Too small a buffer copies nothing and reports the size needed: a REG_SZ "ab" needs 3.
    if (*size < v.data.size()) {
      *size = uint32_t(v.data.size());
      return ERROR_MORE_DATA;
    }
    std::memcpy(data, v.data.data(), v.data.size());
  }
  // With data null, this is how a caller learns the size to allocate.
  if (size != nullptr) *size = uint32_t(v.data.size());
  return ERROR_SUCCESS;
}

bool WriteDwordValue(const std::string& subKey, const std::string& valueName, uint32_t value) {
  namespace fs = std::filesystem;
  const std::string path = RegistryFilePath();
  const BoundedFile file = ReadRegularFile(path, kLargestRegistryFile);
  // A missing file starts from an empty document; any other read problem returns false.
  if (!file.bytes && file.problem != BoundedFile::Problem::Missing) return false;  // never write over what was not read
  regfile::Document document = regfile::Parse(file.bytes.value_or(""));
  regfile::SetDword(document, "HKEY_CURRENT_USER\\" + subKey, valueName, value);
  std::error_code error;
  // A failure here is not checked; the result is what the replace returns.
  fs::create_directories(fs::path(path).parent_path(), error);
  return ReplaceFileKeepingLink(path, regfile::Serialize(document));
}

int32_t RegCloseKey(HKEY key) {
  // The static root is refused, so it is never deleted.
  if (key == nullptr || key == HKEY_CURRENT_USER) return ERROR_INVALID_HANDLE;
  delete key;
  return ERROR_SUCCESS;
}
}  // namespace platform
