/*
 * Shows that a failed data check logs its formatted reason, raises the failure count by one and
 * makes the calling function return early, while a passing check does none of this.
 */
#include "Core/Basics/DataCheck.h"

#include <gtest/gtest.h>

#include "tests/Support/LogCapture.h"

namespace {

int ReadCount(unsigned count, unsigned bytes) {
    // Dividing the bytes avoids an overflow in count * 12: 24 bytes allow 2 records, so 3 gives
    // -1.
    DATA_CHECK(count <= bytes / 12, -1, "manifest: %u records in %u bytes", count, bytes);
    return static_cast<int>(count);
}

void Apply(int value, int* out) {
    DATA_CHECK_VOID(value >= 0, "record: value %i", value);
    *out = value;
}

}  // namespace

TEST(DataCheck, PassingChecksLogNothingAndFailingOnesLogTheReasonAndFailTheCaller) {
    CLogCapture capture;
    // The count is compared with its value at the start, since it may not begin at zero.
    const unsigned failures = DataCheckGetFailures();
    EXPECT_EQ(ReadCount(2, 24), 2);
    int out = 0;
    Apply(5, &out);
    EXPECT_EQ(out, 5);
    EXPECT_TRUE(DATA_CHECK_OK(true, "never"));
    EXPECT_TRUE(CLogCapture::Take().empty());
    EXPECT_EQ(DataCheckGetFailures(), failures);

    EXPECT_EQ(ReadCount(3, 24), -1);
    Apply(-4, &out);
    EXPECT_EQ(out, 5);
    EXPECT_FALSE(DATA_CHECK_OK(1 > 2, "grid: cell %u", 9u));
    const std::vector<std::string> lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("Error:"), std::string::npos);
    EXPECT_NE(lines[0].find("Data check failed: manifest: 3 records in 24 bytes"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("record: value -4"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("grid: cell 9"), std::string::npos) << lines[2];
    EXPECT_EQ(DataCheckGetFailures(), failures + 3);
}
