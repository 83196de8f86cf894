// The chat context over the real portal model, fed by the loopback portal
// peer through the glue: custom, party and squad channels follow the
// player's portal channels; the player's guilds take the five guild
// channels (a sixth none, a stored guild the player left is reused) and the
// represented guild's becomes 17; channel messages become lines; whispers
// are looked up by name, received, and a name nobody has is told; the
// party's members and the votes to remove one are told.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Chat/CtApi.h"
#include "Vara/Chat/Cli/CtCliCommand.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Const/ConstChat.h"
#include "Core/Common/Prop.h"
#include "Vara/DataLink/DlApi.h"
#include "Vara/DataLink/DlDecode.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlGlueRequests.h"
#include "tests/Vara/Portal/PlPeerFixture.h"

namespace {

using ChatClient::CChannel;
using ChatClient::CChannelPortal;
using ChatClient::CLine;

// The player's own id. The clientUserId hook gives it to the portal model, and the peer's UserInfo
// and member lists name the same string, which is how a record is known to be about the player.
// The ids that Id makes from the small numbers used here begin with zeros, so they do not meet it.
constexpr char CLIENT_ID[] = "C0000000-0000-0000-0000-000000000001";

// One number fills the first and the last group, so a user or guild can be written as a number
// throughout the tests. 7001 is 1B59 in hex, so Id(7001) is 00001B59-0000-0000-0000-000000001B59.
std::string Id(unsigned n) {
    // The text has 8 + 4 + 4 + 4 + 12 digits and four dashes, 36 characters, and the terminator
    // still fits in 40.
    char text[40];
    std::snprintf(text, sizeof text, "%08X-0000-0000-0000-%012X", n, n);
    return text;
}

// Keeps what the chat tells its listener in two lists, in the order told, for the tests to
// compare. The context works with the listener's address between AddListener and RemoveListener,
// so the object has to stay alive for that span.
class CHeard final : public ChatClient::IContextNotify {
public:
    void OnLineAdded(CChannel* channel, const CLine& line) override {
        // The channel number and the words are copied at once. A test can then still look at a
        // line after the channel that had it was destroyed or reset.
        lines.push_back({channel->GetChatChannel(), line.displayType, line.flag, line.text.Str()});
    }
    void OnChannelCreated(CChannel* channel) override { events.push_back("created " + std::to_string(channel->GetChatChannel())); }
    void OnChannelDestroyed(CChannel* channel) override {
        events.push_back("destroyed " + std::to_string(channel->GetChatChannel()));
    }
    void OnChannelChanged(CChannel* channel) override { events.push_back("changed " + std::to_string(channel->GetChatChannel())); }
    void OnChannelGuildChanged(CChannel* channel) override {
        events.push_back("guild changed " + std::to_string(channel->GetChatChannel()));
    }
    void OnUserSpoke(const Guid&, const char16_t*, TextCoded) override { events.push_back("user spoke"); }
    void OnSquadMemberSpoke(const Guid&, const char16_t*, TextCoded) override { events.push_back("squad spoke"); }
    // The flag is what tells the two lines of a broadcast apart: the first comes with 0 and the
    // second with 1.
    struct Line {
        uint32_t channel, displayType, flag;
        std::u16string text;
    };
    // Looks for the words anywhere in a line, so "seen" is also found in "unseen". Empty words are
    // found in each line, which makes Has(channel, u"") ask whether the channel got a line at all.
    bool Has(uint32_t channel, const std::u16string& words) const {
        for (const Line& line : lines) {
            if (line.channel == channel && line.text.find(words) != std::u16string::npos)
                return true;
        }
        return false;
    }
    // Tests clear this between stages, so a count or an index refers to what came since the last
    // clear.
    std::vector<Line> lines;
    std::vector<std::string> events;
};

// Answers the chat's questions about guilds from one field that the test sets. The field starts as
// zero, so at first the player represents no guild.
class CGuilds final : public ChatClient::IChatGuilds {
public:
    // The guild is written even when the answer is false, so the caller then holds a zero guid.
    // Looking at data1 alone is enough here, because the first group of Id(n) is n itself.
    bool GetRepresentedGuild(Guid* guild) const override {
        *guild = represented;
        return represented.data1 != 0;
    }
    // The same name goes to each guild asked about, and it differs from the "Guild 102" of the
    // portal's group record. Finding it in a channel's tag shows that the name was asked for here.
    const char16_t* GetGuildName(const Guid&) const override { return u"Night Watch"; }
    Guid represented = {};
};

// The game server's side of the portal's party and squad requests.
class CSquadMessages final : public PortalClient::IPlSquadMessages {
public:
    // push_back returns nothing, so the comma operator supplies the true. The values are kept in
    // order because the /lfg test compares the whole list; the other requests are accepted and not
    // recorded.
    bool SendStatusLfg(bool lfg) override { return lfgs.push_back(lfg), true; }
    bool SendSquadUser(const Guid&) override { return true; }
    bool SendSquadObject(uint32_t, uint32_t, bool) override { return true; }
    bool SendSquadInvite(uint32_t, const Guid&, const char16_t*) override { return true; }
    bool SendSquadJoin(uint32_t, const Guid&, const char16_t*) override { return true; }
    bool SendSquadLead(uint32_t, uint32_t) override { return true; }
    bool SendSquadValue(uint32_t, uint32_t) override { return true; }
    bool SendPartyText(const char*) override { return true; }
    bool SendSquadText(const char*) override { return true; }
    std::vector<bool> lfgs;
};

// Puts the real portal model and a chat context on the loopback peer. An event sent with m_peer
// arrives in OnNet, goes to the model, from there to the chat, and ends as entries in m_heard.
// Nothing arrives by itself: a test sends, then pumps until the state it waits for is there. OnNet
// and the hooks reach the test through one static pointer, so one such test can be set up at a
// time.
class ChatPortalTest : public PortalPeerTest {
protected:
    // OnNet is a static function, so its address can be given to the base before the members of
    // this class exist.
    ChatPortalTest() : PortalPeerTest(&OnNet) {}

