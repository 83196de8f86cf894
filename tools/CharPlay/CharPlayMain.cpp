// vl2-charplay: plays a character script (tests/Peers/VaraCharScript.h)
// against the loopback game-server peer (CharPlaySession.cpp) and prints
// what the character model tells its listeners, the lines it logs, and
// whether every expected request arrived byte for byte.
//
//   vl2-charplay <script>
//
// Exit code 0 when every step held, 1 otherwise, 2 on a bad command line or
// script.

#include <cstdio>
#include <string>
#include <vector>

#include "Core/Platform/Common/Startup.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tools/CharPlay/CharPlaySession.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vl2-charplay <script>\n");
        return 2;
    }
    std::vector<VaraCharStep> steps;
    std::string error;
    if (!CharPlayReadScript(argv[1], &steps, &error)) {
        std::fprintf(stderr, "vl2-charplay: %s: %s\n", argv[1], error.c_str());
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TestPlatformStartup();
    const bool ok = CharPlayRun(steps);
    StartupRunExitList();
    std::printf("%s\n", ok ? "done" : "FAILED");
    return ok ? 0 : 1;
}
