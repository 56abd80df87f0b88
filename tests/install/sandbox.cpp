/*
 * Builds the throwaway world that the installer tests run in and works out what they should find
 * there. A Sandbox holds a copy of the demo kit and folders that act as drives c, d and e, with a
 * known CONFIG.SYS on the boot drive. MergedInTurn computes the expected text after any series of
 * installations from two tables, independently of the program. The fake extractor only logs its
 * arguments; ExtractorCalls reads that log back, and CallLine gives the same format for
 * comparison.
 */
#include "sandbox.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// Some path lines end with a semicolon and others do not, so both ways of appending are covered.
const char kConfigSys[] =
    "LIBPATH=.;C:\\OS2\\DLL;C:\\;\r\n"
    "SET PATH=C:\\OS2;C:\\OS2\\SYSTEM;C:\\;\r\n"
    "SET DPATH=C:\\OS2;C:\\OS2\\SYSTEM\r\n"
    "SET PROMPT=$i[$p]\r\n"
    "SET BOOKSHELF=C:\\OS2\\BOOK\r\n"
    "FILES=20\r\n";

namespace {

// The lines of kConfigSys that the path directives extend, and by what.
struct Extended {
    const char* line;
    // Null for a line that no merge changes; X is the place of the drive letter.
    const char* added;
};
// Must repeat kConfigSys line by line and in order: with no letters, MergedInTurn has to give
// exactly that text.
const Extended kExtended[] = {
    {"LIBPATH=.;C:\\OS2\\DLL;C:\\;", "X:\\vok\\dll"},
    {"SET PATH=C:\\OS2;C:\\OS2\\SYSTEM;C:\\;", "X:\\vok\\bin"},
    {"SET DPATH=C:\\OS2;C:\\OS2\\SYSTEM", "X:\\vok\\msg"},
    {"SET PROMPT=$i[$p]", nullptr},
    {"SET BOOKSHELF=C:\\OS2\\BOOK", "X:\\vok\\book"},
    {"FILES=20", nullptr},
};

const char* const kAddedLines[] = {
    "REM ----------------------------------------",
    "REM VOK development kit, added by its installer",
    "REM ----------------------------------------",
    "SET VOK_HOME=X:/vok",
    "SET VOK_INCLUDE=X:/vok/include;X:/vok/include/window/api",
    "SET VOK_LIB=X:/vok/lib",
    "SET VOK_HELP=X:/vok/help",
    "SET VOK_TMP=X:/vok/tmp",
    "SET VOK_SAMPLES=X:/vok/samples",
    "SET VOK_TOOLS=X:/vok/tools",
    "SET VOK_MSG=X:/vok/msg",
    "SET VOK_OPTIONS=-O2 -W3",
    "SET VOK_MEMORY=flat",
    "SET VOK_CODEPAGE=850",
    "SET VOK_LANG=en",
};

// Replaces every capital X, so the texts in the tables may use that letter for the drive only.
std::string WithDrive(std::string text, char letter) {
    for (char& c : text) {
        if (c == 'X') {
            c = letter;
        }
    }
    return text;
}

}  // namespace

// For "de", LIBPATH ends in C:\;d:\vok\dll;e:\vok\dll: the line already ends with a semicolon, so
// none is added before d, but one is before e. The added lines follow at the end, a whole block
// for each letter.
std::string MergedInTurn(const std::string& letters) {
    std::string text;
    for (const Extended& e : kExtended) {
        text += e.line;
        for (char letter : letters) {
            if (!e.added) {
                break;
            }
            if (text.back() != ';') {
                text += ";";
            }
            text += WithDrive(e.added, letter);
        }
        text += "\r\n";
    }
    for (char letter : letters) {
        for (const char* line : kAddedLines) {
            text += WithDrive(line, letter) + "\r\n";
        }
    }
    return text;
}

std::string Merged(char letter, int times) {
    // Merged('d', 2) is MergedInTurn("dd"): a repeated installation adds everything again.
    return MergedInTurn(std::string(times, letter));
}

std::vector<std::string> RequiredArchives() {
    return {"vokrtlib.zip", "vokcc.zip",  "vokcpp.zip", "voklink.zip",
            "vokhdr.zip",   "voklib.zip", "vokdll.zip"};
}

// Seven required and five optional archives, twelve in all, in the order in which the extractor is
// expected to get them.
std::vector<std::string> DefaultArchives() {
    std::vector<std::string> archives = RequiredArchives();
    for (const char* optional :
         {"vokdoc.zip", "vokdlib.zip", "voksmp1.zip", "vokdbg.zip", "vokmake.zip"}) {
        archives.push_back(optional);
    }
    return archives;
}

Sandbox::Sandbox() {
    kit = root_ / "kit";
    fs::copy(DEMO_KIT, kit);
    for (char letter : {'c', 'd', 'e'}) {
        fs::create_directories(drive(letter));
    }
    WriteFile(configSys(), kConfigSys);
    // An old time stamp, so that any rewrite shows.
    fs::last_write_time(configSys(), fs::last_write_time(configSys()) - std::chrono::hours(48));
}

std::string Sandbox::drive(char letter) const {
    return root_ / "drives/" + letter;
}

std::vector<std::string> Sandbox::environment() const {
    return {"PM_DRIVES=c=" + drive('c') + ";d=" + drive('d') + ";e=" + drive('e'),
            "PM_BOOTDRIVE=c"};
}

std::string CopyOfProgram(const Sandbox& box, const std::string& program) {
    std::string bin = box.kit + "/../bin";
    fs::create_directories(bin);
    std::string copy = bin + "/" + fs::path(program).filename().string();
    if (!Exists(copy)) {  // a copy that runs cannot be written again
        fs::copy_file(program, copy);
    }
    return copy;
}

// Writes a shell script that logs each call as one line of bracketed arguments in its working
// folder. With failing set, calls for other archives end with 0; status "kill" makes the script
// end by a signal.
void WriteFakeExtractor(const std::string& folder, const std::string& status, double seconds,
                        const std::string& failing) {
    std::string path = folder + "/unzip.exe";
    std::string script =
        "#!/bin/sh\n"
        "for a in \"$@\"; do printf '[%s]' \"$a\"; done >>unzip.log\n"
        "echo >>unzip.log\n"
        "sleep " +
        std::to_string(seconds) + "\n";
    if (!failing.empty()) {
        script += "[ \"$1\" = '" + failing + "' ] || exit 0\n";
    }
    script += status == "kill" ? "kill -9 $$\n" : "exit " + status + "\n";
    WriteFile(path, script);
    fs::permissions(path, fs::perms::owner_all);
}

std::vector<std::string> ExtractorCalls(const std::string& folder) {
    std::vector<std::string> calls;
    // No log means that the extractor was never called, which gives an empty list.
    std::istringstream in(Exists(folder + "/unzip.log") ? ReadFile(folder + "/unzip.log") : "");
    for (std::string line; std::getline(in, line);) {
        calls.push_back(line);
    }
    return calls;
}

std::string CallLine(const std::string& archive, const std::string& dir) {
    return "[" + archive + "][-d][" + dir + "]";
}

std::string ReadFile(const std::string& path) {
    // Binary, so that CR LF line ends are compared as they are. A file that cannot be opened reads
    // as empty.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool Exists(const std::string& path) {
    struct stat info;
    // lstat does not follow links, so a link counts as present even if its target is missing.
    return lstat(path.c_str(), &info) == 0;
}
