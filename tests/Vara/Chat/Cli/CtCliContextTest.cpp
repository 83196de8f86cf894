// The chat context through the server's chat messages on the game
// connection: lines built from fragments and led by the speaker's link,
// server text that is no coded text or names no channel, languages, the
// silence, fragments held to their cap; the channels' last 100 lines and
// when a line alerts.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Text/TextApi.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Chat/Cli/CtCliMsg.h"
#include "Vara/Const/ConstChat.h"
#include "Vara/DataLink/DlApi.h"
#include "Vara/DataLink/DlDecode.h"
#include "Core/Platform/Common/Env.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Chat/Cli/CtCliCommand.h"
#include "tests/Engine/Text/TextTestSupport.h"
#include "tests/Peers/VaraGamePlayAnswers.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using namespace ChatClient;

// A user id as the message carries it, 16 equal bytes. A zero fill stands for a speaker without an
// id.
std::string Guid16(char fill) { return std::string(16, fill); }

// Records what the context announces. The text is copied into a string of its own, so a record
// stays readable after the channel has dropped or cleared the line.
class CLines final : public IContextNotify {
public:
    void OnLineAdded(CChannel* channel, const CLine& line) override {
        lines.push_back({channel->GetChatChannel(), line.displayType, line.argument, line.text.Str()});
    }
    void OnChannelUnreadChanged(CChannel* channel, uint32_t, uint32_t newState) override {
        // Channel and state share one number: channel 34 turning unread gives 341, and turning
        // read gives 340.
        unread.push_back(channel->GetChatChannel() * 10 + newState);
    }
    struct Line {
        uint32_t channel, displayType;
        int32_t argument;
        std::u16string text;
    };
    std::vector<Line> lines;
    std::vector<uint32_t> unread;
};

// A tab view in which some tab shows Local but the selected tab shows nothing, so a line on Local
// can alert and a line on another channel cannot.
class CTabs final : public ITabView {
public:
    bool IsShownByAnyTab(uint32_t channel) const override { return channel == CHAT_CHANNEL_LOCAL; }
    bool IsShownBySelectedTab(uint32_t) const override { return false; }
};

// These two live outside the fixture so that the hooks, which are lambdas without captures, can
// reach them.
std::vector<uint32_t> s_sounds;
// The clock is not put back between tests. A test either measures from the value it finds or sets
// its own.
FileTime s_now = 130000000000000000ull;

