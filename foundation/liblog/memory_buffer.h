#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

namespace liblog::details {

// Characters appended in place; growing is the concrete buffer's business.
class Buffer {
 public:
  virtual ~Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  void append(const char* data, std::size_t size) {
    if (size == 0) return;
    if (size_ + size > capacity_) grow(size_ + size);
    std::memcpy(ptr_ + size_, data, size);
    size_ += size;
  }
  const char* data() const { return ptr_; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }

 protected:
  Buffer(char* ptr, std::size_t capacity) : ptr_(ptr), capacity_(capacity) {}
  virtual void grow(std::size_t needed) = 0;

  char* ptr_;
  std::size_t size_ = 0;
  std::size_t capacity_;
};

// Up to N characters inside itself, then heap storage of the larger of one and
// a half times the capacity and the size needed.
template <std::size_t N>
class MemoryBuffer : public Buffer {
 public:
  MemoryBuffer() : Buffer(store_, N) {}

 protected:
  void grow(std::size_t needed) override {
    std::size_t capacity = capacity_ + capacity_ / 2;
    if (capacity < needed) capacity = needed;
    auto heap = std::make_unique<char[]>(capacity);
    std::memcpy(heap.get(), ptr_, size_);
    heap_ = std::move(heap);
    ptr_ = heap_.get();
    capacity_ = capacity;
  }

 private:
  char store_[N];
  std::unique_ptr<char[]> heap_;
};

}  // namespace liblog::details
