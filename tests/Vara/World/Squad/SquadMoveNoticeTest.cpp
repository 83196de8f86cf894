// Moving a squad member on a map whose subgroups are fixed: the squad
// context tells the player when the member's character is defeated, over
// the real mission, character and portal contexts (the map from a content
// pack, the players and their characters from server messages, the squad
// from the portal's channel event).

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliMsg.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/Portal.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Squad/SquadCli.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/Char/CharWorldQueryScope.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

// Both the clientUserId hook and the admin entry in Squad() use this id, which is what makes the
// client the squad's leader. The test feeds no player message for it, and the last check relies on
// that.
constexpr char MOVE_CLIENT_ID[] = "C0000000-0000-0000-0000-000000000001";
// The mate's portal id: the sixteen bytes its player message carries.
constexpr char MOVE_MATE_ID[] = "3C3C3C3C-3C3C-3C3C-3C3C-3C3C3C3C3C3C";
// These are the record ids in the content pack and also the map ids sent in message 810, so the
// two uses must agree.
constexpr uint32_t MAP_FIXED_SUBGROUPS = 12, MAP_OPEN = 13;

Guid MoveGuid(const char* text) {
    Guid guid = {};
    GuidFromStr(text, &guid);
    return guid;
}

class CMoveAccount final : public ICharWorldQuery {
public:
    bool IsCurrentMapNonDefaultMode() const override { return false; }
    bool IsCurrentMapWvw() const override { return false; }
    bool IsCurrentMapPublic() const override { return false; }
    bool IsCurrentMapTutorial() const override { return false; }
    bool HasConfigContext() const override { return false; }
    bool ConfigContextFlag1() const override { return false; }
    uint32_t GetServerValue(const char*) const override { return 0; }
    // The accountFlag32 hook in SetUp answers for flag 32 as well; keep the two in agreement.
    bool AccountConfigFlag(uint32_t flag) const override { return flag == 32 || flag == 33; }
};

// The text ids posted to the squad's information channel.
class CMoveChat final : public IWldChat {
public:
    // Decodes the leading number of the coded text, most significant word first. Null or empty
    // words give id 0, which is still recorded when the channel matches.
    void AddCoded(uint32_t channel, uint32_t, TextCoded coded, const char16_t*) override {
        uint32_t id = 0;
        for (const char16_t* w = coded.words; w && *w; ++w) {
            // The continuation bit is masked off before the base is subtracted, leaving one digit
            // in base WORD_VALUE_RANGE. Two words with digits 2 and 5 give 2 * WORD_VALUE_RANGE +
            // 5.
            id = id * WORD_VALUE_RANGE + ((*w & ~WORD_BIT_MORE) - WORD_VALUE_BASE);
            // The first word without the continuation bit ends the id; whatever follows it in the
            // text is ignored.
            if (!(*w & WORD_BIT_MORE))
                break;
        }
        if (channel == SQUAD_CHANNEL_INFO)
            ids.push_back(id);
    }
    std::vector<uint32_t> ids;
};

class SquadMoveNoticeTest : public WorldContextTest {
protected:
    void SetUp() override {
        chartest::AgentsStartup();
        PortalModelStartup();
        PortalClientContextStartup();
        PortalClient::ContextHooks hooks;
        hooks.clientUserId = [] { return MoveGuid(MOVE_CLIENT_ID); };
        hooks.accountFlag32 = [] { return true; };
        PortalClientSetContextHooks(hooks);
        WorldContextTest::SetUp();
        chartest::AgentsStart();
        // The character messages go first on the game channel, as in the client.
        m_conn.reset();
        // The connection is dropped before its protocol is unregistered, and a new one is made
        // only after both message sets are registered again.
        MsgChannelUnregister(MSG_PROTOCOL_GAME, 0);
        CharCliMsgStartup();
        WldMsgsStartup();
        m_conn = std::make_unique<CMsgLocalConn>(MSG_PROTOCOL_GAME);
        ASSERT_TRUE(m_conn->Setup().IsSuccess());
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_MAP);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        // Bit 25 of the map flags is the setting that separates the two records; the test reads it
        // back through MissionCurrentMapFlag25. The guids follow from the ids: 3012 and 3013.
        for (const auto& [id, flags] : {std::pair{MAP_FIXED_SUBGROUPS, 1u << 25}, std::pair{MAP_OPEN, 0u}}) {
            const Guid guid = MakeGuid(3000 + id);
            const uint32_t offset = pack.RecordOffset(pack.AddStandardRecord(
                Content::CONTENT_TYPE_MAP, global, &guid, 0, id, u"Maps.Map", nullptr, ContentSchema::MAP_RECORD_BYTES));
            pack.SetU32(offset + MissionMap::MAP_DEF_FLAGS, flags);
            pack.SetTextSlot(offset + ContentSchema::MAP_NAMESPACE_NAME, u"Zone");
        }
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        m_worldQuery.Install(&m_account);
        m_portal = PortalClientContextGet();
        ASSERT_NE(m_portal, nullptr);
        SquadClientContext()->StartUp();
        WldSetChat(&m_chat);
    }
    // GoogleTest runs this even after a fatal failure in SetUp, hence the null check on the
    // character context. The chat sink is a member of the fixture, so it is detached before the
    // fixture goes away.
    void TearDown() override {
        WldSetChat(nullptr);
        SquadClientContext()->ShutDown();
        m_worldQuery.Restore();
        if (CharClientContext())
            CharClientContext()->RemoveAll();
        chartest::RemoveAll();
        chartest::Collect();
        chartest::AgentsStop();
        WorldContextTest::TearDown();
        PortalClientSetContextHooks(PortalClientGetGlueHooks());
    }
    static std::string P(uint16_t id, std::initializer_list<uint32_t> values) {
        MsgPeerWriter w(id);
        for (uint32_t v : values)
            w.Packed(v);
        return w.Bytes();
    }
    // The client leads; the mate is a member.
    void Squad() {
        const auto user = [](const char* id, const char* role) {
            return std::string("<User><UserId>") + id + "</UserId><Role>" + role + "</Role></User>";
        };
        std::string xml = "<Event><Channel>vl2cn:squad</Channel><Type>vl2:Squad2.Ui?</Type><NewBeginning/><Members>" +
                          user(MOVE_CLIENT_ID, "admin") + user(MOVE_MATE_ID, "member") + "</Members></Event>";
        XParser parser(1 << 16, 1 << 16);
        TArray<uint8_t> buffer;
        CTempHeap heap(1 << 16);
        // The event is packed and handed to Apply with the portal context as its user pointer, so
        // the squad arrives without a portal connection.
        PlEventPackChannel(parser.Parse(xml.data()), &buffer, &heap, 0, &Apply, m_portal);
    }
    // Joins the fixed argument and the trailing bytes into one payload, the form OnPortalNetEvent
    // takes, and passes the kind on as the event's subtype.
    static void Apply(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes,
                      uint32_t count) {
        TArray<uint8_t> payload;
        PlEventMakePayload(arg, argBytes, bytes, count, &payload);
        static_cast<PortalClient::CContext*>(user)->OnPortalNetEvent(kind, payload.Data(), payload.Count());
    }

    CMoveAccount m_account;
    CCharWorldQueryScope m_worldQuery;
    PortalClient::CContext* m_portal = nullptr;
    CMoveChat m_chat;
};

