// The chat window's popups and its other states drawn through the OpenGL
// back end (Mesa's software rasteriser) with the generated interface art,
// read back and compared with PNG goldens at 2/255 a channel
// (VL_UPDATE_GOLDENS=1 writes them again):
// - gl-chat-target-menu: the input line's target menu over the window, the
//   sendable channels from the guilds to "Whisper";
// - gl-chat-tab-options: the selected tab's options menu standing on the
//   tab (no room below it), the name field over the alert box and the
//   channel rows, Combat expanded into its sub-list on the right;
// - gl-chat-options: the options panel over the bar's options button,
//   the text size and filter rows and the four check boxes;
// - gl-chat-narrow-tabs: five tabs in the narrowest window, the ones after
//   the selected one hidden, the tab-list button and its open list;
// - gl-chat-inactive-fading: the chat inactive: the bar and the body gone,
//   the overlay's lines alone, the oldest fading (55 s old).

#include <string>

#include "Core/Platform/Common/Time.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Chat/ChatConst.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Const/ConstChat.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Ui/Widgets/Chat/ChatEdit.h"
#include "Vara/Ui/Widgets/Chat/ChatInt.h"
#include "Vara/Ui/Widgets/Chat/ChatMenuTabOptions.h"
#include "Vara/Ui/Widgets/Chat/ChatTab.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace {

constexpr uint32_t W = 640, H = 480;
constexpr FileTime T0 = 133000000000000000ull;
FileTime s_now = T0;
FileTime Now() { return s_now; }
bool s_active = true;

class GlChatMenusGolden : public GlUiArtGoldenTest {
protected:
    Coord2u DeviceSize() const override { return Coord2u{W, H}; }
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
                 {176246, u"Guild"}, {547842, u"Guild 1"}, {517603, u"Guild 2"}, {528739, u"Guild 3"},
                 {493573, u"Guild 4"}, {367861, u"Guild 5"}, {175388, u"Say"}, {289055, u"Map"},
                 {175386, u"Party"}, {175387, u"Squad"}, {176374, u"Team"}, {172681, u"Whisper"},
                 {185285, u"To %str1%"}, {49187, u"Chatter"}, {47042, u"Combat"}, {47084, u"Emotes"},
                 {49195, u"Guilds"}, {49444, u"Info"}, {274820, u"Group finding"}, {303022, u"Combat"},
                 {303025, u"Boons on me"}, {303027, u"Heals on me"}, {303021, u"Hits on me"},
                 {303023, u"Interrupts on me"}, {303024, u"Blocks on me"}, {303026, u"My boons"},
                 {303028, u"My heals"}, {303020, u"My hits"}, {303019, u"My interrupts"},
                 {303018, u"My blocks"}, {Ui::CHAT_TEXT_TAB_ALERT, u"Alert on new lines"},
                 {187010, u"Text size"}, {185287, u"Small"}, {185288, u"Medium"}, {185289, u"Large"},
                 {47719, u"Filter"}, {46825, u"Off"}, {46347, u"Mild"}, {47427, u"Strict"},
                 {185887, u"Time stamps"}, {185888, u"Channel tags"}, {91834, u"Show emotes at speakers"},
                 {44, u"Only %str1%"}, {48848, u"English"}, {185880, u"[Local]"}, {185881, u"[Map]"}})
            m_strings.Set(0, id, text);
        s_now = T0;
        s_active = true;
        TimeSetOverride(nullptr, &Now);
        m_chat = ChatClientContext();
        m_chat->Start();
        m_chat->Tabs().Clear();
        m_chat->SetOptions(1u << 3 | 1u << 1 | 1u);  // active, tags shown, the hint dismissed
        m_chat->Tabs().AddTab(u"All", 1ull << CHAT_CHANNEL_LOCAL | 1ull << CHAT_CHANNEL_MAP);
        m_chat->SetWindowSize(320, 220);
        Ui::AnimControllerHooks hooks = Ui::AnimControllerGetHooks();
        hooks.chatState = [] { return s_active; };
        Ui::AnimControllerSetHooks(hooks);
    }
    void StopArtUi() override {
        FrameDestroyIfValid(m_window);
        m_chat->Tabs().Clear();
        m_chat->Stop();
        TimeSetOverride(nullptr, nullptr);
        Ui::AnimControllerResetHooks();
    }
    void Say(uint32_t channel, const char16_t* words) {
        m_chat->AddText(channel, TextEncodeStrWithParams(Ui::CHAT_TEXT_LITERAL,
                                                         {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(words))}));
    }
    void Open() {
        m_window = FrameCreate(FrameGetRootId(), 0x30, 10, Ui::ChatWindowProc, nullptr);
        FrameSetPosSize(m_window, Coord2f{20, 20}, FrameGetNativeSize(m_window));
        Say(CHAT_CHANNEL_LOCAL, u"Wolves by the mill.");
        s_now = T0 + 30 * TIME_TICKS_PER_SECOND;
        Say(CHAT_CHANNEL_MAP, u"Anyone for the bridge?");
        Say(CHAT_CHANNEL_LOCAL, u"On my way.");
        Settle();
    }
    void Settle() {
        for (int i = 0; i < 60; ++i) {
            Ui::AnimControllerGet()->Advance(0.05f, 0);
            FrameUpdate(0.05f, 0, 0);
        }
        GlUiGeneratedArt::Settle();
    }
    uint32_t Bar() const { return FrameGetChild(m_window, Ui::CHAT_WINDOW_CHILD_TAB_BAR); }

    ChatClient::CContext* m_chat = nullptr;
    uint32_t m_window = 0;
};

