// vl2-cinema run as a user runs it: the scene written at three versions
// plays frame for frame alike.
#include <sstream>
#include <string>
#include <vector>

#include "tests/Support/TestCommand.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Frames(unsigned version) {
    // The offscreen driver and the empty display variables let the tool run without a screen.
    // Error output is merged in, so a stray message in one run shows up as a difference between
    // the versions.
    const std::string out = TestCommandOutput("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " +
                                              std::string(VL_CINEMA_TOOL) + " --version " + std::to_string(version) +
                                              " 2>&1");
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(CinToolTest, TheSceneAtVersionsZeroSeventeenAndThirtySixPlaysAlike) {
    const std::vector<std::string> v0 = Frames(0), v17 = Frames(17), v36 = Frames(36);
    // Fatal, because front() and back() below must not be called on an empty vector.
    ASSERT_GT(v36.size(), 40u);
    EXPECT_EQ(v36.front(), "version 36");
    EXPECT_EQ(v36.back(), "finished yes");
    unsigned plays = 0, volumes = 0, cameras = 0, bars = 0;
    for (const std::string& line : v36) {
        // One line can hold several plays, so each occurrence is counted; the other counters go up
        // by at most one a line.
        for (size_t at = line.find("play(model"); at != std::string::npos; at = line.find("play(model", at + 1))
            ++plays;
        volumes += line.find("volume(sound 5d ") != std::string::npos;
        cameras += line.find(" camera (") != std::string::npos;
        bars += line.find(" bars 2 ") != std::string::npos;
    }
    EXPECT_EQ(plays, 3u);     // the model's three animation keys
    EXPECT_GT(volumes, 10u);  // the sound follows its volume track
    EXPECT_GT(cameras, 40u);
    EXPECT_EQ(bars, cameras);
    // The sizes must match before the loop indexes all three vectors by the length of one.
    ASSERT_EQ(v0.size(), v36.size());
    ASSERT_EQ(v17.size(), v36.size());
    // Starts at 1 because the first line names the version and so differs.
    for (size_t i = 1; i < v36.size(); ++i) {
        EXPECT_EQ(v0[i], v36[i]) << "line " << i;
        EXPECT_EQ(v17[i], v36[i]) << "line " << i;
    }
}

}  // namespace
