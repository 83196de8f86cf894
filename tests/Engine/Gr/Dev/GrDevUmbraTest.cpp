// Kit object changes of the visibility pass: applied at once, or kept in
// order while the kit is paused and applied when it resumes; the unit box of
// the kit's users; and a last release with changes still waiting.

#include "Engine/Gr/Dev/GrDevUmbra.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Gr/GrOcclusion.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// What reached the two hooks, one line for each change, in the order applied.
std::vector<std::string> s_applied;

std::string Box(const float* min, const float* max) {
    if (!min)
        return "none";
    char text[96];
    std::snprintf(text, sizeof text, "%g,%g,%g-%g,%g,%g", min[0], min[1], min[2], max[0], max[1], max[2]);
    return text;
}

// The owner is a small number cast to a pointer and is printed, never followed. Both boxes are
// logged because the kit's can be larger than the handle's.
void SetBounds(void* owner, void*, void* scene, const float* kitMin, const float* kitMax, const float min[3],
               const float max[3]) {
    s_applied.push_back(std::to_string(reinterpret_cast<uintptr_t>(owner)) + " kit " + Box(kitMin, kitMax) +
                        " handle " + Box(min, max) + (scene ? " scene" : ""));
}

void SetMembership(void* owner, void*, bool add) {
    s_applied.push_back(std::to_string(reinterpret_cast<uintptr_t>(owner)) + (add ? " add" : " remove"));
}

class GrDevUmbraTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        TestPlatformStartup();
        s_applied.clear();
        // Hooks and pause state outlive a test, so they are set here and undone in TearDown.
        // Resuming comes first there: it applies changes still waiting, which need the hooks.
        GrDeviceSetUmbraObjectHooks({SetBounds, SetMembership});
    }
    void TearDown() override {
        IGrDeviceUmbraSetPaused(false);
        GrDeviceSetUmbraObjectHooks({});
        TestDataHome::TearDown();
    }
    static void* Owner(uintptr_t n) { return reinterpret_cast<void*>(n); }
};

TEST_F(GrDevUmbraTest, ChangesWaitWhilePausedAndApplyInTheirOrder) {
    int scene = 0;
    // From min to flat the extents are 10, 0.5 and 0. The kit's box raises the last two to 1, so
    // its maximum becomes 11, 2 + 1 = 3 and 3 + 1 = 4.
    const float min[3] = {1, 2, 3}, flat[3] = {11, 2.5f, 3}, max[3] = {11, 12, 13};
    // Not paused, so the change reaches the hook within the call.
    IGrDeviceUmbraSetBounds(Owner(1), nullptr, &scene, min, max);
    EXPECT_EQ(s_applied, (std::vector<std::string>{"1 kit 1,2,3-11,12,13 handle 1,2,3-11,12,13 scene"}));
    s_applied.clear();
    IGrDeviceUmbraSetPaused(true);
    IGrDeviceUmbraSetMembership(Owner(2), nullptr, true);
    // An extent below 1 is 1 for the kit's box; the handle keeps the box.
    IGrDeviceUmbraSetBounds(Owner(2), nullptr, nullptr, min, flat);
    IGrDeviceUmbraSetMembership(Owner(3), nullptr, false);
    // A flush while paused applies nothing, and the three changes stay queued until the kit
    // resumes.
    IGrDeviceUmbraFlushOps();
    EXPECT_TRUE(s_applied.empty());
    EXPECT_EQ(IGrDeviceUmbraGetPendingCount(), 3u);
    IGrDeviceUmbraSetPaused(false);
    EXPECT_EQ(s_applied, (std::vector<std::string>{"2 add", "2 kit 1,2,3-11,3,4 handle 1,2,3-11,2.5,3",
                                                   "3 remove"}));
    EXPECT_EQ(IGrDeviceUmbraGetPendingCount(), 0u);
}

TEST_F(GrDevUmbraTest, TheUnitBoxLivesWhileTheKitHasUsers) {
    // Other users may already hold the kit, so the test compares with this count instead of 0.
    const uint32_t users = IGrDeviceUmbraGetRefCount();
    IGrDeviceUmbraAddRef();
    IGrDeviceUmbraAddRef();
    const GrUmbraBox* box = IGrDeviceUmbraGetBoxModel();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->max[2], 1.0f);
    IGrDeviceUmbraRelease();
    // One user is left, so the same box must still be there.
    EXPECT_EQ(IGrDeviceUmbraGetBoxModel(), box);
    IGrDeviceUmbraRelease();
    EXPECT_EQ(IGrDeviceUmbraGetRefCount(), users);
    // The box goes with the last user, so it can be expected to be gone only if there was none at
    // the start.
    if (!users) {
        EXPECT_EQ(IGrDeviceUmbraGetBoxModel(), nullptr);
    }
}

TEST_F(GrDevUmbraTest, ReleasingTheKitWithChangesWaitingIsAnAssertion) {
    // The release below must be the last one for the assertion to fire, so no other user may
    // exist.
    ASSERT_EQ(IGrDeviceUmbraGetRefCount(), 0u);
    // Pausing keeps the membership change in the queue, and the last release insists that the
    // queue is empty.
    EXPECT_ASSERTION(
        {
            IGrDeviceUmbraAddRef();
            IGrDeviceUmbraSetPaused(true);
            IGrDeviceUmbraSetMembership(Owner(1), nullptr, true);
            IGrDeviceUmbraRelease();
        },
        "!s_umbraOpsPending.Head()");
}

}  // namespace
