/*
 * Checks that the on-screen keyboard is one shared object that reports itself available, yet
 * refuses to open and leaves the caller's text buffer unchanged.
 */
#include <gtest/gtest.h>

#include "Engine/Input/InputOsk.h"

namespace {

TEST(InputOskTest, OneKeyboardThatIsAvailableButNeverOpensOrTypes) {
    InputOsk* osk = InputOskGet();
    ASSERT_NE(osk, nullptr);
    EXPECT_EQ(InputOskGet(), osk);
    EXPECT_TRUE(osk->IsAvailable());
    char16_t text[8] = u"abc";
    EXPECT_EQ(osk->Open(text, u"hint", 0, true), 0u);
    EXPECT_EQ(osk->GetTextLength(), 0u);
    osk->GetText(text, 8);
    EXPECT_EQ(std::u16string(text), u"abc");  // nothing copied
    osk->Close();
}

}  // namespace
