// A virtual X server of the test's own (Xvfb), started for one fixture and
// ended with it, so the X11 code of the backend meets a real server without
// the test run needing a display. The server names its display when it is
// ready to take connections (-displayfd): nothing waits on a clock.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

class TOwnXServer {
public:
    TOwnXServer() {
        int Pipe[2];
        if (pipe2(Pipe, O_CLOEXEC) != 0) {
            FError = "no pipe";
            return;
        }
        const std::string Fd = std::to_string(Pipe[1]);
        FPid = fork();
        if (FPid == 0) {
            // The server goes with the test, however the test ends, and
            // holds none of its output open.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            fcntl(Pipe[1], F_SETFD, 0); // its end, kept across exec
            const int Null = open("/dev/null", O_RDWR);
            dup2(Null, 1);
            dup2(Null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", Fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                   "1280x1024x24", "-noreset", static_cast<char*>(nullptr));
            _exit(errno == ENOENT ? 127 : 126);
        }
        close(Pipe[1]);
        if (FPid < 0) {
            FError = "no process for Xvfb";
            close(Pipe[0]);
            return;
        }
        std::string Number;
        char C;
        ssize_t Read;
        while ((Read = read(Pipe[0], &C, 1)) == 1 && C != '\n')
            Number += C;
        close(Pipe[0]);
        if (Number.empty()) {
            int Status = 0;
            waitpid(FPid, &Status, 0);
            FPid = -1;
            FMissing = WIFEXITED(Status) && WEXITSTATUS(Status) == 127;
            FError = "Xvfb ended without naming its display";
            return;
        }
        FDisplay = ":" + Number;
    }
    ~TOwnXServer() {
        if (FPid <= 0) return;
        kill(FPid, SIGTERM);
        int Status;
        while (waitpid(FPid, &Status, 0) < 0 && errno == EINTR) {
        }
    }
    TOwnXServer(const TOwnXServer&) = delete;
    TOwnXServer& operator=(const TOwnXServer&) = delete;

    // ":N", or empty when the server did not start (Error says why).
    const std::string& Display() const { return FDisplay; }
    const std::string& Error() const { return FError; }
    // Xvfb is not installed at all.
    bool Missing() const { return FMissing; }

private:
    pid_t FPid = -1;
    std::string FDisplay, FError;
    bool FMissing = false;
};