TEST_F(GlChatMenusGolden, TheTargetMenuTheTabOptionsAndTheOptionsPanel) {
    if (!m_started)
        GTEST_SKIP();
    Open();
    Ui::ChatInputLine* line = Ui::ChatInputLineGet(FrameGetChild(m_window, Ui::CHAT_WINDOW_CHILD_INPUT));
    ASSERT_NE(line, nullptr);
    const uint32_t target = line->OpenTargetMenu();
    ASSERT_NE(target, 0u);
    Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-chat-target-menu"));
    FrameDestroy(target);

    Ui::ChatTabButton* tab = Ui::ChatTabButtonGet(Ui::ChatTabBarGet(Bar())->ButtonOf(m_chat->Tabs().Selected()));
    ASSERT_NE(tab, nullptr);
    const uint32_t menu = tab->OpenTabOptions();
    Ui::ChatMenuTabOptions* options = Ui::ChatMenuTabOptionsGet(menu);
    ASSERT_NE(options, nullptr);
    Settle();
    Ui::ChatTabOptionsRowGet(options->MainRow(CHAT_CHANNEL_COMBAT))->SetExpanded(true);
    Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-chat-tab-options"));
    FrameDestroy(menu);

    const uint32_t panel = Ui::ChatTabBarGet(Bar())->OpenOptionsPanel();
    ASSERT_NE(panel, 0u);
    Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-chat-options"));
    FrameDestroy(panel);
}

TEST_F(GlChatMenusGolden, ANarrowBarWithItsTabListAndTheInactiveOverlayFading) {
    if (!m_started)
        GTEST_SKIP();
    for (const char16_t* name : {u"Trade", u"Guild", u"Party", u"Loot"})
        m_chat->Tabs().AddTab(name, 1ull << CHAT_CHANNEL_LOCAL);
    m_chat->SetWindowSize(270, 190);
    Open();
    // The second tab selected: the tabs after it go first.
    m_chat->Tabs().Select(m_chat->Tabs().Get(1));
    Settle();
    const uint32_t list = Ui::ChatTabBarGet(Bar())->OpenTabList();
    ASSERT_NE(list, 0u);
    Settle();
    EXPECT_TRUE(FrameIsShown(FrameGetChild(Bar(), Ui::CHAT_TAB_BAR_CHILD_LIST)));
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-chat-narrow-tabs"));
    FrameDestroy(list);

    s_active = false;
    m_chat->SetOption0(false);
    s_now = T0 + 55 * TIME_TICKS_PER_SECOND;
    Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-chat-inactive-fading"));
}

}  // namespace
