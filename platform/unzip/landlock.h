// Confining the process's own writes with Landlock, where the kernel has it.
#pragma once

namespace unzip {

// From now on this process can create, write and remove files and folders
// only beneath the folder open on fd, can make no link, device, FIFO or
// socket anywhere, and can start no program. False (and no restriction)
// when the kernel has no Landlock.
bool RestrictWritesTo(int fd);

}  // namespace unzip
