// Typed lines on the wire to the loopback game peer: a channel line (172),
// a guild line with its guild (170), a slash command for the server (176),
// and lines that are not sent.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <cstring>
#include <vector>

#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Chat/Cli/CtCliCommand.h"
#include "Vara/Chat/Cli/CtCliMsg.h"
#include "Vara/Const/ConstChat.h"
#include "Vara/World/AssetEncryption/GaeCliContext.h"
#include "Vara/World/Debug/MoveHist.h"
#include "Vara/World/Hint/HintContext.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Peers/VaraGamePlayAnswers.h"
#include "tests/Vara/World/Frame/WldRequestTestSupport.h"

namespace {

// The game peer can take apart only messages it has a schema for, so the chat requests are added
// to a copy of the common one. It is built on first use and lives until the program ends, so the
// reference stays good for each fixture.
const MsgPeerSchema& ChatPeerSchema() {
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema s = GamePeerSchema();
        GamePlayPeerAddChatRequests(&s);
        return s;
    }();
    return schema;
}

// Turns each 16-bit unit into one char, which keeps ASCII as it is. The texts and paths given to
// it here are ASCII.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// The tests use the chat context that ChatClientContext returns instead of making their own. They
// start it themselves, and inside SentTo their calls are turned into a list of the messages that
// reached the peer.
class ChatSendTest : public WorldRequestTest {
protected:
    ChatSendTest() : WorldRequestTest(ChatPeerSchema()) {}
    void SetUp() override {
        // SetUp runs for each test, but the static's initializer runs once in the process. The
        // comma makes the call yield a bool. Registration comes before the base's SetUp, an order
        // that ChatMegaphoneTest keeps as well.
        static const bool registered = (ChatCliRegisterContext(), true);
        (void)registered;
        WorldRequestTest::SetUp();
        ChatCliMsgStartup();
        ConstChatStartup();
    }
    void TearDown() override {
        // The access hook is global. Without this, the staff rights that one test sets would still
        // hold in the next.
        ChatCommandSetAccessHook(nullptr);
        WorldRequestTest::TearDown();
    }
    // Writes each message as its number and its fields, so a test can compare plain strings. A
    // text shows its first 12 characters and its full length, as in 'xxxxxxxxxxxx'/199; bytes are
    // shown in hex, and a field with neither is shown as a number.
    std::vector<std::string> Lines(const std::vector<MsgPeerMessage>& messages) {
        std::vector<std::string> sent;
        for (const MsgPeerMessage& m : messages) {
            std::string line = std::to_string(m.id);
            for (size_t i = 0; i < m.fields.size(); ++i) {
                if (!m.Text(i).empty())
                    line += " '" + Narrow(m.Text(i)).substr(0, 12) + "'/" + std::to_string(m.Text(i).size());
                else if (!m.Bytes(i).empty())
                    line += " " + Hex(m.Bytes(i));
                else
                    line += " " + std::to_string(m.U(i));
            }
            sent.push_back(line);
        }
        return sent;
    }
};

TEST_F(ChatSendTest, TypedLinesLeaveAsTheirChannelsMessages) {
    ChatClient::CContext* chat = ChatClientContext();
    ASSERT_NE(chat, nullptr);
    chat->Start();
    Guid guild = {};
    // The id is sent as it lies in memory with the low byte first, so 0x0A0B0C0D appears as
    // 0d0c0b0a at the start of the bytes.
    guild.data1 = 0x0A0B0C0D;
    // The index counts from 0, so 2 is the guild of CHAT_CHANNEL_G3, which the second line below
    // is sent on.
    chat->SetGuild(2, guild);
    const std::vector<std::string> sent = Lines(SentTo(m_worldGame, [&] {
             EXPECT_TRUE(chat->Send(CHAT_CHANNEL_LOCAL, u"hello there"));
             // The last two arguments come out as the last two fields of message 170, after the
             // guild's id.
             EXPECT_TRUE(chat->Send(CHAT_CHANNEL_G3, u"guild news", 4, 1));
             // The slash decides, not the channel: this leaves as the command message 176 and not
             // as a line on the map.
             EXPECT_TRUE(chat->Send(CHAT_CHANNEL_MAP, u"/dance"));
             // The 300 characters are cut to 199, and the line still counts as sent.
             EXPECT_TRUE(chat->Send(CHAT_CHANNEL_MAP, std::u16string(300, u'x').c_str()));
             // Not for the client to send on, empty, or whispers without a user.
             EXPECT_FALSE(chat->Send(CHAT_CHANNEL_COMBAT, u"no"));
             EXPECT_FALSE(chat->Send(CHAT_CHANNEL_LOCAL, u""));
             EXPECT_FALSE(chat->Send(CHAT_CHANNEL_WHISPER, u"no"));
             EXPECT_FALSE(chat->Send(CHAT_CHANNELS, u"no"));
         }));
    // The four accepted lines give four messages in the order typed, and the refused ones leave no
    // trace. Local and map differ by the field 34 or 35. The 4294967295 is the largest 32-bit
    // value and stands where no third argument was given.
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "172 'hello there'/11 34 4294967295 0",
                        "170 'guild news'/10 0d0c0b0a000000000000000000000000 4 1",
                        "176 '/dance'/6 0",
                        "172 'xxxxxxxxxxxx'/199 35 4294967295 0",
                    }));
    chat->Stop();
}

