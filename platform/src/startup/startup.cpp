// Runs before every static constructor of the program, so that the
// program, its objects and the platform all start in the folder given.
// glibc hands an ELF constructor the program's arguments.
#include "pm/startup.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The settings and statuses of the platform itself; the program adds its own.
const char kSettings[] =
    "Settings, from the environment:\n"
    "  PM_DRIVES     the drive table, letter=folder pairs separated by \";\"\n"
    "  PM_BOOTDRIVE  the boot drive's letter (default c)\n"
    "  PM_DRIVER     x11, sdl or headless (default: what the display offers)\n"
    "  PM_SCALE      screen pixels a side for each desktop pixel, 1 to 4\n"
    "  PM_DESKTOP    the desktop's size, WIDTHxHEIGHT (default 800x600)\n"
    "  PM_SCRIPT     a file of commands that drive the program\n"
    "  PM_FONT       a font file; PM_FONTSIZE its pixel size, 8 to 200\n"
    "  PM_ACCESSIBILITY  1: always shown to screen readers, 0: never (default: as the\n"
    "                desktop says)\n";

const char kStatuses[] =
    "Exit statuses:\n"
    "  0  the program ran and the user left it\n"
    "  1  the connection to the X display was lost\n"
    "  2  it could not start: an argument or a setting was refused, or no display\n"
    "  3  a PM_SCRIPT could not be read, did not parse, failed or was left unfinished;\n"
    "     or PM_FONT is no file\n";

// The status that kStatuses lists as 2, for a refused argument or setting.
const int kRefused = 2;

// The program's own pszStatuses comes straight after kStatuses, so its lines continue that list.
void PrintUsage(const PROGRAMINFO& p) {
    std::printf(
        "Usage: %s [FOLDER]\n"
        "       %s --help | --version\n"
        "%s\n"
        "It starts in FOLDER, %s; without one, in the current folder.\n\n"
        "%s\n%s%s",
        p.pszName, p.pszName, p.pszPurpose, p.pszFolder, kSettings, kStatuses, p.pszStatuses);
}

// Goes to stderr, so that a refusal does not mix with the output of --help or --version, and ends
// the program with status 2.
[[noreturn]] void Refuse(const PROGRAMINFO& p, const char* what, const char* argument) {
    std::fprintf(stderr, "%s: %s \"%s\"; %s --help tells what it takes\n", p.pszName, what,
                 argument, p.pszName);
    std::exit(kRefused);
}

void StartIn(const PROGRAMINFO& p, const char* folder) {
    // The current folder belongs to the whole process, so every relative path used later starts
    // from here.
    if (chdir(folder) != 0) {
        std::fprintf(stderr, "%s: cannot start in \"%s\": %s\n", p.pszName, folder,
                     std::strerror(errno));
        std::exit(kRefused);
    }
}

// "--" ends the options, so that a folder may begin with "-".
__attribute__((constructor(101))) void TakeCommandLine(int argc, char** argv, char**) {
    // Read before the program's static constructors have run, so ProgramInfo has to be
    // constant-initialised.
    const PROGRAMINFO& p = ProgramInfo;
    // The index of the folder argument: 1 normally, 2 after "--". With "-- -x" the folder is "-x";
    // with "-x" alone it is taken for an option.
    int first = argc > 1 && std::strcmp(argv[1], "--") == 0 ? 2 : 1;
    // Tested before the options, so "--help" followed by another word is refused too. For the
    // arguments "a b", argc is 3, first is 1 and "b" is the one named.
    if (argc - first > 1) {
        Refuse(p, "takes one folder at most, not also", argv[first + 1]);
    }
    // Covers a call without arguments (1 and 1) as well as a lone "--" (2 and 2); both stay in the
    // current folder.
    if (argc == first) {
        return;
    }
    const char* argument = argv[first];
    if (first == 1 && std::strcmp(argument, "--help") == 0) {
        PrintUsage(p);
        std::exit(0);
    }
    if (first == 1 && std::strcmp(argument, "--version") == 0) {
        std::printf("%s %s\n", p.pszName, p.pszVersion);
        std::exit(0);
    }
    // A lone "-" counts as an unknown option as well.
    if (first == 1 && argument[0] == '-') {
        Refuse(p, "has no option", argument);
    }
    StartIn(p, argument);
}

}  // namespace
