// Group finding's reasons over the content's reason records and the game
// server's group-finding messages: the reason that covers a content record
// (disabled ones skipped), the dialog that 733 opens with it or with none,
// 734's availability, the group types' channel and size, and the scaled
// dungeon reason for a level.

#include <gtest/gtest.h>

#include <vector>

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
        const uint32_t ns = pack->AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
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

}  // namespace
