// vl2-webplay as a user runs it: a store page's calls into the browser
// bindings over the loopback portal peer, compared with its transcript, and
// a script with a step the tool does not know.

#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestDataHome.h"

namespace {

class WebPlayTool : public TestDataHome {
protected:
    static std::string Run(const std::string& script, int* status) {
        std::string output;
        FILE* pipe = popen((std::string(VL_WEBPLAY " ") + script + " 2>&1").c_str(), "r");
        if (!pipe)
            return output;
        char buffer[512];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        const int result = pclose(pipe);
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
        return output;
    }
};

TEST_F(WebPlayTool, TheStorePagesCallsGetTheirTranscript) {
    int status = -1;
    const std::string out = Run(VL_WEBPLAY_SCRIPTS "/store.txt", &status);
    EXPECT_EQ(status, 0) << out;
    std::ifstream file(VL_SOURCE_DIR "/tests/Vara/Ui/Golden/webplay-store.txt", std::ios::binary);
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(out, golden.str());
}

TEST_F(WebPlayTool, AnUnknownStepStopsThePlay) {
    const std::string script = m_root + "/bad.txt";
    std::ofstream(script) << "call GetStats\nclick Buy\ncall GetStats\n";
    int status = -1;
    const std::string out = Run(script, &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("unknown step: click Buy"), std::string::npos) << out;
    EXPECT_EQ(out.find("GetStats -> "), out.rfind("GetStats -> ")) << "played past the unknown step";
}

}  // namespace
