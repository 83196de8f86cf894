// The squad's members on the world map, over the real portal, squad and
// account contexts and the model's own link to them: the squad's channel
// brings its members in as tracked players, and the squad's relation (a
// member at all, one of the local subgroup) picks their icons only while
// the account may use squads.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/Portal.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/Squad/SquadCli.h"
#include "Vara/WorldMapModel/WmmContext.h"
#include "Vara/WorldMapModel/WmmTracked.h"
#include "tests/Vara/Char/CharWorldQueryScope.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

constexpr char TRACK_CLIENT_ID[] = "C0000000-0000-0000-0000-000000000001";
constexpr char TRACK_MATE_ID[] = "3C3C3C3C-3C3C-3C3C-3C3C-3C3C3C3C3C3C";
constexpr char TRACK_OTHER_ID[] = "4D4D4D4D-4D4D-4D4D-4D4D-4D4D4D4D4D4D";
constexpr uint32_t ICON_MEMBER = 129914, ICON_SQUAD = 694470, ICON_SUBGROUP = 694471;

Guid TrackGuid(const char* text) {
    Guid guid = {};
    GuidFromStr(text, &guid);
    return guid;
}

// The account's configuration flags as the squad reads them: squads (32)
// and their marks (33) while squads are on.
class CTrackAccount final : public ICharWorldQuery {
public:
    bool IsCurrentMapNonDefaultMode() const override { return false; }
    bool IsCurrentMapWvw() const override { return false; }
    bool IsCurrentMapPublic() const override { return false; }
    bool IsCurrentMapTutorial() const override { return false; }
    bool HasConfigContext() const override { return false; }
    bool ConfigContextFlag1() const override { return false; }
    uint32_t GetServerValue(const char*) const override { return 0; }
    bool AccountConfigFlag(uint32_t flag) const override { return squads && (flag == 32 || flag == 33); }
    bool squads = true;
};

class WmmSquadTrackingTest : public WorldContextTest {
protected:
    void SetUp() override {
        PortalModelStartup();
        PortalClientContextStartup();
        PortalClient::ContextHooks hooks;
        hooks.clientUserId = [] { return TrackGuid(TRACK_CLIENT_ID); };
        hooks.accountFlag32 = [] { return true; };
        PortalClientSetContextHooks(hooks);
        WorldContextTest::SetUp();
        m_worldQuery.Install(&m_account);
        m_portal = PortalClientContextGet();
        ASSERT_NE(m_portal, nullptr);
        SquadClientContext()->StartUp();
        WorldMapModelCreate();
        WorldMapModelGet()->Start();
    }
    void TearDown() override {
        WorldMapModelGet()->Shutdown();
        WorldMapModelDestroy();
        SquadClientContext()->ShutDown();
        m_worldQuery.Restore();
        WorldContextTest::TearDown();
        PortalClientSetContextHooks(PortalClientGetGlueHooks());
    }
    // The client leads; each member with its subgroup ("" for none).
    void Squad(const std::vector<std::pair<const char*, const char*>>& members) {
        std::string xml = "<Event><Channel>vl2cn:squad</Channel><Type>vl2:Squad2.Ui?</Type><NewBeginning/><Members>"
                          "<User><UserId>" + std::string(TRACK_CLIENT_ID) + "</UserId><Role>admin</Role></User>";
        for (const auto& [id, subgroup] : members) {
            xml += std::string("<User><UserId>") + id + "</UserId><Role>member</Role><AppData>";
            if (*subgroup)
                xml += std::string("<Subgroup scope='vl2cn'>") + subgroup + "</Subgroup>";
            xml += "</AppData></User>";
        }
        xml += "</Members></Event>";
        XParser parser(1 << 16, 1 << 16);
        TArray<uint8_t> buffer;
        CTempHeap heap(1 << 16);
        PlEventPackChannel(parser.Parse(xml.data()), &buffer, &heap, 0, &Apply, m_portal);
    }
    static void Apply(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes,
                      uint32_t count) {
        TArray<uint8_t> payload;
        PlEventMakePayload(arg, argBytes, bytes, count, &payload);
        static_cast<PortalClient::CContext*>(user)->OnPortalNetEvent(kind, payload.Data(), payload.Count());
    }
    // The tracked players' icons, in order, each with its relation bits.
    static std::vector<std::pair<uint32_t, uint32_t>> Icons() {
        std::vector<std::pair<uint32_t, uint32_t>> icons;
        for (WmmModel* model : WorldMapModelGet()->GetTable(WORLD_MAP_MODEL_TYPE_TRACKED_PLAYER)) {
            const auto* player = static_cast<const WmmTrackedPlayer*>(model);
            icons.emplace_back(player->GetIconFileId(),
                               player->GetPlayerFlags() & (WmmTrackedPlayer::FLAG_SQUAD |
                                                           WmmTrackedPlayer::FLAG_MEMBER |
                                                           WmmTrackedPlayer::FLAG_SQUAD_FIRST));
        }
        std::sort(icons.begin(), icons.end());
        return icons;
    }

    CTrackAccount m_account;
    CCharWorldQueryScope m_worldQuery;
    PortalClient::CContext* m_portal = nullptr;
};

constexpr uint32_t SQUAD = WmmTrackedPlayer::FLAG_SQUAD, FIRST = WmmTrackedPlayer::FLAG_SQUAD_FIRST;

TEST_F(WmmSquadTrackingTest, TheSquadsMembersAreTrackedWithTheSquadsRelationWhileTheAccountMayUseSquads) {
    // The mate shares the client's subgroup (both in 0, no value given);
    // the other stands in subgroup 3.
    Squad({{TRACK_MATE_ID, ""}, {TRACK_OTHER_ID, "3"}});
    ASSERT_EQ(SquadClientContext()->GetMemberSubgroup(TrackGuid(TRACK_OTHER_ID)), 3);
    using Icons_ = std::vector<std::pair<uint32_t, uint32_t>>;
    EXPECT_EQ(Icons(), (Icons_{{ICON_SQUAD, SQUAD}, {ICON_SUBGROUP, SQUAD | FIRST}}));

    // Without squads on the account the squad's relation is cleared: a
    // squad's member who is no party or guild member has no relation left.
    m_account.squads = false;
    AccountClientContext()->NotifyConfigFlagsChanged();
    EXPECT_EQ(Icons(), (Icons_{{ICON_MEMBER, 0}, {ICON_MEMBER, 0}}));
    m_account.squads = true;
    AccountClientContext()->NotifyConfigFlagsChanged();
    EXPECT_EQ(Icons(), (Icons_{{ICON_SQUAD, SQUAD}, {ICON_SUBGROUP, SQUAD | FIRST}}));

    // The other moves into the client's subgroup; then the mate leaves.
    Squad({{TRACK_MATE_ID, ""}, {TRACK_OTHER_ID, "0"}});
    EXPECT_EQ(Icons(), (Icons_{{ICON_SUBGROUP, SQUAD | FIRST}, {ICON_SUBGROUP, SQUAD | FIRST}}));
    Squad({{TRACK_OTHER_ID, "0"}});
    EXPECT_EQ(Icons(), (Icons_{{ICON_SUBGROUP, SQUAD | FIRST}}));
}

}  // namespace
