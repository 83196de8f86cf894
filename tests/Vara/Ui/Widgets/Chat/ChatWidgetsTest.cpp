// The chat widgets on the null device with the chat context started: the
// shared tables, a line's text (stamp, tag, body), the log's rebuild and
// its limits, the overlay's fade on a fake clock, the input line's own
// slash commands, history, refusals, unsent text and link expansion, and
// the window's fades, grip and size limits.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Core/Platform/Common/Time.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Input/Input.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Chat/ChatConst.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Const/ConstChat.h"
#include "Vara/DataLink/DlApi.h"
#include "Vara/Param/Param.h"
#include "tests/Vara/Char/CharWorldQueryScope.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Controls/CtlGameHooks.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/Widgets/Chat/ChatEdit.h"
#include "Vara/Ui/Widgets/Chat/ChatInt.h"
#include "Vara/Ui/Widgets/Chat/ChatLog.h"
#include "Vara/Ui/Widgets/Chat/ChatMenuTabOptions.h"
#include "Vara/Ui/Widgets/Chat/ChatMenuTarget.h"
#include "Vara/Ui/Widgets/Chat/ChatOptionsPanel.h"
#include "Vara/Ui/Widgets/Chat/ChatTab.h"
#include "tests/Engine/Controls/CtlEditTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;
using ChatClient::CLine;

constexpr FileTime CHAT_T0 = FileTime{133000000000000000};
FileTime s_chatNow = CHAT_T0;
FileTime FakeNow() { return s_chatNow; }

constexpr uint64_t Bit(uint32_t channel) { return 1ull << channel; }

class ChatWidgetTest : public UiCtlTest {
protected:
    void SetUp() override {
        static const bool registered = (ChatCliRegisterContext(), ConstChatStartup(), true);
        (void)registered;
        UiCtlTest::SetUp();
        for (auto [id, text] : std::initializer_list<std::pair<uint32_t, const char16_t*>>{
                 {CHAT_TEXT_LINE_START, u""},
                 {CHAT_TEXT_SEPARATOR, u" "},
                 {CHAT_TEXT_BODY, u"%str1%"},
                 {CHAT_TEXT_LITERAL, u"%str1%"},
                 {CHAT_TEXT_COLORED, u"%str2%"},
                 {185880, u"[Local]"},
                 {185882, u"[Party]"},
                 {185885, u"[Whisper]"},
                 {487978, u"[G2]"},
                 {349239, u"No channel."},
                 {169657, u"No party."},
                 {5000, u"line"}})
            m_strings.Set(0, id, text);
        s_chatNow = CHAT_T0;
        TimeSetOverride(nullptr, &FakeNow);
        m_chat = ChatClientContext();
        ASSERT_NE(m_chat, nullptr);
        m_chat->Start();
        m_chat->Tabs().Clear();
        m_chat->SetOptions(0);
        (void)m_chat->TakeFragment();
        m_chat->HistoryClear();
    }
    void TearDown() override {
        FrameDestroyChildren(m_parent);
        m_chat->Tabs().Clear();
        m_chat->Stop();
        TimeSetOverride(nullptr, nullptr);
        ChatSetClockStyle(-1);
        UiCtlTest::TearDown();
    }
    // What a coded text shows, decoded.
    std::u16string Shown(TextCoded coded) {
        const uint32_t text = FrameCreate(m_parent, 0x10, 900, CtlTextProc, nullptr);
        CtlTextSetCodedText(text, coded.words);
        Decode();
        TArray<char16_t> plain;
        CtlTextGetPlainText(text, &plain);
        FrameDestroy(text);
        return plain.Count() ? std::u16string(plain.Data()) : std::u16string();
    }
    std::u16string LineText(const CLine& line) {
        TArray<char16_t> coded;
        if (!ChatMessageBuildText(*m_chat, nullptr, line, &coded))
            return u"(none)";
        return Shown(TextCoded(coded.Data()));
    }
    static CLine Line(uint32_t channel, uint32_t displayType, const char16_t* literal, FileTime stamp = CHAT_T0) {
        CLine line;
        line.channel = channel;
        line.displayType = displayType;
        line.stamp = stamp;
        line.text = TextEncodeStrWithParams(CHAT_TEXT_LITERAL,
                                            {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(literal))})
                        .words;
        return line;
    }
    uint32_t MakeLog(uint32_t styles) {
        const uint32_t log = FrameCreate(m_parent, styles | 0x10, 10, ChatLogProc, nullptr);
        FrameSetPosSize(log, Coord2f{0, 0}, Coord2f{400, 300});
        return log;
    }
    uint32_t MakeInput() {
        const uint32_t line = FrameCreate(m_parent, 0x10, 11, ChatInputLineProc, nullptr);
        FrameSetPosSize(line, Coord2f{0, 0}, Coord2f{400, 24});
        Update();
        return line;
    }
    static uint32_t InnerEdit(uint32_t line) {
        return FrameGetChild(ChatInputLineGet(line)->Edit(), CTL_EDIT_BOX_CHILD_EDIT);
    }
    static void Type(uint32_t edit, const std::u16string& text) {
        for (char16_t ch : text) {
            FrameKeyRecord key{ch, 0, 0, 0};
            FrameMsgSend(FrameFromId(edit), FRAME_MSG_CHAR, &key, nullptr);
        }
    }
    static void KeyDown(uint32_t edit, uint32_t code) {
        FrameKeyRecord key{code, 0, 0, 0};
        FrameMsgSend(FrameFromId(edit), FRAME_MSG_KEYCODE_DOWN, &key, nullptr);
    }
    static std::u16string EditText(uint32_t edit) {
        char16_t buffer[512];
        CtlEditGetText(edit, 512, buffer);
        return buffer;
    }
    unsigned FeedbackLines() { return m_chat->GetChannel(CHAT_CHANNEL_FEEDBACK)->GetLineCount(); }
    std::u16string LastFeedback() {
        ChatClient::CChannel* feedback = m_chat->GetChannel(CHAT_CHANNEL_FEEDBACK);
        return Shown(TextCoded(feedback->GetLine(feedback->GetLineCount() - 1).text.Str()));
    }

    ChatClient::CContext* m_chat = nullptr;
};

TEST(ChatTablesTest, FontsFadesGripAndSizeLimits) {
    EXPECT_EQ(ChatTextSizeToFont(0, 15), 6);
    EXPECT_EQ(ChatTextSizeToFont(1, 15), 3);
    EXPECT_EQ(ChatTextSizeToFont(2, CHAT_DISPLAY_TYPE_INPUT), 5);
    EXPECT_EQ(ChatTextSizeToFont(0, 17), 11);
    // Overlay lines: whole to 45 s, 0.75 at 55 s, gone past 65 s.
    EXPECT_FLOAT_EQ(ChatLogLineOpacity(45), 1.0f);
    EXPECT_FLOAT_EQ(ChatLogLineOpacity(55), 0.75f);
    EXPECT_FLOAT_EQ(ChatLogLineOpacity(65.5f), 0.0f);
    struct FadeCase {
        float a, i, hide, log, overlay, input, toggle;
    };
    for (const FadeCase& c : {FadeCase{0, 0, 0, 0, 1, 0, 1}, FadeCase{0.5f, 0, 0, 0.25f, 0.75f, 0.5f, 1},
                              FadeCase{0, 1, 0, 1, 0, 1, 1}, FadeCase{1, 1, 1, 0, 0, 0, 0}}) {
        const ChatFades f = ChatWindowFades(c.a, c.i, c.hide);
        EXPECT_FLOAT_EQ(f.log, c.log) << c.a << " " << c.i << " " << c.hide;
        EXPECT_FLOAT_EQ(f.overlay, c.overlay) << c.a << " " << c.i << " " << c.hide;
        EXPECT_FLOAT_EQ(f.input, c.input);
        EXPECT_FLOAT_EQ(f.toggle, c.toggle);
        EXPECT_FLOAT_EQ(f.tabBar, std::min(1 - c.hide, c.a));
    }
    // Near the top the grip is at the bottom-right corner, else top-right;
    // the top 32 units move the window.
    const Coord2f size{400, 200};
    EXPECT_EQ(ChatWindowHitTest(Coord2f{395, 5}, size, true), FRAME_ELEMENT_BOTTOM_RIGHT);
    EXPECT_EQ(ChatWindowHitTest(Coord2f{395, 195}, size, true), FRAME_ELEMENT_CAPTION);
    EXPECT_EQ(ChatWindowHitTest(Coord2f{395, 195}, size, false), FRAME_ELEMENT_TOP_RIGHT);
    EXPECT_EQ(ChatWindowHitTest(Coord2f{395, 5}, size, false), 0u);
    EXPECT_EQ(ChatWindowHitTest(Coord2f{100, 180}, size, false), FRAME_ELEMENT_CAPTION);
    EXPECT_EQ(ChatWindowHitTest(Coord2f{100, 100}, size, false), 0u);
    EXPECT_TRUE(ChatWindowIsNearTop(700, 200, 1000));
    EXPECT_FALSE(ChatWindowIsNearTop(50, 200, 1000));
    const Coord2f small = ChatWindowClampSize(Coord2f{100, 100}), big = ChatWindowClampSize(Coord2f{900, 900});
    EXPECT_EQ(small.x, 270);
    EXPECT_EQ(small.y, 190);
    EXPECT_EQ(big.x, 550);
    EXPECT_EQ(big.y, 480);
    EXPECT_EQ(ChatNoTargetText(36), 169657u);
    EXPECT_EQ(ChatNoTargetText(19), 349239u);
}

