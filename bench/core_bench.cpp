// The core's figures: reading the setup script, loading and saving
// CONFIG.SYS files of growing size against plain streams, and merging the
// built-in directives into them.
//
// The files live in the folders named by VOK_BENCH_DIRS ("label=folder"
// pairs separated by ";"), by default the working folder, so that the same
// run shows the figures on more than one file system.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/package.h"
#include "config/config.h"
#include "resources/setup_script.h"

namespace {

const int kLineCounts[] = {1000, 10000, 100000};

// The program's document is one global; a fresh one stands for a fresh
// start of the program.
void ResetDocument() {
    cfg.~ConfigSys();
    new (&cfg) ConfigSys();
}

std::vector<char> ScriptCopy() {
    return std::vector<char>(kSetupScript, kSetupScript + kSetupScriptSize);
}

void LoadBuiltInDirectives() {
    ResetDocument();
    std::vector<char> script = ScriptCopy();
    Packages packages;
    packages.LoadPackages(script.data(), static_cast<ulong32>(script.size()));
}

// Lines of the kinds a long CONFIG.SYS holds, 20 to 80 characters long. The
// keys the built-in directives extend come last, so that every extension
// walks the whole file.
std::string GeneratedConfigSys(int lines) {
    static const char* const kStems[] = {"DEVICE=C:\\OS2\\BOOT\\", "REM ",     "SET ",
                                         "RUN=C:\\OS2\\SYSTEM\\",  "BASEDEV=", "IFS=C:\\OS2\\",
                                         "CALL=C:\\TOOLS\\"};
    std::mt19937 random(lines);
    std::uniform_int_distribution<int> stem(0, std::size(kStems) - 1);
    std::uniform_int_distribution<int> length(10, 60);
    std::uniform_int_distribution<int> letter(0, 25);
    std::string text;
    for (int i = 0; i < lines - 4; ++i) {
        text += kStems[stem(random)];
        for (int n = length(random); n > 0; --n) {
            text += static_cast<char>('A' + letter(random));
        }
        text += "\r\n";
    }
    text +=
        "LIBPATH=.;C:\\OS2\\DLL;C:\\OS2\\MDOS;C:\\;\r\n"
        "SET PATH=C:\\OS2;C:\\OS2\\SYSTEM;C:\\OS2\\APPS;C:\\;\r\n"
        "SET DPATH=C:\\OS2;C:\\OS2\\SYSTEM;C:\\OS2\\APPS;C:\\;\r\n"
        "SET BOOKSHELF=C:\\OS2\\BOOK;\r\n";
    return text;
}

std::string ReadAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Folder {
    std::string label;
    std::string path;
};

std::vector<Folder> FoldersFromEnvironment() {
    const char* spec = std::getenv("VOK_BENCH_DIRS");
    std::vector<Folder> folders;
    std::stringstream pairs(spec && *spec ? spec : "cwd=.");
    std::string pair;
    while (std::getline(pairs, pair, ';')) {
        std::size_t equals = pair.find('=');
        if (equals != std::string::npos) {
            folders.push_back({pair.substr(0, equals), pair.substr(equals + 1)});
        }
    }
    return folders;
}

std::string InputFile(const Folder& folder, int lines) {
    std::string name = folder.path + "/bench-" + std::to_string(lines) + ".sys";
    std::ofstream(name, std::ios::binary) << GeneratedConfigSys(lines);
    return name;
}

void CountBytes(benchmark::State& state, const std::string& input) {
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(ReadAll(input).size()));
}

void LoadPackages(benchmark::State& state) {
    std::vector<char> script = ScriptCopy();
    int sinceReset = 0;
    for (auto _ : state) {
        Packages packages;
        packages.LoadPackages(script.data(), static_cast<ulong32>(script.size()));
        benchmark::DoNotOptimize(packages.GetTotalSize());
        // Each load appends the directives to the one document.
        if (++sinceReset == 1000) {
            state.PauseTiming();
            ResetDocument();
            sinceReset = 0;
            state.ResumeTiming();
        }
    }
    ResetDocument();
}

void LoadThenSave(benchmark::State& state, const std::string& input, const std::string& output) {
    std::vector<char> in(input.begin(), input.end());
    in.push_back('\0');
    std::vector<char> out(output.begin(), output.end());
    out.push_back('\0');
    for (auto _ : state) {
        ConfigSys document;
        if (document.Load(in.data()) != 0 || document.Save(out.data()) != 0) {
            state.SkipWithError("Load or Save failed");
            break;
        }
    }
    CountBytes(state, input);
}

// The two halves of LoadThenSave, to show where its time goes.
void LoadOnly(benchmark::State& state, const std::string& input) {
    std::vector<char> in(input.begin(), input.end());
    in.push_back('\0');
    for (auto _ : state) {
        ConfigSys document;
        if (document.Load(in.data()) != 0) {
            state.SkipWithError("Load failed");
            break;
        }
    }
    CountBytes(state, input);
}

void SaveOnly(benchmark::State& state, const std::string& input, const std::string& output) {
    std::vector<char> in(input.begin(), input.end());
    in.push_back('\0');
    std::vector<char> out(output.begin(), output.end());
    out.push_back('\0');
    ConfigSys document;
    document.Load(in.data());
    for (auto _ : state) {
        if (document.Save(out.data()) != 0) {
            state.SkipWithError("Save failed");
            break;
        }
    }
    CountBytes(state, input);
}

void StreamsReadThenWrite(benchmark::State& state, const std::string& input,
                          const std::string& output) {
    for (auto _ : state) {
        std::string bytes = ReadAll(input);
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            state.SkipWithError("writing failed");
            break;
        }
    }
    CountBytes(state, input);
}

void Modify(benchmark::State& state, const std::string& input) {
    LoadBuiltInDirectives();
    std::vector<char> in(input.begin(), input.end());
    in.push_back('\0');
    char dir[] = "D:\\";
    for (auto _ : state) {
        state.PauseTiming();
        cfg.Load(in.data());
        state.ResumeTiming();
        cfg.Modify(dir);
    }
    ResetDocument();
}

// Wall time throughout, since Save waits for the disk. Load reads from the
// page cache and Modify works in memory, so they run on the first folder's
// files only.
void RegisterAll() {
    benchmark::RegisterBenchmark("LoadPackages", LoadPackages)->UseRealTime();
    std::vector<Folder> folders = FoldersFromEnvironment();
    for (const Folder& folder : folders) {
        for (int lines : kLineCounts) {
            std::string input = InputFile(folder, lines);
            std::string output = folder.path + "/bench-out.sys";
            std::string suffix = "/" + folder.label + "/" + std::to_string(lines);
            benchmark::RegisterBenchmark(("LoadSave" + suffix).c_str(), LoadThenSave, input, output)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("Streams" + suffix).c_str(), StreamsReadThenWrite, input,
                                         output)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("Save" + suffix).c_str(), SaveOnly, input, output)
                ->UseRealTime();
            if (&folder == &folders.front()) {
                benchmark::RegisterBenchmark(("Load/" + std::to_string(lines)).c_str(), LoadOnly,
                                             input)
                    ->UseRealTime();
                benchmark::RegisterBenchmark(("Modify/" + std::to_string(lines)).c_str(), Modify,
                                             input)
                    ->UseRealTime();
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
