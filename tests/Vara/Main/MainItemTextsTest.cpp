// The run's game texts hold what the item tooltip shows of the pelt: its
// name, the rarity colour's span it stands in (alone and as a stack), the
// unnamed item, the line break between sections and a trophy's type line,
// decoded from the generated string files as the tooltip's text controls
// decode them; without them the tooltip showed its icon alone.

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

namespace main_item_texts {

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
        // The texts' own words (their parameters, the rarity's colour, the
        // count and the name, are given where the tooltip shows them).
        const struct {
            uint32_t textId;
            const char* words;
        } lines[] = {{CONTENT_SET_TEXT_ITEM_PELT, "Wolf Pelt"},
                     {Ui::IS_TEXT_COLORED_NAME, "<c=></c>"},
                     {Ui::IS_TEXT_COLORED_COUNT_NAME, "<c=> </c>"},
                     {Ui::IS_TEXT_COUNT_NAME, " "},
                     {Ui::IS_TEXT_UNNAMED, "Unnamed item"},
                     {49801, "\n"}};
        for (const auto& t : lines)
            EXPECT_EQ(Narrow(Decode(TextEncodeStr(t.textId))), t.words) << t.textId;
        // A trophy's body: its type line.
        ItemConstDef pelt{};
        pelt.itemType = ConstItem::ITEM_TYPE_TROPHY;
        pelt.rarity = 1;
        Ui::IsTooltipInputs in;
        EXPECT_EQ(Narrow(Decode(Ui::IsTextEncodeItemDefDescription(pelt, nullptr, nullptr, in))), "Trophy");
        CMainTestTexts::FinishLoads();
    }
    PropContextSet(nullptr);
    PropContextDestroy(props);
}

}  // namespace main_item_texts
