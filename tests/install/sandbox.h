// A demo kit and a sandbox of drives for one test, and running the real
// program in it.
#pragma once

#include <string>
#include <vector>

#include "process.h"
#include "scopedenv.h"
#include "tempdir.h"

// The kit folder (a fresh copy of the demo kit's archives) and the drives
// C: (boot drive, with a CONFIG.SYS of the test's own), D: and E:.
class Sandbox {
  public:
    Sandbox();
    std::string kit;
    std::string drive(char letter) const;  // the host folder of a drive
    std::string configSys() const { return drive('c') + "/CONFIG.SYS"; }
    std::string configVok() const { return drive('c') + "/config.vok"; }
    // PM_DRIVES and PM_BOOTDRIVE for the program.
    std::vector<std::string> environment() const;

  private:
    TempDir root_{"vok-install"};
};

// The original CONFIG.SYS of every sandbox.
extern const char kConfigSys[];
// kConfigSys merged `times` times for the directory "X:\" of this letter.
std::string Merged(char letter, int times);
// kConfigSys merged for the directory of each letter in turn.
std::string MergedInTurn(const std::string& letters);

// Archives in the order of an installation of the built-in script.
std::vector<std::string> RequiredArchives();
std::vector<std::string> DefaultArchives();  // required, then the default optional ones

// A copy of the program in a folder bin/ of its own beside the kit, where a
// fake extractor may be put: programs look for unzip.exe beside themselves,
// never in the folder they are started in. The copy is made once.
std::string CopyOfProgram(const Sandbox& box, const std::string& program);

// A fake extractor in the folder: it appends its arguments, each in [], as
// one line to unzip.log in its current folder, sleeps, and ends with the status ("kill" ends
// it by a signal); with a failing archive named, only for that archive.
void WriteFakeExtractor(const std::string& folder, const std::string& status, double seconds = 0,
                        const std::string& failing = "");
// One line per call of the fake extractor.
std::vector<std::string> ExtractorCalls(const std::string& folder);
std::string CallLine(const std::string& archive, const std::string& dir);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
