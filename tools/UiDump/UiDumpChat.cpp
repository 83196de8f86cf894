// The chat form of vl2-ui-dump: the chat window (gameplay child 10) over
// the chat context, its lines added in-process on Local and Map on a fake
// clock. After each step it prints the frame tree and the draw list: the
// window active with three lines; the target menu; the tab options menu,
// then with Combat open; the options panel; five tabs in the narrowest
// window (the tabs after the selected one hidden, the tab-list button
// shown) and the tab list; the chat inactive (the overlay's lines alone);
// the oldest overlay line at 55 s (fading) and at 66 s (gone).

#include "tools/UiDump/UiDumpChat.h"

#include <cstdio>

#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Chat/ChatConst.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Const/ConstChat.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Ui/Widgets/Chat/ChatEdit.h"
#include "Vara/Ui/Widgets/Chat/ChatInt.h"
#include "Vara/Ui/Widgets/Chat/ChatLog.h"
#include "Vara/Ui/Widgets/Chat/ChatMenuTabOptions.h"
#include "Vara/Ui/Widgets/Chat/ChatTab.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

// A fixed start time, so that line ages and time stamps depend on the steps below and not on when
// the tool is run.
constexpr FileTime T0 = 133000000000000000ull;
// The fake clock's current time. Running frames does not move it; it changes only where a step
// assigns it.
FileTime s_now = T0;
FileTime Now() { return s_now; }
// What the chatState hook answers. The hook reads it at each call, so changing it here is enough
// to switch the state later.
bool s_active = true;

// Text ids with the words the dump shows for them. Different ids may share words (Combat stands
// under two), so a label in the output does not by itself tell which id was asked for.
constexpr TextEntry TEXTS[] = {
    {Ui::CHAT_TEXT_LINE_START, u""}, {Ui::CHAT_TEXT_SEPARATOR, u" "}, {Ui::CHAT_TEXT_BODY, u"%str1%"},
    {Ui::CHAT_TEXT_LITERAL, u"%str1%"}, {Ui::CHAT_TEXT_COLORED, u"%str2%"}, {Ui::CHAT_TEXT_TARGET_LABEL, u"%str1%"},
    {Ui::CHAT_TEXT_HINT, u"Press Enter to chat"}, {176246, u"Guild"}, {547842, u"Guild 1"}, {517603, u"Guild 2"},
    {528739, u"Guild 3"}, {493573, u"Guild 4"}, {367861, u"Guild 5"}, {175388, u"Say"}, {289055, u"Map"},
    {175386, u"Party"}, {175387, u"Squad"}, {176374, u"Team"}, {172681, u"Whisper"}, {49187, u"Chatter"},
    {47042, u"Combat"}, {47084, u"Emotes"}, {49195, u"Guilds"}, {49444, u"Info"}, {274820, u"Group finding"},
    {303022, u"Combat"}, {303025, u"Boons on me"}, {303027, u"Heals on me"}, {303021, u"Hits on me"},
    {303023, u"Interrupts on me"}, {303024, u"Blocks on me"}, {303026, u"My boons"}, {303028, u"My heals"},
    {303020, u"My hits"}, {303019, u"My interrupts"}, {303018, u"My blocks"},
    {Ui::CHAT_TEXT_TAB_ALERT, u"Alert on new lines"}, {187010, u"Text size"}, {185287, u"Small"},
    {185288, u"Medium"}, {185289, u"Large"}, {47719, u"Filter"}, {46825, u"Off"}, {46347, u"Mild"},
    {47427, u"Strict"}, {185887, u"Time stamps"}, {185888, u"Channel tags"}, {91834, u"Show emotes at speakers"},
    {44, u"Only %str1%"}, {48848, u"English"}, {185880, u"[Local]"}, {185881, u"[Map]"},
};

// The words travel as the parameter of a text that is nothing but %str1%, so a chat line needs no
// entry of its own in TEXTS.
void Say(ChatClient::CContext* chat, uint32_t channel, const char16_t* words) {
    chat->AddText(channel, TextEncodeStrWithParams(Ui::CHAT_TEXT_LITERAL,
                                                   {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(words))}));
}

// Advances the animations before the frames in steps of 0.05 s, so each frame update follows the
// animation values of its own step. Run(0.1f) makes two steps, at t = 0 and 0.05. Chat lines do
// not age here, since s_now stays put.
void Run(float seconds) {
    for (float t = 0; t < seconds; t += 0.05f) {
        Ui::AnimControllerGet()->Advance(0.05f, 0);
        FrameUpdate(0.05f, 0, 0);
    }
}

// A result of 0 means either that the overlay has no lines or that no overlay was found.
unsigned OverlayLines(uint32_t window) {
    const Ui::ChatLog* overlay = Ui::ChatLogGet(FrameGetChild(window, Ui::CHAT_WINDOW_CHILD_OVERLAY));
    return overlay ? overlay->GetLineCount() : 0;
}

}  // namespace