    void SetUp() override {
        // The net handler and the clock hook find the test through this pointer, so it is set
        // before the base class starts and cleared after the base class has ended.
        s_self = this;
        PortalPeerTest::SetUp();
        // A fatal failure inside the base's SetUp leaves that function alone, not this one.
        // Without the check a model would be built on a connection that did not come up.
        if (HasFatalFailure())
            return;
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        PortalClient::ContextHooks hooks;
        hooks.clientUserId = [] { return PlTestGuid(CLIENT_ID); };
        hooks.sender = PlGlueRequestSender();
        hooks.requests = PlGluePortalRequests();
        // The clock is read again at each call instead of being copied here, so the model sees a
        // later change of m_clockMs.
        hooks.clock = [] { return s_self->m_clockMs; };
        // The model gets the address of a member of this test. TearDown destroys the model first,
        // so the address stays good for as long as the model has it.
        hooks.squadMessages = &m_squadMessages;
        hooks.hasPlayerFlags = [] { return true; };
        m_model = std::make_unique<PortalClient::CContext>(hooks);
        // The chat is started and given its guilds and the model before the listener is added.
        // Whatever these steps tell goes unrecorded, and the lists are still empty when SetUp
        // ends.
        m_chat.Start();
        m_chat.SetGuilds(&m_guilds);
        m_chat.AttachPortal(m_model.get());
        m_chat.AddListener(&m_heard);
    }
    void TearDown() override {
        // The order of SetUp is undone backwards. With the listener off first, stopping the chat
        // records nothing. The chat was given a plain pointer to the model, so it stops before the
        // model is destroyed, and the model goes before the base ends the connection.
        m_chat.RemoveListener(&m_heard);
        m_chat.Stop();
        m_model.reset();
        PortalPeerTest::TearDown();
        s_self = nullptr;
    }
    // Prints the channel and speaker events, not the lines, so a wait that ended without its
    // result can be compared with what the chat did tell.
    void TellWhyNot() const override {
        for (const std::string& event : m_heard.events)
            std::fprintf(stderr, "heard: %s\n", event.c_str());
    }
    // The data is an EventNet header with dataBytes of payload directly behind it. The model gets
    // a pointer into the caller's buffer, not a copy of the payload.
    static void OnNet(EvtArgs&, const void* data) {
        EventNet net;
        // The pointer has no type and need not be aligned for EventNet, so the header is copied
        // out instead of being read through a cast.
        std::memcpy(&net, data, sizeof net);
        s_self->m_model->OnPortalNetEvent(net.subType, static_cast<const uint8_t*>(data) + sizeof net, net.dataBytes);
    }

    // The client user in the channels and guilds given (its whole record).
    void SendClient(const std::string& channels, const std::string& groups) {
        // NewBeginning makes this a fresh record instead of an addition: a channel that an earlier
        // call listed and this one leaves out is lost to the player. Tests leave a channel in this
        // way. Both strings are put in as markup, so they are built with Channel and Guild or left
        // empty.
        m_peer.SendEvent("Presence", "UserInfo",
                         std::string("<Event><UserId>") + CLIENT_ID +
                             "</UserId><UserName>Kestrel.4021</UserName><Status>online</Status><NewBeginning/>"
                             "<Channels>" + channels + "</Channels><Groups>" + groups + "</Groups></Event>");
    }
    // The type decides what the chat makes of a channel, and the name is what Talk later sends to.
    // The values are put in unescaped, so they must hold no markup characters.
    static std::string Channel(const std::string& name, const std::string& type, const std::string& role = "member") {
        return "<Channel><Name>" + name + "</Name><Type>" + type + "</Type><Role>" + role + "</Role></Channel>";
    }
    // The group's name carries the guild's id before the readable part: Guild(101) names
    // $00000065-0000-0000-0000-000000000065;Guild 101. SendGuildChannel writes the same id into
    // the channel's data, and that joins the channel to the group.
    static std::string Guild(unsigned n) {
        return "<Group><Name>$" + Id(n) + ";Guild " + std::to_string(n) + "</Name><Type>vl2:Guild</Type>"
               "<Role>member</Role></Group>";
    }
    // A guild's chat channel names its group.
    void SendGuildChannel(unsigned n) {
        // The name "guild" + n must be one that SendClient has listed as a channel, and the id
        // must be the one Guild(n) used. Tests send this after the client's record and then wait
        // with Guilds.
        m_peer.SendEvent("Channel", "ChannelInfo",
                         "<Event><Channel>guild" + std::to_string(n) + "</Channel><Type>grp:Member</Type><AppData>"
                         "<Id scope='grp'>" + Id(n) + "</Id></AppData></Event>");
    }
    void Talk(const std::string& channel, unsigned sender, const std::string& name, const std::string& text,
              bool important = false) {
        // The speaker and the channel travel in the headers (f: for id and name, v: for the
        // channel), and the body has the words. The important flag adds the element that turns one
        // message into two lines in the custom channel.
        m_peer.SendEvent("Channel", "Talk",
                         "<Event><Text>" + text + "</Text>" + (important ? "<Important/>" : "") + "</Event>",
                         "f:$" + Id(sender) + ";" + name + "\r\nv:" + channel + "\r\n");
    }
    bool Guilds(unsigned count) {
        // Pumps until exactly this number of the five guild channels have an object. The count
        // starts again on each pass, since the condition is tried repeatedly. Five is the most it
        // can find, so a sixth guild has to be checked for separately.
        return Pump([&] {
            unsigned mapped = 0;
            for (uint32_t c = CHAT_CHANNEL_G1; c <= CHAT_CHANNEL_G5; ++c)
                mapped += m_chat.GetChannel(c) != nullptr;
            return mapped == count;
        });
    }

