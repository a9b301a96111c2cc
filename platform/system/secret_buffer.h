// Text that must not outlive its use (a typed password, PAM's answer): fixed storage that is
// kept out of swap and wiped when cleared or destroyed.
#pragma once
#include <cstddef>

namespace platform {

class SecretBuffer {
 public:
  static constexpr size_t kCapacity = 512;  // bytes, the terminating zero included
  SecretBuffer();
  ~SecretBuffer();
  SecretBuffer(const SecretBuffer&) = delete;
  SecretBuffer& operator=(const SecretBuffer&) = delete;
  // Appends n bytes; false (and nothing appended) when they do not fit.
  bool Append(const char* utf8, size_t n);
  // Removes the last UTF-8 character, however many bytes it has.
  void RemoveLastCharacter();
  void Clear();
  // Takes the other's text, wiping it there.
  void TakeFrom(SecretBuffer& other);
  const char* c_str() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The number of UTF-8 characters held.
  size_t Characters() const;

 private:
  char data_[kCapacity];
  size_t size_ = 0;
};
}  // namespace platform