TEST(ChatTablesTest, TheClockFollowsTheStyleOfTheLocale) {
    const char* saved = std::getenv("TZ");
    const std::string old = saved ? saved : "";
    setenv("TZ", "UTC", 1);
    tzset();
    TimeDesc desc = {2026, 12, 30, 0, 18, 4, 11};
    const FileTime stamp = TimeDescToFileTime(desc);
    char16_t text[32];
    ChatFormatClock(stamp, 2, text, 32);
    EXPECT_EQ(std::u16string(text), u"18:04");
    ChatFormatClock(stamp, 1, text, 32);
    EXPECT_EQ(std::u16string(text), u"6:04 PM");
    ChatFormatClock(stamp, 0, text, 32);
    EXPECT_EQ(std::u16string(text), u"18:04");
    desc.hour = 0;
    ChatFormatClock(TimeDescToFileTime(desc), 1, text, 32);
    EXPECT_EQ(std::u16string(text), u"12:04 AM");
    if (saved)
        setenv("TZ", old.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(TimeClassifyClockFormat("%H:%M:%S"), 2);
    EXPECT_EQ(TimeClassifyClockFormat("%I:%M:%S %p"), 1);
}

TEST_F(ChatWidgetTest, ALineShowsItsTagByTheOptionsAndAnEmptyOrBrokenTextShowsNothing) {
    // Tags off, guilds not as one: only a guild slot's line keeps its tag.
    EXPECT_EQ(LineText(Line(CHAT_CHANNEL_G2, CHAT_DISPLAY_TYPE_GUILD_OTHER, u"hi")), u"[G2] hi");
    EXPECT_EQ(LineText(Line(CHAT_CHANNEL_PARTY, 18, u"hi")), u"hi");
    EXPECT_EQ(LineText(Line(CHAT_CHANNEL_WHISPER, CHAT_DISPLAY_TYPE_WHISPER, u"psst")), u"psst");
    m_chat->SetOption3(true);
    EXPECT_EQ(LineText(Line(CHAT_CHANNEL_WHISPER, CHAT_DISPLAY_TYPE_WHISPER, u"psst")), u"[Whisper] psst");
    EXPECT_EQ(LineText(Line(CHAT_CHANNEL_PARTY, 18, u"hi")), u"[Party] hi");
    // The stamp leads the line.
    ChatSetClockStyle(2);
    m_chat->SetOption2(true);
    const std::u16string stamped = LineText(Line(CHAT_CHANNEL_LOCAL, 15, u"hello"));
    ASSERT_GE(stamped.size(), 8u);
    EXPECT_EQ(stamped.front(), u'[');
    EXPECT_EQ(stamped.substr(stamped.size() - 14), u"][Local] hello");
    // A line without text, or whose words are no coded text, is dropped
    // and said in the log.
    CLogCapture log;
    CLine empty = Line(CHAT_CHANNEL_LOCAL, 15, u"x");
    empty.text.Clear();
    EXPECT_EQ(LineText(empty), u"(none)");
    CLine broken = Line(CHAT_CHANNEL_LOCAL, 15, u"x");
    broken.text = u"\x0004\x0005";
    EXPECT_EQ(LineText(broken), u"(none)");
    // A channel outside the menus' label table has no label (it asserted).
    TArray<char16_t> label;
    EXPECT_TRUE(ChatChannelLabel(40, &label).IsEmpty());
    EXPECT_TRUE(ChatChannelLabel(4000, &label).IsEmpty());
    const std::vector<std::string> lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Error:chat: a line on channel 34 has no text: not shown");
    EXPECT_EQ(lines[1], "Error:chat: a line on channel 34 has no valid coded text: not shown");
    EXPECT_EQ(lines[3], "Error:chat: channel 4000 has no label");
}

TEST_F(ChatWidgetTest, TheLogShowsItsTabsChannelsOldestFirstAndHoldsAtMost200Lines) {
    const uint32_t frame = MakeLog(0);
    ChatLog* log = ChatLogGet(frame);
    ASSERT_NE(log, nullptr);
    m_chat->Tabs().AddTab(u"All", Bit(CHAT_CHANNEL_LOCAL) | Bit(CHAT_CHANNEL_MAP));
    // Lines that came before the tab is set wait in their channels.
    for (int i = 0; i < 120; ++i) {
        s_chatNow = CHAT_T0 + FileTime(i) * TIME_TICKS_PER_SECOND;
        m_chat->AddText(i % 2 ? CHAT_CHANNEL_MAP : CHAT_CHANNEL_LOCAL, TextEncodeStr(5000));
    }
    EXPECT_EQ(log->GetLineCount(), 0u);  // no tab: nothing
    log->SetTab(m_chat->Tabs().Selected());
    EXPECT_EQ(log->GetLineCount(), 120u);
    ChatLogEntry* first = ChatLogEntryGet(log->GetLine(0));
    ChatLogEntry* last = ChatLogEntryGet(log->GetLine(119));
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->GetTime(), CHAT_T0);
    EXPECT_EQ(last->GetTime(), CHAT_T0 + 119 * TIME_TICKS_PER_SECOND);
    // Each channel keeps its last 100: with 130 on Local the log holds 100 + 60.
    for (int i = 0; i < 70; ++i) {
        s_chatNow = CHAT_T0 + FileTime(200 + i) * TIME_TICKS_PER_SECOND;
        m_chat->AddText(CHAT_CHANNEL_LOCAL, TextEncodeStr(5000));
    }
    log->Rebuild();
    EXPECT_EQ(log->GetLineCount(), 160u);
    EXPECT_EQ(ChatLogEntryGet(log->GetLine(0))->GetTime(), CHAT_T0 + TIME_TICKS_PER_SECOND);  // Map's first
    // Live lines: the 201st drops the oldest.
    for (int i = 0; i < 41; ++i) {
        s_chatNow = CHAT_T0 + FileTime(300 + i) * TIME_TICKS_PER_SECOND;
        m_chat->AddText(CHAT_CHANNEL_MAP, TextEncodeStr(5000));
    }
    EXPECT_EQ(log->GetLineCount(), CHAT_LOG_LINES_MAX);
    EXPECT_EQ(ChatLogEntryGet(log->GetLine(0))->GetTime(), CHAT_T0 + 3 * TIME_TICKS_PER_SECOND);
    EXPECT_EQ(ChatLogEntryGet(log->GetLine(199))->GetTime(), CHAT_T0 + 340 * TIME_TICKS_PER_SECOND);
    // A channel the tab does not show adds nothing.
    m_chat->AddText(CHAT_CHANNEL_TEAM, TextEncodeStr(5000));
    EXPECT_EQ(ChatLogEntryGet(log->GetLine(199))->GetTime(), CHAT_T0 + 340 * TIME_TICKS_PER_SECOND);
}

