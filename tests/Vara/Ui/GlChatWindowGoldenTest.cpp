// The chat window drawn through the OpenGL back end (Mesa's software
// rasteriser) with the generated interface art, read back and compared with
// a PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it again).
//
// The chat is active: on the dark blue clear, the tab bar on top (the one
// tab "All", selected, joined to the body, and the new-tab button "+"), the
// window's dark body with its three lines of Local (the tag "[Local]"
// before each), the grip at its top-right corner, and at the bottom the
// input line: the target button
// "Say", the typed words in the edit's well over the Local band, and the
// toggle button at the right.

#include <cstdlib>
#include <string>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Chat/ChatConst.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Const/ConstChat.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Ui/Widgets/Chat/ChatEdit.h"
#include "Vara/Ui/Widgets/Chat/ChatInt.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace {

class GlChatWindowGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        static const bool registered = (ChatCliRegisterContext(), ConstChatStartup(), true);
        (void)registered;
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        for (auto [id, text] : std::initializer_list<std::pair<uint32_t, const char16_t*>>{
                 {Ui::CHAT_TEXT_LINE_START, u""},
                 {Ui::CHAT_TEXT_SEPARATOR, u" "},
                 {Ui::CHAT_TEXT_BODY, u"%str1%"},
                 {Ui::CHAT_TEXT_LITERAL, u"%str1%"},
                 {Ui::CHAT_TEXT_COLORED, u"<c=%str1%>%str2%</c>"},
                 {Ui::CHAT_TEXT_TARGET_LABEL, u"%str1%"},
                 {Ui::CHAT_TEXT_HINT, u"Press Enter to chat"},
                 {175388, u"Say"},
                 {185880, u"[Local]"}})
            m_strings.Set(0, id, text);
        m_chat = ChatClientContext();
        m_chat->Start();
        m_chat->Tabs().Clear();
        m_chat->SetOptions(1u << 3 | 1u << 1);  // tags shown, the hint dismissed
        m_chat->Tabs().AddTab(u"All", 1ull << CHAT_CHANNEL_LOCAL);
        m_chat->SetWindowSize(300, 190);
        Ui::AnimControllerHooks hooks = Ui::AnimControllerGetHooks();
        hooks.chatState = [] { return true; };
        Ui::AnimControllerSetHooks(hooks);
    }
    void StopArtUi() override {
        FrameDestroyIfValid(m_window);
        m_chat->Tabs().Clear();
        m_chat->Stop();
        Ui::AnimControllerResetHooks();
    }
    void Say(const char16_t* words) {
        m_chat->AddText(CHAT_CHANNEL_LOCAL,
                        TextEncodeStrWithParams(Ui::CHAT_TEXT_LITERAL,
                                                {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(words))}));
    }
    ChatClient::CContext* m_chat = nullptr;
    uint32_t m_window = 0;
};

TEST_F(GlChatWindowGolden, TheActiveWindowWithItsLinesAndTheTypedWords) {
    m_window = FrameCreate(FrameGetRootId(), 0x30, 10, Ui::ChatWindowProc, nullptr);
    FrameSetPosSize(m_window, Coord2f{20, 20}, FrameGetNativeSize(m_window));
    Say(u"Wolves by the mill.");
    Say(u"On my way.");
    Say(u"Bring a torch!");
    Ui::ChatInputLine* line = Ui::ChatInputLineGet(FrameGetChild(m_window, Ui::CHAT_WINDOW_CHILD_INPUT));
    ASSERT_NE(line, nullptr);
    line->FocusEdit();
    CtlEditSetText(line->Edit(), u"WWWWWWWW");
    for (int i = 0; i < 100; ++i)
        Ui::AnimControllerGet()->Advance(0.05f, 0);
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-chat-window"));
    // The typed words show in the edit: its pixels are not all of one
    // colour (a quad in the text's colour once covered them).
    const Rect2f edit = FrameGetScreenRect(line->Edit());
    const int y = static_cast<int>(HEIGHT - (edit.y0 + edit.y1) / 2);
    unsigned light = 0, dark = 0;
    for (int x = static_cast<int>(edit.x0) + 2; x < static_cast<int>(edit.x0) + 80; ++x) {
        const uint8_t* p = frame.At(x, y);
        (p[0] > 160 ? light : dark) += 1;
    }
    EXPECT_GT(light, 3u) << "the words";
    EXPECT_GT(dark, 3u) << "the well between them";
}

}  // namespace
