// The command line's -map: the map number a user types, and every other
// text refused rather than read as some other map.

#include <gtest/gtest.h>

#include <cstdint>

#include "Vara/Main/MainOptions.h"

namespace {

TEST(MainOptionsTest, MapIsAWholeNumberAboveZeroInThirtyTwoBitsElseNotANumber) {
    const struct {
        const char16_t* text;
        MainMapChoice choice;
        uint32_t mapId;
    } cases[] = {
        {nullptr, MAIN_MAP_UNNAMED, 0},
        {u"", MAIN_MAP_UNNAMED, 0},
        {u"10", MAIN_MAP_NAMED, 10},
        {u"007", MAIN_MAP_NAMED, 7},
        {u"4294967295", MAIN_MAP_NAMED, 4294967295u},
        {u"4294967296", MAIN_MAP_NOT_A_NUMBER, 0},
        {u"99999999999999999999999", MAIN_MAP_NOT_A_NUMBER, 0},
        {u"0", MAIN_MAP_NOT_A_NUMBER, 0},
        {u"-10", MAIN_MAP_NOT_A_NUMBER, 0},
        {u"+10", MAIN_MAP_NOT_A_NUMBER, 0},
        {u" 10", MAIN_MAP_NOT_A_NUMBER, 0},
        {u"10abc", MAIN_MAP_NOT_A_NUMBER, 0},
        {u"0x10", MAIN_MAP_NOT_A_NUMBER, 0},
        {u"Lion's Arch", MAIN_MAP_NOT_A_NUMBER, 0},
        {u"\uFF11\uFF10", MAIN_MAP_NOT_A_NUMBER, 0},  // full-width digits
    };
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(i);
        uint32_t mapId = 12345;
        EXPECT_EQ(MainOptionsMapNumber(cases[i].text, &mapId), cases[i].choice);
        EXPECT_EQ(mapId, cases[i].mapId);
    }
}

}  // namespace
