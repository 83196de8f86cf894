/*
 * Drives the client's transaction manager with a clock set by hand and a sender that records
 * requests instead of sending them. Test objects queue themselves when their watch flags change,
 * Update hands the queued work to the sender, and the tests then compare the recorded requests
 * with the backlog and queue counts. The clock outlives each fixture, so a test has to leave it
 * where the next one starts. The last test works on the id counter alone.
 */
#include "Vara/Portal/Cli/PlCliTransactionMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Vara/Portal/PlAppData.h"

namespace {

// TestClock is passed by address without any context, so the time it returns has to live outside
// the fixture.
uint32_t s_nowMs = 1000;
uint32_t TestClock() { return s_nowMs; }

class CTestSender;

// A portal object as the model makes it: watch counters, a pending-watch
// flag, and a class the test chooses.
class CTestObject final : public IPortalObject {
public:
    CTestObject(CPlCliTransactionMgr* mgr, EPortalObjectType kind, uint32_t watchClass, uint32_t n)
        : m_mgr(mgr), m_kind(kind), m_class(watchClass) {
        m_key.id.data1 = n;
        // The letter repeats every 26 objects and the last character, n itself, keeps the names
        // distinct: n = 1 and n = 27 both give 'B', followed by 1 and 27. The name is a member so
        // that the pointer given to the key stays good for the object's life.
        m_name = u"channel" + std::u16string(1, char16_t(u'A' + n % 26)) + std::u16string(1, char16_t(n));
        m_key.name = m_name.c_str();
    }
    // The links are cleared here because virtual calls made from a base destructor would no longer
    // reach this class's GetRefLinkHead and SetRefLinkHead.
    ~CTestObject() override { ClearRefLinks(); }
    CRefLink* GetRefLinkHead() override { return m_head; }
    void SetRefLinkHead(CRefLink* head) override { m_head = head; }
    void SetPendingWatch() override {
        m_pending = true;
        m_mgr->QueueWatch(this);
    }
    void ClearPendingWatch() override {
        // A clear must follow a set; clearing an object that is not pending fails the test.
        EXPECT_TRUE(m_pending);
        m_pending = false;
    }
    EPortalObjectType GetPortalObjectType() const override { return m_kind; }
    uint32_t GetWatchFlags() const override { return m_watch.GetFlags(); }
    uint32_t GetWatchClass() const override { return m_class; }
    void GetWatchKey(PlWatchKey* out) const override { *out = m_key; }

    void AddWatch(uint32_t flags) {
        const uint32_t before = m_watch.GetFlags();
        m_watch.Add(flags);
        // Adding flags that leave the combined value unchanged does not queue the object again.
        if (m_watch.GetFlags() != before)
            SetPendingWatch();
    }
    bool Pending() const { return m_pending; }

private:
    CPlCliTransactionMgr* m_mgr;
    EPortalObjectType m_kind;
    uint32_t m_class;
    PlWatch m_watch;
    PlWatchKey m_key;
    std::u16string m_name;
    CRefLink* m_head = nullptr;
    bool m_pending = false;
};

// One recorded call. The batch calls carry no transaction id, so their id is 0; the single
// requests have a count of 1.
struct Sent {
    std::string what;
    uint32_t id;
    unsigned count;
    uint32_t flags;
};

class CTestSender final : public IPlCliRequestSender {
public:
    void SendUserWatchBatch(const Guid*, unsigned count, uint32_t flags) override {
        sent.push_back({"users", 0, count, flags});
    }
    void SendChannelWatchBatch(const char16_t* const*, unsigned count, uint32_t flags) override {
        sent.push_back({"channels", 0, count, flags});
    }
    void SendWatch(uint32_t id, EPortalObjectType kind, const PlWatchKey&, uint32_t flags) override {
        sent.push_back({"watch" + std::to_string(kind), id, 1, flags});
    }
    void SendLookupUser(uint32_t id, const char16_t*, const Guid&, uint32_t flags) override {
        sent.push_back({"lookup user", id, 1, flags});
    }
    void SendLookupGroup(uint32_t id, const char16_t*, const Guid&, uint32_t flags) override {
        sent.push_back({"lookup group", id, 1, flags});
    }
    std::vector<Sent> sent;
};

class PortalTransactionMgrTest : public testing::Test {
protected:
    void SetUp() override { s_nowMs = 1000; }
    // The next test's manager reads the clock when its fixture is made,
    // before that SetUp: it must find the clock where every test starts.
    void TearDown() override { s_nowMs = 1000; }
    CTestObject* Make(EPortalObjectType kind, uint32_t watchClass, uint32_t flags) {
        // The number is taken before the vector grows, so m_objects[i] gets the id i + 1.
        m_objects.push_back(std::make_unique<CTestObject>(&m_mgr, kind, watchClass, uint32_t(m_objects.size() + 1)));
        m_objects.back()->AddWatch(flags);
        return m_objects.back().get();
    }

