// The mail requests against the loopback game peer: a parcel's read,
// delete, actions, item taking and return; the pickup box; one transaction
// counter for them all; and nothing sent (and no id given) without a game
// connection.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/Mail/Cli/MailCliContext.h"
#include "Vara/Mail/Cli/MailCliMsg.h"
#include "tests/Vara/Mail/Cli/MailTestSupport.h"
#include "tests/Vara/World/Frame/WldRequestTestSupport.h"

namespace {

using MailClient::CParcel;

// Each entry lists the fields the peer decodes for that message id, on top of the game peer's own
// schema. 266 has three numbers and so reads back as "266 4 71 2", while 356 has none and reads
// back as "356".
const MsgPeerSchema& MailPeerSchema() {
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema s = GamePeerSchema();
        const MsgPeerField packed(PEER_PACKED);
        s[259] = {packed};
        s[261] = {packed};
        for (uint32_t id : {260u, 262u, 263u, 264u, 265u})
            s[id] = {packed, packed};
        s[266] = {packed, packed, packed};
        s[356] = {};
        return s;
    }();
    return schema;
}

class MailCliRequestTest : public WorldRequestTest {
protected:
    MailCliRequestTest() : WorldRequestTest(MailPeerSchema()) {}
    void SetUp() override {
        // The comma expression makes this static's initialiser run Register once per process, in
        // the first test's SetUp and ahead of the base SetUp.
        static const bool started = (CMailContextSlot::Register(), true);
        (void)started;
        WorldRequestTest::SetUp();
        MailCliMsgStartup();
        MailClient::MailItem item;
        item.itemId = 70;
        item.count = 1;
        // The order of arrival gives the index TakeItem uses: item 70 is index 0 and item 71 is
        // index 1.
        ASSERT_TRUE(Mail()->IncomingItem(4, item));
        item.itemId = 71;
        ASSERT_TRUE(Mail()->IncomingItem(4, item));
        ASSERT_TRUE(Mail()->IncomingParcelHeader(4, 0, 0, 0, u"Ilsa", u"Hi"));
        // Added last, so nothing told while the parcel is being built reaches the recorder's
        // lines.
        Mail()->AddNotify(&m_recorder);
    }
    void TearDown() override {
        // Reset makes the recorder remove itself (leaveOnReset), so the context keeps no pointer
        // to this fixture's member after the test.
        Mail()->Reset();
        WorldRequestTest::TearDown();
    }
    static MailClient::CContext* Mail() { return MailClientContext(); }

    MailTest::CMailRecorder m_recorder;
};

TEST_F(MailCliRequestTest, AParcelsRequestsShareOneTransactionCounterWithThePickupBox) {
    CParcel* parcel = Mail()->FindParcel(4);
    std::vector<uint32_t> ids;
    const std::vector<std::string> sent = Sent([&] {
        parcel->MarkRead();
        parcel->MarkRead();  // sent again, told once
        ids.push_back(parcel->RequestAction());
        ids.push_back(parcel->TakeItem(1));
        // Index 2 is past the two items, so this answers 0 and uses up no id: the next request
        // gets 3, not 4.
        ids.push_back(parcel->TakeItem(2));  // past the items: nothing
        ids.push_back(Mail()->ParcelAction(4));
        ids.push_back(Mail()->ParcelAction(5));  // not held: nothing
        ids.push_back(parcel->RequestAction263());
        ids.push_back(parcel->RequestAction264());
        ids.push_back(parcel->RequestAction265());
        // TakeItem only asked for item 71. It stays on the parcel until ItemTaken, so the parcel
        // can still be returned here.
        ids.push_back(parcel->ReturnToSender());
        EXPECT_TRUE(Mail()->PickupAll());
        parcel->Delete();
    });
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 0, 3, 0, 4, 5, 6, 7}));
    // The last number of an action, take or return is its transaction id: "266 4 71 2" is parcel
    // 4, item 71, id 2. Read, delete and the pickup box carry none.
    EXPECT_EQ(sent, (std::vector<std::string>{"261 4", "261 4", "260 4 1", "266 4 71 2", "260 4 3", "263 4 4",
                                              "264 4 5", "265 4 6", "262 4 7", "356", "259 4"}));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"read 4", "deleted 4"}));
    EXPECT_TRUE(parcel->IsRead());
    EXPECT_TRUE(parcel->IsDeleted());
}

TEST_F(MailCliRequestTest, WithoutAGameConnectionNothingIsSentAndNoTransactionIdIsGiven) {
    CParcel* parcel = Mail()->FindParcel(4);
    // Not logged in: every request answers 0 and takes no id.
    EXPECT_EQ(parcel->RequestAction(), 0u);
    EXPECT_EQ(parcel->TakeItem(0), 0u);
    EXPECT_EQ(parcel->ReturnToSender(), 0u);
    EXPECT_FALSE(Mail()->PickupAll());
    MailClient::ComposeRecord letter;
    letter.recipient = u"Ilsa";
    EXPECT_EQ(Mail()->SendMail(letter), 0u);
    // Starts at a value other than 0 to show that a refused sale writes 0 through the pointer.
    uint32_t trans = 99;
    EXPECT_FALSE(Mail()->SellItem(nullptr, 1, 1, &trans));
    EXPECT_EQ(trans, 0u);
    // Marking read still marks it for the panels.
    parcel->MarkRead();
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"read 4"});
    // A parcel that can no longer be returned sends nothing either.
    const std::vector<std::string> sent = Sent([&] {
        // Id 1 shows that the refused calls above did not advance the counter.
        EXPECT_EQ(parcel->TakeItem(0), 1u);
        // ItemTaken names the item by its id, not its index. With 70 and 71 both gone the parcel
        // has nothing to return.
        ASSERT_TRUE(Mail()->ItemTaken(4, 70));
        ASSERT_TRUE(Mail()->ItemTaken(4, 71));
        EXPECT_FALSE(parcel->CanReturn());
        EXPECT_EQ(parcel->ReturnToSender(), 0u);
    });
    EXPECT_EQ(sent, std::vector<std::string>{"266 4 70 1"});
}

TEST(MailCliTransaction, TheCounterSkipsZeroAfterTheLargestId) {
    MailClient::CContext context;
    EXPECT_EQ(context.NextTransactionId(), 1u);
    EXPECT_EQ(context.NextTransactionId(), 2u);
    // The set value is the next id handed out. After UINT32_MAX the count would wrap to 0, which
    // the requests answer when nothing was sent, so it goes on at 1.
    context.SetNextTransactionIdForTest(UINT32_MAX);
    EXPECT_EQ(context.NextTransactionId(), UINT32_MAX);
    EXPECT_EQ(context.NextTransactionId(), 1u);
}

}  // namespace
