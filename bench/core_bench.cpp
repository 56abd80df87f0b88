// The core's figures, to show where the CONFIG.SYS update's time goes:
// reading the setup script, and loading, merging and saving CONFIG.SYS
// files of growing size.
//
// The files are named by VOK_BENCH_FILES ("lines=file" pairs separated by
// ";"); the saves go to VOK_BENCH_OUT (a folder, by default the working
// folder), on whatever file system it lies.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/package.h"
#include "config/config.h"
#include "resources/setup_script.h"

namespace {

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

// A name as the document's calls take it.
std::vector<char> Name(const std::string& path) {
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    return name;
}

struct Input {
    std::string lines;
    std::string path;
};

std::vector<Input> InputsFromEnvironment() {
    const char* spec = std::getenv("VOK_BENCH_FILES");
    std::vector<Input> inputs;
    std::stringstream pairs(spec ? spec : "");
    std::string pair;
    while (std::getline(pairs, pair, ';')) {
        std::size_t equals = pair.find('=');
        if (equals != std::string::npos) {
            inputs.push_back({pair.substr(0, equals), pair.substr(equals + 1)});
        }
    }
    return inputs;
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

void Load(benchmark::State& state, const std::string& input) {
    std::vector<char> in = Name(input);
    for (auto _ : state) {
        ConfigSys document;
        if (document.Load(in.data()) != 0) {
            state.SkipWithError("Load failed");
            break;
        }
    }
}

void Modify(benchmark::State& state, const std::string& input) {
    LoadBuiltInDirectives();
    std::vector<char> in = Name(input);
    char dir[] = "D:\\";
    for (auto _ : state) {
        state.PauseTiming();
        if (cfg.Load(in.data()) != 0) {
            state.SkipWithError("Load failed");
            break;
        }
        state.ResumeTiming();
        cfg.Modify(dir);
    }
    ResetDocument();
}

void Save(benchmark::State& state, const std::string& input, const std::string& output) {
    std::vector<char> in = Name(input);
    std::vector<char> out = Name(output);
    ConfigSys document;
    if (document.Load(in.data()) != 0) {
        state.SkipWithError("Load failed");
        return;
    }
    for (auto _ : state) {
        if (document.Save(out.data()) != 0) {
            state.SkipWithError("Save failed");
            break;
        }
    }
}

// Wall time throughout, since Save waits for the disk.
void RegisterAll() {
    benchmark::RegisterBenchmark("LoadPackages", LoadPackages)->UseRealTime();
    const char* folder = std::getenv("VOK_BENCH_OUT");
    std::string output = std::string(folder && *folder ? folder : ".") + "/bench-out.sys";
    for (const Input& input : InputsFromEnvironment()) {
        benchmark::RegisterBenchmark(("Load/" + input.lines).c_str(), Load, input.path)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Modify/" + input.lines).c_str(), Modify, input.path)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Save/" + input.lines).c_str(), Save, input.path, output)
            ->UseRealTime();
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
