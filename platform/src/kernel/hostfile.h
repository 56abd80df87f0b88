// Host files opened to be read or locked: the open never waits on a FIFO
// or a device, never makes one the controlling terminal, and keeps only a
// file of the kind asked for, so that a name given by mistake can neither
// hang a program nor flood it.
#pragma once

#include <sys/types.h>

#include <string>

namespace pm::kernel {

// A descriptor, closed when it goes out of scope.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    int Release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset(int fd = -1);

  private:
    int fd_;
};

enum class HostOpen { Opened, Missing, Denied, NotAFile, TooLarge };

struct HostFileKind {
    bool folderToo = false;  // a folder is kept as well as a regular file
    bool noFollow = false;   // a symbolic link of the name is refused
    off_t limit = -1;        // a larger regular file is refused; -1: any size
};

struct HostFile {
    HostOpen result = HostOpen::Missing;
    Descriptor fd;  // open for reading when result is Opened
    off_t size = 0;
};

HostFile OpenHostFile(const std::string& path, const HostFileKind& kind = {});

}  // namespace pm::kernel