TEST_F(ChatWidgetTest, AFullLogKeepsTheNewest200LinesThatShowAndALineThatShowsNothingDropsNone) {
    const uint32_t frame = MakeLog(0);
    ChatLog* log = ChatLogGet(frame);
    ASSERT_NE(log, nullptr);
    const uint32_t channels[] = {CHAT_CHANNEL_LOCAL, CHAT_CHANNEL_MAP, CHAT_CHANNEL_EMOTE};
    m_chat->Tabs().AddTab(u"All", Bit(channels[0]) | Bit(channels[1]) | Bit(channels[2]));
    // 240 lines over three channels; the one of second 230 is no coded text.
    const TextCoded broken(u"\x0004\x0005");
    for (int i = 0; i < 240; ++i) {
        s_chatNow = CHAT_T0 + FileTime(i) * TIME_TICKS_PER_SECOND;
        m_chat->AddText(channels[i % 3], i == 230 ? broken : TextEncodeStr(5000));
    }
    CLogCapture capture;
    const auto time = [&](unsigned line) { return ChatLogEntryGet(log->GetLine(line))->GetTime(); };
    log->SetTab(m_chat->Tabs().Selected());
    ASSERT_EQ(log->GetLineCount(), CHAT_LOG_LINES_MAX);
    EXPECT_EQ(time(0), CHAT_T0 + 39 * TIME_TICKS_PER_SECOND);
    EXPECT_EQ(time(190), CHAT_T0 + 229 * TIME_TICKS_PER_SECOND);
    EXPECT_EQ(time(191), CHAT_T0 + 231 * TIME_TICKS_PER_SECOND);
    EXPECT_EQ(time(199), CHAT_T0 + 239 * TIME_TICKS_PER_SECOND);
    // Live: a line that shows nothing keeps the oldest; the next line drops it.
    s_chatNow = CHAT_T0 + FileTime(240) * TIME_TICKS_PER_SECOND;
    m_chat->AddText(CHAT_CHANNEL_LOCAL, broken);
    EXPECT_EQ(log->GetLineCount(), CHAT_LOG_LINES_MAX);
    EXPECT_EQ(time(0), CHAT_T0 + 39 * TIME_TICKS_PER_SECOND);
    s_chatNow = CHAT_T0 + FileTime(241) * TIME_TICKS_PER_SECOND;
    m_chat->AddText(CHAT_CHANNEL_MAP, TextEncodeStr(5000));
    EXPECT_EQ(log->GetLineCount(), CHAT_LOG_LINES_MAX);
    EXPECT_EQ(time(0), CHAT_T0 + 40 * TIME_TICKS_PER_SECOND);
    EXPECT_EQ(time(199), CHAT_T0 + 241 * TIME_TICKS_PER_SECOND);
    // Each such line is said once.
    const std::vector<std::string> said = CLogCapture::Take();
    EXPECT_EQ(std::count_if(said.begin(), said.end(),
                            [](const std::string& line) { return line.ends_with("has no valid coded text: not shown"); }),
              2);
}

TEST_F(ChatWidgetTest, OverlayLinesFadeOnTheClockAndGo) {
    const uint32_t frame = MakeLog(CHAT_LOG_STYLE_OVERLAY);
    ChatLog* log = ChatLogGet(frame);
    // The main log's lines stay, whole, however old.
    ChatLog* main = ChatLogGet(FrameCreate(m_parent, 0x10, 12, ChatLogProc, nullptr));
    m_chat->Tabs().AddTab(u"All", Bit(CHAT_CHANNEL_LOCAL));
    log->SetTab(m_chat->Tabs().Selected());
    main->SetTab(m_chat->Tabs().Selected());
    m_chat->AddText(CHAT_CHANNEL_LOCAL, TextEncodeStr(5000));
    ASSERT_EQ(log->GetLineCount(), 1u);
    ASSERT_EQ(main->GetLineCount(), 1u);
    const uint32_t line = log->GetLine(0);
    const uint32_t kept = main->GetLine(0);
    s_chatNow += 45 * TIME_TICKS_PER_SECOND;
    Update();
    EXPECT_FLOAT_EQ(FrameGetOpacity(line), 1.0f);
    s_chatNow += 10 * TIME_TICKS_PER_SECOND;
    Update();
    EXPECT_FLOAT_EQ(FrameGetOpacity(line), 0.75f);
    s_chatNow += 11 * TIME_TICKS_PER_SECOND;
    Update();
    Update();
    EXPECT_EQ(log->GetLineCount(), 0u);
    EXPECT_FALSE(FrameIsValid(line));
    EXPECT_EQ(main->GetLineCount(), 1u);
    EXPECT_FLOAT_EQ(FrameGetOpacity(kept), 1.0f);
}

TEST_F(ChatWidgetTest, TheLinesOwnSlashCommandsSwitchTheTargetAsTheSpaceIsTyped) {
    m_chat->Tabs().AddTab(u"All", Bit(CHAT_CHANNEL_LOCAL) | Bit(CHAT_CHANNEL_PARTY));
    ChatClient::CTab* tab = m_chat->Tabs().Selected();
    const uint32_t line = MakeInput();
    const uint32_t edit = InnerEdit(line);
    Type(edit, u"/p ");
    EXPECT_EQ(tab->GetTarget(), static_cast<uint32_t>(CHAT_CHANNEL_PARTY));
    EXPECT_EQ(EditText(edit), u"");
    Type(edit, u"/s hi");
    EXPECT_EQ(tab->GetTarget(), static_cast<uint32_t>(CHAT_CHANNEL_LOCAL));
    EXPECT_EQ(EditText(edit), u"hi");
    // A command the line does not own stays as typed.
    CtlEditSetText(edit, u"");
    Type(edit, u"/dance now");
    EXPECT_EQ(EditText(edit), u"/dance now");
    // The whisper command opens the recipient box once; sent again while it
    // is open it is not the line's.
    CtlEditSetText(edit, u"/w");
    KeyDown(edit, INPUT_KEY_ENTER);
    EXPECT_NE(ChatInputLineGet(line)->Recipient(), 0u);
    EXPECT_FALSE(ChatInputLineGet(line)->StartNewWhisper());
}

// The target button's menu: the sendable channels (not 38 or 40), then one
// entry per whisper conversation; a channel becomes the tab's target, a
// whisper entry its target conversation, and "Whisper" opens the recipient
// box instead. Each choice closes the menu.
TEST_F(ChatWidgetTest, TheTargetMenuOffersTheSendableChannelsThenTheWhispers) {
    m_chat->Tabs().AddTab(u"All", Bit(CHAT_CHANNEL_LOCAL) | Bit(CHAT_CHANNEL_PARTY));
    ChatClient::CTab* tab = m_chat->Tabs().Selected();
    const Guid ilse{0x70000001u, 0, 0, {}}, rook{0x70000002u, 0, 0, {}};
    ChatClient::CChannelWhisper* first = m_chat->FindOrCreateWhisper(ilse, u"Ilse.4821", 0);
    m_chat->FindOrCreateWhisper(rook, u"Rook.5678", 0);
    ASSERT_NE(first, nullptr);
    const uint32_t line = MakeInput();
    const auto entries = [](uint32_t menu) {
        std::vector<uint32_t> codes;
        for (uint32_t c = FrameGetRelated(menu, FRAME_REL_FIRST_CHILD, 0); c;
             c = FrameGetRelated(menu, FRAME_REL_NEXT_CHILD, c))
            codes.push_back(FrameGetChildCode(c));
        return codes;
    };
    uint32_t menu = ChatInputLineGet(line)->OpenTargetMenu();
    ASSERT_NE(menu, 0u);
    EXPECT_EQ(FrameGetChild(line, CHAT_INPUT_CHILD_MENU), menu);
    std::vector<uint32_t> expected = {17, 18, 19, 20, 21, 22, 34, 35, 36, 37, 39, 41};
    for (unsigned i = 0; i < m_chat->GetWhisperCount(); ++i)
        if (m_chat->GetWhisper(i)->CanSend())
            expected.push_back(m_chat->GetWhisper(i)->GetId() | CHAT_MENU_FLAG_INSTANCE);
    EXPECT_EQ(entries(menu), expected);
    EXPECT_EQ(expected.size(), 14u) << "two whisper conversations";
    ChatMenuTargetGet(menu)->Choose(CHAT_CHANNEL_PARTY);
    EXPECT_EQ(tab->GetTarget(), static_cast<uint32_t>(CHAT_CHANNEL_PARTY));
    EXPECT_FALSE(FrameIsValid(menu));
    // A second open replaces nothing left over; the whisper entry.
    menu = ChatInputLineGet(line)->OpenTargetMenu();
    ChatMenuTargetGet(menu)->Choose(first->GetId() | CHAT_MENU_FLAG_INSTANCE);
    EXPECT_EQ(tab->GetTargetChannel(), first);
    menu = ChatInputLineGet(line)->OpenTargetMenu();
    EXPECT_EQ(ChatInputLineGet(line)->Recipient(), 0u);
    ChatMenuTargetGet(menu)->Choose(CHAT_CHANNEL_WHISPER);
    EXPECT_NE(ChatInputLineGet(line)->Recipient(), 0u) << "the recipient box, not a target";
    EXPECT_FALSE(FrameIsValid(menu));
}

