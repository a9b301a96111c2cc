/*
 * Keeps linked program binaries on disk under a name hashed from the driver text and both shader
 * sources. A caller takes the path from PathFor, tries Find, and after a miss links the program
 * and passes the binary to Store with that path. Each file is a header followed by the binary; the
 * header holds the magic, the binary format, the length, and a hash over the format and bytes.
 * Find rebuilds that header from what it read and drops the file when any byte differs.
 */
#include "platform/render/program_cache.h"

#include "platform/system/whole_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <cstring>

#include "platform/system/debug_log.h"
#include "platform/system/file_replace.h"

namespace platform::gl {
namespace {
constexpr char kMagic[8] = {'T', 'S', 'P', 'R', 'G', '0', '0', '1'};
constexpr QCryptographicHash::Algorithm kHash = QCryptographicHash::Blake2b_256;
constexpr int kHashBytes = 32;
// Bounds both what Find reads and what Store writes, so a stored binary is never rejected for its
// size.
constexpr uint32_t kLargestBinary = 16u << 20;  // far above any program of ours

struct Header {
  char magic[8];
  uint32_t format, length;
  uint8_t hash[kHashBytes];
};

Header HeaderFor(const ProgramBinary& binary) {
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.format = binary.format;
  h.length = uint32_t(binary.bytes.size());
  QCryptographicHash hash(kHash);  // of the format and the bytes: a format alone is no proof
  hash.addData(QByteArrayView(reinterpret_cast<const char*>(&h.format), sizeof h.format));
  hash.addData(QByteArrayView(reinterpret_cast<const char*>(binary.bytes.data()), qsizetype(binary.bytes.size())));
  std::memcpy(h.hash, hash.result().constData(), kHashBytes);
  return h;
}

// Example: the sources "ab", "c" and "a", "bc" would hash alike without the end; with it they
// differ.
void AddWithEnd(QCryptographicHash& key, const std::string& text) {
  key.addData(QByteArrayView(text.data(), qsizetype(text.size()) + 1));  // the end keeps texts apart
}
}  // namespace

ProgramBinaryCache::ProgramBinaryCache(std::string folder, std::string driver)
    : folder_(std::move(folder)), driver_(std::move(driver)) {}

std::string ProgramBinaryCache::PathFor(const std::string& vertexSource, const std::string& fragmentSource) const {
  QCryptographicHash key(kHash);
  key.addData(QByteArrayView(kMagic, sizeof kMagic));
  AddWithEnd(key, driver_);
  AddWithEnd(key, vertexSource);
  AddWithEnd(key, fragmentSource);
  return folder_ + "/" + key.result().toHex().toStdString() + ".program";
}

std::optional<ProgramBinary> ProgramBinaryCache::Find(const std::string& path) const {
  // Only a regular file no larger than a kept binary is read: a folder, pipe or device in
  // its place is passed over.
  const BoundedFile file = ReadRegularFile(path, sizeof(Header) + kLargestBinary);
  if (file.problem == BoundedFile::Problem::Missing) return std::nullopt;  // not kept yet: the usual first run
  Header h{};
  ProgramBinary binary;
  // At least a whole header is needed before its length can be read.
  bool whole = file.bytes && file.bytes->size() >= sizeof h;
  if (whole) {
    std::memcpy(&h, file.bytes->data(), sizeof h);
    // The stated length must be non-zero, within the limit, and equal to the bytes after the
    // header exactly.
    whole = h.length > 0 && h.length <= kLargestBinary && file.bytes->size() == sizeof h + h.length;
  }
  if (whole) {
    binary.format = h.format;
    binary.bytes.assign(file.bytes->begin() + long(sizeof h), file.bytes->end());
  }
  const Header expected = whole ? HeaderFor(binary) : Header{};
  if (!whole || std::memcmp(&h, &expected, sizeof h) != 0) {
    platform::DebugSkip("program binary", path + (file.bytes ? " is damaged" : " " + file.Why()) + "; the program is compiled anew");
    return std::nullopt;
  }
  return binary;
}

bool ProgramBinaryCache::Store(const std::string& path, const ProgramBinary& binary) const {
  // Refuses what Find would reject: an empty or oversized binary.
  if (binary.bytes.empty() || binary.bytes.size() > kLargestBinary) return false;
  const Header h = HeaderFor(binary);
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  bytes.append(reinterpret_cast<const char*>(binary.bytes.data()), binary.bytes.size());
  const bool written = QDir().mkpath(QString::fromStdString(folder_)) && platform::ReplaceFile(path, bytes);
  if (!written) platform::DebugSkip("program binary", "cannot keep it in " + folder_);
  return written;
}
}  // namespace platform::gl
