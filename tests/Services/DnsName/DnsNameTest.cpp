#include "Services/DnsName/DnsName.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/TestAssertion.h"

namespace {

using DnsNameDeathTest = TestDataHome;

TEST(DnsName, NamesAreFullyQualifiedWithTheMajorNumberGluedToTheLabel) {
    const std::string base0 = DnsNameGetBase(0, 111);
    const std::string base1 = DnsNameGetBase(1, 111);
    const struct {
        unsigned base;
        uint32_t major;
        uint32_t minor;
        std::string expected;
    } cases[] = {
        {0, 0, 101, "x.101." + base0 + "."},
        {0, 2, 101, "x2.101." + base0 + "."},
        {1, 0, 7, "x.7." + base1 + "."},
    };
    for (const auto& c : cases) {
        char narrow[128];
        DnsNameBuild(c.base, "x", c.major, c.minor, sizeof narrow, narrow);
        EXPECT_EQ(std::string(narrow), c.expected);
        char16_t wide[128];
        DnsNameBuild(c.base, u"x", c.major, c.minor, 128, wide);
        EXPECT_EQ(std::u16string(wide), std::u16string(c.expected.begin(), c.expected.end()));
    }
}

TEST(DnsName, AShortBufferGetsATerminatedPrefix) {
    char buffer[6];
    DnsNameBuild(0, "label", 0, 101, sizeof buffer, buffer);
    EXPECT_EQ(std::string(buffer), "label");
}

TEST(DnsName, TheProgramIdPicksThePairOfBaseDomains) {
    EXPECT_NE(std::string(DnsNameGetBase(0, 111)), DnsNameGetBase(0, 112));
    EXPECT_EQ(std::string(DnsNameGetBase(0, 112)), DnsNameGetBase(0, 113));
    EXPECT_NE(std::string(DnsNameGetBase(0, 113)), DnsNameGetBase(0, 114));
    for (uint32_t program : {111u, 112u, 113u, 5u}) {
        char buffer[128];
        DnsNameBuildForProgram(1, "gate", 3, program, sizeof buffer, buffer);
        EXPECT_EQ(std::string(buffer), "gate3." + std::to_string(program) + "." + DnsNameGetBase(1, program) + ".");
    }
}

TEST_F(DnsNameDeathTest, OnlyTwoBasesExist) {
    char buffer[64];
    EXPECT_ASSERTION(DnsNameBuild(2, "x", 0, 1, sizeof buffer, buffer), "dnsBase) < DNSBASES");
}

}  // namespace