TEST_F(ChatWidgetTest, SentLinesAreRecalledAndRefusalsAreSaidOnFeedback) {
    const uint32_t line = MakeInput();
    uint32_t edit = InnerEdit(line);
    // No tab: the line is refused with the no-channel text.
    CtlEditSetText(edit, u"anyone?");
    KeyDown(edit, INPUT_KEY_ENTER);
    EXPECT_EQ(LastFeedback(), u"No channel.");
    EXPECT_EQ(EditText(edit), u"");
    // A party target without a party channel object.
    m_chat->Tabs().AddTab(u"All", Bit(CHAT_CHANNEL_LOCAL) | Bit(CHAT_CHANNEL_PARTY));
    m_chat->Tabs().Selected()->SetTarget(CHAT_CHANNEL_PARTY);
    CtlEditSetText(edit, u"team?");
    KeyDown(edit, INPUT_KEY_ENTER);
    EXPECT_EQ(LastFeedback(), u"No party.");
    const unsigned before = FeedbackLines();
    KeyDown(edit, INPUT_KEY_ENTER);  // an empty line sends nothing
    EXPECT_EQ(FeedbackLines(), before);
    // Up walks back from the newest and stops at the oldest; Down walks on.
    CtlEditSetText(edit, u"three");
    KeyDown(edit, INPUT_KEY_ENTER);
    std::u16string seen;
    for (int i = 0; i < 4; ++i) {
        KeyDown(edit, INPUT_KEY_UP);
        seen += EditText(edit) + u",";
    }
    EXPECT_EQ(seen, u"three,team?,anyone?,anyone?,");
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        KeyDown(edit, INPUT_KEY_DOWN);
        seen += EditText(edit) + u",";
    }
    EXPECT_EQ(seen, u"team?,three,three,");
    // Unsent text outlives the line; a token left in it comes back a space.
    CtlEditSetText(edit, u"");
    Type(edit, u"see ");
    ChatInputLineGet(line)->InsertLink(u"AgFnEgAA", nullptr);
    Type(edit, u" here");
    EXPECT_EQ(ChatInputLineGet(line)->GetTokenCount(), 1u);
    FrameDestroy(line);
    const uint32_t again = MakeInput();
    edit = InnerEdit(again);
    EXPECT_EQ(EditText(edit), u"see   here");
}

// A panel's link with no other chat side installed: inserted, the chat
// context's listeners hear its code and the input line takes it as a token;
// sent, it needs the selected tab's target to be one the player can send to.
TEST_F(ChatWidgetTest, APanelsLinkGoesIntoTheInputLineAndIsSentOnlyToATargetThatTakesIt) {
    struct Heard final : ChatClient::IContextNotify {
        void OnInsertText(const char16_t* text) override { codes.emplace_back(text); }
        std::vector<std::u16string> codes;
    } heard;
    m_chat->AddListener(&heard);
    ASSERT_EQ(UiChatLinkGetTarget(), nullptr);
    const uint32_t line = MakeInput();
    UiChatLinkInsertSkillId(42);
    DataLinkText code;
    ASSERT_TRUE(DataLinkEncodeSkill(&code, 42));
    EXPECT_EQ(heard.codes, std::vector<std::u16string>{code.Data()});
    EXPECT_EQ(ChatInputLineGet(line)->GetTokenCount(), 1u);
    // An empty code is nothing.
    m_chat->InsertLink(u"", 1);
    EXPECT_EQ(heard.codes.size(), 1u);
    // No tab, or a tab whose party target has no channel: no send target,
    // and a sent link leaves the chat as it was.
    EXPECT_EQ(m_chat->GetSendTarget(), nullptr);
    m_chat->Tabs().AddTab(u"All", Bit(CHAT_CHANNEL_LOCAL) | Bit(CHAT_CHANNEL_PARTY));
    m_chat->Tabs().Selected()->SetTarget(CHAT_CHANNEL_PARTY);
    EXPECT_EQ(m_chat->GetSendTarget(), nullptr);
    const unsigned feedback = FeedbackLines();
    UiChatLinkSendSkillId(42);
    EXPECT_EQ(FeedbackLines(), feedback);
    // Local takes it.
    m_chat->Tabs().Selected()->SetTarget(CHAT_CHANNEL_LOCAL);
    EXPECT_EQ(m_chat->GetSendTarget(), m_chat->GetChannel(CHAT_CHANNEL_LOCAL));
    m_chat->RemoveListener(&heard);
}

TEST(ChatExpandTest, LinksBecomeTheirCodesOrADotPastTheLimitAndStrayTokensGo) {
    struct Tokens final : IChatLinkTokens {
        const char16_t* FindCode(char16_t token) const override {
            return token == 0xE000 ? u"AgFnEgAA" : token == 0xE001 ? long_.c_str() : nullptr;
        }
        std::u16string long_ = std::u16string(190, u'Q');
    } tokens;
    TString<char16_t> out;
    ChatExpandLine(u"look \xE000 here", tokens, &out);
    EXPECT_EQ(std::u16string(out.Str()), u"look [&AgFnEgAA] here");
    ChatExpandLine(u"abcdefgh\xE001!", tokens, &out);
    EXPECT_EQ(std::u16string(out.Str()), u"abcdefgh.!");
    ChatExpandLine(u"a\xE123" u"b", tokens, &out);
    EXPECT_EQ(std::u16string(out.Str()), u"ab");
    const std::u16string longText(250, u'x');
    ChatExpandLine(longText.c_str(), tokens, &out);
    EXPECT_EQ(StrLen(out.Str()), CHAT_SEND_CHARS_MAX);
}

}  // namespace