// A megaphone line starts the megaphone's cool-down and tells the chat's
// listeners only once it went: without the game connection nothing starts,
// and the line may be tried again.
// ... with the character context, for the controlled player's account.
class ChatMegaphoneTest : public ChatSendTest {
protected:
    // The character context is registered once as well, and before the chat's and the base's
    // SetUp.
    void SetUp() override {
        static const bool started = (CharCliContextStartup(), true);
        (void)started;
        ChatSendTest::SetUp();
    }
};

TEST_F(ChatMegaphoneTest, ALineStartsTheCoolDownOnlyOnceItWent) {
    // Overrides the refresh call alone and counts it, so the test can tell a line that went from
    // one that did not.
    struct CRefreshes final : ChatClient::IContextNotify {
        void OnRefresh() override { ++count; }
        int count = 0;
    } refreshes;
    ChatClient::CContext* chat = ChatClientContext();
    ASSERT_NE(chat, nullptr);
    CharClient::CContext* characters = CharClientContext();
    ASSERT_NE(characters, nullptr);
    ASSERT_NE(AgentWorldGet(), nullptr);
    // The agent world runs before the player is made and is stopped last, after the player is
    // released and the chat is stopped.
    AgentWorldGet()->Start(AgentContextGet(), nullptr);
    chat->Start();
    chat->AddListener(&refreshes);
    CharClient::CPlayer* player = characters->PlayerCreate(1, u"Tamsin", Guid{}, 0);
    characters->SetControlledPlayer(player);
    // This call stands outside SentTo, so there is no game connection. It has to leave the
    // cool-down at 0 and the listeners untold.
    EXPECT_FALSE(chat->SendMegaphone(5009, u"Caravan leaves at dusk")) << "no game connection";
    EXPECT_EQ(chat->GetMegaphoneCooldown(), 0u);
    EXPECT_EQ(refreshes.count, 0);
    const std::vector<std::string> sent = Lines(SentTo(m_worldGame, [&] {
        EXPECT_TRUE(chat->SendMegaphone(5009, u"Caravan leaves at dusk"));
        EXPECT_GT(chat->GetMegaphoneCooldown(), 0u);
        // The count is 1 and not 2, so the failed try above told nothing.
        EXPECT_EQ(refreshes.count, 1);
        // The account's skill sends without an item.
        EXPECT_TRUE(chat->SendMegaphone(0, u"again"));
        EXPECT_FALSE(chat->SendMegaphone(0, u"")) << "nothing to say";
    }));
    EXPECT_EQ(sent, (std::vector<std::string>{"171 5009 'Caravan leav'/22", "171 0 'again'/5"}));
    // The listener is a local of this test, while the chat context is not, so it must be taken out
    // before the test returns.
    chat->RemoveListener(&refreshes);
    characters->SetControlledPlayer(nullptr);
    chat->Stop();
    AgentWorldGet()->Stop();
}