    static inline ChatPortalTest* s_self = nullptr;
    std::unique_ptr<PortalClient::CContext> m_model;
    ChatClient::CContext m_chat;
    CGuilds m_guilds;
    CHeard m_heard;
    CSquadMessages m_squadMessages;
};

TEST_F(ChatPortalTest, CustomPartyAndSquadChannelsFollowThePlayersPortalChannels) {
    // Four portal channels become three chat objects. The party and squad types fill their fixed
    // channels, vl2:All becomes a custom channel, and the vl2:Vara one gets none.
    SendClient(Channel("vl2cn:party", "vl2:Party.Ui?", "admin") + Channel("vl2cn:squad", "vl2:Squad?") +
                   Channel("Hunters", "vl2:All") + Channel("lobby", "vl2:Vara"),
               "");
    ASSERT_TRUE(Pump([&] { return m_chat.GetCustomCount() == 1 && m_chat.GetChannel(CHAT_CHANNEL_SQUAD); }));
    // No further wait is needed, because the party stood in the same record as the squad and the
    // custom channel.
    ASSERT_TRUE(m_chat.GetChannel(CHAT_CHANNEL_PARTY));
    CChannelPortal* custom = m_chat.GetCustom(0);
    EXPECT_EQ(custom->GetChatChannel(), uint32_t{CHAT_CHANNEL_CUSTOM});
    EXPECT_EQ(std::u16string(custom->GetOwnName()), u"Hunters");
    EXPECT_EQ(static_cast<CChannelPortal*>(m_chat.GetChannel(CHAT_CHANNEL_PARTY))->GetDisplayType(), 18u);
    EXPECT_EQ(static_cast<CChannelPortal*>(m_chat.GetChannel(CHAT_CHANNEL_SQUAD))->GetDisplayType(), 19u);

    // Party lines carry the party's look and tell who spoke; a broadcast is
    // announced and then shown with the alert; a channel chat has no object
    // for ("lobby") shows nothing.
    Talk("vl2cn:party", 7001, "Rook", "wolves north");
    // The last argument marks the message as important, which gives the custom channel two lines
    // for the one message.
    Talk("Hunters", 7002, "Wren", "meet at dusk", true);
    Talk("lobby", 7003, "Lark", "lost");
    // One party line and two lines for the important message make three. Waiting for at least
    // three and then asserting exactly three makes an extra line fail at once instead of using up
    // the wait.
    ASSERT_TRUE(Pump([&] { return m_heard.lines.size() >= 3; }));
    ASSERT_EQ(m_heard.lines.size(), 3u);
    EXPECT_TRUE(m_heard.Has(CHAT_CHANNEL_PARTY, u"wolves north"));
    EXPECT_EQ(m_heard.lines[0].displayType, 18u);
    EXPECT_EQ(m_heard.lines[1].channel, uint32_t{CHAT_CHANNEL_CUSTOM});
    EXPECT_EQ(m_heard.lines[1].flag, 0u);
    EXPECT_TRUE(m_heard.Has(CHAT_CHANNEL_CUSTOM, u"meet at dusk"));
    // The second line of the important message repeats it with flag 1 and its own display type.
    // The first, checked above, had flag 0.
    EXPECT_EQ(m_heard.lines[2].flag, 1u);
    EXPECT_EQ(m_heard.lines[2].displayType, 5u);
    // The events also hold the creation of the channels, so this one is searched for instead of
    // being expected at a fixed place.
    EXPECT_NE(std::find(m_heard.events.begin(), m_heard.events.end(), "user spoke"), m_heard.events.end());

    // Leaving the custom channel and the squad takes their objects.
    SendClient(Channel("vl2cn:party", "vl2:Party.Ui?", "admin"), "");
    // The new record lists the party alone, so the squad and the custom channel go while the
    // party's object stays.
    ASSERT_TRUE(Pump([&] { return m_chat.GetCustomCount() == 0 && !m_chat.GetChannel(CHAT_CHANNEL_SQUAD); }));
    EXPECT_TRUE(m_chat.GetChannel(CHAT_CHANNEL_PARTY));
    // Reset drops the chat's channel objects but leaves the model as it is, so the model still
    // knows the player's party.
    m_chat.Reset();
    EXPECT_FALSE(m_chat.GetChannel(CHAT_CHANNEL_PARTY));
    // Chat that starts following the portal later finds the player's channels.
    m_chat.PortalReady();
    // No event is sent and nothing is pumped after the reset. The channel can come only from what
    // the model already holds.
    EXPECT_TRUE(m_chat.GetChannel(CHAT_CHANNEL_PARTY));
}

TEST_F(ChatPortalTest, FiveGuildsTakeTheGuildChannelsAStaleStoredGuildIsReusedAndASixthHasNone) {
    // The preferences remember guild 9 on the first channel; the player left it.
    m_chat.SetGuild(0, PlTestGuid(Id(9).c_str()));
    // Index 1 is the second guild channel. The player is still in guild 102, so it has to keep
    // this place although 101 comes before it in the record.
    m_chat.SetGuild(1, PlTestGuid(Id(102).c_str()));
    std::string channels, groups;
    // Six guilds compete for five channels. A guild needs both its channel and its group in the
    // record, since the one says where it talks and the other which guild it is.
    for (unsigned n = 101; n <= 106; ++n) {
        channels += Channel("guild" + std::to_string(n), "grp:Member");
        groups += Guild(n);
    }
    SendClient(channels, groups);
    ASSERT_TRUE(Pump([&] { return m_chat.IsPortalReady(); }));
    // The player's groups do not hold guild 9, so its place has been freed, and a zero guid marks
    // it free. Guild 102 is among the groups and stays stored.
    EXPECT_TRUE(GuidEqual(m_chat.GetGuildOfChannel(CHAT_CHANNEL_G1), Guid{}));
    EXPECT_TRUE(GuidEqual(m_chat.GetGuildOfChannel(CHAT_CHANNEL_G2), PlTestGuid(Id(102).c_str())));
    for (unsigned n = 101; n <= 106; ++n)
        SendGuildChannel(n);
    ASSERT_TRUE(Guilds(5));
    // Guild 102 kept its channel; 101 took the freed first one; 106 found none.
    EXPECT_EQ(m_chat.GetGuildChannelOfGuild(PlTestGuid(Id(102).c_str())), uint32_t{CHAT_CHANNEL_G2});
    EXPECT_EQ(m_chat.GetGuildChannelOfGuild(PlTestGuid(Id(101).c_str())), uint32_t{CHAT_CHANNEL_G1});
    // For a guild that holds none of the five channels the answer is CHAT_CHANNEL_GUILD. A caller
    // cannot take the result for one of G1 to G5 without looking.
    EXPECT_EQ(m_chat.GetGuildChannelOfGuild(PlTestGuid(Id(106).c_str())), uint32_t{CHAT_CHANNEL_GUILD});
    // The line that must not show is sent first. Once the second one is heard, the first has
    // already been through the chat.
    Talk("guild106", 7001, "Rook", "unseen");
    Talk("guild102", 7001, "Rook", "seen");
    ASSERT_TRUE(Pump([&] { return m_heard.Has(CHAT_CHANNEL_G2, u"seen"); }));
    // "unseen" contains "seen", so the wait above would be content with the wrong line too. This
    // check and the count of one rule that out.
    EXPECT_FALSE(m_heard.Has(CHAT_CHANNEL_G2, u"unseen"));
    EXPECT_EQ(m_heard.lines.size(), 1u);
    // A guild channel names its guild.
    const auto* second = static_cast<const CChannelPortal*>(m_chat.GetChannel(CHAT_CHANNEL_G2));
    EXPECT_NE(std::u16string(second->GetGuildTag().words).find(u"Night Watch"), std::u16string::npos);
    // A guild that is not the represented one shows its own colours.
    EXPECT_EQ(m_heard.lines[0].displayType, uint32_t{CHAT_DISPLAY_TYPE_GUILD_OTHER});
}

TEST_F(ChatPortalTest, TheRepresentedGuildsChannelIsSeventeenOnlyWhileAGuildChannelShowsIt) {
    SendClient(Channel("guild101", "grp:Member") + Channel("guild102", "grp:Member"), Guild(101) + Guild(102));
    ASSERT_TRUE(Pump([&] { return m_chat.IsPortalReady(); }));
    SendGuildChannel(101);
    SendGuildChannel(102);
    ASSERT_TRUE(Guilds(2));
    // No represented guild: no 17.
    EXPECT_EQ(m_chat.GetChannel(CHAT_CHANNEL_GUILD), nullptr);
    // Having no represented channel is told in two ways: -1 where a channel number is asked for,
    // and null where the object is.
    EXPECT_EQ(m_chat.GetRepresentedGuildChannel(), -1);

    // Setting the field changes nothing in the chat. It asks again when UpdateRepresentedGuild is
    // called.
    m_guilds.represented = PlTestGuid(Id(102).c_str());
    // The old events are cleared so that the comparison below can be exact: one "changed" and then
    // one "guild changed", in that order, and no others.
    m_heard.events.clear();
    m_chat.UpdateRepresentedGuild();
    CChannel* represented = m_chat.GetChannel(CHAT_CHANNEL_GUILD);
    ASSERT_NE(represented, nullptr);
    EXPECT_EQ(m_heard.events, (std::vector<std::string>{"changed 17", "guild changed 17"}));
    EXPECT_TRUE(GuidEqual(m_chat.GetGuildOfChannel(CHAT_CHANNEL_GUILD), PlTestGuid(Id(102).c_str())));
    Talk("guild102", 7001, "Rook", "for the watch");
    // The message is sent to guild102, which G2 holds, and channel 17 shows it too. In G2 it has
    // the represented guild's display type, where the test before this one saw
    // CHAT_DISPLAY_TYPE_GUILD_OTHER.
    ASSERT_TRUE(Pump([&] { return represented->GetLineCount() == 1; }));
    EXPECT_EQ(m_chat.GetChannel(CHAT_CHANNEL_G2)->GetLine(0).displayType, uint32_t{CHAT_DISPLAY_TYPE_GUILD});
    EXPECT_NE(std::u16string(represented->GetLine(0).text.Str()).find(u"for the watch"), std::u16string::npos);

    // The player leaves the guild's channel: 17 would show a channel that is
    // gone, so there is none (and it has no lines to ask for).
    SendClient(Channel("guild101", "grp:Member"), Guild(101) + Guild(102));
    // The record still lists the group of guild 102 and m_guilds still names it as represented.
    // Losing the portal channel is therefore enough to end channel 17, and the pointer taken above
    // is not used after this.
    ASSERT_TRUE(Pump([&] { return !m_chat.GetChannel(CHAT_CHANNEL_G2); }));
    EXPECT_EQ(m_chat.GetRepresentedGuildChannel(), -1);
    EXPECT_EQ(m_chat.GetChannel(CHAT_CHANNEL_GUILD), nullptr);
}

TEST_F(ChatPortalTest, AWhisperToANameIsLookedUpOnceAndANameNobodyHasIsTold) {
    SendClient("", "");
    ASSERT_TRUE(Pump([&] { return m_chat.IsPortalReady(); }));
    // The portal knows the first name asked for, not the second.
    auto asked = std::make_shared<int>(0);
    // The handler keeps the counter through a shared_ptr, so the count outlives this block for as
    // long as the handler does, and the lambda can raise it without being mutable.
    m_peer.Respond("Presence/GetUserInfo", [asked](const std::string&) {
        PortalPeerReply reply;
        // The value before the increase is tested: the first request finds 0 and gets the user,
        // and later ones find 1 or more and get the error.
        if ((*asked)++) {
            reply.kind = PORTAL_PEER_ERROR;
            reply.code = 3007;
            return reply;
        }
        reply.body = "<Reply><UserId>" + Id(50000) + "</UserId><UserName>Lark.2210</UserName><Status>online</Status></Reply>";
        return reply;
    });
    // True says that the whisper was taken up, not that it was sent. The name has no known id yet,
    // so the words wait with the pending lookup.
    EXPECT_TRUE(m_chat.WhisperToName(u"Lark.2210", u"are you near?"));
    EXPECT_EQ(m_chat.GetPendingLookupCount(), 1u);
    ASSERT_TRUE(Pump([&] {
        // The model is updated on each pass so that the reply is worked through. Both conditions
        // are needed: the conversation must exist and the lookup must be finished.
        m_model->Update();
        return m_chat.FindWhisper(PlTestGuid(Id(50000).c_str())) && !m_chat.GetPendingLookupCount();
    }));
    EXPECT_EQ(std::u16string(m_chat.FindWhisper(PlTestGuid(Id(50000).c_str()))->GetUserName()), u"Lark.2210");
    // The conversation exists now: the next whisper asks the portal nothing.
    m_chat.WhisperToName(u"lark.2210", u"again");
    // The name was typed in lower case and still found Lark's conversation. Nothing is pumped
    // between the call and this check, so a lookup that had been started would still be counted.
    EXPECT_EQ(m_chat.GetPendingLookupCount(), 0u);

    // This is taken up with true as well. That nobody has the name is known later, and the player
    // learns it from an error line on the Feedback channel.
    EXPECT_TRUE(m_chat.WhisperToName(u"Nobody.0001", u"hello?"));
    ASSERT_TRUE(Pump([&] {
        m_model->Update();
        return m_heard.Has(CHAT_CHANNEL_FEEDBACK, u"");
    }));
    EXPECT_EQ(m_heard.lines.back().displayType, uint32_t{CHAT_DISPLAY_TYPE_ERROR});
    EXPECT_EQ(m_chat.GetPendingLookupCount(), 0u);
    // A lookup that fails leaves no conversation behind, so the name would have to be looked up
    // again.
    EXPECT_EQ(m_chat.FindWhisperByName(u"Nobody.0001"), nullptr);
}

TEST_F(ChatPortalTest, AnIncomingWhisperOpensItsConversationAsTheReplyTarget) {
    SendClient("", "");
    ASSERT_TRUE(Pump([&] { return m_chat.IsPortalReady(); }));
    // The sender stands in the f: header as id and name, as in Talk, but there is no v: header
    // because a whisper has no channel.
    m_peer.SendEvent("Presence", "Whisper", "<Event><Text>psst, over here</Text><_Text/></Event>",
                     "f:$" + Id(7001) + ";Rook.1234\r\n");
    const Guid rook = PlTestGuid(Id(7001).c_str());
    ASSERT_TRUE(Pump([&] { return m_chat.FindWhisper(rook) != nullptr; }));
    // The reply target is the same object that FindWhisper returns, so an answer goes into the
    // conversation just opened.
    EXPECT_EQ(m_chat.GetReplyChannel(), m_chat.FindWhisper(rook));
    ASSERT_EQ(m_heard.lines.size(), 1u);
    EXPECT_EQ(m_heard.lines[0].channel, uint32_t{CHAT_CHANNEL_WHISPER});
    EXPECT_EQ(m_heard.lines[0].displayType, uint32_t{CHAT_DISPLAY_TYPE_WHISPER});
    EXPECT_TRUE(m_heard.Has(CHAT_CHANNEL_WHISPER, u"psst, over here"));
    // Who whispered the player may always be answered.
    EXPECT_TRUE(m_chat.IsRecentA(rook));
    // A game master's whisper shows in the god's colours.
    m_peer.SendEvent("Presence", "Whisper", "<Event><Text>behave</Text><AppData><GM/></AppData><_Text/></Event>",
                     "f:$" + Id(7002) + ";Warden.0001\r\n");
    ASSERT_TRUE(Pump([&] { return m_heard.lines.size() == 2; }));
    EXPECT_EQ(m_heard.lines[1].displayType, uint32_t{CHAT_DISPLAY_TYPE_GOD});
}

// The peer names a sender only by an id and a one-line name: a name that
// would add a header of its own (another sender, another channel) is not
// sent, and the chat hears only the whisper whose sender is plain.
TEST_F(ChatPortalTest, ThePeerSendsAWhisperOnlyFromASenderItCanName) {
    SendClient("", "");
    ASSERT_TRUE(Pump([&] { return m_chat.IsPortalReady(); }));
    // Each row breaks one rule: a line break in the name, a line break in the channel, the
    // semicolon that parts id from name, an empty name, an id that is too short, and an id of the
    // right length (35 characters and a G) with a letter that is no hex digit.
    const struct {
        std::string id, name, channel;
    } refused[] = {
        {Id(7001), "Rook\r\nf:$" + Id(7002) + ";Wren", ""},
        {Id(7001), "Rook", "party\r\nv:guild1"},
        {Id(7001), "Rook;Wren", ""},
        {Id(7001), "", ""},
        {"7001", "Rook", ""},
        {Id(7001).substr(0, 35) + "G", "Rook", ""},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(m_peer.SendEventFrom("Presence", "Whisper", "<Event><Text>forged</Text><_Text/></Event>", c.id,
                                          c.name, c.channel))
            << c.name << " " << c.channel;
    // The plain whisper goes last. Had one of the refused ones been sent, it would have been heard
    // before this one and the count below would not be one.
    ASSERT_TRUE(m_peer.SendEventFrom("Presence", "Whisper", "<Event><Text>plain</Text><_Text/></Event>", Id(7003),
                                     "Lark.2210"));
    ASSERT_TRUE(Pump([&] { return !m_heard.lines.empty(); }));
    ASSERT_EQ(m_heard.lines.size(), 1u);
    EXPECT_TRUE(m_heard.Has(CHAT_CHANNEL_WHISPER, u"plain"));
    ASSERT_NE(m_chat.FindWhisper(PlTestGuid(Id(7003).c_str())), nullptr);
    EXPECT_EQ(std::u16string(m_chat.FindWhisper(PlTestGuid(Id(7003).c_str()))->GetUserName()), u"Lark.2210");
    // 7002 is the sender that the first row tried to add by a second f: header.
    EXPECT_EQ(m_chat.FindWhisper(PlTestGuid(Id(7002).c_str())), nullptr);
}

}  // namespace

namespace {

TEST_F(ChatPortalTest, ThePortalsNoticesReachMapAndGodButNotFromABlockedUser) {
    // Rook is blocked (relation 4).
    SendClient("", "");
    m_peer.SendEvent("Presence", "UserInfo",
                     std::string("<Event><UserId>") + CLIENT_ID + "</UserId><Contacts><User><UserId>" + Id(7001) +
                         "</UserId><UserName>Rook</UserName><Relation><Block/></Relation></User></Contacts></Event>");
    // The block must be known before the first notice is sent, or Rook's would be judged without
    // it.
    ASSERT_TRUE(Pump([&] { return m_model->ContactCount() == 1; }));
    // The notice is a document of its own inside the Text element. It is therefore passed with its
    // brackets escaped, and reading the outer event gives back the inner markup.
    const auto notice = [&](unsigned sender, const std::string& name, const std::string& document) {
        m_peer.SendEvent("Presence", "Broadcast", "<Event><Text>" + document + "</Text></Event>",
                         "f:$" + Id(sender) + ";" + name + "\r\n");
    };
    notice(7001, "Rook", "&lt;M&gt;&lt;Type&gt;Megaphone&lt;/Type&gt;&lt;Body&gt;buy my pelts&lt;/Body&gt;&lt;/M&gt;");
    notice(7002, "Wren", "&lt;M&gt;&lt;Type&gt;Megaphone&lt;/Type&gt;&lt;Body&gt;caravan leaves&lt;/Body&gt;&lt;/M&gt;");
    // A notice of named fields in the client's language, and one in another.
    notice(42, "Staff", "&lt;M&gt;&lt;Type&gt;Message&lt;/Type&gt;&lt;Body&gt;&lt;Lang&gt;" + std::to_string(TextGetLanguage()) +
                            "&lt;/Lang&gt;&lt;Text&gt;Servers restart&lt;/Text&gt;&lt;/Body&gt;&lt;/M&gt;");
    // The next language, wrapping after six: for languages 0 to 5 the result differs from the
    // client's own, with 5 giving 0.
    notice(42, "Staff", "&lt;M&gt;&lt;Type&gt;Message&lt;/Type&gt;&lt;Body&gt;&lt;Lang&gt;" +
                            std::to_string((TextGetLanguage() + 1) % 6) +
                            "&lt;/Lang&gt;&lt;Text&gt;Autre langue&lt;/Text&gt;&lt;/Body&gt;&lt;/M&gt;");
    // The two megaphone notices were sent before this one, so by now both have been dealt with.
    // Wren's line therefore stands first in the list, and Rook's would have stood before it.
    ASSERT_TRUE(Pump([&] { return m_heard.Has(CHAT_CHANNEL_GOD, u"Servers restart"); }));
    ASSERT_EQ(m_heard.lines.size(), 2u);
    EXPECT_TRUE(m_heard.Has(CHAT_CHANNEL_MAP, u"caravan leaves"));
    EXPECT_EQ(m_heard.lines[0].displayType, uint32_t{CHAT_DISPLAY_TYPE_PORTAL_MAP});
    EXPECT_FALSE(m_heard.Has(CHAT_CHANNEL_MAP, u"buy my pelts"));
    EXPECT_FALSE(m_heard.Has(CHAT_CHANNEL_GOD, u"Autre langue"));
}

}  // namespace

// The user's link as the notices carry it.
TextCoded LinkOf(unsigned id, const char16_t* name) {
    // Builds the link that the chat is expected to put in a notice, from the id and the shown
    // name. A failed encoding is reported here but does not stop the test.
    DataLinkText base64;
    EXPECT_TRUE(DataLinkEncodeUser(&base64, PlTestGuid(Id(id).c_str()), name));
    return DataLinkEncodeLinkText(base64.Data());
}
// Builds the whole expected notice for comparison. The list must hold one or two links: a single
// one fills the first parameter, and for two their order decides who is named where.
std::u16string Notice(uint32_t textId, std::initializer_list<TextCoded> links) {
    const TextCoded* link = links.begin();
    if (links.size() == 1)
        return TextEncodeStrWithParams(textId, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, link[0])}).words;
    return TextEncodeStrWithParams(textId, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, link[0]),
                                            TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, link[1])})
        .words;
}

