// The game-session requests against the loopback game peer: what each
// sender puts on the wire, the queue answers' bits and their rule of going
// out only while the player is connected.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Frame/WldStartup.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliJoin.h"
#include "Vara/World/Mission/MsCliRequest.h"
#include "tests/Vara/World/Frame/WldRequestTestSupport.h"
#include "tests/Vara/World/Mission/MsManifestFake.h"

namespace {

using MissionClient::CContext;

// Checks the mission senders by what a loopback peer decodes. The schema here extends the general
// game schema with the field layout of each mission message, is built once, and reaches the peer
// through the fixture's constructor. A test prepares the shared client context (player flags,
// queue, redirect records, language), calls the senders inside the function given to Sent or
// SentTo, and compares the captured messages in order. A refused call returns false and must leave
// no message in that list, so both are checked.
const MsgPeerSchema& MissionPeerSchema() {
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema s = GamePeerSchema();
        const MsgPeerField byte(PEER_BYTE), word(PEER_WORD);
        for (uint16_t id : {278, 279, 282, 284, 290, 291, 296, 299, 301, 303, 304, 305})
            s[id] = {};
        s[295] = {byte};
        s[297] = {byte};
        s[298] = {byte};
        s[302] = {word};
        const MsgPeerField packed(PEER_PACKED);
        // Message 280 has 30 fields: the name is field 0, the 48 appearance bytes field 1, two
        // single bytes 2 and 3, a packed number 4, the answers 5, and the packed record values
        // fill 6 to 29.
        MsgPeerFields create = {MsgPeerField(PEER_STRING, 20), MsgPeerField(PEER_BYTES, 48), byte, byte, packed,
                                MsgPeerField(PEER_ARRAY8, 32, {byte})};
        for (int i = 0; i < 24; ++i)
            create.push_back(packed);
        s[280] = create;
        s[286] = {MsgPeerField(PEER_STRING, 64), MsgPeerField(PEER_STRING, 16), byte, byte};
        s[292] = {};
        s[277] = {};
        s[288] = {byte};
        s[289] = {byte};
        s[293] = {MsgPeerField(PEER_BYTES, 16)};
        s[294] = {MsgPeerField(PEER_BYTES, 16)};
        return s;
    }();
    return schema;
}

class MsCliRequestTest : public WorldRequestTest {
protected:
    MsCliRequestTest() : WorldRequestTest(MissionPeerSchema()) {}
};

TEST_F(MsCliRequestTest, EachSenderPutsItsRecordOnTheWireAndQueueAnswersClearTheirBits) {
    CContext* context = MissionClientContext();
    // 0x0C is 0x08 and 0x04 together; the answer with 298 further down is expected to take away
    // just 0x04.
    context->QueueUpdate(7, 0x0C);
    context->QueueActivate(7, 30000, 0x0C);
    context->SetQueuedMap(7, 3);
    const std::vector<std::string> sent = Sent([&] {
        // Before the player is connected the queue answers stay at home.
        EXPECT_FALSE(MissionCliQueueSend297(1));
        EXPECT_FALSE(MissionCliQueueSend296());
        // Sets the bits to 3 again, so the answers below start from a known value whatever the
        // refused calls did.
        context->SetQueuedMap(7, 3);
        context->SetPlayerFlags(context->GetPlayerFlags() | CContext::PLAYER_FLAG_CONNECTED);
        EXPECT_TRUE(MissionCliSend279());
        // 0xBEEF is 48879 in decimal, as the expected list has it, and needs all 16 bits of the
        // word field.
        EXPECT_TRUE(MissionCliSend302(0xBEEF));
        EXPECT_TRUE(MissionCliAnswerRedirect(1));
        EXPECT_TRUE(MissionCliQueueSend297(2));
        // The bits were 3, binary 11; after the answer 2 only binary 10 is left.
        EXPECT_EQ(context->GetQueuedMapBits(), 2u);
        EXPECT_FALSE(MissionCliQueueSend297(3));  // refused
        EXPECT_TRUE(MissionCliQueueAnswer298(1));
        EXPECT_EQ(context->QueueGetEntry(0)->value, 0x08u);
        EXPECT_TRUE(MissionCliQueueSend296());
        // The argument picks the message: true goes out as 284, false as 282.
        EXPECT_TRUE(MissionCliSendMapLoaded(true));
        EXPECT_TRUE(MissionCliSendMapLoaded(false));
        EXPECT_TRUE(MissionCliSend305());
        // The way into gameplay after a cinematic is answered.
        MissionCliEnterGameplayAfterCinematic();
    });
    const std::vector<std::string> expected = {"279", "302 48879", "295 1", "297 2", "298 1",
                                               "296", "284",       "282",   "305",   "278"};
    EXPECT_EQ(sent, expected);
    // Without an active entry 298 has nothing to answer.
    context->QueueRemove(7);
    EXPECT_FALSE(MissionCliQueueAnswer298(0));
}

