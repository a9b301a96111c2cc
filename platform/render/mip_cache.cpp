/*
 * Keeps generated mip levels on disk under a name hashed from the base picture. A caller makes an
 * Entry once with EntryFor, tries Find, and after a miss generates the levels and passes the same
 * Entry to Store. The name hash covers the magic, the driver text, the base size and layout, and
 * every pixel, so a change to any of them gives another file. Find accepts a file only when its
 * size is exactly the header plus MipLevelBytes and its header equals one rebuilt from the levels
 * it read. Store writes that same header ahead of the levels.
 */
#include "platform/render/mip_cache.h"

#include "platform/system/whole_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>

#include "platform/system/debug_log.h"
#include "platform/system/file_replace.h"

namespace platform::gl {
namespace {
// Part of both the name key and the header, so changing it gives every file a new name and makes
// old files fail the header check.
constexpr char kMagic[8] = {'T', 'S', 'M', 'I', 'P', '0', '0', '1'};
constexpr QCryptographicHash::Algorithm kHash = QCryptographicHash::Blake2b_256;
constexpr int kHashBytes = 32;

// Copied to and from the file and compared as raw bytes, so its layout is the file's layout.
struct Header {
  char magic[8];
  uint32_t width, height, levels;
  uint8_t hash[kHashBytes];
};

QByteArray HashOf(const uint8_t* data, size_t size) {
  return QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), kHash);
}

Header HeaderFor(int width, int height, const std::vector<uint8_t>& levels) {
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.width = uint32_t(width);
  h.height = uint32_t(height);
  h.levels = uint32_t(MipLevelSizes(width, height).size());
  const QByteArray hash = HashOf(levels.data(), levels.size());
  std::memcpy(h.hash, hash.constData(), kHashBytes);
  return h;
}
}  // namespace

// Example: a 5 x 3 base gives 2 x 1 and then 1 x 1; a 1 x 1 or non-positive base gives no levels.
std::vector<QSize> MipLevelSizes(int width, int height) {
  std::vector<QSize> sizes;
  if (width <= 0 || height <= 0) return sizes;
  while (width > 1 || height > 1) {
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
    sizes.emplace_back(width, height);
  }
  return sizes;
}

// For 5 x 3 that is 2*1*4 + 1*1*4 = 12 bytes; zero means there are no levels to keep.
size_t MipLevelBytes(int width, int height) {
  size_t bytes = 0;
  for (QSize s : MipLevelSizes(width, height)) bytes += size_t(s.width()) * size_t(s.height()) * 4;
  return bytes;
}

MipLevelCache::MipLevelCache(std::string folder, std::string driver)
    : folder_(std::move(folder)), driver_(std::move(driver)) {}

MipLevelCache::Entry MipLevelCache::EntryFor(const uint8_t* pixels, int width, int height, uint32_t layout) const {
  QCryptographicHash key(kHash);
  key.addData(QByteArrayView(kMagic, sizeof kMagic));
  key.addData(QByteArrayView(driver_.data(), qsizetype(driver_.size()) + 1));  // with its end
  const uint32_t shape[3] = {uint32_t(width), uint32_t(height), layout};
  key.addData(QByteArrayView(reinterpret_cast<const char*>(shape), sizeof shape));
  // Reads width * height * 4 bytes from pixels, so the buffer must hold at least that many.
  key.addData(QByteArrayView(reinterpret_cast<const char*>(pixels), qsizetype(width) * height * 4));
  return {folder_ + "/" + key.result().toHex().toStdString() + ".mip", width, height};
}

std::optional<std::vector<uint8_t>> MipLevelCache::Find(const Entry& entry) const {
  const size_t bytes = MipLevelBytes(entry.width, entry.height);
  if (bytes == 0) return std::nullopt;
  // Only a regular file of the size kept is read: a folder, pipe or device in its place is
  // passed over (a pipe would keep the start waiting).
  const BoundedFile file = ReadRegularFile(entry.path, sizeof(Header) + bytes);
  if (file.problem == BoundedFile::Problem::Missing) return std::nullopt;  // not kept yet: the usual first run
  Header h{};
  std::vector<uint8_t> levels(bytes);
  // A file shorter or longer than expected is treated as damaged, the same as a hash mismatch.
  const bool whole = file.bytes && file.bytes->size() == sizeof h + bytes;
  if (whole) {
    std::memcpy(&h, file.bytes->data(), sizeof h);
    std::memcpy(levels.data(), file.bytes->data() + sizeof h, bytes);
  }
  const Header expected = whole ? HeaderFor(entry.width, entry.height, levels) : Header{};
  if (!whole || std::memcmp(&h, &expected, sizeof h) != 0) {
    platform::DebugSkip("mip levels", entry.path + (file.bytes ? " is damaged" : " " + file.Why()) + "; the levels are made anew");
    return std::nullopt;
  }
  return levels;
}

bool MipLevelCache::Store(const Entry& entry, const std::vector<uint8_t>& levels) const {
  // Only levels of exactly the expected length are written, so Find can accept them later.
  if (levels.size() != MipLevelBytes(entry.width, entry.height) || levels.empty()) return false;
  const Header h = HeaderFor(entry.width, entry.height, levels);
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  bytes.append(reinterpret_cast<const char*>(levels.data()), levels.size());
  const bool written = QDir().mkpath(QString::fromStdString(folder_)) && platform::ReplaceFile(entry.path, bytes);
  if (!written) platform::DebugSkip("mip levels", "cannot keep them in " + folder_);
  return written;
}
}  // namespace platform::gl
