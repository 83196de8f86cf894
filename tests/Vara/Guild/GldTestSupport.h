/*
 * Builds guilds out of group XML and records what they ask for in return. GuildPortalTest installs
 * its content table, request recorder and fixed answers before it initializes the guild context.
 * Group then wraps a body in an event, which is packed and handed piece by piece to the portal
 * context, whose listeners update the guild. Requests end up in Sent and RoleRequests, which live
 * as long as the process and are therefore emptied in SetUp. TearDown shuts the guild context down
 * first and only then removes what was installed.
 */
#pragma once
// Guild tests run against the real portal model of a property context of
// their own: the portal's group events are packed from its XML by the
// packers the guild registers, applied to the model as the network events
// carry them, and reach the guild context through the model's listeners.
// The guild's requests are recorded, the guild's content records come from
// a small table.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Services/TempHeap/TempHeap.h"
#include "Services/RapidXml/XParser.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldRequests.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/Portal.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestPropContext.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace gldtest {

// Writes n in hexadecimal into the first and the last part: 0x20 gives
// 00000020-0000-0000-0000-000000000020. That is 36 characters and the end mark, which fits the 40.
inline std::string IdText(unsigned n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-0000-0000-0000-%012X", n, n);
    return text;
}
// Goes through the text form, so an id made here equals the one read from the XML for the same
// number.
inline Guid IdOf(unsigned n) {
    Guid id = {};
    GuidFromStr(IdText(n).c_str(), &id);
    return id;
}

// Null gives an empty string. Each character is cut to one byte, so only plain ASCII comes through
// unchanged.
inline std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

constexpr unsigned CLIENT_USER = 0x11;
constexpr unsigned GUILD = 0x20;

// Permissions by bit index: bit n is permission n, bit 45 is a group of 3 and 4.
class CContentTable final : public GuildClient::IGuildContent {
public:
    CContentTable() {
        // Key, number and bit are the same for each permission, which PermissionByBit relies on.
        for (uint32_t n = 0; n < GuildClient::GUILD_PERMISSIONS; ++n) {
            GuildClient::PermissionDef& def = m_permissions[n];
            def.number = n;
            def.bitIndex = n;
            def.nameText = 1000 + n;
        }
        GuildClient::PermissionDef& group = m_permissions[45];
        group.number = 45;
        group.bitIndex = 45;
        group.memberBits.Add(3);
        group.memberBits.Add(4);
        GuildClient::UpgradeDef& hall = m_upgrades[500];
        hall.id = 500;
        hall.type = GuildClient::GUILD_UPGRADE_TYPE_GUILD_HALL;
        hall.unlockMaps.Add(1200);
        hall.unlockMaps.Add(1201);
        for (uint32_t id : {7u, 8u, 9u, 60u, 61u}) {
            m_upgrades[id].id = id;
            m_upgrades[id].worth = 10;
        }
        // Upgrade 70 sets nothing but its id, and 71 adds only the flag, so the two differ in
        // nothing else.
        m_upgrades[70].id = 70;
        m_upgrades[71].id = 71;
        m_upgrades[71].boostFlags = GuildClient::UPGRADE_BOOST_FLAG_SECOND_CURRENCY;
        // Collection 300 takes items 4100 and 4101; 301 is locked.
        for (uint32_t id : {300u, 301u}) {
            GuildClient::CollectionDef& collection = m_collections[id];
            collection.def.id = id;
            collection.def.ownerKind = GuildClient::GUILD_COLLECTION_OWNER_KIND;
            // Both collections get the same two item addresses, so they differ only in their id
            // and in the lock set below.
            collection.AddItem(4100, &m_items[0]);
            collection.AddItem(4101, &m_items[1]);
        }
        m_collections[301].def.flags = CS_COLLECTION_FLAG_LOCKED;
        // Progress 7 counts for the day with target 10, 8 always, 9 has a
        // lifetime past the five.
        m_progress[7] = {7, 0, 10};
        m_progress[8] = {8, 2, 0};
        m_progress[9] = {9, 9, 0};
    }
    unsigned PermissionCount() const override { return static_cast<unsigned>(m_permissions.size()); }
    // Counts through the map in ascending key order, whatever the order of insertion. The index
    // must be below PermissionCount, as there is no null for one past the end.
    const GuildClient::PermissionDef* PermissionAt(unsigned index) const override {
        auto it = m_permissions.begin();
        std::advance(it, index);
        return &it->second;
    }
    // Looks the bit up as the map key. A permission stored under a key other than its bitIndex
    // would not be found here.
    const GuildClient::PermissionDef* PermissionByBit(uint32_t bit) const override {
        auto it = m_permissions.find(bit);
        return it == m_permissions.end() ? nullptr : &it->second;
    }
    const GuildClient::UpgradeDef* FindUpgrade(uint32_t id) const override {
        auto it = m_upgrades.find(id);
        return it == m_upgrades.end() ? nullptr : &it->second;
    }
    unsigned UpgradeCount() const override { return static_cast<unsigned>(m_upgrades.size()); }
    // In ascending order of id: 7, 8, 9, 60, 61, 70, 71, 500. Index 0 is upgrade 7 and index 7 is
    // the guild hall; a new upgrade with a lower id shifts the ones after it.
    const GuildClient::UpgradeDef* UpgradeAt(unsigned index) const override {
        auto it = m_upgrades.begin();
        std::advance(it, index);
        return &it->second;
    }
    const GuildClient::GuildSettings* GetSettings() const override { return &m_settings; }
    const GuildClient::ProgressDef* FindProgress(uint32_t id) const override {
        auto it = m_progress.find(id);
        return it == m_progress.end() ? nullptr : &it->second;
    }
    std::map<uint32_t, GuildClient::ProgressDef> m_progress;
    const GuildClient::CollectionDef* FindCollection(uint32_t id) const override {
        auto it = m_collections.find(id);
        return it == m_collections.end() ? nullptr : &it->second;
    }
    std::map<uint32_t, GuildClient::PermissionDef> m_permissions;
    std::map<uint32_t, GuildClient::CollectionDef> m_collections;
    int m_items[2] = {};
    GuildClient::GuildSettings m_settings{3, 6};
    std::map<uint32_t, GuildClient::UpgradeDef> m_upgrades;
};