// The steps share one window and one context, and each starts from the state the last one left, so
// moving a step changes the dumps after it.
void UiDumpChatRun() {
    TextStartup();
    ChatCliRegisterContext();
    ConstChatStartup();
    PropContext* props = PropContextCreate(0);
    PropContextSet(props);
    // Static, so the table outlives this call.
    static CTextTable texts;
    texts.Publish(TEXTS, sizeof TEXTS / sizeof TEXTS[0]);
    ChatClient::CContext* chat = ChatClientContext();
    // Only the prop context needs undoing here: the clock override and the hooks are installed
    // further down.
    if (!chat) {
        std::printf("no chat context\n");
        PropContextSet(nullptr);
        PropContextDestroy(props);
        return;
    }
    TimeSetOverride(nullptr, &Now);
    // The current hooks are fetched first and one is replaced, which leaves the others as they
    // were.
    Ui::AnimControllerHooks hooks = Ui::AnimControllerGetHooks();
    hooks.chatState = [] { return s_active; };
    Ui::AnimControllerSetHooks(hooks);
    chat->Start();
    chat->Tabs().Clear();
    chat->SetOptions(1u << 3 | 1u << 1 | 1u);  // active, tags shown, the hint dismissed
    // The tab's channels are a 64-bit mask with one bit per channel number, hence 1ull and not 1u.
    chat->Tabs().AddTab(u"All", 1ull << CHAT_CHANNEL_LOCAL | 1ull << CHAT_CHANNEL_MAP);
    chat->SetWindowSize(320, 220);

    const uint32_t window = FrameCreate(FrameGetRootId(), 0x30, 10, Ui::ChatWindowProc, nullptr);
    FrameSetPosSize(window, Coord2f{20, 20}, FrameGetNativeSize(window));
    Say(chat, CHAT_CHANNEL_LOCAL, u"Wolves by the mill.");
    // The first line is stamped T0 and the next two 30 s later, so that the ageing steps at the
    // end can catch the first line alone.
    s_now = T0 + 30 * TIME_TICKS_PER_SECOND;
    Say(chat, CHAT_CHANNEL_MAP, u"Anyone for the bridge?");
    Say(chat, CHAT_CHANNEL_LOCAL, u"On my way.");
    Run(1.0f);
    Step("the chat active: the bar with its one tab, three lines, the input line");

    const uint32_t bar = FrameGetChild(window, Ui::CHAT_WINDOW_CHILD_TAB_BAR);
    Ui::ChatInputLine* line = Ui::ChatInputLineGet(FrameGetChild(window, Ui::CHAT_WINDOW_CHILD_INPUT));
    // Stays 0 when there is no input line; the step is then still printed, without a menu.
    const uint32_t target = line ? line->OpenTargetMenu() : 0;
    Run(0.1f);
    Step("the target menu: the channels the player may send to");
    FrameDestroyIfValid(target);

    Ui::ChatTabButton* tab = Ui::ChatTabButtonGet(Ui::ChatTabBarGet(bar)->ButtonOf(chat->Tabs().Selected()));
    const uint32_t menu = tab ? tab->OpenTabOptions() : 0;
    Run(0.1f);
    Step("the tab options menu: the name field, the alert box, the channel rows (Say and Map checked)");
    // Without an options menu the expansion is skipped, but the step below is printed all the
    // same.
    if (Ui::ChatMenuTabOptions* options = Ui::ChatMenuTabOptionsGet(menu))
        Ui::ChatTabOptionsRowGet(options->MainRow(CHAT_CHANNEL_COMBAT))->SetExpanded(true);
    Run(0.1f);
    Step("Combat opened: its ten channels in the sub-list");
    FrameDestroyIfValid(menu);
    Run(0.1f);

    const uint32_t panel = Ui::ChatTabBarGet(bar)->OpenOptionsPanel();
    Run(0.1f);
    Step("the options panel: text size, filter and the four check boxes");
    FrameDestroyIfValid(panel);

    // With the tab All already there this makes five. The new ones take Local alone.
    for (const char16_t* name : {u"Trade", u"Guild", u"Party", u"Loot"})
        chat->Tabs().AddTab(name, 1ull << CHAT_CHANNEL_LOCAL);
    // Index 0 is All, so 1 is Trade, which leaves three tabs after the selected one to be hidden
    // once the window shrinks.
    chat->Tabs().Select(chat->Tabs().Get(1));
    FrameSetPosSize(window, Coord2f{20, 20}, Coord2f{270, 190});
    Run(0.1f);
    const uint32_t list = Ui::ChatTabBarGet(bar)->OpenTabList();
    Run(0.1f);
    Step("five tabs in the narrowest window: Trade selected, the tabs after it hidden, the tab list open");
    FrameDestroyIfValid(list);
    // All takes both Local and Map, where Trade takes only Local, so going back brings the Map
    // line into the selected tab's channels again before the overlay is dumped.
    chat->Tabs().Select(chat->Tabs().Get(0));
    Run(0.1f);

    // The active state is held in two places, the hook's answer and the context's option 0, and
    // both are switched off before frames run.
    s_active = false;
    chat->SetOption0(false);
    Run(1.0f);
    Step("the chat inactive: the overlay's lines alone");
    // The first line is now 55 s old and the other two 25 s, so only the first has reached the
    // fade.
    s_now = T0 + 55 * TIME_TICKS_PER_SECOND;
    Run(0.1f);
    Step("55 s after the first line: it fades");
    // Now the ages are 66 s and 36 s: the first line's time is over while the later two remain.
    s_now = T0 + 66 * TIME_TICKS_PER_SECOND;
    Run(0.1f);
    std::printf("at 66 s the overlay holds %u lines\n", OverlayLines(window));

    // The window goes first, and one more frame runs, while the chat context, the hooks and the
    // fake clock it works with are still in place.
    FrameDestroy(window);
    FrameUpdate(0.05f, 0, 0);
    chat->Tabs().Clear();
    chat->Stop();
    Ui::AnimControllerResetHooks();
    TimeSetOverride(nullptr, nullptr);
    // Cleared before the destroy, so that the current context never points at a destroyed one.
    PropContextSet(nullptr);
    PropContextDestroy(props);
}
