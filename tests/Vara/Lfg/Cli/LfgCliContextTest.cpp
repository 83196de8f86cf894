// Group finding's reasons over the content's reason records and the game
// server's group-finding messages: the reason that covers a content record
// (disabled ones skipped), the dialog that 733 opens with it or with none,
// 734's availability, the group types' channel and size, and the scaled
// dungeon reason for a level.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Text/TextApi.h"

#include "Vara/Lfg/Cli/LfgCliContext.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using namespace LfgClient;

constexpr uint32_t COVERED_A = 300, COVERED_B = 301, UNCOVERED = 302;

std::vector<const void*> s_opened;
void Opened(const LfgReasonRecord* reason) { s_opened.push_back(reason); }

class LfgCliContextTest : public WorldContextTest {
protected:
    void SetUp() override {
        static const bool started = (CLfgContextSlot::Register(), true);
        (void)started;
        WorldContextTest::SetUp();
        m_conn.reset();
        RegisterMessages();
        m_conn = std::make_unique<CMsgLocalConn>(MSG_PROTOCOL_GAME);
        ASSERT_TRUE(m_conn->Setup().IsSuccess());
        WritePacks({&Pack()});
        ASSERT_TRUE(Load());
        s_opened.clear();
        CContext::SetOpenDialogHook(&Opened);
    }
    void TearDown() override {
        CContext::SetOpenDialogHook(nullptr);
        m_log.Take();
        WorldContextTest::TearDown();
    }

    // Three content records and five reasons: 0 disabled (covers A), 1 a
    // party scaled dungeon from level 10 (covers A and B), 2 a squad scaled
    // dungeon from 20 (covers B), 3 a small squad of another kind, 4 of a
    // group type the client does not know.
    CContentPackBuilder& Pack() {
        using namespace ContentSchema;
        m_pack = std::make_unique<CContentPackBuilder>(0);
        CContentPackBuilder* pack = m_pack.get();
        pack->SetStandardTypeInfo(12);
        pack->SetStandardTypeInfo(CONTENT_TYPE_LFG_REASON);
        pack->SetStandardTypeInfo(CONTENT_TYPE_WORLD_RECORD);
        const uint32_t ns = pack->AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        // World 1002, named by text 5000.
        const uint32_t world = pack->RecordOffset(pack->AddStandardRecord(
            CONTENT_TYPE_WORLD_RECORD, ns, nullptr, 0, 1002, u"World", nullptr, WORLD_RECORD_NAME_TEXT + 4));
        pack->SetU32(world + WORLD_RECORD_NAME_TEXT, 5000);
        uint32_t records[3];
        for (uint32_t i = 0; i < 3; ++i)
            records[i] = pack->RecordOffset(pack->AddStandardRecord(12, ns, nullptr, 0, COVERED_A + i, u"Map", nullptr));
        struct Reason {
            uint32_t enabled, kind, minLevel, groupType;
            std::vector<unsigned> covers;
        } reasons[] = {{0, 1, 0, 0, {0}}, {1, 1, 10, 0, {0, 1}}, {1, 1, 20, 1, {1}}, {1, 2, 0, 2, {}},
                       {1, 2, 0, 7, {}}};
        for (const Reason& r : reasons) {
            const uint32_t at = pack->RecordOffset(pack->AddStandardRecord(CONTENT_TYPE_LFG_REASON, ns, nullptr, 0, 0,
                                                                           u"Reason", nullptr, LFG_REASON_RECORD_BYTES));
            pack->SetU32(at + LFG_REASON_ENABLED, r.enabled);
            pack->SetU32(at + LFG_REASON_KIND, r.kind);
            pack->SetU32(at + LFG_REASON_MIN_LEVEL, r.minLevel);
            pack->SetU32(at + LFG_REASON_GROUP_TYPE, r.groupType);
            pack->SetU32(at + LFG_REASON_NAME_TEXT, 6000 + r.minLevel);
            if (r.covers.empty())
                continue;
            const uint32_t list = pack->AddBytes(static_cast<uint32_t>(r.covers.size() * 4));
            for (size_t i = 0; i < r.covers.size(); ++i)
                pack->SetLocalSlot(list + static_cast<uint32_t>(i * 4), records[r.covers[i]]);
            pack->SetLocalSlot(at + LFG_REASON_CONTENT, list);
            pack->SetU32(at + LFG_REASON_CONTENT_COUNT, static_cast<uint32_t>(r.covers.size()));
        }
        return *pack;
    }