TEST_F(ChatSendTest, AWhisperGoesToItsConversationsUserAndNeedsOne) {
    ChatClient::CContext* chat = ChatClientContext();
    ASSERT_NE(chat, nullptr);
    chat->Start();
    Guid ann;
    // With all 16 bytes alike the id looks the same in any byte order, so the expected hex is
    // simply 33 sixteen times.
    std::memset(&ann, 0x33, sizeof ann);
    Guid stranger;
    std::memset(&stranger, 0x44, sizeof stranger);
    // The whisper from Ann opens a conversation with her. That is what lets the answers below go,
    // and what the stranger lacks.
    chat->ReceiveWhisper(u"Ann.1234", ann, u"hi", 0, ChatClient::CContext::WHISPER_IN, 0);
    const std::vector<std::string> sent = Lines(SentTo(m_worldGame, [&] {
        EXPECT_TRUE(chat->WhisperToUser(ann, u"hello Ann"));
        EXPECT_TRUE(chat->WhisperToUser(ann, std::u16string(600, u'w').c_str()));
        // No conversation and a user the portal does not know: not sent.
        EXPECT_FALSE(chat->WhisperToUser(stranger, u"hello"));
        EXPECT_FALSE(chat->WhisperToUser(ann, u""));
    }));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "173 'hello Ann'/9 33333333333333333333333333333333 1");
    // The first 22 characters reach just to the end of the length, so this checks that 600
    // characters were cut to 199 and leaves the other fields alone.
    EXPECT_EQ(sent[1].substr(0, 22), "173 'wwwwwwwwwwww'/199");
    chat->Stop();
}

