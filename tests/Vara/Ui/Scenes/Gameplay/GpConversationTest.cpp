// The gameplay scene's conversation part against the conversation context:
// the window of the conversation current at the scene's start, a new window
// for each conversation the context makes current, and none without the
// game's window procedure.

#include "Vara/Ui/Scenes/Gameplay/GpParts.h"
#include "Vara/Ui/Widgets/Conversation/Conversation.h"
#include "Vara/World/Conversation/ConvCliContext.h"
#include "tests/Vara/Ui/Scenes/Gameplay/GameplayTestSupport.h"

namespace {

class GpConversationTest : public GameplaySceneTest {
protected:
    void SetUp() override {
        static const bool registered = (ConvCliContextStartup(), true);
        (void)registered;
        GameplaySceneTest::SetUp();
        GpConversationSetProc(Ui::ConversationProc);
    }
    void TearDown() override {
        DestroyScene();
        if (ConvClient::CContext* context = ConvCliContextGet())
            context->EndAll();
        for (ConvClient::CConversation* c : m_held)
            c->Release();
        GpConversationSetProc(nullptr);
        GameplaySceneTest::TearDown();
    }
    // The part's window and the conversation it shows.
    ConvClient::CConversation* Shown() const {
        const GpPart* part = GameplaySceneGetPart(GP_PART_CONVERSATION);
        const uint32_t window = part ? FrameGetChild(m_scene, part->Ranges().childFirst) : 0;
        return window ? static_cast<Ui::Conversation*>(FrameGetInstance(window))->GetConversation() : nullptr;
    }
    ConvClient::CConversation* Start(uint32_t id) {
        ConvClient::CConversation* c = ConvCliContextGet()->StartConversation(41, 1, id, 0, u"Talk");
        m_held.push_back(c);
        return c;
    }
    std::vector<ConvClient::CConversation*> m_held;
};

TEST_F(GpConversationTest, TheSceneOpensTheWindowOfEachConversationTheContextMakesCurrent) {
    ASSERT_NE(ConvCliContextGet(), nullptr);
    ConvClient::CConversation* first = Start(7);
    MakeScene();
    EXPECT_EQ(Shown(), first) << "the one current at the scene's start";
    EXPECT_EQ(GameplaySceneGetPart(GP_PART_CONVERSATION)->Ranges().childFirst, 12u);
    // A newer one waits while the first's window closes, then gets its own.
    ConvClient::CConversation* second = Start(8);
    EXPECT_EQ(ConvCliContextGet()->GetPendingConversation(), second);
    for (int i = 0; i < 60; ++i)
        Step(0.05f);
    EXPECT_EQ(Shown(), second);
    // Without the game's procedure no window is made.
    GpConversationSetProc(nullptr);
    ConvCliContextGet()->EndAll();
    for (int i = 0; i < 60; ++i)
        Step(0.05f);
    Start(9);
    EXPECT_EQ(Shown(), nullptr);
}

}  // namespace