TEST_F(MsCliRequestTest, TakingAPreparedRedirectSends299AndAnsweringOneSends295) {
    CContext* context = MissionClientContext();
    // The fakes live on the stack and only count their releases, so they can still be inspected
    // after the client has let go of them.
    CMsManifestFake pending(u"MapHarbour"), active(u"MapVault");
    const std::vector<std::string> sent = Sent([&] {
        // Without a preparation there is nothing to take.
        EXPECT_FALSE(MissionCliAcceptRedirect());
        context->Join().activeRedirect = {1, &active, 9, 0, 2, 5};
        context->Join().pendingRedirect = {1, &pending, 15, MS_REDIRECT_FLAG_READY, 6, 1};
        EXPECT_TRUE(MissionCliAcceptRedirect());
        // Taking the redirect moves the pending record into the active place: the old preparation
        // is released once, the active map changes from 9 to 15, and the pending record is
        // emptied.
        EXPECT_EQ(active.releases, 1);
        EXPECT_EQ(context->Join().activeRedirect.helper, &pending);
        EXPECT_EQ(MissionCliGetActiveMapId(), 15u);
        EXPECT_EQ(context->Join().pendingRedirect.present, 0u);
        // The fake starts at priority -1, so 4 shows that taking the redirect raised it.
        EXPECT_EQ(pending.priority, 4);
        // The answer clears both records and releases the taken preparation.
        EXPECT_TRUE(MissionCliAnswerRedirect(3));
        // One release in total: the preparation is handed over when taken and let go only once.
        EXPECT_EQ(pending.releases, 1);
        EXPECT_EQ(context->Join().activeRedirect.present, 0u);
    });
    EXPECT_EQ(sent, (std::vector<std::string>{"299", "295 3"}));
}

// Turns each callback into one line, in call order, so a missing, extra or misplaced notification
// fails the comparison. Progress is printed with six decimals: 0.25 becomes "progress 0.250000".
struct CTravelRecorder final : MissionClient::IMissionClientNotify {
    std::vector<std::string> seen;
    void OnTravelTargetCleared() override { seen.push_back("cleared"); }
    void OnTravelProgress(float progress) override { seen.push_back("progress " + std::to_string(progress)); }
    void OnTravelTargetSet() override { seen.push_back("set"); }
};

TEST_F(MsCliRequestTest, TheMissionTravelIsTakenWith295OnlyWhileThereIsOne) {
    CContext* context = MissionClientContext();
    CTravelRecorder recorder;
    ASSERT_TRUE(context->AddNotify(&recorder));
    const std::vector<std::string> sent = Sent([&] {
        context->SetPlayerFlags(context->GetPlayerFlags() | CContext::PLAYER_FLAG_CONNECTED);
        EXPECT_FALSE(MissionCliRequestTravel(1)) << "no travel pending";
        context->SetTravelProgress(0.5f);  // nothing to prepare: no progress
        context->SetTravelTarget(15);
        context->SetTravelTarget(15);  // the same target tells nobody again
        context->SetTravelProgress(0.25f);
        // Progress is brought into the range 0 to 1 before listeners hear of it: not-a-number is
        // told as 0, and 7 as 1.
        context->SetTravelProgress(std::numeric_limits<float>::quiet_NaN());
        context->SetTravelProgress(7.0f);
        EXPECT_EQ(MissionCliGetTravelTarget(), 15u);
        EXPECT_FLOAT_EQ(MissionCliGetTravelProgress(), 1.0f);
        // Another target replaces the first: cleared, then set, progress anew.
        context->SetTravelTarget(16);
        // The return to 0 is not announced: the recorded list has no progress line after the
        // second "set".
        EXPECT_FLOAT_EQ(MissionCliGetTravelProgress(), 0.0f);
        EXPECT_TRUE(MissionCliRequestTravel(1));
        // A new session drops it.
        context->Reset();
        EXPECT_EQ(MissionCliGetTravelTarget(), 0u);
    });
    // The recorder is a local object, so it has to be unregistered before the test ends.
    context->RemoveNotify(&recorder);
    EXPECT_EQ(sent, (std::vector<std::string>{"295 1"}));
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"set", "progress 0.250000", "progress 0.000000",
                                                       "progress 1.000000", "cleared", "set", "cleared"}));
}

