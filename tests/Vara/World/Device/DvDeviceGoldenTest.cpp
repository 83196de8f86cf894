// The frames the display manager receives for every page, against goldens.

#include <gtest/gtest.h>

#include "tests/Vara/World/Device/DvTestSupport.h"

using namespace DvTest;

namespace {

// Creates the context in SetUp, unlike a fixture that leaves it to the test, so the world starts
// without a character. TearDown destroys it without asking, so the test must leave it alive.
class DvDeviceGoldenTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        SetDeviceStrings(&m_strings);
        TextSetLanguage(0);
        FakeManager::Reset();
        LcdSetManagerBinder(&FakeManager::Bind);
        DvContextCreate(&m_world);
    }
    void TearDown() override {
        DvContextDestroy();
        LcdSetManagerBinder(nullptr);
        TextTest::TearDown();
    }
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            TextAdvance(16);
            DvContextAdvance(16);
            TextFrameEnd();
        }
    }
    // Two frames pass, one with the button down and one with it released, so that pressing the
    // same button again counts as a new press.
    void Press(int kind, uint32_t buttons) {
        FakeManager::Press(kind, buttons);
        Frame();
        FakeManager::Press(kind, 0);
        Frame();
    }
    void Check(int kind, const char* name) {
        SCOPED_TRACE(name);
        const TestImage frame = FakeManager::LastFrame(kind);
        // LastFrame returns an image without a size if the display got no frame. Stopping here
        // reports that plainly rather than as a difference from the golden.
        ASSERT_GT(frame.width, 0);
        const std::string file = std::string("device-") + name + ".png";
        EXPECT_TRUE(TestMatchesGolden(frame, std::string(VL_WORLD_GOLDEN) + "/" + file, 24, 0.01,
                                      ::testing::TempDir() + file));
    }

    FakeWorld m_world;
};

// One walk through the pages in a single context. Each press starts from the page the last check
// left, so a step added or moved changes what the later goldens show.
TEST_F(DvDeviceGoldenTest, EveryPageState) {
    Frame(2);
    Check(LCD_KIND_MONO, "mono-splash");
    Check(LCD_KIND_COLOR, "color-splash");
    m_world.character = true;
    Frame(2);
    Check(LCD_KIND_MONO, "mono-world-1");
    Check(LCD_KIND_COLOR, "color-world");
    Press(LCD_KIND_MONO, 1);
    Check(LCD_KIND_MONO, "mono-world-2");
    Press(LCD_KIND_MONO, 2);
    Check(LCD_KIND_MONO, "mono-map-1");
    // The same button again turns to the second page of the map, while its first press opened the
    // first.
    Press(LCD_KIND_MONO, 2);
    Check(LCD_KIND_MONO, "mono-map-2");
    Press(LCD_KIND_MONO, 4);
    Check(LCD_KIND_MONO, "mono-wvw-unavailable");
    Press(LCD_KIND_MONO, 8);
    Check(LCD_KIND_MONO, "mono-character");
    Press(LCD_KIND_COLOR, LCD_BUTTON_RIGHT);
    Check(LCD_KIND_COLOR, "color-map");
    Press(LCD_KIND_COLOR, LCD_BUTTON_RIGHT);
    Check(LCD_KIND_COLOR, "color-wvw-unavailable");
    Press(LCD_KIND_COLOR, LCD_BUTTON_RIGHT);
    Check(LCD_KIND_COLOR, "color-character");
    Press(LCD_KIND_COLOR, LCD_BUTTON_RIGHT);
    const char16_t* lines[] = {u"[Guild] Tamsin: the keep is ours", u"[Map] Oren: anyone for the vista?",
                               u"[Squad] Ilsa Marrowind: on my mark, push the north gate once the rams are up"};
    // The chat list is sorted by key, so rising keys keep the lines in the order given here.
    uint32_t key = 10;
    for (const char16_t* line : lines)
        DvContextGet()->OnChatLine(5, key++, 0,
                                   TextEncodeStrWithParams(49787, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST,
                                                                                      TextLiteral(line))}));
    // The lines are coded texts and have to be decoded before they can show.
    Frame(2);
    Check(LCD_KIND_COLOR, "color-chat");
    m_world.wvw = true;
    Frame(2);
    Press(LCD_KIND_MONO, 4);
    Check(LCD_KIND_MONO, "mono-wvw");
    // The colour display is on the chat, page 1. Going left wraps to the character, page 6, and
    // then to page 4, which replaces the unavailable page while in WvW.
    Press(LCD_KIND_COLOR, LCD_BUTTON_LEFT);
    Press(LCD_KIND_COLOR, LCD_BUTTON_LEFT);
    Check(LCD_KIND_COLOR, "color-wvw");
}

}  // namespace