namespace {

TEST_F(ChatWidgetTest, TheToggleTakesAClickWhileTheInactiveWindowLetsClicksThrough) {
    m_chat->Tabs().AddTab(u"All", Bit(CHAT_CHANNEL_LOCAL));
    const uint32_t window = FrameCreate(m_parent, 0x30, 10, ChatWindowProc, nullptr);
    FrameSetPosSize(window, Coord2f{0, 0}, Coord2f{400, 200});
    Update();
    Update();
    EXPECT_EQ(FrameGetMouseInput(window), 0u);
    const uint32_t toggle = FrameGetChild(window, CHAT_WINDOW_CHILD_TOGGLE);
    const Rect2f r = FrameGetScreenRect(toggle);
    ASSERT_GT(r.x1, r.x0);
    Click((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    Update();
    EXPECT_TRUE(m_chat->GetOption0());
    EXPECT_EQ(FrameGetMouseInput(window), 257u);
    // The first use dismissed the hint for good.
    EXPECT_TRUE(m_chat->IsHintDismissed());
    EXPECT_EQ(FrameGetChild(window, CHAT_WINDOW_CHILD_HINT), 0u);
    // The size saved with the chat is the window's, within its limits.
    m_chat->SetWindowSize(900, 100);
    FrameInvalidateMeasure(window);
    const Coord2f native = FrameGetNativeSize(window);
    EXPECT_EQ(native.x, CHAT_WINDOW_WIDTH_MAX);
    EXPECT_EQ(native.y, CHAT_WINDOW_HEIGHT_MIN);
}

// The window tells its size once as it opens, and again when a drag of
// its grip (the top right-hand corner of a window at the bottom) keeps a
// new one; a drag that ends where it began tells nothing.
TEST_F(ChatWidgetTest, TheWindowTellsItsSizeAsItOpensAndWhenItsGripKeepsANewOne) {
    static std::vector<std::array<uint32_t, 3>> told;
    told.clear();
    ChatWindowSetSizeHook([](uint32_t w, uint32_t h, bool opened) { told.push_back({w, h, opened ? 1u : 0u}); });
    m_chat->Tabs().AddTab(u"All", Bit(CHAT_CHANNEL_LOCAL));
    m_chat->SetOption0(true);
    const uint32_t window = FrameCreate(m_parent, 0x30, 10, ChatWindowProc, nullptr);
    FrameSetPosSize(window, Coord2f{0, 0}, FrameGetNativeSize(window));
    Update();
    Update();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], (std::array<uint32_t, 3>{400, 200, 1}));
    const Rect2f r = FrameGetScreenRect(window);
    Down(0, r.x1 - 2, r.y1 - 2);
    MoveTo(r.x1 + 60, r.y1 + 40);
    MoveTo(r.x1 + 118, r.y1 + 98);
    Up(0, r.x1 + 118, r.y1 + 98);
    Update();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1], (std::array<uint32_t, 3>{520, 300, 0}));
    EXPECT_EQ(m_chat->Tabs().width, 520u);
    EXPECT_EQ(m_chat->Tabs().height, 300u);
    const Rect2f grown = FrameGetScreenRect(window);
    Down(0, grown.x1 - 2, grown.y1 - 2);
    Up(0, grown.x1 - 2, grown.y1 - 2);
    Update();
    EXPECT_EQ(told.size(), 2u);
    ChatWindowSetSizeHook(nullptr);
}

}  // namespace

namespace {

TEST(ChatTabBarFitTest, ANarrowBarDropsTabsAfterTheSelectedOneFirstAndKeepsOne) {
    struct Case {
        int selected;
        float room;
        std::vector<bool> shown;
    };
    const float widths[4] = {50, 50, 50, 50};  // 52 a tab with its gap
    for (const Case& c : {Case{0, 300, {true, true, true, true}}, Case{1, 160, {true, true, true, false}},
                          Case{1, 110, {true, true, false, false}}, Case{3, 110, {false, false, true, true}},
                          Case{2, 10, {false, false, true, false}}, Case{0, 0, {true, false, false, false}}}) {
        bool shown[4];
        ChatTabBarFit(widths, 4, c.selected, c.room, shown);
        EXPECT_EQ(std::vector<bool>(shown, shown + 4), c.shown) << c.selected << " in " << c.room;
    }
}

TEST_F(ChatWidgetTest, TheBarFollowsTheTabsAddsUpToFiveAndTheOnlyTabHasNoClose) {
    ChatClient::CTab* first = m_chat->Tabs().AddTab(u"One", Bit(CHAT_CHANNEL_LOCAL));
    const uint32_t bar = FrameCreate(m_parent, 0x10, 12, ChatTabBarProc, nullptr);
    FrameSetPosSize(bar, Coord2f{0, 0}, Coord2f{900, 30});
    Update();
    const uint32_t add = FrameGetChild(bar, CHAT_TAB_BAR_CHILD_NEW);
    const uint32_t firstButton = ChatTabBarGet(bar)->ButtonOf(first);
    ASSERT_NE(firstButton, 0u);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(firstButton, CHAT_TAB_BUTTON_CHILD_CLOSE)));
    for (int i = 0; i < 4; ++i)
        FrameNotify(add, CTL_TEXT_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_EQ(m_chat->Tabs().Count(), CHAT_TABS_MAX);
    EXPECT_FALSE(FrameIsEnabled(add));
    Update();
    for (unsigned i = 0; i < m_chat->Tabs().Count(); ++i)
        EXPECT_NE(ChatTabBarGet(bar)->ButtonOf(m_chat->Tabs().Get(i)), 0u);
    // A new tab is selected: its button shows the close button, the first's not.
    const uint32_t selected = ChatTabBarGet(bar)->ButtonOf(m_chat->Tabs().Selected());
    EXPECT_NE(selected, firstButton);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(selected, CHAT_TAB_BUTTON_CHILD_CLOSE)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(firstButton, CHAT_TAB_BUTTON_CHILD_CLOSE)));
    // A right press closes a tab; its button goes and the new-tab button
    // comes back.
    ChatClient::CTab* second = m_chat->Tabs().Get(1);
    const uint32_t secondButton = ChatTabBarGet(bar)->ButtonOf(second);
    const Rect2f r = FrameGetScreenRect(secondButton);
    Down(1, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    Up(1, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    Update();
    EXPECT_EQ(m_chat->Tabs().Count(), CHAT_TABS_MAX - 1);
    EXPECT_FALSE(FrameIsValid(secondButton));
    EXPECT_TRUE(FrameIsEnabled(add));
    // A left press selects.
    ChatClient::CTab* last = m_chat->Tabs().Get(m_chat->Tabs().Count() - 1);
    const Rect2f l = FrameGetScreenRect(ChatTabBarGet(bar)->ButtonOf(last));
    Click((l.x0 + l.x1) / 2, (l.y0 + l.y1) / 2);
    EXPECT_EQ(m_chat->Tabs().Selected(), last);
}

}  // namespace

namespace {

TEST_F(ChatWidgetTest, ALineOnAChannelTheTabHidesFlashesTheToggleTwice) {
    m_chat->Tabs().AddTab(u"Local only", Bit(CHAT_CHANNEL_LOCAL));
    const uint32_t frame = FrameCreate(m_parent, 0x10, 13, ChatToggleButtonProc, nullptr);
    Update();
    ChatToggleButton* toggle = ChatToggleButtonGet(frame);
    ASSERT_NE(toggle, nullptr);
    // A shown channel does not flash.
    m_chat->AddText(CHAT_CHANNEL_LOCAL, TextEncodeStr(5000));
    EXPECT_EQ(toggle->GetFlashCount(), 0u);
    // Map is sendable and not shown: two flashes, and a second line meanwhile
    // does not start them again.
    m_chat->AddText(CHAT_CHANNEL_MAP, TextEncodeStr(5000));
    EXPECT_TRUE(toggle->IsHighlighted());
    EXPECT_EQ(toggle->GetFlashCount(), 2u);
    std::vector<bool> seen;
    for (int i = 0; i < 5; ++i) {
        Step(0.3f);
        if (i == 0)
            m_chat->AddText(CHAT_CHANNEL_MAP, TextEncodeStr(5000));
        seen.push_back(toggle->IsHighlighted());
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, false, false}));
    EXPECT_EQ(toggle->GetFlashCount(), 0u);
}

}  // namespace

namespace {

// "[&U<letter>]" decodes into a user link: A Ilse, B Rook, C the player.
class UserLink final : public CtlDataLinkObject {
public:
    explicit UserLink(char16_t letter) : m_letter(letter) {
        const char16_t* name = letter == u'A' ? u"Ilse.4821" : letter == u'B' ? u"Rook.5678" : u"Tamsin.1000";
        m_text = TextEncodeStrWithParams(CHAT_TEXT_LITERAL,
                                         {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(name))})
                     .words;
    }
    uint32_t Kind() const override { return CTL_DATA_LINK_USER; }
    const char16_t* DisplayText() const override { return m_text.Str(); }
    uint32_t LinkColor() const override { return 0xFF10A0F0; }
    bool GetUserId(uint8_t id[16]) const override {
        for (int i = 0; i < 16; ++i)
            id[i] = static_cast<uint8_t>(m_letter);
        return true;
    }
    void Release() override { delete this; }

private:
    char16_t m_letter;
    TString<char16_t> m_text;
};

struct UserLinks final : ICtlDataLinkDecoder {
    CtlDataLinkObject* Decode(const char16_t* code, uint32_t count) override {
        return count == 5 && code[2] == u'U' ? new UserLink(code[3]) : nullptr;
    }
};

}  // namespace