TEST_F(ChatPortalTest, ThePartyTellsWhoIsInvitedJoinsLeavesAndIsVotedOut) {
    SendClient(Channel("vl2cn:party", "vl2:Party.Ui?", "admin"), "");
    ASSERT_TRUE(Pump([&] { return m_chat.GetChannel(CHAT_CHANNEL_PARTY) != nullptr; }));
    // Sends the party's whole member list with the player first as its admin. NewBeginning
    // replaces the old list, so a member who is not passed again has left.
    const auto party = [&](const std::string& members) {
        m_peer.SendEvent("Channel", "ChannelInfo",
                         "<Event><Channel>vl2cn:party</Channel><Type>vl2:Party.Ui?</Type><NewBeginning/><Members>"
                         "<User><UserId>" + std::string(CLIENT_ID) + "</UserId><UserName>Kestrel.4021</UserName>"
                         "<Role>admin</Role></User>" + members + "</Members></Event>");
    };
    // A vote goes inside the record of the member it is against, and the vote itself names the
    // voter.
    const auto user = [&](unsigned id, const std::string& name, const std::string& role, const std::string& vote = "") {
        return "<User><UserId>" + Id(id) + "</UserId><UserName>" + name + "</UserName><Role>" + role + "</Role>" +
               vote + "</User>";
    };
    // Rook joins and Wren is invited; the player's own joining is not told.
    party(user(7001, "Rook.1234", "member") + user(7002, "Wren.5678", "invited"));
    ASSERT_TRUE(Pump([&] { return m_heard.lines.size() >= 2; }));
    // The record says Rook.1234, but the link is expected with Rook alone: the notice leaves out
    // the part from the dot on.
    const std::u16string rook = Notice(CHAT_TEXT_PARTY_JOINED, {LinkOf(7001, u"Rook")});
    const std::u16string wren = Notice(CHAT_TEXT_PARTY_INVITED, {LinkOf(7002, u"Wren")});
    ASSERT_EQ(m_heard.lines.size(), 2u);
    for (const CHeard::Line& line : m_heard.lines) {
        EXPECT_EQ(line.channel, uint32_t{CHAT_CHANNEL_LFG});
        EXPECT_EQ(line.displayType, uint32_t{CHAT_DISPLAY_TYPE_PARTY_NOTICE});
        EXPECT_TRUE(line.text == rook || line.text == wren);
    }
    // The loop accepts either notice for either line, because their order does not matter. With
    // both lines unlike each other, each notice must be there once.
    EXPECT_NE(m_heard.lines[0].text, m_heard.lines[1].text);

    // Wren votes Rook out: the party form names the member, then the voter.
    m_heard.lines.clear();
    const std::string voteByWren = "<Vote><UserId>" + Id(7002) + "</UserId><Role>member</Role></Vote>";
    // Two things change in one list: Rook now carries a vote, and Wren goes from invited to
    // member. Both are told, on different channels.
    party(user(7001, "Rook.1234", "member", voteByWren) + user(7002, "Wren.5678", "member"));
    ASSERT_TRUE(Pump([&] { return m_heard.Has(CHAT_CHANNEL_GOD, u""); }));
    const std::u16string vote = Notice(CHAT_TEXT_PARTY_VOTE, {LinkOf(7001, u"Rook"), LinkOf(7002, u"Wren")});
    // Compares channel, display type and the complete text, where Has would be content with a part
    // of the words.
    const auto told = [&](uint32_t channel, uint32_t displayType, const std::u16string& text) {
        return std::any_of(m_heard.lines.begin(), m_heard.lines.end(), [&](const CHeard::Line& line) {
            return line.channel == channel && line.displayType == displayType && line.text == text;
        });
    };
    EXPECT_TRUE(told(CHAT_CHANNEL_GOD, CHAT_DISPLAY_TYPE_PARTY_ROSTER, vote));
    EXPECT_TRUE(told(CHAT_CHANNEL_LFG, CHAT_DISPLAY_TYPE_PARTY_NOTICE,
                     Notice(CHAT_TEXT_PARTY_JOINED, {LinkOf(7002, u"Wren")})));

    // Rook leaves: told; the vote on the member who is gone is not.
    m_heard.lines.clear();
    // Rook is missing from the list and his vote goes with him. Wren is unchanged, so nothing is
    // told about her.
    party(user(7002, "Wren.5678", "member"));
    ASSERT_TRUE(Pump([&] { return !m_heard.lines.empty(); }));
    EXPECT_TRUE(told(CHAT_CHANNEL_LFG, CHAT_DISPLAY_TYPE_PARTY_NOTICE,
                     Notice(CHAT_TEXT_PARTY_LEFT, {LinkOf(7001, u"Rook")})));
    EXPECT_FALSE(told(CHAT_CHANNEL_GOD, CHAT_DISPLAY_TYPE_PARTY_ROSTER,
                      Notice(CHAT_TEXT_PARTY_VOTE_WITHDRAWN, {LinkOf(7001, u"Rook")})));

    // Another party's members are not the player's concern.
    m_heard.lines.clear();
    m_peer.SendEvent("Channel", "ChannelInfo",
                     "<Event><Channel>vl2cn:other</Channel><Type>vl2:Party.Ui?</Type><NewBeginning/><Members>" +
                         user(7003, "Lark.1111", "member") + "</Members></Event>");
    // A line in the player's own party marks the end. When it is heard, the other party's list has
    // been handled, and a count of one shows that the list told nothing.
    Talk("vl2cn:party", 7002, "Wren", "after");
    ASSERT_TRUE(Pump([&] { return m_heard.Has(CHAT_CHANNEL_PARTY, u"after"); }));
    EXPECT_EQ(m_heard.lines.size(), 1u);
}