TEST_F(SquadMoveNoticeTest, MovingADefeatedMemberWhereSubgroupsAreFixedIsTold) {
    Squad();
    // The mate's player 4 (portal id 3C..) and his character, agent 11.
    ASSERT_TRUE(Feed(MsgPeerWriter(313).Packed(4).String(u"Mate").Raw(std::string(16, '\x3C')).Packed(8).Bytes()));
    // The second argument is 0x30000004, with player number 4 in its low bits.
    chartest::CreateChar(11, (3u << 28) | 4);
    ASSERT_TRUE(Feed(P(136, {11}) + P(319, {4, 11})));
    const CharClient::CPlayer* mate = CharClientContext()->PlayerFindByUserId(MoveGuid(MOVE_MATE_ID));
    ASSERT_NE(mate, nullptr);
    ASSERT_NE(mate->GetCharOwned(), nullptr);
    const uint8_t dead[12] = {37};
    const uint8_t alive[2] = {58, 1};
    // The notice needs both a map with fixed subgroups and a defeated character; the second and
    // third rows each take away one of the two.
    const struct {
        uint32_t map;
        bool defeated;
        bool told;
    } cases[] = {
        {MAP_FIXED_SUBGROUPS, true, true},
        {MAP_FIXED_SUBGROUPS, false, false},
        {MAP_OPEN, true, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Feed(MsgPeerWriter(810).Packed(77).Packed(c.map).Packed(2004).Packed(3).Byte(1).Byte(0).Bytes()));
        // Without this check the open map's row could pass merely because the map had not loaded.
        ASSERT_EQ(MissionCurrentMapFlag25(), c.map == MAP_FIXED_SUBGROUPS);
        // The same character serves every row, so the second row has to revive him after the
        // first, and the third defeats him again.
        if (c.defeated)
            chartest::PostEvent(11, 0x10, dead, sizeof dead);
        else
            chartest::PostEvent(11, 0x10, alive, sizeof alive);
        // Confirms that the event took effect before the move is judged.
        ASSERT_EQ(mate->GetCharOwned()->IsAlive(), !c.defeated);
        m_chat.ids.clear();
        // No game connection here: the move itself cannot go out.
        SquadClientContext()->MoveMemberToSubgroup(MoveGuid(MOVE_MATE_ID), 3);
        // The whole list is compared, so a notice posted twice fails as well as a missing one.
        EXPECT_EQ(m_chat.ids, c.told ? std::vector<uint32_t>{SQUAD_TEXT_MOVED_DEFEATED} : std::vector<uint32_t>{})
            << c.map << " " << c.defeated;
    }
    // A member without a character in the world is not told of.
    m_chat.ids.clear();
    // The loop ends on the open map, where no notice is posted anyway. Going back to the fixed map
    // leaves the missing character as the reason for silence.
    ASSERT_TRUE(Feed(MsgPeerWriter(810).Packed(77).Packed(MAP_FIXED_SUBGROUPS).Packed(2004).Packed(3).Byte(1).Byte(0).Bytes()));
    SquadClientContext()->MoveMemberToSubgroup(MoveGuid(MOVE_CLIENT_ID), 3);
    EXPECT_TRUE(m_chat.ids.empty());
}

}  // namespace
