// The player's own advertisement against the loopback game peer: a party
// created first when there is none, then listed (231), described (229) and
// given a language (230) once the portal's index shows it; descriptions
// of 133 characters refused; the withdrawal (232) leaving a party of one;
// nothing sent without a game connection.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Vara/Lfg/Cli/LfgCliContext.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Lfg/Cli/LfgTestSupport.h"
#include "tests/Vara/World/Frame/WldRequestTestSupport.h"

namespace {

using namespace LfgTest;

// Runs the client's own-group calls against a loopback game peer and compares two records: the
// requests the peer read and the calls the fake portal noted in s_calls. This schema tells the
// peer how to split messages 229 to 232, each starting with a 16-byte id and a packed number. The
// fixture loads a small content pack for the reasons and puts fakes in place of portal and
// services, whose shared flags, such as s_hasParty, the tests change midway. The portal's events
// are played by calling the context's On... methods by hand, in the order the portal would raise
// them.
const MsgPeerSchema& LfgPeerSchema() {
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema s = GamePeerSchema();
        const MsgPeerField packed(PEER_PACKED), id(PEER_BYTES, 16);
        s[229] = {id, packed, MsgPeerField(PEER_STRING, LFG_GROUP_DESCRIPTION_MAX_CHARS)};
        s[230] = {id, packed, packed};
        s[231] = {id, packed};
        s[232] = {id, packed};
        return s;
    }();
    return schema;
}

class LfgCliOwnGroupTest : public WorldRequestTest {
protected:
    LfgCliOwnGroupTest() : WorldRequestTest(LfgPeerSchema()) {}
    void SetUp() override {
        // The property context the client creates gets its content context.
        ContentTestStartup();
        static const bool started = (CLfgContextSlot::Register(), true);
        (void)started;
        WorldRequestTest::SetUp();
        RegisterMessages();
        FileStartup();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        // The archive opened next and the content load use the file and job systems, so both are
        // started first.
        setup.jobThreads = 2;
        JmStartup(&setup);
        unsigned error = 0;
        m_archive = FileArchiveOpen(TestWide(m_root + "/Content.dat").c_str(), 111,
                                    FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error, nullptr, nullptr, 1);
        ASSERT_NE(m_archive, nullptr) << error;
        FileSetDefaultArchive(m_archive);
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(CONTENT_TYPE_LFG_REASON);
        const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        // Two equal records, so that m_reason can be index 1: a request carrying a default 0 would
        // then show in the expected texts.
        for (uint32_t i = 0; i < 2; ++i) {
            const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(CONTENT_TYPE_LFG_REASON, ns, nullptr, 0, 0,
                                                                         u"Reason", nullptr, LFG_REASON_RECORD_BYTES));
            pack.SetU32(at + LFG_REASON_ENABLED, 1);
            pack.SetU32(at + LFG_REASON_VALUE, 11);
        }
        TArray<uint8_t> bytes;
        ASSERT_TRUE(pack.Write(&bytes, 0, nullptr));
        // The pack is stored as file 7000 in the default archive and then loaded by the path made
        // from that number, so the flush comes before the load.
        m_archive->Write(7000, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
        m_archive->Flush();
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(7000, 0, name);
        const char16_t* names[] = {name};
        ASSERT_TRUE(ContentContext()->LoadCommonFrom(1, names, 0, nullptr));
        m_reason = LfgConstGetReasonByIndex(1);
        ASSERT_TRUE(m_reason);

        // These are shared by all tests using the fakes, so each test starts from no group, one
        // member and an empty call record.
        s_calls.clear();
        s_hasParty = s_hasSquad = false;
        s_partyMembers = 1;
        LfgSetPortal(FAKE_PORTAL);
        LfgSetServices({&Relation, &LocalUser, &OwnGroupName, [] { return 1002u; }});
        m_lfg = LfgClientContext();
    }
    void TearDown() override {
        // Null when an assertion ended SetUp early, as TearDown runs even then. The search is
        // cleared while the fake portal is still set, since ending a query calls the portal.
        if (m_lfg) {
            m_lfg->ClearSearch();
            m_lfg->ResetListings();
        }
        LfgSetPortal({});
        LfgSetServices({});
        // Content goes before the archive it was read from, and the job system is shut down after
        // both.
        ContentReleaseCommon();
        FileSetDefaultArchive(nullptr);
        if (m_archive)
            m_archive->Release();
        JmShutdown();
        WorldRequestTest::TearDown();
    }

    // The index shows the player's party under the reason.
    void IndexOwnParty() {
        // The entry must match what the test has set up: lfgOn 1 is m_reason's index, and query
        // "1" is the name given to OnQueryStarted. Its description is empty, so the text sent
        // later can only be the one the player set.
        PlListingEntry entry{};
        entry.name = s_partyName;
        entry.lfgOn = 1;
        entry.description = u"";
        PortalClient::ChannelListed listed{};
        listed.query = u"1";
        listed.entry = &entry;
        listed.members[0].id = Id(900);
        listed.members[0].number = 1;
        m_lfg->OnIndexEntry(listed);
    }