    CPlTransactionIds m_ids;
    CTestSender m_sender;
    CPlCliTransactionMgr m_mgr{&m_ids, &m_sender, &TestClock};
    // Declared last and so destroyed first: the objects unlink while the manager still exists, and
    // the manager goes before the sender and ids it points to.
    std::vector<std::unique_ptr<CTestObject>> m_objects;
};

TEST_F(PortalTransactionMgrTest, AThousandUsersGoOutInTwoBatchesChargedAsTwoRequests) {
    for (int i = 0; i < 1000; ++i)
        Make(PORTAL_OBJECT_TYPE_USER, 0, 0x5);
    m_mgr.Update();
    ASSERT_EQ(m_sender.sent.size(), 2u);
    EXPECT_EQ(m_sender.sent[0].what, "users");
    // All users share flags 0x5, so only the batch limit splits them: 513 in the first and 1000 -
    // 513 = 487 in the second.
    EXPECT_EQ(m_sender.sent[0].count, 513u);
    EXPECT_EQ(m_sender.sent[1].count, 487u);
    EXPECT_EQ(m_sender.sent[0].flags, 0x5u);
    EXPECT_EQ(m_mgr.Backlog(), 2 * CPlCliTransactionMgr::FLOOD_CHARGE_MS);
    EXPECT_EQ(m_mgr.QueuedWatches(), 0u);
    for (const auto& object : m_objects)
        EXPECT_FALSE(object->Pending());
    EXPECT_EQ(m_mgr.OutstandingRequests(), 0u);  // batches are not tracked
}

TEST_F(PortalTransactionMgrTest, BatchesKeepKindsAndFlagsApart) {
    Make(PORTAL_OBJECT_TYPE_USER, 0, 0x1);
    // The channels have watch class 2 and the users class 0, so the order of sending differs from
    // the order of making. The channels share flags 0x1 and merge; the users' flags differ and
    // need a batch each.
    Make(PORTAL_OBJECT_TYPE_CHANNEL, 2, 0x1);
    Make(PORTAL_OBJECT_TYPE_CHANNEL, 2, 0x1);
    Make(PORTAL_OBJECT_TYPE_USER, 0, 0x3);
    m_mgr.Update();
    std::vector<std::string> what;
    std::vector<unsigned> counts;
    for (const Sent& s : m_sender.sent) {
        what.push_back(s.what);
        counts.push_back(s.count);
    }
    // Highest class first: the channels, then the users by descending flags.
    EXPECT_EQ(what, (std::vector<std::string>{"channels", "users", "users"}));
    EXPECT_EQ(counts, (std::vector<unsigned>{2, 1, 1}));
    EXPECT_EQ(m_sender.sent[1].flags, 0x3u);
}

TEST_F(PortalTransactionMgrTest, FloodTimerHoldsFiftyNineThenOneEveryThreeSeconds) {
    for (int i = 0; i < 100; ++i)
        Make(PORTAL_OBJECT_TYPE_GROUP, 7, 0x1);
    m_mgr.Update();
    EXPECT_EQ(m_sender.sent.size(), 59u);
    EXPECT_EQ(m_mgr.OutstandingRequests(), 59u);
    // The refused 60th charge added a quarter: 177,750 ms ahead, so the next frames hold.
    EXPECT_EQ(m_mgr.Backlog(), 59 * 3000u + 750u);
    // Half a second takes 500 ms off the 177,750, which is far from making room for another charge
    // of 3,000.
    s_nowMs += 500;
    m_mgr.Update();
    EXPECT_EQ(m_sender.sent.size(), 59u);
    // Then about one every three seconds (each frame's refused try adds a quarter charge).
    for (int frame = 0; frame < 300; ++frame) {
        s_nowMs += 100;
        m_mgr.Update();
    }
    // The 300 frames of 100 ms make 30 seconds, enough for at most ten charges; the quarters added
    // by refused tries explain the lower bound of seven.
    EXPECT_GE(m_sender.sent.size(), 59u + 7u);
    EXPECT_LE(m_sender.sent.size(), 59u + 10u);
    EXPECT_LT(m_mgr.Backlog(), CPlCliTransactionMgr::FLOOD_MAX_MS);
    // Served groups leave in descending group id order (the end of the queue first).
    EXPECT_FALSE(m_objects[99]->Pending());
    EXPECT_TRUE(m_objects[0]->Pending());
}

TEST_F(PortalTransactionMgrTest, BusyRepliesRetryWithinTheRangeOrDrop) {
    CTestObject* leader = Make(PORTAL_OBJECT_TYPE_LEADER, 5, 0xFF);
    m_mgr.Update();
    ASSERT_EQ(m_sender.sent.size(), 1u);
    const uint32_t first = m_sender.sent[0].id;
    // Range 0 and 0: the object is dropped.
    EXPECT_TRUE(m_mgr.OnReply(first, PL_REPLY_BUSY));
    EXPECT_FALSE(m_mgr.OnReply(first, PL_REPLY_BUSY));  // the id is gone
    s_nowMs += 60000;
    m_mgr.Update();
    EXPECT_EQ(m_sender.sent.size(), 1u);

    m_mgr.SetRetryRange(2, 5);
    // The dropped leader still has its flags, so AddWatch with 0xFF would change nothing; it has
    // to be queued directly.
    leader->SetPendingWatch();
    m_mgr.Update();
    ASSERT_EQ(m_sender.sent.size(), 2u);
    const uint32_t busyAt = s_nowMs;
    EXPECT_TRUE(m_mgr.OnReply(m_sender.sent[1].id, PL_REPLY_BUSY));
    // Gives up just after six seconds, one past the range, so that a missing retry fails the test
    // instead of looping forever.
    while (m_sender.sent.size() == 2 && s_nowMs - busyAt <= 6000) {
        s_nowMs += 100;
        m_mgr.Update();
    }
    ASSERT_EQ(m_sender.sent.size(), 3u);
    EXPECT_GE(s_nowMs - busyAt, 2000u);
    EXPECT_LE(s_nowMs - busyAt, 5000u);
    EXPECT_EQ(m_sender.sent[2].what, "watch2");
}

TEST_F(PortalTransactionMgrTest, LookupsOfOneKeyMergeTheirFlags) {
    const Guid none = {};
    const uint32_t a = m_mgr.LookupGroup(u"Night Watch", none, 0x1);
    // Same kind and same key: the call returns the waiting lookup's id and 0x1 | 0x4 becomes 0x5.
    // The user lookup of the same name stays separate.
    const uint32_t b = m_mgr.LookupGroup(u"Night Watch", none, 0x4);
    const uint32_t c = m_mgr.LookupUser(u"Night Watch", none, 0x4);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    m_mgr.Update();
    ASSERT_EQ(m_sender.sent.size(), 2u);
    EXPECT_EQ(m_sender.sent[0].what, "lookup group");
    EXPECT_EQ(m_sender.sent[0].flags, 0x5u);
    EXPECT_EQ(m_mgr.QueuedLookups(), 0u);
}

TEST_F(PortalTransactionMgrTest, ObjectsDestroyedWhileQueuedLeaveTheQueue) {
    CTestObject* user = Make(PORTAL_OBJECT_TYPE_USER, 11, 0x1);
    user->AddWatch(0x2);  // a second change: still one entry
    EXPECT_EQ(m_mgr.QueuedWatches(), 1u);
    m_objects.clear();
    m_mgr.Update();
    EXPECT_TRUE(m_sender.sent.empty());
    EXPECT_EQ(m_mgr.QueuedWatches(), 0u);
}

TEST(PortalTransactionIds, ResetMakesEarlierIdsStaleWithoutReusingThem) {
    CPlTransactionIds ids;
    const uint32_t before = ids.Next();
    EXPECT_TRUE(ids.IsCurrent(before));
    ids.Reset();
    EXPECT_FALSE(ids.IsCurrent(before));
    const uint32_t after = ids.Next();
    EXPECT_NE(after, before);
    EXPECT_TRUE(ids.IsCurrent(after));
    EXPECT_FALSE(ids.IsCurrent(after + 1));  // not issued yet
    EXPECT_FALSE(ids.IsCurrent(0));

    // Ids keep 29 bits and skip 0 when they wrap; the window of current ids wraps with them.
    CPlTransactionIds wrapping(CPlTransactionIds::ID_MASK - 1);
    EXPECT_EQ(wrapping.Next(), CPlTransactionIds::ID_MASK);
    EXPECT_EQ(wrapping.Next(), 1u);
    EXPECT_TRUE(wrapping.IsCurrent(1));
    EXPECT_TRUE(wrapping.IsCurrent(CPlTransactionIds::ID_MASK));
    EXPECT_FALSE(wrapping.IsCurrent(CPlTransactionIds::ID_MASK - 1));
    EXPECT_FALSE(wrapping.IsCurrent(2));
}

}  // namespace