TEST_F(ChatSendTest, SlashCommandsRunHereGoToTheServerOrStayWithTheChatInput) {
    ChatClient::CContext* chat = ChatClientContext();
    ASSERT_NE(chat, nullptr);
    chat->Start();
    // One line is placed in the channel to show whether a clear took effect: it must survive the
    // refused /.chatClear and be gone after the permitted one.
    chat->GetChannel(CHAT_CHANNEL_LOCAL)->AddText(TextEncodeStr(5), CHAT_DISPLAY_TYPE_CHANNEL);
    CTestTempFolder folder;
    const std::string path = folder.Path() + "/lines.txt";
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // Three cases in one file: a command that runs, a line that asks for this same file again
        // and is refused, and a last line with no line end. The lines end in CR LF, and the 11
        // characters sent for "from a file" show that neither is left on the words.
        const std::string lines = "/.shout from a file\r\n/.ex " + path + "\r\n/zzz last";
        std::fwrite(lines.data(), 1, lines.size(), file);
        std::fclose(file);
    }
    const std::u16string execute = u"/.executefile " + std::u16string(path.begin(), path.end());
    const std::vector<std::string> sent = Lines(SentTo(m_worldGame, [&] {
        // The chat input's channel switches, found in any case.
        EXPECT_FALSE(ChatCommandProcess(u"/G text", 0));
        EXPECT_FALSE(ChatCommandProcess(u"/w Ann hi", 0));
        EXPECT_FALSE(ChatCommandProcess(u"no slash", 0));
        // Unknown words, no word, and commands the player may not use.
        EXPECT_TRUE(ChatCommandProcess(u"/zzz hi", 7));
        EXPECT_TRUE(ChatCommandProcess(u"/ ", 0));
        // Without staff access the command is not run here but goes to the server as typed.
        EXPECT_TRUE(ChatCommandProcess(u"/.shout hey", 0));
        EXPECT_TRUE(ChatCommandProcess(u"/.chatClear all", 0));
        // /.chatClear went to the server too, so the line is still there.
        EXPECT_EQ(chat->GetChannel(CHAT_CHANNEL_LOCAL)->GetLineCount(), 1u);
        // Kick is the server's only off the default game mode.
        EXPECT_TRUE(ChatCommandProcess(u"/kick Bob", 0));
        // A game master runs the staff commands here.
        ChatCommandSetAccessHook([] { return ChatCommandAccess{true, true, nullptr}; });
        EXPECT_TRUE(ChatCommandProcess(u"/.shout hey", 0));
        EXPECT_TRUE(ChatCommandProcess(u"/.chatClear all", 0));
        EXPECT_EQ(chat->GetChannel(CHAT_CHANNEL_LOCAL)->GetLineCount(), 0u);
        // The file's lines run in order: one line is sent, the nested run is refused with a
        // message, and the unknown /zzz still goes to the server afterwards.
        EXPECT_TRUE(ChatCommandProcess(execute.c_str(), 0));
        EXPECT_TRUE(ChatCommandProcess(u"/.ex /no/such/file", 0));
        // The audio console takes its lines; one it refuses goes on.
        static std::vector<std::u16string> s_console;
        ChatCommandSetAudioConsole([](const char16_t* line) {
            s_console.push_back(line);
            // The first line is accepted and the second is not. So "/.audio midi 1" stops here,
            // and "/.audio" is sent on as 176.
            return s_console.size() == 1;
        });
        EXPECT_TRUE(ChatCommandProcess(u"/.audio midi 1", 0));
        EXPECT_TRUE(ChatCommandProcess(u"/.audio", 0));
        ChatCommandSetAudioConsole(nullptr);
        // The console gets the line without its slash but with the dot and the command word. The
        // cinema hook below gets only the words behind the command.
        EXPECT_EQ(s_console, (std::vector<std::u16string>{u".audio midi 1", u".audio"}));
        // The cinematic context takes the words after /.cinema.
        static std::vector<std::u16string> s_cinema;
        ChatCommandSetCinemaConsole([](const char16_t* words) {
            s_cinema.push_back(words);
            return true;
        });
        EXPECT_TRUE(ChatCommandProcess(u"/.cinema 12 -perf", 0));
        EXPECT_TRUE(ChatCommandProcess(u"/.cinema", 0));
        ChatCommandSetCinemaConsole(nullptr);
        EXPECT_EQ(s_cinema, (std::vector<std::u16string>{u"12 -perf", u""}));
    }));
    // The last field of a 176 is the target given to ChatCommandProcess: 7 for the first line and
    // 0 for the others. The two 172 lines come from the /.shout that was typed and the one in the
    // file.
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "176 '/zzz hi'/7 7",
                        "176 '/ '/2 0",
                        "176 '/.shout hey'/11 0",
                        "176 '/.chatClear '/15 0",
                        "172 'hey'/3 35 4294967295 0",
                        "172 'from a file'/11 35 4294967295 0",
                        "176 '/zzz last'/9 0",
                        "176 '/.audio'/7 0",
                    }));
    // What the client said: the cleared channels, the file run inside a
    // file refused, the missing file.
    std::vector<std::u16string> said;
    // The messages are spread over two channels, so both are read. This happens after all the
    // commands, and the clear ran before the file errors, so those are still there.
    for (uint32_t channel : {CHAT_CHANNEL_FEEDBACK, CHAT_CHANNEL_DEV}) {
        ChatClient::CChannel* object = chat->GetChannel(channel);
        for (unsigned i = 0; i < object->GetLineCount(); ++i)
            said.push_back(object->GetLine(i).text.Str());
    }
    const auto has = [&](const char16_t* text) {
        for (const std::u16string& line : said)
            if (line.find(text) != std::u16string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(has(u"All channels cleared!"));
    EXPECT_TRUE(has(u"File Error: a file's lines do not run files"));
    EXPECT_TRUE(has(u"File Error: File not found"));
    chat->Stop();
}

// /.return takes the view's way back (the server's line without one);
// /.tutorialinfo tells the hint state on the Feedback channel.
TEST_F(ChatSendTest, ReturnAndTutorialInfoRunHere) {
    static const bool registered = (HintContextStartup(), true);
    (void)registered;
    ChatClient::CContext* chat = ChatClientContext();
    HintClient::CContext* hints = HintClientContext();
    ASSERT_NE(chat, nullptr);
    ASSERT_NE(hints, nullptr);
    chat->Start();
    ChatCommandSetAccessHook([] { return ChatCommandAccess{true, true, nullptr}; });
    static unsigned s_returns;
    // The counter is static for the hook's sake, so it is set back here in case the test runs more
    // than once in the process.
    s_returns = 0;
    // Joins the channel's lines at the moment it is called, with nothing between them. It is used
    // after the commands have run.
    const auto feedback = [&] {
        std::u16string all;
        ChatClient::CChannel* object = chat->GetChannel(CHAT_CHANNEL_FEEDBACK);
        for (unsigned i = 0; i < object->GetLineCount(); ++i)
            all += object->GetLine(i).text.Str();
        return all;
    };
    // Static, because the hint context keeps the pointer it is given, as the comparison with
    // GetCurrentHint shows.
    static const HintClient::HintDef s_hint = {.id = 42, .category = 5};
    const std::vector<std::string> sent = Lines(SentTo(m_worldGame, [&] {
        // No return hook is set yet, so this one goes to the server. The next runs the hook and
        // sends nothing, which is why the list below has one entry.
        EXPECT_TRUE(ChatCommandProcess(u"/.return", 0));
        ChatCommandSetReturnHook([] { ++s_returns; });
        EXPECT_TRUE(ChatCommandProcess(u"/.return", 0));
        ChatCommandSetReturnHook(nullptr);
        EXPECT_TRUE(ChatCommandProcess(u"/.tutorialinfo", 0));
        // The info is asked for once before and once after this change. A hint shown while hints
        // are suppressed still becomes the current one, so the second answer names both states.
        hints->HintSetSuppressed(true);
        hints->HintShow(&s_hint);
        ASSERT_EQ(hints->GetCurrentHint(), &s_hint);
        EXPECT_TRUE(ChatCommandProcess(u"/.tutorialinfo", 0));
    }));
    EXPECT_EQ(sent, (std::vector<std::string>{"176 '/.return'/8 0"}));
    EXPECT_EQ(s_returns, 1u);
    const std::u16string said = feedback();
    for (const char16_t* text :
         {u"*** TUTORIAL INFO ***", u"* Contextual hints are not suppressed.", u"* There is no current hint.",
          u"* Contextual hints are suppressed.", u"* '' (ID 42) is the current hint.", u"  Its category is 'PvP.'"})
        EXPECT_NE(said.find(text), std::u16string::npos) << Narrow(std::u16string(text));
    chat->Stop();
}

// Typed commands carry the current target to the server; the client's
// own tools answer here and send nothing: the support dialog, the
// level-of-detail display and the script dump that this client has none
// of, and the movement history's usage; a party request without a name
// and without a target's player asks nothing.
TEST_F(ChatSendTest, TypedCommandsCarryTheTargetAndTheClientsOwnToolsAnswerHere) {
    ChatClient::CContext* chat = ChatClientContext();
    ASSERT_NE(chat, nullptr);
    chat->Start();
    ChatCommandSetAccessHook([] { return ChatCommandAccess{true, true, nullptr}; });
    const auto feedback = [&] {
        std::u16string all;
        ChatClient::CChannel* object = chat->GetChannel(CHAT_CHANNEL_FEEDBACK);
        for (unsigned i = 0; i < object->GetLineCount(); ++i)
            all += object->GetLine(i).text.Str();
        return all;
    };
    const std::vector<std::string> sent = Lines(SentTo(m_worldGame, [&] {
        EXPECT_TRUE(chat->Send(CHAT_CHANNEL_MAP, u"/age"));
        // Send takes no target from its caller and asks this hook. Without one the message carries
        // 0, as the line before shows, and with it 77.
        ChatCommandSetTargetHook([] { return 77u; });
        EXPECT_TRUE(chat->Send(CHAT_CHANNEL_MAP, u"/age"));
        // Ten commands, each answered with true and none of them sent: the list below holds just
        // the two /age lines.
        for (const char16_t* line : {u"/bug", u"/.lod", u"/.watchallscriptsdump", u"/.moveHist", u"/.moveHist clear",
                                     u"/invite", u"/join", u"/squadinvite", u"/squadjoin", u"/lfg"})
            EXPECT_TRUE(chat->Send(CHAT_CHANNEL_MAP, line)) << Narrow(line);
        // The fixture's TearDown resets the access hook but not this one.
        ChatCommandSetTargetHook(nullptr);
    }));
    EXPECT_EQ(sent, (std::vector<std::string>{"176 '/age'/4 0", "176 '/age'/4 77"}));
    const std::u16string said = feedback();
    for (const char16_t* text : {u"The support dialog cannot be opened in this client.",
                                 u"This client has no level-of-detail display to show.",
                                 u"This client watches no scripts: there is nothing to dump.",
                                 u"Usage:\n     /.moveHist file charName"})
        EXPECT_NE(said.find(text), std::u16string::npos) << Narrow(std::u16string(text));
    // "clear" is no usage.
    size_t usages = 0;
    // Each search begins one place after the last find, so the loop moves on and ends. Of the two
    // /.moveHist commands only the one without words may print the usage.
    for (size_t at = said.find(u"Usage:"); at != std::u16string::npos; at = said.find(u"Usage:", at + 1))
        ++usages;
    EXPECT_EQ(usages, 1u);
    chat->Stop();
}

// /.moveHist takes the file and then the character's name; "clear" empties
// the histories.
TEST_F(ChatSendTest, TheMovementHistoryCommandLoadsAFilesCharacterAndClears) {
    ChatCommandSetAccessHook([] { return ChatCommandAccess{true, true, nullptr}; });
    CTestTempFolder folder;
    const std::string path = folder.Path() + "/history.xml";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the command reads it. It holds one row, whose name the command has to match.
    std::ofstream(path) << "<Histories><Row><CharName>Hero</CharName><MapID>0</MapID><HistoryData>S\n100 0 0 0 0 0\n"
                           "110 0 10 0 0 0\n</HistoryData></Row></Histories>";
    // Two spaces stand before the name, so the command must accept more than one between the file
    // and the character.
    const std::u16string line = u"/.moveHist " + std::u16string(path.begin(), path.end()) + u"  Hero";
    const std::vector<std::string> sent = Lines(SentTo(m_worldGame, [&] {
        EXPECT_TRUE(ChatCommandProcess(line.c_str(), 0));
        // One row for Hero gives one history. The clear below brings the count back to 0.
        EXPECT_EQ(MovementHistoryCount(), 1u);
        EXPECT_TRUE(ChatCommandProcess(u"/.moveHist clear", 0));
        EXPECT_EQ(MovementHistoryCount(), 0u);
    }));
    EXPECT_TRUE(sent.empty());
}

// /.assetencryptiondebug turns the content keys' debug lines on and off
// here; nothing goes to the server.
TEST_F(ChatSendTest, TheKeysDebugCommandTogglesTheirDebugLines) {
    static const bool registered = (GaeCliContextStartup(), true);
    (void)registered;
    AssetEncryptionClient::CContext* keys = AssetEncryptionClientContext();
    ASSERT_NE(keys, nullptr);
    ChatCommandSetAccessHook([] { return ChatCommandAccess{true, true, nullptr}; });
    const bool before = keys->IsDebugLogging();
    // Starts equal to the old setting, so the check that it changed fails if the command had no
    // effect or did not run.
    bool middle = before;
    const std::vector<std::string> sent = Lines(SentTo(m_worldGame, [&] {
        EXPECT_TRUE(ChatCommandProcess(u"/.assetencryptiondebug", 0));
        middle = keys->IsDebugLogging();
        // The second call returns the setting to what it was, so other users of this context find
        // it unchanged.
        EXPECT_TRUE(ChatCommandProcess(u"/.assetencryptiondebug", 0));
    }));
    EXPECT_NE(middle, before);
    EXPECT_EQ(keys->IsDebugLogging(), before);
    EXPECT_TRUE(sent.empty());
}

TEST(ChatCommandAccess, LevelsFollowTheFlagsAndTheUserType) {
    struct Case {
        uint64_t flags;
        unsigned level;
    };
    // Flags become a level from 0 to 5. 0x208400 contains the bits 0x8000 and 0x400, which alone
    // give 1 and 3, yet together with 0x200000 they give 2, so the combination is recognized
    // before its single bits. No flags and an unknown bit both give 5.
    for (const Case& c : {Case{0x1, 0}, Case{0x2000, 4}, Case{0x4000, 4}, Case{0x200, 4}, Case{0x400, 3},
                          Case{0x208400, 2}, Case{0x8000, 1}, Case{0x100, 3}, Case{0, 5}, Case{0x1000000, 5}})
        EXPECT_EQ(ChatCommandAccessLevel(c.flags), c.level) << c.flags;
    struct Who {
        ChatCommandAccess access;
        bool levels[6];
    };
    // The index of a bool is the level. The rights are not a ladder: OmegaTester has 0 and 2 but
    // not 1, and the second flag opens 0 and 4 but not the levels between. Nobody gets level 5.
    const Who whos[] = {
        {{false, false, nullptr}, {true, false, false, false, false, false}},
        {{false, false, u"AlphaTester"}, {true, true, true, false, false, false}},
        {{false, false, u"OmegaTester"}, {true, false, true, false, false, false}},
        {{true, false, nullptr}, {true, true, true, true, false, false}},
        {{false, true, nullptr}, {true, false, false, false, true, false}},
    };
    // One flags value for each level, in order, so the index is the level; the cases above show
    // that each one gives it.
    const uint64_t flagsOf[6] = {0x1, 0x8000, 0x208400, 0x400, 0x2000, 0};
    // The hook captures nothing and reads this variable, which the loop changes for each kind of
    // user.
    static ChatCommandAccess s_who;
    for (const Who& who : whos) {
        s_who = who.access;
        ChatCommandSetAccessHook([] { return s_who; });
        for (unsigned level = 0; level < 6; ++level)
            EXPECT_EQ(ChatCommandCheckAccess(flagsOf[level], 4), who.levels[level]) << level;
        // With 0x20 as the second argument even level 0 is refused, which each kind of user may
        // use with 4.
        EXPECT_FALSE(ChatCommandCheckAccess(0x1, 0x20));
    }
    // This is a plain TEST without the fixture's TearDown, so it resets the hook itself.
    ChatCommandSetAccessHook(nullptr);
}

}  // namespace