TEST_F(MsCliRequestTest, CharacterCreationAndUserRequestsCarryTheirFields) {
    CContext* context = MissionClientContext();
    Guid user = {};
    // Marks the first and last of the 16 bytes, so a shifted or shortened id is noticed.
    reinterpret_cast<uint8_t*>(&user)[0] = 0x5A;
    reinterpret_cast<uint8_t*>(&user)[15] = 0xA5;
    const uint8_t answers[3] = {4, 5, 6};
    // The name has 22 characters, but field 0 holds 20 including the terminator, so 19 should
    // arrive.
    MsCharacterCreate create = {u"Averylongcharactername", {}, 3, 80, 1234, {}, answers, 3};
    create.appearance[0] = 9;
    create.appearance[47] = 7;
    // The last record value, and too large for 16 bits, so it checks both the end of the list and
    // the packing of bigger numbers.
    create.record[23] = 300000;
    const std::vector<MsgPeerMessage> sent = SentTo(m_worldGame, [&] {
        context->Join().redirect.redirectType = MS_REDIRECT_TYPE_CHAR_CREATE;
        context->SetCharacterGuid(user);
        context->SetLanguage(2);
        EXPECT_TRUE(MissionCliSendCharacterCreate(create));
        EXPECT_TRUE(MissionCliSendPlayCharacter());
        EXPECT_TRUE(MissionCliSendUserRequest293(user));
        EXPECT_TRUE(MissionCliSendUserRequest294(user));
        EXPECT_TRUE(MissionCliSend286(u"first", u"second", 4));
        // Refused before anything is sent.
        MsCharacterCreate bad = create;
        bad.profession = 11;
        EXPECT_FALSE(MissionCliSendCharacterCreate(bad));
        // Starts again from the good record, so each refusal has just one wrong field as its
        // cause.
        bad = create;
        bad.level = 255;
        EXPECT_FALSE(MissionCliSendCharacterCreate(bad));
        bad = create;
        // One more than the 32 items the schema allows for the answers.
        bad.answerCount = 33;
        EXPECT_FALSE(MissionCliSendCharacterCreate(bad));
    });
    // Three refused creations add nothing to the five good sends. This must hold before the
    // messages are indexed below.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].id, 280u);
    EXPECT_EQ(sent[0].Text(0), u"Averylongcharactern");  // 19 characters and the terminator
    EXPECT_EQ(sent[0].Bytes(1)[0], 9);
    EXPECT_EQ(sent[0].Bytes(1)[47], 7);
    EXPECT_EQ(sent[0].U(2), 3u);
    EXPECT_EQ(sent[0].U(3), 80u);
    EXPECT_EQ(sent[0].U(4), 1234u);
    EXPECT_EQ(sent[0].fields[5].items.size(), 3u);
    // The record values begin at field 6, so the last of the 24 is field 29.
    EXPECT_EQ(sent[0].U(6 + 23), 300000u);
    EXPECT_EQ(sent[1].id, 292u);
    EXPECT_EQ(sent[2].id, 293u);
    EXPECT_EQ(sent[2].Bytes(0), std::string(reinterpret_cast<const char*>(&user), 16));
    EXPECT_EQ(sent[3].id, 294u);
    EXPECT_EQ(sent[4].id, 286u);
    EXPECT_EQ(sent[4].Text(1), u"second");
    // The caller passes only the two texts and the 4; this 2 is the language set on the context
    // earlier.
    EXPECT_EQ(sent[4].U(2), 2u);
    EXPECT_EQ(sent[4].U(3), 4u);
}

TEST_F(MsCliRequestTest, LanguagesGoOutOnceThePlayerIsConnectedAndTheReportAfterConnectAndMap) {
    CContext* context = MissionClientContext();
    const std::vector<std::string> sent = Sent([&] {
        EXPECT_FALSE(MissionCliSetLanguage(3));  // kept, not sent
        EXPECT_EQ(context->GetLanguage(), 3u);
        context->SetPlayerFlags(context->GetPlayerFlags() | CContext::PLAYER_FLAG_CONNECTED);
        EXPECT_TRUE(MissionCliSetLanguage(2));
        EXPECT_FALSE(MissionCliSetLanguage(6));  // ignored
        EXPECT_EQ(context->GetLanguage(), 2u);
        EXPECT_TRUE(MissionCliSendAudioLanguage(4));
        // The audio language goes out on its own and leaves the context's language at 2.
        EXPECT_EQ(context->GetLanguage(), 2u);
        // The report waits for the connect and the map.
        context->AddContextFlags(CContext::FLAG_NO_LANGUAGE_REPORT | CContext::FLAG_JOIN_DONE);
        // The join is done but the map flag is still missing, so the report is held back; adding
        // that flag is all that changes before the next call succeeds.
        EXPECT_FALSE(MissionCliSendLanguages());
        context->AddContextFlags(CContext::FLAG_MAP_SENT);
        EXPECT_TRUE(MissionCliSendLanguages());
    });
    // The 3 stored before the connect never goes out by itself, and the refused 6 leaves no trace.
    EXPECT_EQ(sent, (std::vector<std::string>{"288 2", "289 4", "277"}));
}

// The senders are called directly here, not inside Sent, and must report failure through their
// return value.
TEST_F(MsCliRequestTest, WithoutAConnectionNothingIsSent) {
    EXPECT_FALSE(MissionCliSend279());
    EXPECT_FALSE(MissionCliAnswerRedirect(1));
}

}  // namespace
