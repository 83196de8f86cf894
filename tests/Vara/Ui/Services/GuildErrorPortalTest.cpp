// A guild invitation over the real portal client and the loopback portal
// peer, refused with 3011: the error context hears the reply through the
// thread's portal model and its guild handler phrases it as the guild's
// state, once; a second refusal of a transaction nobody registered reads as
// the standard text.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Text/TextApi.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Ui/Services/Error/ErrorContext.h"
#include "Vara/Ui/Services/Portal/PortalGuildError.h"
#include "tests/Vara/Portal/PlPeerFixture.h"

namespace {

constexpr char GUILD_ERROR_CLIENT_ID[] = "C0000000-0000-0000-0000-0000000000a1";
constexpr char GUILD_ERROR_GUILD_ID[] = "D0000000-0000-0000-0000-0000000000b1";
constexpr uint32_t TEXT_GUILD_MEMBERS_FULL = 353095;

Guid s_guild = {};

class GuildErrorPortalTest : public PortalPeerTest {
protected:
    GuildErrorPortalTest() : PortalPeerTest(&OnNet) {}

    void StartServices() override {
        // The glue's requests to the portal client, this test's user and guild.
        PortalClient::ContextHooks hooks = PortalClientGetGlueHooks();
        hooks.clientUserId = [] { return PlTestGuid(GUILD_ERROR_CLIENT_ID); };
        hooks.currentGuild = [](Guid* guild) {
            *guild = s_guild;
            return true;
        };
        PortalClientSetContextHooks(hooks);
        PortalClientContextStartup();
    }

    void SetUp() override {
        PortalPeerTest::SetUp();
        if (HasFatalFailure())
            return;
        s_guild = PlTestGuid(GUILD_ERROR_GUILD_ID);
        // The guild is full: 500 of 500.
        Ui::PortalSetGuildCounts([](const Guid&, uint32_t* members, uint32_t* limit, uint32_t* second,
                                    uint32_t* secondLimit) {
            *members = 500;
            *limit = 500;
            *second = 0;
            *secondLimit = 3;
            return true;
        });
        m_errors.StartUp();
        m_errors.AddNotify(&m_listener);
    }

    void TearDown() override {
        m_errors.RemoveNotify(&m_listener);
        m_errors.ShutDown();
        Ui::PortalSetGuildCounts(nullptr);
        PortalClientSetContextHooks(PortalClientGetGlueHooks());
        PortalPeerTest::TearDown();
    }

    static void OnNet(EvtArgs&, const void* data) {
        EventNet net;
        std::memcpy(&net, data, sizeof net);
        if (PortalClient::CContext* model = PortalClientContextGet())
            model->OnPortalNetEvent(net.subType, static_cast<const uint8_t*>(data) + sizeof net, net.dataBytes);
    }

    struct Listener final : Ui::IErrorContextNotify {
        std::vector<std::u16string> texts;
        void OnErrorText(const char16_t* coded) override { texts.emplace_back(coded); }
    } m_listener;
    Ui::CErrorContext m_errors;
};

TEST_F(GuildErrorPortalTest, ARefusedInvitationReadsAsTheFullGuildOnce) {
    PortalClient::CContext* model = PortalClientContextGet();
    ASSERT_NE(model, nullptr);
    m_peer.SendEvent("Presence", "UserInfo",
                     std::string("<Event><UserId>") + GUILD_ERROR_CLIENT_ID +
                         "</UserId><UserName>Kestrel</UserName><Groups><Group><Name>$" + GUILD_ERROR_GUILD_ID +
                         ";Night Watch</Name><Type>vl2:Guild</Type><Role>member</Role></Group></Groups></Event>");
    ASSERT_TRUE(Pump([&] { return model->GetClientUser() && model->FindGroup(s_guild); }));

    m_peer.Answer("Group/Invite", PORTAL_PEER_ERROR, "", 3011);
    const uint32_t invite = model->InviteToGuildByName(u"Rook");
    ASSERT_NE(invite, 0u);
    m_errors.RegisterPortalHandler(invite, Ui::PortalGuildErrorHandlerCreate(s_guild));
    ASSERT_TRUE(Pump([&] { return !m_listener.texts.empty(); }));
    TArray<char16_t> buffer;
    EXPECT_EQ(m_listener.texts, (std::vector<std::u16string>{TextSetBufferStr(&buffer, TEXT_GUILD_MEMBERS_FULL).words}));

    // The handler went with its reply: the next refusal, registered by
    // nobody, is the standard text with the record's identifier.
    m_listener.texts.clear();
    const uint32_t again = model->InviteToGuildByName(u"Rook");
    ASSERT_NE(again, 0u);
    ASSERT_TRUE(Pump([&] { return !m_listener.texts.empty(); }));
    ASSERT_EQ(m_listener.texts.size(), 1u);
    EXPECT_NE(m_listener.texts[0], std::u16string(TextSetBufferStr(&buffer, TEXT_GUILD_MEMBERS_FULL).words));
}

}  // namespace
