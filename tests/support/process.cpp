/*
 * Starts programs by fork and exec in a given folder with a changed environment. RunProgram
 * gathers standard output and error in one text and waits without a limit. StartProgram returns at
 * once; its pid can go to WaitForExit, which reaps the program, or to EndsWithin, which only
 * watches /proc.
 */
#include "process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

void ChangeEnvironment(const std::vector<std::string>& env) {
    for (const std::string& change : env) {
        // "A=b=c" sets A to "b=c", "A=" sets it empty, and "A" alone removes it.
        size_t equals = change.find('=');
        if (equals == std::string::npos) {
            unsetenv(change.c_str());
        } else {
            setenv(change.substr(0, equals).c_str(), change.c_str() + equals + 1, 1);
        }
    }
}

// In the child after fork: never returns.
[[noreturn]] void Exec(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::string& folder) {
    // Comes before execvp, so a changed PATH already counts in the program lookup.
    ChangeEnvironment(env);
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    if (chdir(folder.c_str()) == 0) {
        execvp(args[0], args.data());
    }
    // Skips the exit handlers and buffered output copied from the parent.
    _exit(127);
}

int ExitStatus(int wstatus) {
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::string& folder) {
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
        Exec(argv, env, folder);
    }
    // While the parent held a write end, the read loop would never see the end of the output.
    close(pipeFds[1]);
    ProgramRun run{-1, ""};
    char chunk[4096];
    // Reads before waiting, as a program that fills the pipe would block and never end.
    for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;) {
        run.output.append(chunk, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int wstatus = 0;
    if (pid > 0 && waitpid(pid, &wstatus, 0) == pid) {
        run.status = ExitStatus(wstatus);
    }
    return run;
}

pid_t StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& folder) {
    pid_t pid = fork();
    if (pid == 0) {
        Exec(argv, env, folder);
    }
    return pid;
}

int WaitForExit(pid_t pid) {
    // 600 tries of 100 ms give about 60 seconds before the kill.
    for (int tries = 0; tries < 600; tries++) {
        int wstatus = 0;
        if (waitpid(pid, &wstatus, WNOHANG) == pid) {
            return ExitStatus(wstatus);
        }
        usleep(100 * 1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

namespace {

bool HasEnded(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::stringstream stat;
    stat << file.rdbuf();
    std::string text = stat.str();
    // The name in parentheses may itself contain ')', so the last one counts; the state letter
    // follows a space. A zombie or a missing entry counts as ended.
    size_t end = text.rfind(')');
    return end == std::string::npos || text.compare(end + 2, 1, "Z") == 0;
}

}  // namespace

bool EndsWithin(pid_t pid, int seconds) {
    for (int tries = 0; tries < seconds * 100; tries++) {
        if (HasEnded(pid)) {
            return true;
        }
        usleep(10 * 1000);
    }
    return HasEnded(pid);
}
