/*
 * Checks that a CinVolume takes a handle for its group when started, passes its volume on at each
 * update, and gives the handle back on stop, restart or destruction. The fixture installs a source
 * that hands out one static fake handle, resets that fake before each test, and removes the source
 * afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Cinema/CinVolume.h"

namespace {

constexpr uint64_t GROUP_MUSIC = 0x4D55534943;

// Stands in for the audio context's volume handles: counts references and
// records what was set.
class FakeHandle : public ICinVolumeHandle {
public:
    void SetVolume(float volume, float rampSeconds) override {
        volumes.push_back(volume);
        ramps.push_back(rampSeconds);
    }
    // Only lowers the count, since the handle is static; a release too many would show as a
    // negative count.
    void Release() override { --refs; }

    int refs = 0;
    std::vector<float> volumes;
    std::vector<float> ramps;
};

FakeHandle s_handle;
uint64_t s_askedGroup;

ICinVolumeHandle* FakeSource(uint64_t group) {
    s_askedGroup = group;
    ++s_handle.refs;
    return &s_handle;
}

class CinVolumeTest : public testing::Test {
protected:
    void SetUp() override {
        s_handle = FakeHandle();
        s_askedGroup = 0;
        CinVolumeSetHandleSource(FakeSource);
    }
    void TearDown() override { CinVolumeSetHandleSource(nullptr); }
};

TEST_F(CinVolumeTest, VolumeIsSetFromThePropertyClampedToOneAndZero) {
    CinVolume element;
    element.SetPropertyToken(CIN_PROPERTY_VOLUME_GROUP, GROUP_MUSIC);
    EXPECT_TRUE(element.Start());
    EXPECT_EQ(s_askedGroup, GROUP_MUSIC);
    for (const float volume : {0.5f, 1.7f, -0.2f}) {
        // Of the three values 1.7 arrives as 1 and -0.2 as 0, each with a ramp of 0.
        element.SetPropertyFloat(CIN_PROPERTY_VOLUME, volume);
        element.Update(0, 0);
    }
    EXPECT_EQ(s_handle.volumes, (std::vector<float>{0.5f, 1.0f, 0.0f}));
    EXPECT_EQ(s_handle.ramps, (std::vector<float>{0, 0, 0}));
    EXPECT_TRUE(element.IsFinished());
}

TEST_F(CinVolumeTest, WithoutAGroupNoHandleIsTaken) {
    CinVolume element;
    EXPECT_TRUE(element.Start());
    EXPECT_FALSE(element.HoldsHandle());
    // Update and Stop must cope with having no handle.
    element.Update(0, 0);
    element.Stop();
    EXPECT_EQ(s_handle.refs, 0);
    EXPECT_TRUE(s_handle.volumes.empty());
}

TEST_F(CinVolumeTest, EveryHandleTakenIsReleasedOnce) {
    {
        // The inner block ends the element's life before the last check, so its destructor is
        // covered too.
        CinVolume element;
        element.SetPropertyToken(CIN_PROPERTY_VOLUME_GROUP, GROUP_MUSIC);
        element.Start();
        element.Stop();
        element.Stop();
        EXPECT_EQ(s_handle.refs, 0);
        // A Start while a handle is held gives the old one back first.
        element.Start();
        // Without the release the count would be 2 here.
        element.Start();
        EXPECT_EQ(s_handle.refs, 1);
        element.Stop();
        EXPECT_EQ(s_handle.refs, 0);
        // Destroyed while running: the handle goes with it.
        element.Start();
    }
    EXPECT_EQ(s_handle.refs, 0);
}

}  // namespace
