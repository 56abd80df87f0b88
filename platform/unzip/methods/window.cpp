#include "window.h"

#include <algorithm>

namespace unzip {

namespace {
// Bytes decoded between two writes to the sink, and between two moves of
// the history to the buffer's front; a smaller entry needs no more than its
// size, and never moves it.
constexpr size_t kRun = 4 * Window::kMaxMatch;

size_t RunFor(uint64_t size) {
    return static_cast<size_t>(std::clamp<uint64_t>(size, 1, kRun));
}
}  // namespace

Window::Window(ByteSink& sink, size_t history, uint64_t size)
    : sink_(sink),
      history_(history),
      capacity_(history + RunFor(size)),
      buffer_(new uint8_t[capacity_ + kSlack]),
      start_(history),
      next_(history),
      end_(capacity_),
      left_(size) {
    std::memset(buffer_.get(), 0, history_);
}

uint8_t* Window::Room(size_t max, size_t& room) {
    if (next_ == end_) {
        Slide();
    }
    room = std::min<uint64_t>({max, end_ - next_, left_});
    return buffer_.get() + next_;
}

void Window::Flush() {
    if (next_ > start_) {
        sink_.Write(buffer_.get() + start_, next_ - start_);
        produced_ += next_ - start_;
        start_ = next_;
    }
}

void Window::Slide() {
    Flush();
    std::memmove(buffer_.get(), buffer_.get() + next_ - history_, history_);
    next_ = history_;
    start_ = history_;
}

}  // namespace unzip
