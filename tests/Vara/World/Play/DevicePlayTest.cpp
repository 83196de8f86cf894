// vl2-charplay's keyboard display script against the loopback game peer: the
// controlled character's level (147, 152), the match messages 1006-1021, a
// match chat line and the map the character stands on with its waypoints
// (881) reach the device context, whose pages the tool's display manager
// receives; the transcript and every frame against goldens.

#include <cstdlib>
#include <string>

#include "tests/Support/TestTempFolder.h"
#include "tests/Support/TestDataHome.h"
#include "tests/Support/TestImage.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class DevicePlayTool : public TestDataHome {};

TEST_F(DevicePlayTool, TheCharactersLevelTheMatchItsChatAndTheMapReachTheDisplaysPages) {
    CTestTempFolder frames;
    setenv("VL_CHARPLAY_DEVICE_OUT", frames.Path().c_str(), 1);
    PlayRunAgainstGolden("device.txt", "device.txt", {"  device: "});
    unsetenv("VL_CHARPLAY_DEVICE_OUT");
    for (int frame = 1; frame <= 6; ++frame)
        for (const char* kind : {"mono", "color"}) {
            const std::string name = "device-" + std::to_string(frame) + "-" + kind + ".png";
            SCOPED_TRACE(name);
            TestImage image;
            ASSERT_TRUE(TestReadPng(frames.Path() + "/" + name, &image));
            EXPECT_TRUE(TestMatchesGolden(image, std::string(VL_WORLD_GOLDEN) + "/play-" + name, 24, 0.01,
                                          ::testing::TempDir() + "play-" + name));
        }
}

}  // namespace
