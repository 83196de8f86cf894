// The headless character choice over a list of names.

#include <gtest/gtest.h>

#include "Vara/Main/MainView.h"

namespace {

// A name the account lacks picks none (the count): no other character is
// played in its place.
TEST(MainViewTest, TheNamedCharacterInEitherCaseTheFirstWithoutANameElseNone) {
    const char16_t* const names[] = {u"Ayla", u"Borin", u"borin"};
    struct Case {
        const char16_t* wanted;
        unsigned count;
        unsigned pick;
    } cases[] = {
        {u"Borin", 3, 1},  {u"BORIN", 3, 1},  {u"ayla", 3, 0}, {u"Nobody", 3, 3},
        {nullptr, 3, 0},   {u"", 3, 0},       {u"Borin", 1, 1}, {u"Borin", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainViewPickCharacter(c.wanted, names, c.count), c.pick) << c.count;
}

}  // namespace
