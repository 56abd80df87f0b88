// The decoded bytes of one entry: the history that matches copy from, and
// the bytes not yet handed to the sink. It produces no more than the
// entry's size; the decoders clip to Left().
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "methods.h"

namespace unzip {

class Window {
  public:
    // The longest match any method copies at once.
    static constexpr size_t kMaxMatch = 65538;

    // history: how far back a match may reach. The history starts as zeros,
    // which is what a reference before the first byte reads in the methods
    // that allow one.
    Window(ByteSink& sink, size_t history, uint64_t size);

    uint64_t Left() const { return left_; }
    uint64_t Produced() const { return produced_ + (next_ - start_); }

    void Put(uint8_t byte) {
        if (next_ == end_) {
            Slide();
        }
        buffer_[next_++] = byte;
        --left_;
    }
    // length <= kMaxMatch and <= Left(); distance 1 to the history's size.
    // A buffer smaller than kMaxMatch holds the whole entry, so the room
    // after a slide is enough.
    void Copy(size_t distance, size_t length) {
        if (end_ - next_ < length) {
            Slide();
        }
        uint8_t* to = buffer_.get() + next_;
        const uint8_t* from = to - distance;
        next_ += length;
        left_ -= length;
        if (distance >= 8) {
            // Whole words, each read before it is written over; the slack
            // after the end takes what the last one writes beyond length.
            for (size_t i = 0; i < length; i += 8) {
                std::memcpy(to + i, from + i, 8);
            }
        } else {
            for (size_t i = 0; i < length; ++i) {
                to[i] = from[i];
            }
        }
    }
    // Room for a run of bytes the caller writes itself: at least 1, at most
    // max, before it calls Wrote with the count.
    uint8_t* Room(size_t max, size_t& room);
    void Wrote(size_t count) {
        next_ += count;
        left_ -= count;
    }
    // The byte distance back (1 to the history's size).
    uint8_t Back(size_t distance) const { return buffer_[next_ - distance]; }

    // Hands what is left to the sink.
    void Flush();

  private:
    static constexpr size_t kSlack = 8;

    void Slide();

    ByteSink& sink_;
    size_t history_;
    size_t capacity_;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t start_;  // the first byte not yet handed to the sink
    size_t next_;
    size_t end_;
    uint64_t left_;
    uint64_t produced_ = 0;  // bytes handed to the sink
};

}  // namespace unzip