    std::unique_ptr<CContentPackBuilder> m_pack;
};

TEST_F(LfgCliContextTest, TheServersOfferOpensTheDialogWithTheReasonThatCoversTheContentOrWithNone) {
    const void* party = LfgConstGetReasonByIndex(1);
    const void* squad = LfgConstGetReasonByIndex(2);
    ASSERT_TRUE(party && squad);
    EXPECT_EQ(LfgConstGetReasonByIndex(5), nullptr);
    EXPECT_EQ(LfgConstGetReasonIndex(LfgConstGetReasonByIndex(0)), -1) << "disabled";
    EXPECT_EQ(LfgConstGetReasonIndex(squad), 2);

    // A is covered by the disabled reason first, then by the party reason.
    ASSERT_TRUE(Feed(MsgPeerWriter(733).Packed(COVERED_A).Bytes() + MsgPeerWriter(733).Packed(COVERED_B).Bytes() +
                     MsgPeerWriter(733).Packed(UNCOVERED).Bytes()));
    EXPECT_EQ(s_opened, (std::vector<const void*>{party, party, nullptr}));

    EXPECT_EQ(LfgClientContext()->GetServerAvailability(), 0u);
    ASSERT_TRUE(Feed(MsgPeerWriter(734).Word(3).Bytes() +
                     MsgPeerWriter(732).Qword(0x1122334455667788ull).Packed(9).Bytes()));
    EXPECT_EQ(LfgClientContext()->GetServerAvailability(), 3u);
    EXPECT_EQ(s_opened.size(), 3u);
}

TEST_F(LfgCliContextTest, GroupTypesGiveTheChannelAndSizeAndLevelsTheScaledDungeonReason) {
    struct Case {
        unsigned index;
        uint32_t channel, size;
    } cases[] = {{1, 4, 5}, {2, 7, 50}, {3, 7, 10}, {4, 7, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(LfgConstGetChannelType(LfgConstGetReasonByIndex(c.index)), c.channel);
        EXPECT_EQ(LfgConstGetGroupMaxSize(LfgConstGetReasonByIndex(c.index)), c.size);
    }
    // Level less 5 against the minimum level, from the last reason back.
    struct Level {
        uint32_t level;
        int reason;
    } levels[] = {{1, -2}, {14, -2}, {15, 1}, {24, 1}, {25, 2}, {80, 2}};
    for (const Level& l : levels) {
        SCOPED_TRACE(l.level);
        const void* found = LfgConstFindScaledDungeonReason(l.level);
        EXPECT_EQ(found, l.reason < 0 ? nullptr : LfgConstGetReasonByIndex(static_cast<unsigned>(l.reason)));
    }
}

std::u16string Words(TextCoded coded) { return coded.words ? coded.words : u""; }

// The player's world by its record, an unknown world by its number, the
// special ids by their fixed texts (bit 30 before 31, 31 before 29).
TEST_F(LfgCliContextTest, ReasonTextsNameThePlayersWorldAndTheTeams) {
    struct Case {
        uint32_t world;
        std::u16string name;
    } cases[] = {
        {1002, Words(TextEncodeStr(5000))},
        {77, Words(TextEncodeStrWithParams(49780, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, 77)}))},
        {0xC0000001u, Words(TextEncodeStr(28412))},
        {0x40000000u, Words(TextEncodeStr(28412))},
        {0xA0000000u, Words(TextEncodeStr(344953))},
        {0x20000000u, Words(TextEncodeStr(46890))},
        {0x10000000u, Words(TextEncodeStr(49800))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.world);
        EXPECT_EQ(Words(LfgWorldNameText(c.world)), c.name);
    }
    // Reason 1 (minimum level 10) is named by text 6010; the teams 1, 3, 2.
    LfgSetServices({nullptr, nullptr, nullptr, [] { return 1002u; }});
    const std::u16string expected = Words(TextEncodeCodedWithParams(
        TextEncodeStr(6010), {TextParam::Coded(13, TextEncodeStr(5000)), TextParam::Coded(14, TextEncodeStr(48695)),
                              TextParam::Coded(15, TextEncodeStr(48677)), TextParam::Coded(16, TextEncodeStr(46374))}));
    EXPECT_EQ(Words(LfgClientContext()->GetReasonText(LfgConstGetReasonByIndex(1))), expected);
    EXPECT_TRUE(LfgClientContext()->GetReasonText(nullptr).IsEmpty());
    LfgSetServices({});
}

}  // namespace
