// The drive table: drive letters mapped to host folders.
#pragma once

#include <array>
#include <string>

#include "pm/dos.h"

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

// Where the start folder (the host working directory) lies: the innermost
// mapped drive whose folder holds it, and how many folders below that
// drive's root; drive 0 when no drive holds it.
struct StartPlace {
    ULONG drive = 0;
    size_t depth = 0;
};
StartPlace FindStartPlace();

using DriveFolders = std::array<std::string, kDriveCount>;

// The per-user folder of drives that a program names at start-up.
struct UserDrives {
    std::string userFolder;  // below the user's data folder
    std::string bootFile;
    PFNBOOTTEXT bootText = nullptr;
    std::string moreDrives;  // letters of the drives made with the boot drive
    // The drive folders found there (the boot drive's made where missing),
    // and the folder itself, for messages.
    DriveFolders (*scan)(const UserDrives& user, ULONG boot, std::string& root) = nullptr;
};
// Builds the table again, from PM_DRIVES or from the user's folder, and
// hands a table of the user's folder on to the programs this one starts.
// Returns why the settings were refused, with no drive mapped, or "".
std::string SetUpDrives(const UserDrives& user);

}  // namespace pm::kernel