TEST_F(ChatPortalTest, ASquadTellsItsLeadersVoteInTheSquadForm) {
    SendClient(Channel("vl2cn:squad", "vl2:Squad2.Ui?"), "");
    ASSERT_TRUE(Pump([&] { return m_chat.GetChannel(CHAT_CHANNEL_SQUAD) != nullptr; }));
    // Sends a full list of three members, in which the first after the player takes the role and
    // vote given. The player is an ordinary member.
    const auto squad = [&](const std::string& firstRole, const std::string& vote) {
        m_peer.SendEvent("Channel", "ChannelInfo",
                         "<Event><Channel>vl2cn:squad</Channel><Type>vl2:Squad?</Type><NewBeginning/><Members>"
                         "<User><UserId>" + std::string(CLIENT_ID) + "</UserId><Role>member</Role></User>"
                         "<User><UserId>" + Id(7001) + "</UserId><UserName>Rook.1234</UserName><Role>" + firstRole +
                         "</Role>" + vote + "</User><User><UserId>" + Id(7002) + "</UserId><UserName>Wren.5678"
                         "</UserName><Role>member</Role></User></Members></Event>");
    };
    const std::string voteByWren = "<Vote><UserId>" + Id(7002) + "</UserId><Role>member</Role></Vote>";
    // A vote on the squad's captain names the voter first.
    squad("captain", voteByWren);
    ASSERT_TRUE(Pump([&] { return !m_heard.lines.empty(); }));
    ASSERT_EQ(m_heard.lines.size(), 1u) << "squad members joining tell nothing";
    EXPECT_EQ(m_heard.lines[0].channel, uint32_t{CHAT_CHANNEL_GOD});
    EXPECT_EQ(m_heard.lines[0].displayType, uint32_t{CHAT_DISPLAY_TYPE_SQUAD_ROSTER});
    // The links stand the other way round than in the party's vote: first Wren, who voted, then
    // Rook, whom the vote is against.
    EXPECT_EQ(m_heard.lines[0].text, Notice(CHAT_TEXT_SQUAD_VOTE, {LinkOf(7002, u"Wren"), LinkOf(7001, u"Rook")}));
}

