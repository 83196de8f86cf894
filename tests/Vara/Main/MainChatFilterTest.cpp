// The chat's filter level set in its options reaches every filtered text on
// the screen while the chat runs, and no longer once it has stopped.

#include <gtest/gtest.h>

#include "Engine/Text/TextApi.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Chat/Cli/CtCliMsg.h"
#include "Vara/Const/ConstChat.h"
#include "Vara/Main/MainChat.h"
#include "Vara/Pref/Pref.h"
#include "Vara/Ui/Controls/CtlGameHooks.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

class CFilteredText final : public ICtlChatFilterNotify {
public:
    void OnChatFilterChanged() override { ++told; }
    int told = 0;
};

class MainChatFilterTest : public WorldContextTest {
protected:
    void SetUp() override {
        static const bool registered = (ChatCliRegisterContext(), ConstChatStartup(), true);
        (void)registered;
        WorldContextTest::SetUp();
        PrefStartup();
        m_conn.reset();
        ChatCliMsgStartup();
        m_conn = std::make_unique<CMsgLocalConn>(MSG_PROTOCOL_GAME);
        ASSERT_TRUE(m_conn->Setup().IsSuccess());
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
    }
};

TEST_F(MainChatFilterTest, ALevelSetInTheChatOptionsReachesTheFilteredTextsWhileTheChatRuns) {
    ChatClient::CContext* chat = ChatClientContext();
    ASSERT_NE(chat, nullptr);
    CFilteredText text;
    CtlUiAddChatFilterNotify(&text);
    MainChatStart();
    ASSERT_TRUE(chat->SetFilterLevel(2));
    EXPECT_EQ(text.told, 1);
    EXPECT_EQ(CtlUiGetChatFilterLevel(), 2u);
    ASSERT_TRUE(chat->SetFilterLevel(0));
    EXPECT_EQ(text.told, 2);
    EXPECT_EQ(CtlUiGetChatFilterLevel(), 0u);
    // A level the chat refuses changes nothing.
    EXPECT_FALSE(chat->SetFilterLevel(7));
    EXPECT_EQ(text.told, 2);
    MainChatStop();
    chat->SetFilterLevel(1);
    EXPECT_EQ(text.told, 2);
    CtlUiRemoveChatFilterNotify(&text);
}

}  // namespace