// A copy that owns its texts as narrow strings, so a test can read them after the sender's buffers
// are gone.
struct SentRequest {
    uint16_t id;
    Guid groupId;
    uint32_t requestId;
    uint8_t icon;
    uint8_t enable;
    uint32_t permissionIndex;
    std::vector<std::string> texts;
    uint32_t slot;
    uint32_t value;
};

// A static inside an inline function is one object for the whole program, so the files that
// include this header share the list.
inline std::vector<SentRequest>& Sent() {
    static std::vector<SentRequest> s_sent;
    return s_sent;
}

inline bool RecordRequest(const GuildClient::GuildRequest& request) {
    // Filled by position, so the values must follow the order of the struct's fields. The empty
    // braces stand for texts, filled below.
    SentRequest sent{request.id, request.groupId, request.requestId, request.icon, request.enable,
                     request.permissionIndex, {}, request.slot, request.value};
    // Null texts are skipped, so places can move: if a request sets only its second text, it is
    // found at texts[0].
    for (const char16_t* text : request.texts)
        if (text)
            sent.texts.push_back(Narrow(text));
    Sent().push_back(sent);
    return true;
}

// The portal's role requests, as "role name rank flags".
class CRoleRequests final : public PortalClient::IPlCliPortalRequests {
public:
    // The requests other than the role one are accepted and leave no trace in sent.
    void ChannelMember(uint32_t, const PortalClient::PortalChannelRef&, uint32_t, const PortalClient::PlUserRef&, uint32_t) override {}
    void ChannelInvite(uint32_t, const PortalClient::PortalChannelRef&, uint32_t, const PortalClient::PlUserRef&, const PortalClient::PlUserRef&) override {}
    void ChannelJoinExisting(uint32_t, const PortalClient::PortalChannelRef&, uint32_t, const PortalClient::PlUserRef&) override {}
    void ChannelSetRole(uint32_t, const char16_t*, const Guid&, uint32_t) override {}
    void SetStatus(uint32_t, const Guid&, uint32_t) override {}
    void ContactRelation(uint32_t, const PortalClient::PlUserRef&, const PortalClient::PlUserRef&, uint32_t) override {}
    void GroupInvite(uint32_t, const Guid&, const PortalClient::PlUserRef&, uint32_t) override {}
    // A request for officer at rank 2 with no flags reads "role officer 2 0". The new name is left
    // out, so a rename does not show.
    void GroupRoleData(uint32_t, const Guid&, const char16_t* roleName, const char16_t* newName, uint32_t rank,
                       uint32_t serviceFlags) override {
        (void)newName;
        sent.push_back("role " + Narrow(roleName) + " " + std::to_string(rank) + " " + std::to_string(serviceFlags));
    }
    std::vector<std::string> sent;
};
inline CRoleRequests& RoleRequests() {
    static CRoleRequests s_requests;
    return s_requests;
}

inline void PortalHooksStartup() {
    PortalClient::ContextHooks hooks;
    // The same user that StandardGuild makes the leader, so the client finds itself in its own
    // guild.
    hooks.clientUserId = [] { return IdOf(CLIENT_USER); };
    hooks.requests = &RoleRequests();
    PortalClientSetContextHooks(hooks);
}

