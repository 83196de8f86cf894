#include "Vara/Param/Param.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/TestAssertion.h"

namespace {

using ParamDeathTest = TestDataHome;

TEST(Param, EachKindKeepsItsOwnRangeOfNumbers) {
    EXPECT_EQ(ParamGetFlag(22), 0u);
    ParamSetFlag(22, 7);
    EXPECT_EQ(ParamGetFlag(22), 1u);
    EXPECT_TRUE(ParamIsStringEmpty(108));
    ParamSetString(108, std::u16string(300, u'x').c_str());
    EXPECT_EQ(std::u16string(ParamGetString(108)).size(), 255u);
    EXPECT_EQ(ParamGetValue(150), 0u);
    ParamSetValue(150, 30);
    EXPECT_EQ(ParamGetValue(150), 30u);
}

TEST(Param, TheLanguageWordIsReadOnceIgnoringCase) {
    ParamSetString(PARAM_STRING_LANG, u"GERMAN");
    EXPECT_EQ(ParamGetLanguage(), 3);
    ParamSetString(PARAM_STRING_LANG, u"french");
    EXPECT_EQ(ParamGetLanguage(), 3);
}

TEST_F(ParamDeathTest, NumbersOutsideTheirKindAreRefused) {
    EXPECT_ASSERTION(ParamGetFlag(PARAM_FLAG_TERM), "MathInRangeFirstTerm(106, 0, 106)");
    EXPECT_ASSERTION(ParamGetString(PARAM_VALUE_FIRST), "MathInRangeFirstTerm(150, 106, 150)");
    EXPECT_ASSERTION(ParamGetValue(PARAM_STRING_FIRST), "MathInRangeFirstTerm(106, 150, 164)");
}

}  // namespace
