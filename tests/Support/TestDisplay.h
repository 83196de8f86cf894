#pragma once
// The displays a windowed test runs on, as a user meets them: a real X
// server (Xvfb on a display number it picks itself), SDL's offscreen driver,
// or no display at all (DISPLAY and WAYLAND_DISPLAY unset, SDL choosing its
// own drivers). Each object sets the environment for its lifetime and puts
// the old one back; the windows layer opens SDL's video with its first
// window and closes it with its last, so each test sees its own display.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

class CTestEnvironment {
public:
    void Set(const char* name, const char* value) {
        Remember(name);
        setenv(name, value, 1);
    }
    void Unset(const char* name) {
        Remember(name);
        unsetenv(name);
    }
    ~CTestEnvironment() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    void Remember(const char* name) {
        const char* old = getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// No display: what a user without a desktop has.
class CTestNoDisplay {
public:
    CTestNoDisplay() {
        m_env.Unset("DISPLAY");
        m_env.Unset("WAYLAND_DISPLAY");
        m_env.Unset("SDL_VIDEODRIVER");
    }

private:
    CTestEnvironment m_env;
};

// SDL's offscreen driver: windows and canvases without a screen.
class CTestOffscreen {
public:
    CTestOffscreen() {
        m_env.Unset("DISPLAY");
        m_env.Unset("WAYLAND_DISPLAY");
        m_env.Set("SDL_VIDEODRIVER", "offscreen");
    }

private:
    CTestEnvironment m_env;
};

// A virtual X server for the test, of a 24-bit screen of the given size
// ("WIDTHxHEIGHT"); Ok() is false when none could start.
class CTestXvfb {
public:
    explicit CTestXvfb(const char* screen = "1024x768") {
        const std::string screenArg = std::string(screen) + "x24";
        int ends[2];
        if (pipe(ends) != 0)
            return;
        const pid_t pid = fork();
        if (pid == 0) {
            // The server goes with the test, even one that crashed.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(ends[0]);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(ends[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screenArg.c_str(), "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        if (pid < 0) {
            close(ends[0]);
            return;
        }
        m_pid = pid;
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        char ch;
        while (read(ends[0], &ch, 1) == 1 && ch != '\n')
            number += ch;
        close(ends[0]);
        if (number.empty())
            return;
        m_display = ":" + number;
        m_env.Set("DISPLAY", m_display.c_str());
        m_env.Unset("WAYLAND_DISPLAY");
        m_env.Set("SDL_VIDEODRIVER", "x11");
    }
    ~CTestXvfb() {
        if (m_pid <= 0)
            return;
        // Xvfb can miss a SIGTERM that lands just before it goes back to
        // waiting (it then sleeps until its own ten-minute wake-up), so give
        // it two seconds and then kill it.
        kill(m_pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 200; ++i) {
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
                return;
            usleep(10000);
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
    }
    CTestXvfb(const CTestXvfb&) = delete;
    CTestXvfb& operator=(const CTestXvfb&) = delete;

    bool Ok() const { return !m_display.empty(); }
    const std::string& Display() const { return m_display; }

private:
    CTestEnvironment m_env;
    pid_t m_pid = -1;
    std::string m_display;
};