// The slash commands reach the portal of the chat the program runs: /lfg
// turns looking for group on and, once the portal says so, off again; a
// party invitation goes by the name given, and without one only for a
// target that is a player's character.
TEST_F(ChatPortalTest, LfgTurnsThePlayersStatusOnAndOffAndInvitationsNeedANameOrAPlayer) {
    // The chat context's property slot.
    constexpr unsigned CHAT_SLOT = 19;
    // Slash commands find the chat through this slot and not through m_chat, so the test puts its
    // own chat there and keeps the old pointer to put back.
    void* const made = PropContextGetSafe()->slots[CHAT_SLOT];
    PropSet(CHAT_SLOT, &m_chat);
    // Shows that the number above is the slot that ChatClientContext reads, before any command
    // relies on it.
    ASSERT_EQ(ChatClientContext(), &m_chat);
    ConstChatStartup();
    SendClient(Channel("vl2cn:party", "vl2:Party.Ui?", "admin"), "");
    ASSERT_TRUE(Pump([&] { return m_model->GetClientParty() != nullptr; }));
    EXPECT_TRUE(ChatCommandProcess(u"/lfg", 0));
    EXPECT_TRUE(m_peer.WaitFor("SetStatus", nullptr, nullptr));
    // The command alone does not change the status the model holds. The peer has to report it, and
    // the next /lfg turns it off because the status is then LFG.
    m_peer.SendEvent("Presence", "UserInfo",
                     std::string("<Event><UserId>") + CLIENT_ID + "</UserId><AppData><LFG scope='vl2cn'>1</LFG>"
                     "</AppData></Event>");
    ASSERT_TRUE(Pump([&] { return m_model->GetClientUser()->GetStatus() == PORTAL_STATUS_LFG; }));
    EXPECT_TRUE(ChatCommandProcess(u"/lfg", 0));
    // The 1 passes over the request already seen above, so this needs a second SetStatus.
    EXPECT_TRUE(m_peer.WaitFor("SetStatus", nullptr, nullptr, 1));
    EXPECT_EQ(m_squadMessages.lfgs, (std::vector<bool>{true, false}));

    // True says that the command was handled here. Neither this one nor the next sends an
    // invitation: the first has no target, and 4242 is not a player's character.
    EXPECT_TRUE(ChatCommandProcess(u"/invite", 0));
    EXPECT_TRUE(ChatCommandProcess(u"/invite", 4242));
    EXPECT_TRUE(ChatCommandProcess(u"/invite Rook", 0));
    // The old pointer goes back before m_chat ends with the test. The checks that follow look at
    // the peer alone.
    PropSet(CHAT_SLOT, made);
    std::string invited;
    ASSERT_TRUE(m_peer.WaitFor("Invite", nullptr, &invited));
    // The first invitation to reach the peer carries the typed name. Had one of the two commands
    // before it sent one, that would have come first.
    EXPECT_NE(invited.find("Rook"), std::string::npos) << invited;
    EXPECT_FALSE(m_peer.WaitFor("Invite", nullptr, nullptr, 1, 300)) << "one invitation, by the name";
}
