/*
 * Checks that binding a device through EvtGrInitialize holds one more reference on it until
 * EvtGrShutdown, and that a null device or a second binding raises an assertion. A device that the
 * validator turns down is logged and yields 0 but stays bound. The binding and the validator
 * outlive a single test, so TearDown resets both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/EvtGr/EvtGr.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"

namespace {

// A validator whose 0 means failure.
uint32_t LostDevice() {
    return 0;
}

class EvtGrTest : public GrDeviceTest {
protected:
    // The binding goes first, while the base class still has the device its reference belongs to.
    void TearDown() override {
        if (EvtGrIsBound())
            EvtGrShutdown();
        EvtGrSetValidator(nullptr);
        GrDeviceTest::TearDown();
    }
};

TEST_F(EvtGrTest, BindingHoldsAReferenceUntilShutdown) {
    CGrDevice* device = Create();
    ASSERT_NE(device, nullptr);
    const uint32_t refs = device->GetRefCount();
    EXPECT_NE(EvtGrInitialize(device), 0u);
    EXPECT_TRUE(EvtGrIsBound());
    EXPECT_EQ(device->GetRefCount(), refs + 1);
    EvtGrShutdown();
    EXPECT_FALSE(EvtGrIsBound());
    EXPECT_EQ(device->GetRefCount(), refs);
}

TEST_F(EvtGrTest, ALostDeviceAtBindingIsLoggedAndGivesZero) {
    CGrDevice* device = Create();
    ASSERT_NE(device, nullptr);
    EvtGrSetValidator(LostDevice);
    CLogCapture log;
    EXPECT_EQ(EvtGrInitialize(device), 0u);
    const auto lines = CLogCapture::Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Error:Failed to validate Gr device"), lines.end());
    // Bound all the same: shutdown gives the reference back.
    EXPECT_TRUE(EvtGrIsBound());
}

TEST_F(EvtGrTest, BindingTwiceOrWithoutADeviceIsRefused) {
    EXPECT_ASSERTION(EvtGrInitialize(nullptr), "device");
    CGrDevice* device = Create();
    ASSERT_NE(device, nullptr);
    EvtGrInitialize(device);
    EXPECT_ASSERTION(EvtGrInitialize(device), "!s_grDevice");
}

}  // namespace