namespace {

// A stand-in browser opener first in PATH that writes its arguments down.
class ChatWikiTest : public ChatSendTest {
protected:
    void SetUp() override {
        ChatSendTest::SetUp();
        const std::string opener = m_folder.Path() + "/xdg-open";
        // Writes each argument on a line of its own into a temporary file and then renames it. The
        // test waits for the final name, so it cannot read a half-written list. $0 is the script's
        // path, which puts both files beside it.
        std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$0.args.tmp\"\n"
                                 "mv \"$0.args.tmp\" \"$0.args\"\n";
        // The script has to be executable, or it would not be run when found in PATH.
        chmod(opener.c_str(), 0700);
        m_path = getenv("PATH") ? getenv("PATH") : "";
        // The folder goes in front, so this opener is found before one installed on the machine.
        // The old PATH follows, because the script itself needs mv.
        setenv("PATH", (m_folder.Path() + ":" + m_path).c_str(), 1);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so the old PATH is put back before the
        // folder is removed along with the test object.
        setenv("PATH", m_path.c_str(), 1);
        ChatSendTest::TearDown();
    }
    // Waits for the opener to have run and returns what it was given. The text for a run that did
    // not happen has neither a line break nor an address, so the checks fail and show it.
    std::string Opened() {
        const std::string args = m_folder.Path() + "/xdg-open.args";
        if (!TestWaitUntil([&] { return std::filesystem::exists(args); }))
            return "<not run>";
        std::ifstream in(args);
        std::stringstream text;
        text << in.rdbuf();
        // Removing the file makes the next call wait for a new run instead of reading the old
        // arguments again.
        std::filesystem::remove(args);
        return text.str();
    }
    CTestTempFolder m_folder;
    std::string m_path;
};

}  // namespace