    // The requests the peer read: numbers, identifiers' last byte, texts.
    std::vector<std::string> Requests(const std::function<void()>& senders) {
        std::vector<std::string> out;
        for (const MsgPeerMessage& message : SentTo(m_worldGame, senders)) {
            // Other game messages are left out, so the expected lists hold only the four own-group
            // requests.
            if (message.id < 229 || message.id > 232)
                continue;
            std::string line = std::to_string(message.id);
            for (size_t i = 0; i < message.fields.size(); ++i) {
                // The first non-empty form wins: bytes, then text, then number. An id ending in
                // 0xAA followed by 1 in message 231 reads "231 id170 1"; an empty text would print
                // as a number.
                if (!message.Bytes(i).empty())
                    line += " id" + std::to_string(static_cast<uint8_t>(message.Bytes(i).back()));
                else if (!message.Text(i).empty())
                    line += " '" + std::string(message.Text(i).begin(), message.Text(i).end()) + "'";
                else
                    line += " " + std::to_string(message.U(i));
            }
            out.push_back(line);
        }
        return out;
    }

    IFileSystem* m_archive = nullptr;
    // Points into the loaded content, so it is valid only until ContentReleaseCommon.
    const LfgReasonRecord* m_reason = nullptr;
    CContext* m_lfg = nullptr;
};

TEST_F(LfgCliOwnGroupTest, TheOwnPartyIsCreatedListedThenDescribedWhenTheIndexShowsIt) {
    // 132 characters, the longest description accepted; one more is refused.
    const std::u16string longest(LFG_GROUP_DESCRIPTION_MAX_CHARS - 1, u'a');
    const std::u16string tooLong(LFG_GROUP_DESCRIPTION_MAX_CHARS, u'a');
    const std::vector<std::string> sent = Requests([&] {
        m_lfg->SetSearchReason(m_reason);
        // Without a party one is asked for; what the player set waits.
        m_lfg->ListOwnGroup(m_reason);
        // Accepted without a party: the text is kept and goes out as the first 229, after the
        // listing request.
        EXPECT_TRUE(m_lfg->SetOwnDescription(u"LF healer"));
        EXPECT_TRUE(m_lfg->SetOwnLanguage(2));
        EXPECT_FALSE(m_lfg->SetOwnLanguage(6));
        // The party arrives: it is listed, the search restarts.
        s_hasParty = true;
        // The restart shows in s_calls as a second "start" with no "stop" before it, because no
        // query name was known yet.
        m_lfg->OnOwnChannelAdded(PORTAL_CHANNEL_TYPE_PARTY, 0xFFFFFFFF);
        m_lfg->OnOwnChannelReason(true, 1);
        EXPECT_EQ(m_lfg->GetOwnReason(), m_reason);
        // Names the running query, so that the index entry that follows is taken as part of this
        // search.
        m_lfg->OnQueryStarted(u"1");
        // The index shows it: the waiting description and language go out.
        IndexOwnParty();
        EXPECT_FALSE(m_lfg->SetOwnDescription(tooLong.c_str()));
        EXPECT_TRUE(m_lfg->SetOwnDescription(longest.c_str()));
        // Listed once: the same reason again sends nothing.
        m_lfg->ListOwnGroup(m_reason);
        m_lfg->UnlistOwnGroup();
    });
    // The refused language and the 133-character text leave no trace, and the repeated
    // ListOwnGroup adds no second 231.
    EXPECT_EQ(sent, (std::vector<std::string>{"231 id170 1", "229 id170 1 'LF healer'", "230 id170 1 2",
                                              "229 id170 1 '" + std::string(longest.begin(), longest.end()) + "'",
                                              "232 id170 1"}));
    // The final "leave 4" comes from the withdrawal, as the party has only one member.
    EXPECT_EQ(s_calls, (std::vector<std::string>{"start 1 1002 11", "create 4", "start 1 1002 11", "leave 4"}));
}

TEST_F(LfgCliOwnGroupTest, AFullPartyIsNotListedAndWithoutAGameNothingIsSent) {
    s_hasParty = true;
    s_partyMembers = 5;
    // Run with the game connected, so the empty result is due to the five members and not to a
    // lost connection.
    const std::vector<std::string> sent = Requests([&] { m_lfg->ListOwnGroup(m_reason); });
    EXPECT_TRUE(sent.empty());
    s_partyMembers = 2;
    m_lfg->ListOwnGroup(m_reason);  // no game connection: dropped
    // Gives the context an own reason, so that the withdrawal below has a listing to act on.
    m_lfg->OnOwnChannelReason(true, 1);
    m_lfg->UnlistOwnGroup();
    // An empty record also shows that no party was asked for, as one already exists.
    EXPECT_TRUE(s_calls.empty()) << "a party of two is not left";
}

}  // namespace
