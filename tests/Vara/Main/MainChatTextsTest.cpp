// The run's game texts hold the chat's wrappers and notices: a squad
// leader's and a staff member's name, a broadcast and the party's notices
// decode to their words from the generated string files, whose ids reach
// past the first 32 files of 4096.

#include <gtest/gtest.h>

#include <string>

#include "Core/Common/Prop.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Engine/Event/Evt.h"
#include "Vara/Chat/CtApi.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Vara/Main/MainTestTexts.h"

namespace {

void Decoded(void* param, const char16_t* text) { *static_cast<std::u16string*>(param) = text ? text : u"(none)"; }

std::u16string Decode(TextCoded coded) {
    std::u16string got;
    TextDecodeAsync(coded, &Decoded, &got);
    for (int i = 0; i < 5000 && got.empty(); ++i)
        TextAdvance(1);
    return got;
}

// The texts' own words (their parameter, the speaker's link, is given
// where the chat shows them).
TEST(MainChatTexts, TheChatsWrappersAndNoticesDecodeFromTheRunsTexts) {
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
        const struct {
            uint32_t textId;
            const char16_t* words;
        } cases[] = {{CHAT_TEXT_LEADER, u" (Leader)"},
                     {CHAT_TEXT_SPECIAL, u" (Staff)"},
                     {CHAT_TEXT_BROADCAST_FROM, u"Broadcast"},
                     {CHAT_TEXT_BROADCAST, u"***  ***"},
                     {CHAT_TEXT_BROADCAST_SUBGROUP, u"*** (subgroup)  ***"},
                     {CHAT_TEXT_PARTY_INVITED, u" was invited to the party."},
                     {CHAT_TEXT_PARTY_JOINED, u" joined the party."},
                     {CHAT_TEXT_PARTY_LEFT, u" left the party."},
                     {CHAT_TEXT_PARTY_VOTE, u" voted to remove  from the party."},
                     {CHAT_TEXT_PARTY_VOTE_WITHDRAWN, u"The vote to remove  was withdrawn."},
                     {CHAT_TEXT_SQUAD_VOTE, u" voted to remove  from the squad."}};
        for (const auto& c : cases)
            EXPECT_EQ(Decode(TextEncodeStr(c.textId)), std::u16string(c.words)) << c.textId;
        CMainTestTexts::FinishLoads();
    }
    PropContextSet(nullptr);
    PropContextDestroy(props);
}

}  // namespace