// A guild group's event of the portal (the body's children after the id,
// name and type), packed and applied to the model as the network carries it.
inline void ApplyGroupEvent(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes,
                            uint32_t count) {
    // Joins the argument and the bytes into one payload, which lives only until the call returns.
    // The user pointer is the portal context that GuildGroupEvent passes along.
    TArray<uint8_t> payload;
    PlEventMakePayload(arg, argBytes, bytes, count, &payload);
    static_cast<PortalClient::CContext*>(user)->OnPortalNetEvent(kind, payload.Data(), payload.Count());
}
inline void GuildGroupEvent(PortalClient::CContext* portal, unsigned group, const std::string& body) {
    std::string xml = "<Event><GroupId>" + IdText(group) + "</GroupId><GroupName>Night Watch</GroupName>"
                      "<Type>vl2:Guild</Type>" + body + "</Event>";
    XParser parser(1 << 18, 1 << 18);
    TArray<uint8_t> buffer;
    // The text, the parser and the heap stay alive until the packing is done, since the nodes may
    // point into them.
    CTempHeap heap(1 << 18);
    const IXmlNode* root = parser.Parse(xml.data());
    // Leaves only this function. A body that does not parse marks the test as failed and applies
    // no event, but the caller runs on.
    ASSERT_TRUE(root);
    PlEventPackGroup(root, &buffer, &heap, 0, &ApplyGroupEvent, portal);
}

// The startups are listed from the ground up: the portal hooks stand before the portal context,
// and the guild context comes last.
class GuildPortalTest
    : public TTestPropContext<&TestPlatformStartup, &chartest::AgentsStartup, &CharCliContextStartup,
                              &PortalModelStartup, &PortalHooksStartup, &PortalClientContextStartup,
                              &GldCliContextStartup> {
protected:
    void SetUp() override {
        TTestPropContext::SetUp();
        Sent().clear();
        RoleRequests().sent.clear();
        GuildClient::GldSetContent(&m_content);
        GuildClient::GldSetRequestSender(&RecordRequest);
        // The comma expression stores the id first and then yields true, meaning that there is a
        // represented guild.
        GuildClient::GldSetRepresentedGuildSource([](Guid* id) { return *id = IdOf(GUILD), true; });
        GuildClient::GldSetClientBuild([]() -> uint32_t { return 62094; });
        m_portal = PortalClientContextGet();
        m_guilds = GuildClientContext();
        // A failure here skips Initialize and the test body, but TearDown still runs, hence its
        // null check.
        ASSERT_TRUE(m_portal && m_guilds);
        m_guilds->Initialize();
    }
    void TearDown() override {
        if (m_guilds)
            m_guilds->Shutdown();
        // The content table belongs to the fixture and is about to be destroyed, so its pointer is
        // withdrawn after the shutdown, when the guilds are done with it.
        GuildClient::GldSetContent(nullptr);
        GuildClient::GldSetRequestSender(nullptr);
        GuildClient::GldSetRepresentedGuildSource(nullptr);
        GuildClient::GldSetClientBuild(nullptr);
        // SetUp installs no chat, but a test may, and it must not reach the next one.
        GuildClient::GldSetChat(nullptr);
        TTestPropContext::TearDown();
    }

    // A group event of the portal (the body's children after the id, name and type).
    void Group(const std::string& body, unsigned group = GUILD) { GuildGroupEvent(m_portal, group, body); }
    // The guild with the client as its leader and three more ranks.
    void StandardGuild(const std::string& appData = "", const std::string& roleData = "") {
        // roleData goes inside the leader's role and appData inside the AppData element, both as
        // ready XML. Officer and member share rank 2, so rank alone does not tell them apart; only
        // officer has a flag. The client is the only member.
        Group("<NewBeginning/><Rules><Roles>"
              "<Role><Name>leader</Name><Rank>1</Rank><Flags><Admin/><Design/><Join/></Flags>" + roleData +
              "</Role>"
              "<Role><Name>officer</Name><Rank>2</Rank><Flags><Design/></Flags></Role>"
              "<Role><Name>member</Name><Rank>2</Rank></Role>"
              "<Role><Name>recruit</Name><Rank>5</Rank></Role>"
              "</Roles></Rules><Members><User><UserId>" + IdText(CLIENT_USER) +
              "</UserId><UserName>Me</UserName><UserRole>leader</UserRole></User></Members><AppData>" + appData +
              "</AppData>");
    }
    // Looks the guild up anew on each call, so a test sees it as it stands after the latest event.
    GuildClient::CGuild* Guild() { return m_guilds->FindGuild(IdOf(GUILD)); }

    CContentTable m_content;
    PortalClient::CContext* m_portal = nullptr;
    GuildClient::CContext* m_guilds = nullptr;
};

}  // namespace gldtest
