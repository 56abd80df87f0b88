// The drive table: drive letters mapped to host folders.
#pragma once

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

// The per-user folder of drives that a program names at start-up.
struct UserDrives {
    std::string userFolder;  // below the user's data folder
    std::string bootFile;
    PFNBOOTTEXT bootText = nullptr;
    std::string moreDrives;                 // letters of the drives made with the boot drive
    std::string (*dataFolder)() = nullptr;  // the user's data folder
};
// Builds the table again, from PM_DRIVES or from the user's folder, and
// hands a table of the user's folder on to the programs this one starts.
// Returns why the settings were refused, with no drive mapped, or "".
std::string SetUpDrives(const UserDrives& user);

}  // namespace pm::kernel
