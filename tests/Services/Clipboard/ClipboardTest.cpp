#include "Services/Clipboard/Clipboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string Get(unsigned maxChars) {
    TArray<char16_t> text;
    ClipboardGetText(maxChars, &text);
    EXPECT_GT(text.Count(), 0u);
    EXPECT_EQ(text[text.Count() - 1], 0);
    return std::u16string(text.Data(), text.Count() - 1);
}

}  // namespace

TEST(Clipboard, TextInsideTheProcessWithoutADisplay) {
    // The offscreen driver draws nowhere and has no clipboard of its own.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_FALSE(ClipboardUsesDisplay());

    EXPECT_EQ(Get(100), u"");  // nothing copied yet: only the terminator
    EXPECT_TRUE(ClipboardSetText(u"copied \u00e9\u4e2d"));
    EXPECT_EQ(Get(100), u"copied \u00e9\u4e2d");
    EXPECT_EQ(Get(4), u"cop");
    EXPECT_EQ(Get(1), u"");
    EXPECT_TRUE(ClipboardSetText(u""));
    EXPECT_EQ(Get(100), u"");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_FALSE(ClipboardUsesDisplay());
}