// The tour's place of a user's name in the chat: the newest shown line that
// holds the text, the name's link there wherever the later lines moved it;
// the line's first user link when only its body names the text; nothing for
// the player's own link, a line scrolled out of the view or the faded log.
TEST_F(ChatWidgetTest, TheNewestShownLineHoldingATextGivesItsUsersLink) {
    UserLinks decoder;
    CtlDataLinkSetDecoder(&decoder);
    CtlUiSetLocalAccountHook([](uint8_t id[16]) {
        for (int i = 0; i < 16; ++i)
            id[i] = 'C';
        return true;
    });
    m_strings.Set(0, CTL_TEXT_EMPTY, u"");
    m_strings.Set(0, CTL_TEXT_LITERAL, u"%str1%");
    m_strings.Set(0, CTL_TEXT_LINK_PLAIN, u"%str1%");
    m_strings.Set(0, CTL_TEXT_LINK_DEFAULT, u"<a=%num1%>%str1%</a>");
    m_strings.Set(0, CTL_TEXT_LINK_COLORED, u"<a=%num1% color=%str2%>%str1%</a>");
    const uint32_t window = FrameCreate(m_parent, 0x10, 20, FrameDefaultProc, nullptr);
    FrameSetPosSize(window, Coord2f{0, 0}, Coord2f{400, 300});
    const uint32_t frame = FrameCreate(window, 0x10, CHAT_WINDOW_CHILD_LOG, ChatLogProc, nullptr);
    FrameSetPosSize(frame, Coord2f{0, 0}, Coord2f{400, 300});
    ChatLog* log = ChatLogGet(frame);
    m_chat->Tabs().AddTab(u"All", Bit(CHAT_CHANNEL_LOCAL));
    log->SetTab(m_chat->Tabs().Selected());
    const auto say = [&](const char16_t* text) {
        s_chatNow += TIME_TICKS_PER_SECOND;
        m_chat->AddText(CHAT_CHANNEL_LOCAL,
                        TextEncodeStrWithParams(CHAT_TEXT_LITERAL,
                                                {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(text))}));
        Decode();
        Update();
    };
    const auto find = [&](const char16_t* piece, Rect2f* rect) {
        return ChatWindowFindLink(window, piece, rect) && log->FindLink(piece, rect);
    };
    // Where the line's text is on the screen.
    const auto lineRect = [&](unsigned index) { return FrameGetScreenRect(log->GetLine(index)); };
    const auto inLine = [&](const Rect2f& rect, unsigned index) {
        const Rect2f line = lineRect(index);
        const float y = (rect.y0 + rect.y1) / 2;
        return rect.x1 > rect.x0 && y > line.y0 && y < line.y1;
    };

    say(u"[&UA]: Meet me at the mill.");
    say(u"[&UB]: Wolves north of the mill.");
    Rect2f ilse{}, rook{};
    ASSERT_TRUE(find(u"Ilse.4821", &ilse));
    EXPECT_TRUE(inLine(ilse, 0));
    ASSERT_TRUE(find(u"Wolves", &rook));
    EXPECT_TRUE(inLine(rook, 1));
    EXPECT_LT(rook.x1 - rook.x0, 200.0f) << "the name's link, not the line";

    // Later lines move the name; the place follows it.
    say(u"The harbour fair opens");
    say(u"The gate is locked");
    Rect2f moved{};
    ASSERT_TRUE(find(u"Ilse.4821", &moved));
    EXPECT_TRUE(inLine(moved, 0));
    EXPECT_NE(moved.y0, ilse.y0);

    // The newest line wins; a line whose body names the text points at its
    // own user link; the player's own link cannot be clicked.
    say(u"[&UA]: Hurry.");
    Rect2f newest{};
    ASSERT_TRUE(find(u"Ilse.4821", &newest));
    EXPECT_TRUE(inLine(newest, 4));
    say(u"[&UB]: ask Ilse.4821 about it");
    ASSERT_TRUE(find(u"Ilse.4821", &rook));
    EXPECT_TRUE(inLine(rook, 5));
    say(u"[&UC]: Fenn sends word");
    Rect2f none{};
    EXPECT_FALSE(find(u"Fenn", &none));
    EXPECT_FALSE(find(u"Bram", &none));
    EXPECT_FALSE(find(u"", &none));

    // Lines scrolled out of the view are not on the screen.
    for (int i = 0; i < 40; ++i)
        say(u"[&UB]: more");
    EXPECT_FALSE(find(u"Ilse.4821", &none));
    EXPECT_TRUE(find(u"Rook.5678", &none));
    // A faded log shows nothing.
    FrameSetOpacity(frame, 0);
    EXPECT_FALSE(ChatWindowFindLink(window, u"Rook.5678", &none));
    EXPECT_FALSE(ChatWindowFindLink(0, u"Rook.5678", &none));

    CtlDataLinkSetDecoder(nullptr);
    CtlUiSetLocalAccountHook(nullptr);
}

namespace {

// "[&I<n>]" decodes into an item link whose item the content lacks: its
// tooltip opens empty.
class ItemLink final : public CtlDataLinkObject {
public:
    ItemLink() {
        m_text = TextEncodeStrWithParams(CHAT_TEXT_LITERAL,
                                         {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(u"[Wolf Pelt]"))})
                     .words;
    }
    uint32_t Kind() const override { return CTL_DATA_LINK_ITEM; }
    const char16_t* DisplayText() const override { return m_text.Str(); }
    uint32_t LinkColor() const override { return 0xFFF0A010; }
    void Release() override { delete this; }

private:
    TString<char16_t> m_text;
};

struct ItemLinks final : ICtlDataLinkDecoder {
    CtlDataLinkObject* Decode(const char16_t* code, uint32_t count) override {
        return count == 5 && code[2] == u'I' ? new ItemLink : nullptr;
    }
};

}  // namespace

