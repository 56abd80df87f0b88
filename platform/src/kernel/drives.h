// The drive table: drive letters mapped to host folders.
#pragma once

#include <string>

#include "pm/types.h"

namespace pm::kernel {

constexpr ULONG kDriveCount = 26;  // A: = 1 ... Z: = 26

// 1 for a or A, ... 26 for z or Z; 0 for anything else.
ULONG DriveFromLetter(char letter);
// The host folder of a drive, or "" when the drive is not mapped.
std::string DriveFolder(ULONG drive);
ULONG BootDrive();
ULONG CurrentDrive();
void SetCurrentDrive(ULONG drive);
// Bit 0 for A:, bit 1 for B:, ... for every mapped drive.
ULONG MappedDrives();

}  // namespace pm::kernel
