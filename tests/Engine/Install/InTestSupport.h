#pragma once
// What the installer's tests share: the product's install strings and
// identity, a user of their own (a fresh home with its configuration and
// data folders), and children that run installer calls in a process of
// their own, as an ordinary user even when the tests run as root.

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Platform/Common/Process.h"
#include "Engine/Install/Install.h"
#include "tests/Support/TestChild.h"
#include "tests/Support/TestTempFolder.h"

// The user that an administrator's tests run the installer as.
constexpr uid_t IN_TEST_UNPRIVILEGED_ID = 65534;

inline const char16_t* const* InTestStrings() {
    static const char16_t* const strings[INSTALL_STRINGS] = {
        u"Vorlane 2", u"Vorlane 2", u"&Location", u"&Folders", u"Select installation folder",
        u"Invalid folder name", u"Error: unable to create folder.", u"OK", u"Cancel", u"Vorlane 2 Web Site",
        u"Vorlane 2 Support Web Site", u"https://www.example.com/", u"https://support.example.com/",
        u"Required:  %u GB\nAvailable: %u %s\n\n", u"Administrator rights are needed.", u"Pick another folder.",
        u"OK retries, Cancel quits.", u"Uninstall successful", u"Install cannot be completed.",
        u"Only large-file file systems.", u"Too old.", u"Vl2Setup", u"language_%d.ini", u"Please insert disc %u.",
        u"No room for the support files.", u"Already running (uninstall).", u"Already running.", u"GB", u"MB",
        u"Error copying installation data.", u"Cancel the installation?",
    };
    return strings;
}

inline void InTestInit(bool discInstall = false, bool useFileStore = false) {
    const InstallIdentity identity = {u"Vorlane 2", u"Vl2China", u"Vl2.dat", u"Tolmerin Publishing", 111};
    InstallInit(InTestStrings(), identity, discInstall, useFileStore);
}

// Ends administrator rights for good in a child: the installer then meets
// what every ordinary user meets (the machine's settings read-only).
inline bool InTestDropRoot() {
    if (geteuid() != 0)
        return true;
    return setgroups(0, nullptr) == 0 && setgid(IN_TEST_UNPRIVILEGED_ID) == 0 && setuid(IN_TEST_UNPRIVILEGED_ID) == 0;
}

inline std::string InTestRead(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void InTestWrite(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A user of the test's own: HOME and the XDG folders inside a temporary
// folder, given to the unprivileged user when the tests run as root. The
// previous values come back at the end.
class CInTestUser {
public:
    CInTestUser() {
        m_home = m_root.Path() + "/home";
        std::filesystem::create_directories(m_home);
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const char* value = getenv(name);
            m_saved.push_back({name, value ? value : "", value != nullptr});
        }
        setenv("HOME", m_home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_home + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_home + "/.local/share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_home + "/.cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_root.Path() + "/run").c_str(), 1);
        std::filesystem::create_directories(m_root.Path() + "/run");
        chmod((m_root.Path() + "/run").c_str(), 0700);
    }
    ~CInTestUser() {
        for (const Saved& saved : m_saved) {
            if (saved.had)
                setenv(saved.name.c_str(), saved.value.c_str(), 1);
            else
                unsetenv(saved.name.c_str());
        }
    }

    const std::string& Root() const { return m_root.Path(); }
    const std::string& Home() const { return m_home; }
    std::string Applications() const { return m_home + "/.local/share/applications"; }
    std::string Settings() const { return m_home + "/.config/Vorlane 2/settings.reg"; }

    // Runs the child with the arguments as the test's user, its standard
    // input the text and its output kept in Root()/stdout; its exit code.
    int RunChild(const std::string& name, const std::vector<std::string>& extra = {}, const std::string& input = "") {
        InTestWrite(m_root.Path() + "/stdin", input);
        GiveToUser();
        const std::vector<std::string> args = TestChildArguments(name, extra);
        std::vector<const char*> argv;
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());
        argv.push_back(nullptr);
        CFd in(open((m_root.Path() + "/stdin").c_str(), O_RDONLY | O_CLOEXEC));
        CFd out(open((m_root.Path() + "/stdout").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
        const int stdio[3] = {in.Get(), out.Get(), out.Get()};
        CProcess child;
        if (!ProcessSpawnStdio(argv[0], argv.data(), stdio, &child))
            return -1;
        int code = -1;
        return child.Wait(PROCESS_WAIT_INFINITE, &code) ? code : -1;
    }

private:
    void GiveToUser() {
        if (geteuid() != 0)
            return;
        chmod(m_root.Path().c_str(), 0755);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root.Path()))
            lchown(entry.path().c_str(), IN_TEST_UNPRIVILEGED_ID, IN_TEST_UNPRIVILEGED_ID);
        lchown(m_root.Path().c_str(), IN_TEST_UNPRIVILEGED_ID, IN_TEST_UNPRIVILEGED_ID);
    }

    struct Saved {
        std::string name;
        std::string value;
        bool had;
    };
    CTestTempFolder m_root;
    std::string m_home;
    std::vector<Saved> m_saved;
};