// In the open chat window the pointer resting on an item link in a line
// reaches the link the player sees (the main log's, not the faded
// overlay's in front of it): the link takes the hover and the game's item
// tooltip is made for it.
TEST_F(ChatWidgetTest, APointerOnAnItemLinkInTheOpenWindowOpensItsTooltip) {
    ItemLinks decoder;
    CtlDataLinkSetDecoder(&decoder);
    UiRegisterLinkTooltips(true);
    m_strings.Set(0, CTL_TEXT_EMPTY, u"");
    m_strings.Set(0, CTL_TEXT_LITERAL, u"%str1%");
    m_strings.Set(0, CTL_TEXT_LINK_PLAIN, u"%str1%");
    m_strings.Set(0, CTL_TEXT_LINK_DEFAULT, u"<a=%num1%>%str1%</a>");
    m_strings.Set(0, CTL_TEXT_LINK_COLORED, u"<a=%num1% color=%str2%>%str1%</a>");
    m_chat->Tabs().AddTab(u"All", Bit(CHAT_CHANNEL_LOCAL));
    m_chat->SetOption0(true);
    const uint32_t window = FrameCreate(m_parent, 0x30, 10, ChatWindowProc, nullptr);
    FrameSetPosSize(window, Coord2f{0, 0}, Coord2f{400, 200});
    Update();
    m_chat->AddText(CHAT_CHANNEL_LOCAL,
                    TextEncodeStrWithParams(CHAT_TEXT_LITERAL,
                                            {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(u"see [&I1]"))}));
    Decode();
    Update();
    // The open window as its fades end: the main log shown under the
    // faded overlay, which holds the same lines in the same place.
    const uint32_t logFrame = FrameGetChild(window, CHAT_WINDOW_CHILD_LOG);
    FrameSetOpacity(logFrame, 1);
    FrameSetOpacity(FrameGetChild(window, CHAT_WINDOW_CHILD_OVERLAY), 0);
    Update();

    Rect2f r{};
    ASSERT_TRUE(ChatWindowFindLink(window, u"Wolf Pelt", &r));
    const uint32_t control = FrameGetChild(ChatLogGet(logFrame)->GetLine(0), 0);
    const uint32_t link = FrameGetChild(FrameGetChild(control, CTL_TEXT_DATA_LINK_CHILD_TEXT), CTL_TEXT_CHILD_LINK);
    ASSERT_NE(link, 0u);
    MoveTo((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    EXPECT_EQ(FrameGetMouseFocus(), link);
    const uint32_t tooltip = FrameGetTooltip();
    ASSERT_NE(tooltip, 0u) << "the tooltip was closed as it was made";
    EXPECT_EQ(FrameGetParent(tooltip), link);
    // It stays while the pointer rests, past any fade.
    for (int i = 0; i < 3; ++i) {
        FrameUpdate(0.5f, 0, 0);
        EXPECT_EQ(FrameGetTooltip(), tooltip);
        EXPECT_TRUE(FrameIsValid(tooltip));
    }
    // It goes once the pointer leaves the link.
    MoveTo(r.x1 + 150, (r.y0 + r.y1) / 2);
    EXPECT_EQ(FrameGetTooltip(), 0u);

    FrameDestroy(window);
    UiRegisterLinkTooltips(false);
    CtlDataLinkSetDecoder(nullptr);
}

namespace {

using ChatClient::CTab;

// A world whose account shows the guild channels as one.
class GuildsAsOneWorld final : public ICharWorldQuery {
public:
    bool IsCurrentMapNonDefaultMode() const override { return false; }
    bool IsCurrentMapWvw() const override { return false; }
    bool IsCurrentMapPublic() const override { return false; }
    bool IsCurrentMapTutorial() const override { return false; }
    bool HasConfigContext() const override { return false; }
    bool ConfigContextFlag1() const override { return false; }
    uint32_t GetServerValue(const char*) const override { return 0; }
    bool AccountConfigFlag(uint32_t flag) const override { return flag == ChatClient::CHAT_CONFIG_GUILDS_AS_ONE; }
};

class ChatTabMenusTest : public ChatWidgetTest {
protected:
    uint32_t MakeTabOptions(CTab* tab) {
        const uint32_t menu = FrameCreate(m_parent, 0x10, 14, ChatMenuTabOptionsProc, nullptr);
        ChatMenuTabOptionsGet(menu)->SetTab(tab);
        FrameSetPosSize(menu, Coord2f{0, 0}, Coord2f{700, 600});
        Update();
        return menu;
    }
    // The channel rows of a list, top to bottom as placed.
    std::vector<uint32_t> Rows(uint32_t list) {
        Update();
        std::vector<std::pair<float, uint32_t>> placed;
        for (uint32_t channel = 0; channel < CHAT_TAB_OPTIONS_NO_CHANNEL; ++channel)
            if (const uint32_t row = FrameGetChild(list, channel); ChatTabOptionsRowGet(row))
                placed.push_back({-FrameGetRect(row).y1, ChatTabOptionsRowGet(row)->GetChannel()});
        std::sort(placed.begin(), placed.end());
        std::vector<uint32_t> rows;
        for (const auto& entry : placed)
            rows.push_back(entry.second);
        return rows;
    }
    void ClickChild(uint32_t frame) {
        const Rect2f r = FrameGetScreenRect(frame);
        Click((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        Update();
    }
};

TEST_F(ChatTabMenusTest, TheNameFieldGivesTheTabFifteenCharactersAndTheAlertBoxItsFlag) {
    CTab* tab = m_chat->Tabs().AddTab(u"Trade", Bit(CHAT_CHANNEL_LOCAL));
    const uint32_t menu = MakeTabOptions(tab);
    const uint32_t name = FrameGetChild(FrameGetChild(menu, CHAT_TAB_OPTIONS_CHILD_NAME), CTL_EDIT_BOX_CHILD_EDIT);
    EXPECT_EQ(EditText(name), u"Trade");
    EXPECT_EQ(FrameGetFocus(), name);
    // The whole name is selected: typing replaces it.
    Type(name, u"abcdefghijklmnopq");
    EXPECT_EQ(EditText(name), u"abcdefghijklmnop");
    EXPECT_EQ(std::u16string(tab->GetNameRaw().Str()), u"abcdefghijklmno");
    // A rename from elsewhere reaches the field.
    tab->SetName(u"Market");
    EXPECT_EQ(EditText(name), u"Market");
    // Enter lets the field go, the name kept.
    KeyDown(name, INPUT_KEY_ENTER);
    EXPECT_NE(FrameGetFocus(), name);
    EXPECT_EQ(std::u16string(tab->GetNameRaw().Str()), u"Market");
    const uint32_t alert = FrameGetChild(menu, CHAT_TAB_OPTIONS_CHILD_ALERT);
    EXPECT_TRUE(CtlBtnIsChecked(alert));
    ClickChild(alert);
    EXPECT_FALSE(tab->GetNotify());
}

TEST_F(ChatTabMenusTest, OneGroupExpandsAtATimeAndTheGuildsAsOneStartWithTheGuildChannel) {
    CTab* tab = m_chat->Tabs().AddTab(u"One", Bit(CHAT_CHANNEL_LOCAL));
    uint32_t menu = MakeTabOptions(tab);
    ChatMenuTabOptions* options = ChatMenuTabOptionsGet(menu);
    const uint32_t main = FrameGetChild(menu, CHAT_TAB_OPTIONS_CHILD_MAIN);
    const uint32_t sub = FrameGetChild(menu, CHAT_TAB_OPTIONS_CHILD_SUB);
    EXPECT_EQ(Rows(main), (std::vector<uint32_t>{16, 34, 35, 36, 37, 39, 41, 0, 1, 13, 23, 33}));
    EXPECT_FALSE(FrameIsShown(sub));
    // Only the groups have an expand button.
    EXPECT_TRUE(FrameIsShown(FrameGetChild(options->MainRow(1), CHAT_TAB_ROW_CHILD_EXPAND)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(options->MainRow(34), CHAT_TAB_ROW_CHILD_EXPAND)));
    const float narrow = FrameGetNativeSize(menu).x;
    // Combat, then Info: the sub-list changes and Combat's row closes.
    ClickChild(FrameGetChild(options->MainRow(1), CHAT_TAB_ROW_CHILD_EXPAND));
    EXPECT_EQ(Rows(sub), (std::vector<uint32_t>{2, 3, 6, 4, 5, 7, 8, 11, 9, 10}));
    EXPECT_TRUE(FrameIsShown(sub));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(menu, CHAT_TAB_OPTIONS_CHILD_VSEPARATOR)));
    EXPECT_GT(FrameGetNativeSize(menu).x, narrow);
    ClickChild(FrameGetChild(options->MainRow(23), CHAT_TAB_ROW_CHILD_EXPAND));
    EXPECT_EQ(Rows(sub), (std::vector<uint32_t>{24, 25, 26, 27, 28, 29, 30, 31, 32}));
    EXPECT_FALSE(ChatTabOptionsRowGet(options->MainRow(1))->IsExpanded());
    EXPECT_EQ(options->GetExpandedChannel(), 23u);
    // Closing Info hides the sub-list and the separator.
    ClickChild(FrameGetChild(options->MainRow(23), CHAT_TAB_ROW_CHILD_EXPAND));
    EXPECT_FALSE(FrameIsShown(sub));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(menu, CHAT_TAB_OPTIONS_CHILD_VSEPARATOR)));
    EXPECT_EQ(options->GetExpandedChannel(), CHAT_TAB_OPTIONS_NO_CHANNEL);
    FrameDestroy(menu);
    // With the guilds as one the list starts with the guild channel, which
    // has no group.
    GuildsAsOneWorld world;
    CCharWorldQueryScope scope(&world);
    ASSERT_TRUE(m_chat->GuildsAsOne());
    menu = MakeTabOptions(tab);
    EXPECT_EQ(Rows(FrameGetChild(menu, CHAT_TAB_OPTIONS_CHILD_MAIN)).front(), 17u);
    EXPECT_FALSE(
        FrameIsShown(FrameGetChild(ChatMenuTabOptionsGet(menu)->MainRow(17), CHAT_TAB_ROW_CHILD_EXPAND)));
}

TEST_F(ChatTabMenusTest, UncheckingTheOnlyChannelRemovesItAndASoleSendableChannelBecomesTheTarget) {
    CTab* tab = m_chat->Tabs().AddTab(u"One", Bit(CHAT_CHANNEL_LOCAL));
    tab->SetTarget(CHAT_CHANNEL_LOCAL);
    const uint32_t menu = MakeTabOptions(tab);
    ChatMenuTabOptions* options = ChatMenuTabOptionsGet(menu);
    const uint32_t local = FrameGetChild(options->MainRow(34), CHAT_TAB_ROW_CHILD_CHECK);
    EXPECT_TRUE(CtlBtnIsChecked(local));
    ClickChild(local);
    EXPECT_FALSE(tab->ShowsChannel(CHAT_CHANNEL_LOCAL));
    ClickChild(FrameGetChild(options->MainRow(35), CHAT_TAB_ROW_CHILD_CHECK));
    EXPECT_TRUE(tab->ShowsChannel(CHAT_CHANNEL_MAP));
    EXPECT_EQ(tab->GetTarget(), static_cast<uint32_t>(CHAT_CHANNEL_MAP));
}

