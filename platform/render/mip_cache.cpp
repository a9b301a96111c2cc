#include "platform/render/mip_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>

#include "platform/system/debug_log.h"
#include "platform/system/file_replace.h"

namespace platform::gl {
namespace {
constexpr char kMagic[8] = {'T', 'S', 'M', 'I', 'P', '0', '0', '1'};
constexpr QCryptographicHash::Algorithm kHash = QCryptographicHash::Blake2b_256;
constexpr int kHashBytes = 32;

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
  key.addData(QByteArrayView(reinterpret_cast<const char*>(pixels), qsizetype(width) * height * 4));
  return {folder_ + "/" + key.result().toHex().toStdString() + ".mip", width, height};
}

std::optional<std::vector<uint8_t>> MipLevelCache::Find(const Entry& entry) const {
  const size_t bytes = MipLevelBytes(entry.width, entry.height);
  if (bytes == 0) return std::nullopt;
  QFile file(QString::fromStdString(entry.path));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;  // not kept yet: the usual first run
  Header h{};
  std::vector<uint8_t> levels(bytes);
  const bool whole = file.size() == qint64(sizeof h + bytes) &&
                     file.read(reinterpret_cast<char*>(&h), sizeof h) == qint64(sizeof h) &&
                     file.read(reinterpret_cast<char*>(levels.data()), qint64(bytes)) == qint64(bytes);
  const Header expected = whole ? HeaderFor(entry.width, entry.height, levels) : Header{};
  if (!whole || std::memcmp(&h, &expected, sizeof h) != 0) {
    platform::DebugSkip("mip levels", file.fileName().toStdString() + " is damaged; the levels are made anew");
    return std::nullopt;
  }
  return levels;
}

bool MipLevelCache::Store(const Entry& entry, const std::vector<uint8_t>& levels) const {
  if (levels.size() != MipLevelBytes(entry.width, entry.height) || levels.empty()) return false;
  const Header h = HeaderFor(entry.width, entry.height, levels);
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  bytes.append(reinterpret_cast<const char*>(levels.data()), levels.size());
  const bool written = QDir().mkpath(QString::fromStdString(folder_)) && platform::ReplaceFile(entry.path, bytes);
  if (!written) platform::DebugSkip("mip levels", "cannot keep them in " + folder_);
  return written;
}
}  // namespace platform::gl
