#include "support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "installation/percent.h"

extern char** environ;

WindowSystem::WindowSystem() : hab_(WinInitialize(0)), hmq_(WinCreateMsgQueue(hab_, 0)) {
    RegisterPercentBarClass(hab_);
}

WindowSystem::~WindowSystem() {
    pm::ClearIdleSteps();
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
}

void Then(std::function<void()> step) {
    pm::QueueIdleStep([step] {
        step();
        return true;
    });
}

void WhenShown(const char* title, std::function<void(HWND)> step) {
    std::string wanted = title;
    auto giveUpAt = std::chrono::steady_clock::now() + kGiveUpAfter;
    pm::QueueIdleStep([wanted, step, giveUpAt] {
        if (HWND hwnd = pm::FindWindowByTitle(wanted.c_str())) {
            step(hwnd);
            return true;
        }
        if (std::chrono::steady_clock::now() < giveUpAt) {
            return false;
        }
        ADD_FAILURE() << "no window \"" << wanted << "\" showed";
        return true;
    });
}

void DismissIfOpen(const char* title) {
    Then([wanted = std::string(title)] {
        if (HWND hwnd = pm::FindWindowByTitle(wanted.c_str())) {
            WinDismissDlg(hwnd, DID_ERROR);
            // The modal loop looks at the dismissal after its next message.
            WinPostMsg(hwnd, WM_NULL, MPVOID, MPVOID);
        }
    });
}

std::string MakeTempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vokui.XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return {-1, "pipe failed"};
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        for (const std::string& entry : env) {
            if (entry.find('=') == std::string::npos) {
                unsetenv(entry.c_str());
            } else {
                putenv(strdup(entry.c_str()));
            }
        }
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(126);
    }
    close(pipeFds[1]);
    ProgramRun run{-1, ""};
    char chunk[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], chunk, sizeof chunk)) > 0) {
        run.output.append(chunk, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return run;
}
