// The conversation window drawn through the OpenGL back end (Mesa's
// software rasteriser) with the generated interface art, read back and
// compared with PNG goldens at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes
// them again).
//
// "gl-ui-conversation-line": the first line of a conversation once its
// fades have settled: the line panel with its text, the speaker's portrait
// art and name plate with the close button, two answers with their icons
// (the second, short of karma, grey with a black icon and the karma
// marker) and the timer bar a third run down.
// "gl-ui-conversation-vote": the next line, which the party answers by
// vote: the answer given with its icon above the line, the overlay of its
// aspect over the panel, no close button, and two answers with their vote
// counters, the player's own vote counted on the first.

#include <string>

#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/Conversation/ConvResponse.h"
#include "Vara/Ui/Widgets/Conversation/Conversation.h"
#include "Vara/World/Conversation/ConvCliContext.h"
#include "tests/Support/TestRandom.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace {

using ConvClient::CConversation;

class GlUiConversationGolden : public GlUiArtGoldenTest {
protected:
    static constexpr uint32_t W = 1024, H = 640;
    Coord2u DeviceSize() const override { return Coord2u{W, H}; }
    void SetUp() override {
        static const bool registered = (ConvCliContextStartup(), true);
        (void)registered;
        TestRandomStartup();  // the attention animation of the answer taken
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        for (auto [id, text] : std::initializer_list<std::pair<uint32_t, const char16_t*>>{
                 {49780, u"%num1%"}, {49789, u""}, {49633, u"%str1%"}})
            m_strings.Set(0, id, text);
        m_conversation = MemNew<CConversation>(MemCategoryGetUI(), 41, 1, 7, 0, u"The mill road");
        m_conversation->AddRef();
        m_window = FrameCreate(FrameGetRootId(), 16, 12, Ui::ConversationProc, nullptr);
        FrameSetPosSize(m_window, Coord2f{112, 0}, Coord2f{800, 640});
        FrameSendMsg(m_window, Ui::CONVERSATION_MSG_SET, m_conversation, nullptr);
    }
    void StopArtUi() override {
        FrameDestroyIfValid(m_window);
        FrameUpdate(0, 0, 0);
        if (m_conversation)
            m_conversation->Release();
    }
    void Line(uint32_t page, uint32_t timer, uint32_t role, uint32_t shared, const char16_t* text) {
        ConvClient::ConvPage p;
        p.page = page;
        p.timer = timer;
        p.value1 = role;
        p.value2 = shared;
        p.value3 = 10;  // karma available
        p.text = text;
        p.text2 = u"Bram the Miller";
        const CtlArtName portrait = CtlArtFileName(197434);
        p.text3 = portrait.chars;
        m_conversation->SetPage(p);
    }
    void Answer(uint32_t id, uint32_t icon, uint32_t karma, uint32_t kind, const char16_t* text) {
        ConvClient::ConvOptionValues v;
        v.optionId = id;
        v.value9 = icon;
        v.value7 = karma;
        v.value5 = kind;
        v.value8 = 10;
        v.text = text;
        m_conversation->AddOption(v);
    }
    static void Run(float seconds) {
        for (float t = 0; t < seconds; t += 0.05f)
            FrameUpdate(0.05f, 0, 0);
    }

    CConversation* m_conversation = nullptr;
    uint32_t m_window = 0;
};

TEST_F(GlUiConversationGolden, TheFirstLineWithItsAnswersAndTimerAndThenAVoteOfTheParty) {
    Line(1, 6250, 0, 0, u"The mill road is dangerous after dark.");
    Answer(1, 3, 0, 9, u"I will walk it with a lantern.");
    Answer(2, 5, 30, 4, u"I will make them fear me.");
    m_conversation->FinishPage(1);
    Run(2.0f);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-conversation-line"));

    // The player's answer; the server's report of it and the next line.
    FrameSendMsg(FrameGetChild(FrameGetChild(m_window, Ui::CONVERSATION_CHILD_LIST), Ui::ConvResponseChildCode(1)),
                 Ui::CONV_RESPONSE_MSG_CHOOSE, nullptr, nullptr);
    m_conversation->SetSpeech(50, 1, 4, 3, u"I will walk it with a lantern.");
    Line(2, 0, 2, 1, u"The wolves are coming. What does your party do?");
    Answer(6, 12, 0, 9, u"Ring the bell.");
    Answer(7, 13, 0, 9, u"Light the beacon.");
    m_conversation->FinishPage(2);
    Run(1.0f);
    FrameSendMsg(FrameGetChild(FrameGetChild(m_window, Ui::CONVERSATION_CHILD_LIST), Ui::ConvResponseChildCode(6)),
                 Ui::CONV_RESPONSE_MSG_CHOOSE, nullptr, nullptr);
    Run(1.0f);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-conversation-vote"));
}

}  // namespace