TEST_F(ChatTabMenusTest, TheBarsPopupsDisableTheirButtonsWhileOpenAndANewTabOpensItsMenu) {
    CTab* first = m_chat->Tabs().AddTab(u"One", Bit(CHAT_CHANNEL_LOCAL));
    CTab* second = m_chat->Tabs().AddTab(u"Two", Bit(CHAT_CHANNEL_MAP));
    const uint32_t bar = FrameCreate(m_parent, 0x10, 12, ChatTabBarProc, nullptr);
    FrameSetPosSize(bar, Coord2f{0, 0}, Coord2f{900, 30});
    Update();
    ChatTabBar* controller = ChatTabBarGet(bar);
    // The options panel.
    const uint32_t optionsButton = FrameGetChild(bar, CHAT_TAB_BAR_CHILD_OPTIONS);
    FrameNotify(optionsButton, CTL_TEXT_BTN_NOTIFY_CLICKED, 0, nullptr);
    const uint32_t panel = FrameGetChild(bar, CHAT_TAB_BAR_CHILD_OPTIONS_PANEL);
    ASSERT_NE(panel, 0u);
    EXPECT_TRUE(FrameHasClass(panel, ChatOptionsPanelProc));
    EXPECT_FALSE(FrameIsEnabled(optionsButton));
    FrameDestroy(panel);
    EXPECT_TRUE(FrameIsEnabled(optionsButton));
    // The tab list names every tab; a choice selects it and closes the list.
    const uint32_t listButton = FrameGetChild(bar, CHAT_TAB_BAR_CHILD_LIST);
    const uint32_t list = controller->OpenTabList();
    ASSERT_NE(ChatTabListMenuGet(list), nullptr);
    EXPECT_FALSE(FrameIsEnabled(listButton));
    EXPECT_NE(FrameGetChild(list, first->GetId()), 0u);
    EXPECT_NE(FrameGetChild(list, second->GetId()), 0u);
    ChatTabListMenuGet(list)->Choose(second->GetId());
    EXPECT_EQ(m_chat->Tabs().Selected(), second);
    EXPECT_FALSE(FrameIsValid(list));
    EXPECT_TRUE(FrameIsEnabled(listButton));
    // The selected tab's options button opens its menu.
    Update();
    const uint32_t secondButton = controller->ButtonOf(second);
    const uint32_t tabOptions = FrameGetChild(secondButton, CHAT_TAB_BUTTON_CHILD_OPTIONS);
    EXPECT_TRUE(FrameIsShown(tabOptions));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(controller->ButtonOf(first), CHAT_TAB_BUTTON_CHILD_OPTIONS)));
    FrameNotify(tabOptions, CTL_TEXT_BTN_NOTIFY_CLICKED, 0, nullptr);
    const uint32_t menu = FrameGetChild(secondButton, CHAT_TAB_BUTTON_CHILD_MENU);
    ASSERT_NE(ChatMenuTabOptionsGet(menu), nullptr);
    EXPECT_EQ(ChatMenuTabOptionsGet(menu)->GetTab(), second);
    EXPECT_FALSE(FrameIsEnabled(tabOptions));
    FrameDestroy(menu);
    EXPECT_TRUE(FrameIsEnabled(tabOptions));
    // A new tab opens its menu with the name field focused.
    FrameNotify(FrameGetChild(bar, CHAT_TAB_BAR_CHILD_NEW), CTL_TEXT_BTN_NOTIFY_CLICKED, 0, nullptr);
    CTab* added = m_chat->Tabs().Get(2);
    ASSERT_NE(added, nullptr);
    const uint32_t addedMenu = FrameGetChild(controller->ButtonOf(added), CHAT_TAB_BUTTON_CHILD_MENU);
    ASSERT_NE(ChatMenuTabOptionsGet(addedMenu), nullptr);
    EXPECT_EQ(ChatMenuTabOptionsGet(addedMenu)->GetTab(), added);
    EXPECT_EQ(FrameGetFocus(),
              FrameGetChild(FrameGetChild(addedMenu, CHAT_TAB_OPTIONS_CHILD_NAME), CTL_EDIT_BOX_CHILD_EDIT));
    // Closing the tab takes its menu along.
    added->Release();
    EXPECT_FALSE(FrameIsValid(addedMenu));
}

bool s_wvwNotHub = false;
bool WvwNotHub() { return s_wvwNotHub; }

TEST_F(ChatTabMenusTest, TheOptionsPanelDropsItsRowsByFlagAndMapAndWritesEachOption) {
    ChatOptionsPanelSetMapSource(&WvwNotHub);
    struct Case {
        bool yotd, wvwNotHub;
        bool filterRow, languageBox;
    };
    float full = 0;
    for (const Case& c : {Case{false, false, true, true}, Case{true, false, false, true}, Case{false, true, true, false}}) {
        ParamSetFlag(PARAM_FLAG_YOTD, c.yotd);
        s_wvwNotHub = c.wvwNotHub;
        const uint32_t panel = FrameCreate(m_parent, 0x10, 15, ChatOptionsPanelProc, nullptr);
        Update();
        EXPECT_EQ(FrameGetChild(panel, CHAT_OPTIONS_CHILD_FILTER) != 0, c.filterRow) << c.yotd << c.wvwNotHub;
        EXPECT_EQ(FrameGetChild(panel, CHAT_OPTIONS_CHILD_LANGUAGE) != 0, c.languageBox) << c.yotd << c.wvwNotHub;
        const Coord2f size = FrameGetNativeSize(panel);
        EXPECT_GE(size.x, CHAT_OPTIONS_MIN_WIDTH);
        if (!full)
            full = size.y;
        else
            EXPECT_LT(size.y, full);
        FrameDestroy(panel);
    }
    ParamSetFlag(PARAM_FLAG_YOTD, 0);
    s_wvwNotHub = false;
    // Each row writes its option; the text size rebuilds the logs.
    const uint32_t log = MakeLog(0);
    m_chat->Tabs().AddTab(u"One", Bit(CHAT_CHANNEL_LOCAL));
    m_chat->AddText(CHAT_CHANNEL_LOCAL, TextCoded(Line(CHAT_CHANNEL_LOCAL, 15, u"hello").text.Str()));
    ChatLogGet(log)->SetTab(m_chat->Tabs().Selected());
    Update();
    const uint32_t panel = FrameCreate(m_parent, 0x10, 15, ChatOptionsPanelProc, nullptr);
    FrameSetPosSize(panel, Coord2f{0, 300}, FrameGetNativeSize(panel));
    Update();
    const uint32_t before = ChatLogGet(log)->GetLine(0);
    CtlDropListSetSelection(FrameGetChild(panel, CHAT_OPTIONS_CHILD_SIZE), 2);
    EXPECT_EQ(m_chat->GetTextSize(), 2u);
    EXPECT_FALSE(FrameIsValid(before));
    EXPECT_NE(ChatLogGet(log)->GetLine(0), 0u);
    CtlDropListSetSelection(FrameGetChild(panel, CHAT_OPTIONS_CHILD_FILTER), 0);
    EXPECT_EQ(m_chat->GetFilterLevel(), 0u);
    for (uint32_t code : {CHAT_OPTIONS_CHILD_TIMESTAMPS, CHAT_OPTIONS_CHILD_TAGS, CHAT_OPTIONS_CHILD_EXTRA,
                          CHAT_OPTIONS_CHILD_LANGUAGE})
        ClickChild(FrameGetChild(panel, code));
    EXPECT_TRUE(m_chat->GetOption2());
    EXPECT_TRUE(m_chat->GetOption3());
    EXPECT_TRUE(m_chat->GetOption4());
    EXPECT_TRUE(m_chat->GetLanguageFilter());
    ChatOptionsPanelSetMapSource(nullptr);
}

}  // namespace
