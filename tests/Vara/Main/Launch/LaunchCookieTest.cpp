#include "Vara/Main/Launch/LaunchCookie.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Vara/Main/MainProduct.h"

TEST(LaunchCookieTest, TheCookieOpensTheProgramsPathsWithTheTokenAndIsCutToTheBuffer) {
    setenv("VL_CONTENT_ACCESS_TOKEN", "00112233445566778899aabbccddeeff", 1);
    MainProductReadSettings();
    const std::string expected =
        "authCookie=access=/latest/*!/manifest/program/*!/program/*~md5=00112233445566778899aabbccddeeff";
    char cookie[256];
    EXPECT_EQ(AssetCookieBuild(ProgramId(), sizeof cookie, cookie), expected.size());
    EXPECT_EQ(cookie, expected);
    char shortBuffer[20];
    EXPECT_EQ(AssetCookieBuild(ProgramId(), sizeof shortBuffer, shortBuffer), 19u);
    EXPECT_EQ(std::string(shortBuffer), expected.substr(0, 19));
    EXPECT_EQ(AssetCookieGetExtra(ProgramId()), nullptr);
    unsetenv("VL_CONTENT_ACCESS_TOKEN");
    MainProductReadSettings();
}
