// The run's game texts hold what the item tooltip shows of the pelt: its
// name in its rarity's colour (alone and as a stack), and a trophy's type
// line, decoded from the generated string files as the tooltip's text
// controls decode them; without them the tooltip showed its icon alone.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Core/Common/Prop.h"
#include "Engine/Event/Evt.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Ui/Services/Item/IsTextEncode.h"
#include "Vara/Ui/Services/Item/IsTextEncodeTooltip.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Vara/Main/MainTestTexts.h"
#include "tools/ContentServer/ContentSet.h"

namespace {

struct Result {
    bool done = false;
    std::u16string text;
};

void Decoded(void* param, const char16_t* text) {
    auto* result = static_cast<Result*>(param);
    result->text = text ? text : u"(none)";
    result->done = true;
}

std::u16string Decode(TextCoded coded) {
    Result result;
    TextDecodeAsync(coded, &Decoded, &result);
    for (int i = 0; i < 60000 && !result.done; ++i) {
        TextAdvance(1);
        if (!result.done)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(result.done);
    return result.text;
}

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(MainItemTexts, ThePeltsTooltipLinesDecodeFromTheRunsTexts) {
    TestPlatformStartup();
    TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
    static const bool started = (EvtStartup(), true);
    (void)started;
    EvtContext* events = EvtContextCreate(0, 0, [](EvtArgs&, const void*) {}, 0, nullptr, nullptr, nullptr);
    ASSERT_TRUE(events);
    PropContext* props = EvtContextGetPropContext(events);
    PropContextSet(props);
    CTestTempFolder folder;
    {
        CMainTestTexts texts(folder.Path());
        // The pelt as the content writes it: a trophy of rarity 1 (white).
        ItemConstDef pelt{};
        pelt.itemType = ConstItem::ITEM_TYPE_TROPHY;
        pelt.rarity = 1;
        const TextCoded name = TextEncodeStr(CONTENT_SET_TEXT_ITEM_PELT);
        const struct {
            uint32_t count;
            const char* shown;
        } names[] = {{1, "<c=#FFFFFF>Wolf Pelt</c>"}, {5, "<c=#FFFFFF>5 Wolf Pelt</c>"}};
        for (const auto& n : names)
            EXPECT_EQ(Narrow(Decode(Ui::IsTextEncodeItemName(pelt, nullptr, name, n.count, TextCoded(), 0))), n.shown)
                << n.count;
        EXPECT_EQ(Narrow(Decode(Ui::IsTextEncodeItemName(pelt, nullptr, name, 3, TextCoded(), Ui::IS_NAME_PLAIN))),
                  "3 Wolf Pelt");
        Ui::IsTooltipInputs in;
        EXPECT_EQ(Narrow(Decode(Ui::IsTextEncodeItemDefDescription(pelt, nullptr, nullptr, in))), "Trophy");
        EXPECT_EQ(Narrow(Decode(TextEncodeStr(Ui::IS_TEXT_UNNAMED))), "Unnamed item");
        CMainTestTexts::FinishLoads();
    }
    PropContextSet(nullptr);
    PropContextDestroy(props);
}

}  // namespace
