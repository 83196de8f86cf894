/*
 * Creates a device, ends one cleared frame and prints the log twice.
 */
#include "tests/Engine/Gr/GrTestSupport.h"

TEST_F(GrDeviceTest, Smoke) {
    ASSERT_TRUE(Create()) << m_error;
    printf("%s\n", Log().c_str());
    GrDeviceClear(GR_CLEAR_COLOR, nullptr);
    GrDeviceEndFrame();
    printf("%s\n", Log().c_str());
}
