// The run's game texts hold the chat's wrappers and notices: a squad
// leader's and a staff member's name, a broadcast, the party's notices, the
// squad's marker notices, the markers' names and the party invitations
// (with who invites) decode to their words from
// the generated string files, whose ids reach past the first 32 files of
// 4096.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Core/Common/Prop.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Engine/Event/Evt.h"
#include "Vara/Chat/CtApi.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/World/Squad/SquadCommon.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Vara/Main/MainTestTexts.h"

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

// The string files load on the file layer's threads: the decode is
// advanced until it answers (a minute at most, for a loaded machine).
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
                     {CHAT_TEXT_SQUAD_VOTE, u" voted to remove  from the squad."},
                     {CHAT_TEXT_SQUAD_LOCATION_SET, u" placed the  marker."},
                     {CHAT_TEXT_SQUAD_AGENT_CLEARED, u" cleared the  target marker."},
                     {CHAT_TEXT_SQUAD_LOCATIONS_CLEARED, u" cleared the placed markers."},
                     {SquadMarkerGetNameTextId(0), u"Arrow"},
                     {SquadMarkerGetNameTextId(7), u"Cross"}};
        for (const auto& c : cases)
            EXPECT_EQ(Decode(TextEncodeStr(c.textId)), std::u16string(c.words)) << c.textId;
        // The invitation alerts name who invites through the coded string
        // the alert hands over (parameter kind 13, the first string's place).
        const TArray<char16_t> name = UiLiteral(u"Rowan");
        for (const auto& [textId, words] : {std::pair{274815u, u"Rowan invites you to their party"},
                                            std::pair{46815u, u"Rowan invites you"}}) {
            TArray<char16_t> invitation;
            TextSetBufferStrWithParams(&invitation, textId, {TextParam::Coded(13, TextCoded{name.Data()})});
            EXPECT_EQ(Decode(TextCoded{invitation.Data()}), std::u16string(words)) << textId;
        }
        CMainTestTexts::FinishLoads();
    }
    PropContextSet(nullptr);
    PropContextDestroy(props);
}

}  // namespace