TEST_F(ChatWikiTest, WikiOpensTheHelpSearchWithTheWordsEncodedInOneArgument) {
    // Words that a shell or the address would take for their own stay
    // inside the one search argument.
    const std::vector<std::string> sent = Lines(SentTo(m_worldGame, [&] {
        EXPECT_TRUE(ChatCommandProcess(u"/wiki dodge roll & $(rm -rf ~)", 0));
    }));
    EXPECT_TRUE(sent.empty());
    const std::string opened = Opened();
    // The opener ends each argument with a line break, so a first break at the very end means
    // there was exactly one argument.
    EXPECT_EQ(opened.find('\n'), opened.size() - 1) << opened;
    EXPECT_EQ(opened.rfind("http", 0), 0u) << opened;
    // Spaces become plus signs, and the characters a shell or an address would act on become hex:
    // & is %26, $ is %24, the brackets are %28 and %29, and ~ is %7E. The dash stays.
    EXPECT_NE(opened.find("dodge+roll+%26+%24%28rm+-rf+%7E%29"), std::string::npos) << opened;
    // Without words, the wiki's main page.
    EXPECT_TRUE(ChatCommandProcess(u"/wiki", 0));
    // The first call's file has been removed by Opened, so this text comes from the second run.
    EXPECT_NE(Opened().find("Main_Page"), std::string::npos);
}
