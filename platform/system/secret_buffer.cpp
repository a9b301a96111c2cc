#include "platform/system/secret_buffer.h"

#include <sys/mman.h>

#include <cstring>

namespace platform {

SecretBuffer::SecretBuffer() {
  // Kept in memory: a page of a password must never reach the swap. Failing is not fatal (the
  // limit of locked memory may be reached); the text is still wiped after use.
  mlock(data_, sizeof data_);
  explicit_bzero(data_, sizeof data_);
}

SecretBuffer::~SecretBuffer() {
  Clear();
  // No munlock: the page may hold another buffer that must stay locked.
}

bool SecretBuffer::Append(const char* utf8, size_t n) {
  if (size_ + n + 1 > kCapacity) return false;
  std::memcpy(data_ + size_, utf8, n);
  size_ += n;
  data_[size_] = '\0';
  return true;
}

void SecretBuffer::RemoveLastCharacter() {
  while (size_ > 0) {
    unsigned char c = static_cast<unsigned char>(data_[--size_]);
    data_[size_] = '\0';
    if ((c & 0xC0) != 0x80) break;  // stop at the first byte of a UTF-8 character
  }
}

void SecretBuffer::Clear() {
  explicit_bzero(data_, sizeof data_);
  size_ = 0;
}

void SecretBuffer::TakeFrom(SecretBuffer& other) {
  Clear();
  std::memcpy(data_, other.data_, other.size_);
  size_ = other.size_;
  data_[size_] = '\0';
  other.Clear();
}

size_t SecretBuffer::Characters() const {
  size_t n = 0;
  for (size_t i = 0; i < size_; ++i) n += (static_cast<unsigned char>(data_[i]) & 0xC0) != 0x80;
  return n;
}
}  // namespace platform