class ChatContextTest : public WorldContextTest {
protected:
    void SetUp() override {
        // A static initialiser runs once for the whole process, so the context and the constants
        // are registered for the first test only, and before the base SetUp runs.
        static const bool registered = (ChatCliRegisterContext(), ConstChatStartup(), true);
        (void)registered;
        WorldContextTest::SetUp();
        // The chat module joins the game channel before a connection holds it.
        m_conn.reset();
        ChatCliMsgStartup();
        m_conn = std::make_unique<CMsgLocalConn>(MSG_PROTOCOL_GAME);
        ASSERT_TRUE(m_conn->Setup().IsSuccess());
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        m_chat = ChatClientContext();
        ASSERT_NE(m_chat, nullptr);
        m_chat->Start();
        m_chat->AddListener(&m_lines);
        s_sounds.clear();
        ChatSetSoundHook([](uint32_t sound) { s_sounds.push_back(sound); });
        // Time stands still unless a test moves s_now, which makes silences, quiet times and log
        // stamps exact.
        TimeSetOverride(nullptr, [] { return s_now; });
    }
    // The hooks and the listener are taken away first. The context would otherwise keep a pointer
    // to m_lines, which goes with the fixture.
    void TearDown() override {
        TimeSetOverride(nullptr, nullptr);
        ChatSetSoundHook(nullptr);
        m_chat->RemoveListener(&m_lines);
        m_chat->Stop();
        WorldContextTest::TearDown();
    }
    // Looks for the text anywhere inside an entry, so whatever surrounds it in the log does not
    // matter.
    static bool Logged(const std::vector<std::string>& log, const std::string& text) {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    // Borrowed from ChatClientContext; the fixture starts and stops it but does not delete it.
    CContext* m_chat = nullptr;
    CLines m_lines;
};

TEST_F(ChatContextTest, AServerLineIsBuiltFromItsFragmentsAndLedByTheSpeakersLink) {
    ASSERT_TRUE(Feed(GamePlayPeerChatLine(34, 15, u"vl2cn:Ilse.4821", Guid16('\x11'), 3, u"Wolves by the mill.")));
    ASSERT_EQ(m_lines.lines.size(), 1u);
    const CLines::Line& line = m_lines.lines[0];
    EXPECT_EQ(line.channel, 34u);
    EXPECT_EQ(line.displayType, 15u);
    EXPECT_EQ(line.argument, 3);
    EXPECT_TRUE(TextValidateCoded(line.text.c_str()));
    // The speaker's user link, with the display name, leads the text.
    Guid user;
    // The same 16 bytes the message carried, so the link built here must match the one in the
    // line.
    std::memset(&user, 0x11, sizeof user);
    DataLinkText link;
    // The message named the speaker with a prefix before the colon, but the link carries only the
    // display name after it.
    ASSERT_TRUE(DataLinkEncodeUser(&link, user, u"Ilse.4821"));
    EXPECT_NE(line.text.find(link.Data()), std::u16string::npos);
    EXPECT_NE(line.text.find(u"Wolves by the mill."), std::u16string::npos);
    EXPECT_EQ(m_chat->GetChannel(34)->GetLineCount(), 1u);
    // The gathered fragments are used up once the line is made. Left behind, they would lead the
    // next line's text.
    EXPECT_TRUE(m_chat->ServerText().IsEmpty());

    // A long line comes as several fragments; a language past 5 is none.
    const std::u16string half(200, u'a');
    ASSERT_TRUE(Feed(GamePlayPeerChatLine(35, 16, u"", Guid16(0), 9, half + u"b", 64)));
    ASSERT_EQ(m_lines.lines.size(), 2u);
    // The message gave language 9, which is past 5, so the line carries -1 where the first line
    // kept its 3.
    EXPECT_EQ(m_lines.lines[1].argument, -1);
    EXPECT_NE(m_lines.lines[1].text.find(half + u"b"), std::u16string::npos);
}

TEST_F(ChatContextTest, ASpeakerWithoutAnIdIsLinkedByNameAndAnUnfitNameLeavesTheTextAlone) {
    ASSERT_TRUE(Feed(GamePlayPeerChatLine(34, 15, u"Crier", Guid16(0), 0xFFFFFFFF, u"Hear ye.")));
    // The literal is split because a hex escape takes every hex digit after it: written in one
    // piece, \x01B would be a single character and not a control character followed by B.
    ASSERT_TRUE(Feed(GamePlayPeerChatLine(34, 15, u"A\x01" u"B", Guid16(0), 0xFFFFFFFF, u"Odd.")));
    ASSERT_TRUE(Feed(GamePlayPeerChatLine(13, 7, u"Crier", Guid16('\x22'), 0xFFFFFFFF, u"waves.")));
    ASSERT_EQ(m_lines.lines.size(), 3u);
    DataLinkText name;
    // The link holds a coded text and not the bare name: text 49787 with the name as its literal
    // parameter.
    const auto literal = [](const char16_t* t) { return TextParam::Literal(7, TextLiteral(t)); };
    ASSERT_TRUE(DataLinkEncodeName(&name, TextEncodeStrWithParams(49787, {literal(u"Crier")}).words));
    EXPECT_NE(m_lines.lines[0].text.find(name.Data()), std::u16string::npos);
    // The unfit name gives the server's text as it came; emotes keep theirs.
    for (unsigned i : {1u, 2u}) {
        const std::u16string& text = m_lines.lines[i].text;
        EXPECT_EQ(text.find(u"[&"), std::u16string::npos) << i;
        EXPECT_TRUE(TextValidateCoded(text.c_str()));
    }
}

TEST_F(ChatContextTest, ServerTextThatIsNoCodedTextOrNamesNoChannelIsLoggedAndDropped) {
    struct Case {
        std::string bytes;
        const char* log;
    };
    const std::string line519 = GamePlayPeerChatLine(34, 15, u"", Guid16(0), 0, u"x");
    // Keeps only the tail of the bytes, the closing message 519 without the fragments before it.
    // An equal 519 is built to measure how long that tail is, which works because both have an
    // empty name and otherwise fixed fields.
    const std::string only519 = line519.substr(line519.size() - MsgPeerWriter(519)
                                                                   .Byte(34)
                                                                   .Byte(15)
                                                                   .String(u"")
                                                                   .Raw(Guid16(0))
                                                                   .Dword(0)
                                                                   .Dword(0)
                                                                   .Byte(0)
                                                                   .Bytes()
                                                                   .size());
    // The first case closes a line that had no fragments and the second one whose fragment is not
    // coded text. The others carry good text but name channel 40 or 36, which do not exist at this
    // point, or 200, which lies outside the table.
    const Case cases[] = {
        {only519, "Invalid coded string received from server"},
        {MsgPeerWriter(518).String(u"plain, not coded").Bytes() + only519, "Invalid coded string received from server"},
        {GamePlayPeerChatLine(40, 5, u"", Guid16(0), 0, u"custom"), "Received message from server for nonexistent channel"},
        {GamePlayPeerChatLine(36, 18, u"", Guid16(0), 0, u"party"), "Received message from server for nonexistent channel"},
        {GamePlayPeerChatLine(200, 5, u"", Guid16(0), 0, u"far"), "Received message from server for nonexistent channel"},
    };
    for (const Case& c : cases) {
        // Empties the log first, so that a message from an earlier case with the same wording
        // cannot satisfy this one.
        m_log.Take();
        ASSERT_TRUE(Feed(c.bytes));
        EXPECT_TRUE(Logged(m_log.Take(), c.log)) << c.log;
        // A refused line also has to give up its text, or the next line would start with it.
        EXPECT_TRUE(m_chat->ServerText().IsEmpty());
    }
    EXPECT_TRUE(m_lines.lines.empty());
}

TEST_F(ChatContextTest, FragmentsPastTheirCapDropTheirLineAndTheNextLineComes) {
    std::string bytes;
    const std::u16string fragment(255, u'z');
    // The condition holds for i from 0 to 32, which makes 33 fragments of 255 characters, 8415 in
    // all. 32 fragments, 8160 characters, would still fit under the cap of 8192.
    for (unsigned i = 0; i * 255 <= SERVER_TEXT_CHARS_MAX; ++i)
        bytes += MsgPeerWriter(518).String(fragment).Bytes();
    m_log.Take();
    // The closing 519 arrives in the same feed. It ends the overlong line without showing any part
    // of it.
    ASSERT_TRUE(Feed(bytes + MsgPeerWriter(519)
                                 .Byte(34)
                                 .Byte(15)
                                 .String(u"")
                                 .Raw(Guid16(0))
                                 .Dword(0)
                                 .Dword(0)
                                 .Byte(0)
                                 .Bytes()));
    EXPECT_TRUE(Logged(m_log.Take(), "the server's text passed 8192 characters"));
    EXPECT_TRUE(m_lines.lines.empty());
    // Only the line that passed the cap is lost. Its closing message also ends the dropping, so
    // this one arrives whole.
    ASSERT_TRUE(Feed(GamePlayPeerChatLine(34, 15, u"", Guid16(0), 0, u"after")));
    ASSERT_EQ(m_lines.lines.size(), 1u);
}

TEST_F(ChatContextTest, TheSilenceRunsForItsMillisecondsAndZeroEndsIt) {
    ASSERT_TRUE(Feed(MsgPeerWriter(517).Dword(90000).Bytes()));
    EXPECT_TRUE(m_chat->IsSilenced());
    // The message counts milliseconds and the context answers in clock ticks, 10000 to the
    // millisecond.
    EXPECT_EQ(m_chat->GetSilenceRemaining(), 90000ull * 10000);
    s_now += 30 * TIME_TICKS_PER_SECOND;
    // 30 of the 90 seconds have passed, so 60000 ms are left.
    EXPECT_EQ(m_chat->GetSilenceRemaining(), 60000ull * 10000);
    // A minute was still to run; zero ends the silence at once and does not wait for it.
    ASSERT_TRUE(Feed(MsgPeerWriter(517).Dword(0).Bytes()));
    EXPECT_FALSE(m_chat->IsSilenced());
    EXPECT_EQ(m_chat->GetSilenceRemaining(), 0u);
}

TEST_F(ChatContextTest, AChannelKeepsItsLast100LinesWithStampsThatAlwaysRise) {
    CChannel* local = m_chat->GetChannel(CHAT_CHANNEL_LOCAL);
    for (unsigned i = 1; i <= 150; ++i)
        local->AddText(TextEncodeStr(1000 + i), CHAT_DISPLAY_TYPE_CHANNEL);
    // 150 lines went in, texts 1001 to 1150, and the first 50 were dropped. Index 0 is the oldest
    // line kept, 1051, and index 99 the newest, 1150.
    ASSERT_EQ(local->GetLineCount(), 100u);
    EXPECT_EQ(std::u16string(local->GetLine(0).text.Str()), std::u16string(TextEncodeStr(1051).words));
    EXPECT_EQ(std::u16string(local->GetLine(99).text.Str()), std::u16string(TextEncodeStr(1150).words));
    // CHAT_DISPLAY_TYPE_CHANNEL is a request for the channel's own type. The stored line holds the
    // type it became, 15 for Local.
    EXPECT_EQ(local->GetLine(0).displayType, 15u);
    // The clock stood still: each stamp is one past the one before.
    for (unsigned i = 1; i < 100; ++i)
        EXPECT_EQ(local->GetLine(i).stamp, local->GetLine(i - 1).stamp + 1);
    local->ClearLines();
    EXPECT_EQ(local->GetLineCount(), 0u);
}

TEST_F(ChatContextTest, ALineAlertsOnlyAfterHalfAMinuteOfQuietOnAChannelATabShows) {
    CTabs tabs;
    m_chat->SetTabView(&tabs);
    CChannel* local = m_chat->GetChannel(CHAT_CHANNEL_LOCAL);
    CChannel* combat = m_chat->GetChannel(CHAT_CHANNEL_COMBAT);
    struct Step {
        CChannel* channel;
        uint32_t seconds;  // after the step before
        uint32_t displayType;
        uint32_t flag;
        bool sounds;
    };
    // The third step comes 60 s after the last sound but 31 s after the last line: quiet is
    // counted from any line, so the silent one at 29 s started it again. The fourth comes after a
    // single second and sounds only because of its flag. The fifth and sixth had quiet enough and
    // are held back by their type and by their channel.
    const Step steps[] = {
        {local, 0, 15, 0, true},    // the first line
        {local, 29, 15, 0, false},  // 29 s after
        {local, 31, 15, 0, true},   // 31 s after the newest
        {local, 1, 15, 1, true},    // the alert flag
        {local, 40, 13, 0, false},  // a display type that does not alert
        {combat, 40, 2, 0, false},  // no tab shows it
        {local, 40, 21, 0, true},   // a whisper's sound
    };
    std::vector<uint32_t> expected;
    for (const Step& step : steps) {
        s_now += FileTime{step.seconds} * TIME_TICKS_PER_SECOND;
        step.channel->AddLine(TextEncodeStr(5), step.displayType, -1, step.flag);
        // The expected sounds are gathered in step order, so one comparison at the end catches a
        // missing sound, an extra one and a wrong one.
        if (step.sounds)
            expected.push_back(step.displayType == 21 ? CHAT_SOUND_WHISPER : CHAT_SOUND_LINE);
    }
    EXPECT_EQ(s_sounds, expected);
    // The first alert marked Local unread; it stays so until read.
    EXPECT_TRUE(local->IsUnread());
    EXPECT_FALSE(combat->IsUnread());
    local->MarkRead();
    // Four lines on Local sounded, yet there are only two notes. A change is announced when the
    // state turns over, not for each line that would set it.
    EXPECT_EQ(m_lines.unread, (std::vector<uint32_t>{341, 340}));
    // The view is a local of this test, so the context must let go of its pointer before the test
    // ends.
    m_chat->SetTabView(nullptr);
}

TEST_F(ChatContextTest, AWhisperToAnOfflineOrUnknownUserIsSaidOnFeedback) {
    const auto result = [](int16_t code) {
        // The code goes out as 16 bits in a 64-bit field, without its sign: -5 is sent as 65531,
        // and the client has to read the low 16 bits as signed to get -5 back.
        return MsgPeerWriter(520)
            .Dword(1)
            .Qword(static_cast<uint16_t>(code))
            .Raw(Guid16('\x33'))
            .Dword(0)
            .String(u"Ann")
            .String(u"hi")
            .String(u"")
            .String(u"")
            .Bytes();
    };
    // The count runs on for the whole process, so only its growth can be checked.
    const uint32_t before = ChatCliWhisperResults();
    // Four results arrive in one feed and each is counted, but only 3002 and 3007 are said. 0 is a
    // success, which adds nothing here because there is no conversation with this user, and -5 has
    // no line of its own.
    ASSERT_TRUE(Feed(result(3002) + result(0) + result(3007) + result(-5)));
    EXPECT_EQ(ChatCliWhisperResults(), before + 4);
    EXPECT_EQ(ChatCliLastWhisperResult(), -5);
    ASSERT_EQ(m_lines.lines.size(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_EQ(m_lines.lines[i].channel, uint32_t(CHAT_CHANNEL_FEEDBACK));
        EXPECT_EQ(m_lines.lines[i].displayType, uint32_t(CHAT_DISPLAY_TYPE_ERROR));
    }
    // The lines keep the order of the results: 3002 gives text 56776 and 3007 gives text 140390.
    EXPECT_EQ(m_lines.lines[0].text, std::u16string(TextEncodeStr(56776).words));
    EXPECT_EQ(m_lines.lines[1].text, std::u16string(TextEncodeStr(140390).words));
}

TEST_F(ChatContextTest, TheGuildsLinesReachTheFeedbackAndGuildChannels) {
    Guid guild = {};
    guild.data1 = 9;
    m_chat->SetGuild(1, guild);
    // The context is itself the guild code's chat interface, so these calls go through the
    // reference to it.
    GuildClient::IGuildChat& lines = *m_chat;
    lines.AddSystemLine(TextEncodeStr(600));
    lines.AddGuildLine(guild, TextEncodeStr(601));
    ASSERT_EQ(m_lines.lines.size(), 2u);
    EXPECT_EQ(m_lines.lines[0].channel, uint32_t(CHAT_CHANNEL_FEEDBACK));
    // Until the portal's guild channels back 18-22, the guild filter shows it.
    EXPECT_EQ(m_lines.lines[1].channel, uint32_t(CHAT_CHANNEL_GUILD_FILTER));
    EXPECT_EQ(m_lines.lines[1].displayType, uint32_t(CHAT_DISPLAY_TYPE_GUILD));
}

TEST_F(ChatContextTest, ADumpTakesTheNextNumberOrTheLowestFreeOneAndIsWrittenForTheUserAlone) {
    CTestTempFolder folder;
    const std::u16string dir = TestWide(folder.Path());
    // Makes an empty file under a dump's name. Numbers have three digits, which leaves 1000 of
    // them, 0 to 999.
    const auto touch = [&](int n) {
        char name[16];
        std::snprintf(name, sizeof name, "/vl%03d.txt", n);
        FILE* file = std::fopen((folder.Path() + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    };
    EXPECT_EQ(ChatCommandNextDumpNumber(dir.c_str()), 0);
    touch(0);
    touch(7);
    // The next number follows the highest one found, so the gap from 1 to 6 is passed over while
    // there is room above.
    EXPECT_EQ(ChatCommandNextDumpNumber(dir.c_str()), 8);
    for (int n = 0; n < 1000; ++n)
        if (n != 4)
            touch(n);
    // With 999 taken there is no number above the highest, and the search turns back to the lowest
    // gap, here 4.
    EXPECT_EQ(ChatCommandNextDumpNumber(dir.c_str()), 4);
    touch(4);
    // All 1000 names are in use, so there is no number to give.
    EXPECT_EQ(ChatCommandNextDumpNumber(dir.c_str()), -1);

    // The lines decoded, with their line ends, into the data folder's dumps.
    CTestStrings strings;
    strings.Set(0, 49801, u"\n");
    strings.Set(0, 49787, u"%str1%");
    strings.Set(0, 700, u"first line");
    strings.Set(0, 48517, u"Dump written: %str1%");
    TextSetSource(&strings.Source());
    TextSetLanguage(0);
    m_chat->GetChannel(CHAT_CHANNEL_LOCAL)->AddText(TextEncodeStr(700), CHAT_DISPLAY_TYPE_CHANNEL);
    // The same text goes to a second channel. The file checked below has only Local's section, so
    // a Dev channel that got into the dump would show as extra lines.
    m_chat->GetChannel(CHAT_CHANNEL_DEV)->AddText(TextEncodeStr(700), CHAT_DISPLAY_TYPE_CHANNEL);
    // The command is allowed through a hook that stands just for this one call.
    ChatCommandSetAccessHook([] { return ChatCommandAccess{true, true, nullptr}; });
    EXPECT_TRUE(ChatCommandProcess(u"/.chatDump", 0));
    ChatCommandSetAccessHook(nullptr);
    // The strings are a local of this test, so the text module must not keep pointing at them.
    TextSetSource(nullptr);
    char16_t data[ENV_MAX_PATH];
    EnvGetUserDataFolder(ENV_MAX_PATH, data);
    const std::string path = TestNarrow(data) + "/ChatDumps/vl000.txt";
    FILE* file = std::fopen(path.c_str(), "rb");
    // Gathers what the chat said, so that a dump file that is not there fails with the command's
    // own answer in the message.
    std::string said;
    for (const CLines::Line& l : m_lines.lines)
        said += std::to_string(l.channel) + ":" + TestNarrow(l.text.c_str()) + "|";
    ASSERT_NE(file, nullptr) << path << " " << said;
    std::string bytes(4096, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    std::string text;
    // The file is UTF-16 with the low byte first. Taking the low byte of each pair is enough for
    // plain ASCII, and a byte-order mark would show up as a stray character, so the dump has none.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += bytes[i];
    EXPECT_EQ(text, "Local\r\n--------------------\r\nfirst line\r\n");
    struct stat st = {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The chat log's bytes as text (UTF-16 units below 256) and its mode.
std::string ReadLog(const std::string& path, unsigned* mode = nullptr) {
    // A missing file reads as "(none)", which cannot be mistaken for an empty log in a comparison.
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return "(none)";
    std::string bytes(1 << 16, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    std::string text;
    // The pair FF FE becomes '^', so the expected texts can show where a byte-order mark stands.
    // Other pairs give their low byte.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<uint8_t>(bytes[i]) == 0xFF && static_cast<uint8_t>(bytes[i + 1]) == 0xFE ? '^' : bytes[i];
    // The mode is written only when it is asked for and the file can be examined; otherwise the
    // caller's value stays as it was.
    struct stat st = {};
    if (mode && stat(path.c_str(), &st) == 0)
        *mode = st.st_mode & 0777;
    return text;
}

TEST_F(ChatContextTest, TheChatLogKeepsTheLoggedChannelsLinesStampedInOrderForTheUserAlone) {
    CTestTempFolder folder;
    const std::string path = folder.Path() + "/ChatLog.txt";
    // A fixed clock makes the stamps known: this value is 2044-08-23 00:53:20 in UTC.
    s_now = 140000000000000000ull;
    CTestStrings strings;
    strings.Set(0, 49801, u"\n");
    strings.Set(0, 700, u"first line");
    strings.Set(0, 701, u"two\nrows");
    strings.Set(0, 702, u"not logged");
    TextSetSource(&strings.Source());
    TextSetLanguage(0);
    ASSERT_TRUE(m_chat->OpenLog(TestWide(path).c_str()));
    // Logging is chosen channel by channel. The line sent to Map below is shown in chat but must
    // not reach the file.
    m_chat->LogChannel(CHAT_CHANNEL_LOCAL);
    m_chat->GetChannel(CHAT_CHANNEL_LOCAL)->AddText(TextEncodeStr(700), CHAT_DISPLAY_TYPE_CHANNEL);
    m_chat->GetChannel(CHAT_CHANNEL_MAP)->AddText(TextEncodeStr(702), CHAT_DISPLAY_TYPE_CHANNEL);
    s_now += 61 * TIME_TICKS_PER_SECOND;
    m_chat->GetChannel(CHAT_CHANNEL_LOCAL)->AddText(TextEncodeStr(701), CHAT_DISPLAY_TYPE_CHANNEL);
    // The log starts with the byte-order mark; each line in UTC, its line
    // feeds as line ends.
    unsigned mode = 0;
    // The second line came 61 s later. It has two rows but a single stamp, since the stamp belongs
    // to the line and not to the row.
    const std::string first = "^2044-08-23T00:53:20Z first line\r\n2044-08-23T00:54:21Z two\r\nrows\r\n";
    EXPECT_EQ(ReadLog(path, &mode), first);
    EXPECT_EQ(mode, 0600u);
    // The position counts bytes. The text read back has one character for each UTF-16 unit, the
    // mark included: 1 + 33 + 32 = 66 units, or 132 bytes.
    EXPECT_EQ(m_chat->Log().GetPosition(), 2 * first.size());

    // Opened again it goes on at its end; Stop closes it.
    m_chat->Stop();
    EXPECT_FALSE(m_chat->Log().IsOpen());
    m_chat->Start();
    ASSERT_TRUE(m_chat->OpenLog(TestWide(path).c_str()));
    m_chat->LogChannel(CHAT_CHANNEL_LOCAL);
    m_chat->GetChannel(CHAT_CHANNEL_LOCAL)->AddText(TextEncodeStr(700), CHAT_DISPLAY_TYPE_CHANNEL);
    // Only the new line was added: a file that already has content gets no second byte-order mark
    // and keeps its old lines.
    EXPECT_EQ(ReadLog(path), first + "2044-08-23T00:54:21Z first line\r\n");

    // Strings without the line end lose no character of the text.
    CTestStrings bare;
    bare.Set(0, 700, u"first line");
    TextSetSource(&bare.Source());
    m_chat->GetChannel(CHAT_CHANNEL_LOCAL)->AddText(TextEncodeStr(700), CHAT_DISPLAY_TYPE_CHANNEL);
    TextSetSource(&strings.Source());
    // The source now has no text 49801, the line end, yet the line comes out exactly as before,
    // with its last letter and its line end in the file.
    EXPECT_EQ(ReadLog(path), first + "2044-08-23T00:54:21Z first line\r\n2044-08-23T00:54:21Z first line\r\n");

    // A folder it cannot be made in leaves the chat unlogged.
    EXPECT_FALSE(m_chat->OpenLog(TestWide(folder.Path() + "/missing/ChatLog.txt").c_str()));
    // With no log open, adding a line still has to go through.
    m_chat->GetChannel(CHAT_CHANNEL_LOCAL)->AddText(TextEncodeStr(700), CHAT_DISPLAY_TYPE_CHANNEL);
    TextSetSource(nullptr);
}

TEST_F(ChatContextTest, TheChatLogStopsAtItsBoundAndStartsAgainKeepingOneOlderFile) {
    CTestTempFolder folder;
    const std::string path = folder.Path() + "/ChatLog.txt";
    s_now = 140000000000000000ull;
    CTestStrings strings;
    strings.Set(0, 49801, u"\n");
    strings.Set(0, 700, u"line");
    TextSetSource(&strings.Source());
    TextSetLanguage(0);
    ASSERT_TRUE(m_chat->OpenLog(TestWide(path).c_str()));
    m_chat->LogChannel(CHAT_CHANNEL_LOCAL);
    // A line is 27 units: the mark and 3 lines fit in 170 bytes, a fourth not.
    m_chat->Log().SetBytesMax(170);
    const std::string line = "2044-08-23T00:53:20Z line\r\n";
    for (int i = 0; i < 10; ++i)
        m_chat->GetChannel(CHAT_CHANNEL_LOCAL)->AddText(TextEncodeStr(700), CHAT_DISPLAY_TYPE_CHANNEL);
    TextSetSource(nullptr);
    const std::string three = "^" + line + line + line;
    EXPECT_EQ(ReadLog(path + ".old"), three);
    // The new file begins with a byte-order mark of its own, so it can be read without the old
    // one.
    EXPECT_EQ(ReadLog(path), "^" + line);
    EXPECT_LE(m_chat->Log().GetPosition(), 170u);
}

TEST_F(ChatContextTest, TheTypedLineHistoryBrowsesFromTheLastLineAndKeepsARepeatOnce) {
    // With nothing typed yet there is no line to browse to, and the answer is null.
    EXPECT_EQ(m_chat->HistoryOlder(), nullptr);
    for (const char16_t* text : {u"a", u"b", u"c", u"c", u""})
        m_chat->HistoryAdd(text);
    // Five calls leave three lines: the second c repeats the newest one, and the empty line is not
    // kept.
    EXPECT_EQ(m_chat->GetHistoryCount(), 3u);
    // -1: newer, +1: older; the ends hold.
    const struct {
        // The first step back gives the newest line itself, c. At the oldest line a further step
        // gives a again, and at the newest a further step gives c again, so browsing does not wrap
        // round.
        int step;
        const char16_t* text;
    } browse[] = {{1, u"c"}, {1, u"b"}, {1, u"a"}, {1, u"a"}, {-1, u"b"}, {-1, u"c"}, {-1, u"c"}, {1, u"b"}};
    for (const auto& b : browse) {
        const char16_t* text = b.step > 0 ? m_chat->HistoryOlder() : m_chat->HistoryNewer();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::u16string(text), b.text);
    }
    // Sending the line browsed to keeps no second copy and browsing starts
    // there again; a new line is kept and browsing starts at it.
    m_chat->HistoryAdd(u"b");
    // Browsing stopped on b, which is not the newest line. Sending it is matched with the line
    // browsed to, so the count stays at 3, and the next step back gives b and not c.
    EXPECT_EQ(m_chat->GetHistoryCount(), 3u);
    EXPECT_EQ(std::u16string(m_chat->HistoryOlder()), u"b");
    m_chat->HistoryAdd(u"d");
    EXPECT_EQ(std::u16string(m_chat->HistoryOlder()), u"d");
    // The newest 50 stay.
    for (int i = 0; i < 60; ++i)
        m_chat->HistoryAdd(TestWide(std::to_string(i)).c_str());
    // 60 more lines, 0 to 59, push out the letters and then 0 to 9, leaving 10 to 59.
    EXPECT_EQ(m_chat->GetHistoryCount(), 50u);
    const char16_t* oldest = nullptr;
    for (int i = 0; i < 60; ++i)
        oldest = m_chat->HistoryOlder();
    EXPECT_EQ(std::u16string(oldest), u"10");
    m_chat->Reset();
    // A reset forgets the typed lines, so there is again nothing to browse to.
    EXPECT_EQ(m_chat->HistoryNewer(), nullptr);
}

// Writes each announcement as a short text with the old and new values, so that one list can check
// what was announced and in what order.
class COptionNotes final : public IContextNotify {
public:
    void OnOption0Changed(uint32_t v) override { notes.push_back("0:" + std::to_string(v)); }
    void OnOption2Changed(uint32_t o, uint32_t v) override { Note("2", o, v); }
    void OnLanguageFilterChanged(uint32_t o, uint32_t v) override { Note("lang", o, v); }
    void OnFilterLevelChanged(uint32_t o, uint32_t v) override { Note("filter", o, v); }
    void OnTextSizeChanged(uint32_t o, uint32_t v) override { Note("size", o, v); }
    // This call brings no old colour, so its notes show 0 in that place.
    void OnDisplayTypeColorChanged(uint32_t t, uint32_t c) override { Note("color" + std::to_string(t), 0, c); }
    void Note(const std::string& what, uint32_t o, uint32_t v) {
        notes.push_back(what + ":" + std::to_string(o) + ">" + std::to_string(v));
    }
    std::vector<std::string> notes;
};

TEST_F(ChatContextTest, OptionsLevelsAndColoursAreAnnouncedAndAColourOfOurOwnIsLightenedWhereWeSpeak) {
    COptionNotes notes;
    m_chat->AddListener(&notes);
    m_chat->ToggleOption0();
    m_chat->ClearOption0();
    m_chat->SetOption2(true);
    m_chat->SetLanguageFilter(true);
    EXPECT_TRUE(m_chat->GetLanguageFilter());
    EXPECT_TRUE(m_chat->SetFilterLevel(2));
    // Level 3 and, below, text size 7 are out of range. They are refused, the value set before
    // stays, and no listener hears of it.
    EXPECT_FALSE(m_chat->SetFilterLevel(3));
    EXPECT_TRUE(m_chat->SetTextSize(0));
    EXPECT_FALSE(m_chat->SetTextSize(7));
    EXPECT_EQ(m_chat->GetFilterLevel(), 2u);
    EXPECT_EQ(m_chat->GetTextSize(), 0u);

    // Defaults: Local's type 15 draws 88FF88 and FFFFFF.
    EXPECT_EQ(m_chat->GetDisplayTypeColor(15), 0xFF88FF88u);
    EXPECT_EQ(m_chat->GetDisplayTypeColor2(15, CHAT_CHANNEL_LOCAL), 0xFFFFFFFFu);
    EXPECT_TRUE(m_chat->SetDisplayTypeColor(15, 0x80336699));
    // Type 22 has no colour of its own to change, so it is refused and reads as 0.
    EXPECT_FALSE(m_chat->SetDisplayTypeColor(22, 0xFF000000));
    EXPECT_EQ(m_chat->GetDisplayTypeColor(22), 0u);
    EXPECT_EQ(m_chat->GetDisplayTypeColor(15), 0x80336699u);
    // 336699 is hue 210, saturation 0.5, lightness 0.4: at 0.65 it is
    // 79A6D2 (the alpha kept); on a channel we cannot speak on unchanged.
    EXPECT_EQ(m_chat->GetDisplayTypeColor2(15, CHAT_CHANNEL_LOCAL), 0x8079A6D2u);
    EXPECT_EQ(m_chat->GetDisplayTypeColor2(15, CHAT_CHANNEL_FEEDBACK), 0x80336699u);
    // White stays white; a colour without alpha is none of ours for the first.
    m_chat->SetDisplayTypeColor(16, 0x00FFFFFF);
    // The two getters part here. The first takes a zero alpha to mean no colour was chosen and
    // gives the default, while the second below uses the stored value as it is.
    EXPECT_EQ(m_chat->GetDisplayTypeColor(16), 0xFFF36952u);
    EXPECT_EQ(m_chat->GetDisplayTypeColor2(16, CHAT_CHANNEL_MAP), 0x00FFFFFFu);
    m_chat->ResetDisplayTypeColor(15);
    EXPECT_EQ(m_chat->GetDisplayTypeColor2(15, CHAT_CHANNEL_LOCAL), 0xFFFFFFFFu);
    // The listener is a local of this test and has to be taken off before the test ends.
    m_chat->RemoveListener(&notes);
    // Eight notes for eleven calls that set something: the three refused ones left no trace.
    // Taking a colour back is announced as colour 0, not as the default that is drawn from then
    // on.
    EXPECT_EQ(notes.notes, (std::vector<std::string>{"0:1", "0:0", "2:0>1", "lang:0>1", "filter:1>2", "size:1>0",
                                                     "color15:0>" + std::to_string(0x80336699u),
                                                     "color16:0>" + std::to_string(0x00FFFFFFu), "color15:0>0"}));
}

}  // namespace

namespace {

// The same user as Guid16 gives on the wire for that fill, so calls made directly and messages fed
// in can mean one conversation.
Guid GuidOf(char fill) {
    Guid guid;
    std::memset(&guid, fill, sizeof guid);
    return guid;
}

constexpr FileTime MINUTE = FileTime{60} * TIME_TICKS_PER_SECOND;

TEST_F(ChatContextTest, AWhisperConversationIsKeptByUserAndGoesAfter45QuietMinutes) {
    const Guid ann = GuidOf('\x33');
    m_chat->ReceiveWhisper(u"Ann.1234", ann, u"psst", 0, CContext::WHISPER_IN, 0);
    CChannelWhisper* conversation = m_chat->FindWhisper(ann);
    ASSERT_NE(conversation, nullptr);
    // The name is found whatever its case, though the conversation was opened as Ann.1234.
    EXPECT_EQ(m_chat->FindWhisperByName(u"ann.1234"), conversation);
    EXPECT_EQ(m_chat->GetReplyChannel(), conversation);
    ASSERT_EQ(m_lines.lines.size(), 1u);
    EXPECT_EQ(m_lines.lines[0].channel, uint32_t(CHAT_CHANNEL_WHISPER));
    EXPECT_EQ(m_lines.lines[0].displayType, uint32_t(CHAT_DISPLAY_TYPE_WHISPER));
    EXPECT_NE(m_lines.lines[0].text.find(u"psst"), std::u16string::npos);
    // The same user under a new name stays one conversation, renamed.
    m_chat->ReceiveWhisper(u"Annie.1234", ann, u"", 0, CContext::WHISPER_IN, 0);
    // The conversation is found by id, so a new name makes no second one. The whisper had no text
    // and added no line: the count further down is 2, the first whisper and the confirmation.
    EXPECT_EQ(m_chat->GetWhisperCount(), 1u);
    EXPECT_EQ(std::u16string(conversation->GetUserName()), u"Annie.1234");

    // The server's confirmation of the player's whisper shows there too.
    s_now += 44 * MINUTE;
    // Result 0 for the same id as Ann's, so the text the player sent is shown in her conversation.
    const std::string confirmed = MsgPeerWriter(520)
                                      .Dword(1)
                                      .Qword(0)
                                      .Raw(Guid16('\x33'))
                                      .Dword(0)
                                      .String(u"Annie.1234")
                                      .String(u"on my way")
                                      .String(u"")
                                      .String(u"")
                                      .Bytes();
    ASSERT_TRUE(Feed(confirmed));
    ASSERT_EQ(conversation->GetLineCount(), 2u);
    s_now += 44 * MINUTE;
    // 88 minutes after the first whisper it is still there, because the confirmation at 44 minutes
    // started the quiet time again. The two minutes added next make 46 since that last line.
    EXPECT_EQ(m_chat->FindWhisper(ann), conversation);
    s_now += 2 * MINUTE;
    EXPECT_EQ(m_chat->FindWhisper(ann), nullptr);
    // The reply goes with the conversation, so a reply cannot be aimed at one that is gone.
    EXPECT_EQ(m_chat->GetReplyChannel(), nullptr);
    // A confirmation without a conversation adds nothing.
    const size_t lines = m_lines.lines.size();
    // The same bytes as before, now with no conversation to show them in. An incoming whisper
    // opens one; a confirmation does not.
    ASSERT_TRUE(Feed(confirmed));
    EXPECT_EQ(m_lines.lines.size(), lines);
}

// The whisper menu's names: each conversation's name as coded text, each
// ended by a zero, then an empty one; a gone conversation is not listed.
TEST_F(ChatContextTest, TheWhisperNamesAreTheConversationsCodedNamesEndedByAnEmptyOne) {
    TArray<char16_t> names;
    m_chat->GetWhisperNames(&names);
    ASSERT_EQ(names.Count(), 1u);
    EXPECT_EQ(names[0], u'\0');

    m_chat->ReceiveWhisper(u"Ann.1234", GuidOf('\x33'), u"psst", 0, CContext::WHISPER_IN, 0);
    s_now += 30 * MINUTE;
    m_chat->ReceiveWhisper(u"Bo.77", GuidOf('\x34'), u"hi", 0, CContext::WHISPER_IN, 0);
    // Builds the name as the menu expects it, text 49787 around the literal name, and takes it out
    // as a string that can be joined with the zeros.
    const auto coded = [](const char16_t* name) {
        return std::u16string(
            TextEncodeStrWithParams(49787, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(name))}).words);
    };
    const auto listed = [&] {
        m_chat->GetWhisperNames(&names);
        // The length has to be given. Built from the pointer alone, the string would end at the
        // first name's zero and hide the rest.
        return std::u16string(names.Data(), names.Count());
    };
    EXPECT_EQ(listed(), coded(u"Ann.1234") + u'\0' + coded(u"Bo.77") + u'\0' + u'\0');
    // Ann's conversation goes after 45 quiet minutes, Bo's stays.
    s_now += 16 * MINUTE;
    // Ann has been quiet for 46 minutes and Bo for 16. The array still held both names from the
    // call before, so this also shows that the list is replaced and not added to.
    EXPECT_EQ(listed(), coded(u"Bo.77") + u'\0' + u'\0');
}

TEST_F(ChatContextTest, AStrangerWaitsHalfAMinuteAfterAnotherStrangerButAWhispererIsAlwaysAnswered) {
    const Guid first = GuidOf('\x01'), second = GuidOf('\x02'), whisperer = GuidOf('\x03');
    // Nobody has been marked yet, so a stranger can be whispered to at once.
    EXPECT_TRUE(m_chat->MayWhisperUser(second));
    m_chat->MarkRecentB(first);
    m_chat->MarkRecentA(whisperer);
    // Second is in neither list and has to wait out the half minute after first was marked. First
    // may be written to again because the mark is its own, and the whisperer because of the other
    // list.
    const struct {
        FileTime after;
        const Guid* user;
        bool may;
    } cases[] = {
        {29 * TIME_TICKS_PER_SECOND, &second, false},
        {29 * TIME_TICKS_PER_SECOND, &first, true},
        {29 * TIME_TICKS_PER_SECOND, &whisperer, true},
        {31 * TIME_TICKS_PER_SECOND, &second, true},
    };
    const FileTime start = s_now;
    for (const auto& c : cases) {
        // Each time is counted from the start and not from the case before.
        s_now = start + c.after;
        EXPECT_EQ(m_chat->MayWhisperUser(*c.user), c.may) << c.after / TIME_TICKS_PER_SECOND;
    }
    // Past 30 minutes the whisperer is a stranger again.
    s_now = start + 31 * MINUTE;
    // The earlier mark stopped holding anyone back long ago. Without a fresh one every user would
    // be allowed, and the whisperer's lost standing would not show.
    m_chat->MarkRecentB(first);
    EXPECT_FALSE(m_chat->IsRecentA(whisperer));
    EXPECT_FALSE(m_chat->MayWhisperUser(whisperer));
}

}  // namespace

namespace {

// A coded text may hold a null pointer, from which no string can be built, so it becomes an empty
// one. Comparing strings also compares the words and not their addresses.
std::u16string CodedWords(TextCoded text) { return text.words ? text.words : u""; }

}  // namespace

TEST_F(ChatContextTest, ChannelsTellWhyThePlayerCannotSendAndASilencedWhisperIsRefusedOnItsChannel) {
    m_chat->ReceiveWhisper(u"Ann.1234", GuidOf('\x33'), u"psst", 0, CContext::WHISPER_IN, 0);
    CChannelWhisper* whisper = m_chat->FindWhisper(GuidOf('\x33'));
    ASSERT_NE(whisper, nullptr);
    // An empty reason means that the player can send.
    EXPECT_TRUE(whisper->GetCannotSendReason().IsEmpty());
    EXPECT_TRUE(m_chat->GetChannel(CHAT_CHANNEL_LOCAL)->GetCannotSendReason().IsEmpty());
    // Team off a team map, and a channel no one sends to.
    EXPECT_EQ(CodedWords(m_chat->GetChannel(CHAT_CHANNEL_TEAM)->GetCannotSendReason()), CodedWords(TextEncodeStr(169658)));
    EXPECT_EQ(CodedWords(m_chat->GetChannel(CHAT_CHANNEL_FEEDBACK)->GetCannotSendReason()), CodedWords(TextEncodeStr(56793)));
    // 17 stands for no guild channel yet: there is none to send to.
    EXPECT_EQ(m_chat->GetChannel(CHAT_CHANNEL_GUILD), nullptr);

    m_chat->SetSilence(90000);
    EXPECT_FALSE(whisper->GetCannotSendReason().IsEmpty());
    // The reason and CanSend have to agree, before the silence ends and after it.
    EXPECT_FALSE(whisper->CanSend());
    const size_t lines = m_lines.lines.size();
    // A refused whisper is reported to the caller and also said once, as an error line on the
    // whisper's own channel and not on Feedback.
    EXPECT_FALSE(whisper->Send(u"let me talk"));
    ASSERT_EQ(m_lines.lines.size(), lines + 1);
    EXPECT_EQ(m_lines.lines.back().channel, uint32_t(CHAT_CHANNEL_WHISPER));
    EXPECT_EQ(m_lines.lines.back().displayType, uint32_t(CHAT_DISPLAY_TYPE_ERROR));
    // Zero ends the silence at once, and the same conversation can be written to again without
    // being opened anew.
    m_chat->SetSilence(0);
    EXPECT_TRUE(whisper->CanSend());
}
