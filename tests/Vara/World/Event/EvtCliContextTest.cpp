// The world-event context through its server messages: events in key order,
// flags and the flag byte, objectives and the sub-event index (also after a
// removal), rewards, chat notices, effects, icons, the map text and reset.

#include <gtest/gtest.h>

#include <map>

#include "Engine/Text/TextApi.h"
#include "Vara/World/Event/EvtCliContext.h"
#include "Vara/World/Event/EvtCliMsg.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using CWorldEvent = EventClient::CEvent;
using EventClient::CEventRewards;
using EventClient::IEventBroadcastNotify;
using EventClient::IObjective;
using EventClient::IObjectiveListener;

using Lines = std::vector<std::string>;

// Turns each callback into one line of text, so a test can compare both the notices and their
// order with a single list. Take() hands over the lines gathered so far, and tests call it to
// discard the notices of their preparation before the step they check.
class CEventRecorder : public IEventBroadcastNotify, public CTestLines {
public:
    void OnEventActivated(uint32_t key) override { Line("activated", key); }
    void OnEventRewards(uint32_t key, const CEventRewards& r) override {
        std::string text = "rewards " + std::to_string(key) + " value " + std::to_string(r.value);
        // A question mark after the id shows that the reward carries no definition pointer for it.
        // Currency 3 with a definition and amount 1000 gives "c3x1000", while currency 9 without
        // one gives "c9?x500".
        for (unsigned i = 0; i < r.currencies.Count(); ++i)
            text += " c" + std::to_string(r.currencies[i].currencyId) + (r.currencies[i].currencyDef ? "" : "?") +
                    "x" + std::to_string(r.currencies[i].amount);
        for (unsigned i = 0; i < r.items.Count(); ++i)
            text += " i" + std::to_string(r.items[i].itemId) + (r.items[i].itemDef ? "" : "?") + "x" +
                    std::to_string(r.items[i].count);
        lines.push_back(text + " a" + std::to_string(r.byteA) + " b" + std::to_string(r.byteB));
    }
    void OnEventsReset() override {
        lines.push_back("reset");
        // Leaving from inside the callback is what lets Reset finish, since it asserts that its
        // notifier is empty. The death test switches this off to provoke that assertion.
        if (leaveOnReset)
            EventClientContext()->UnregisterNotify(this);
    }
    void OnEventEnded(uint32_t key, uint8_t result) override {
        lines.push_back("ended " + std::to_string(key) + " result " + std::to_string(result));
    }
    void OnEventFlag8Set(uint32_t key) override { Line("flag8-set", key); }
    void OnEventFlag10Set(uint32_t key) override { Line("flag10-set", key); }
    void OnEventChanged(uint32_t key) override { Line("changed", key); }
    void OnEventAdded(uint32_t key) override { Line("added", key); }
    void OnEventFlag8Cleared(uint32_t key) override { Line("flag8-cleared", key); }
    void OnEventServerByte(uint32_t key) override { Line("server-byte", key); }
    void OnEventShortText(uint32_t key) override { Line("short-text", key); }
    void OnEventTextParam(uint32_t key) override { Line("text-param", key); }
    void OnEventObjectiveAdded(uint32_t key, uint32_t id) override {
        lines.push_back("objective-added " + std::to_string(key) + " " + std::to_string(id));
    }
    void OnEventObjectiveChanged(uint32_t key, uint32_t id) override {
        lines.push_back("objective-changed " + std::to_string(key) + " " + std::to_string(id));
    }
    void OnEventFlagByteRaised(uint32_t key) override { Line("flag-byte-raised", key); }
    void OnEventChatNotice(uint32_t key, uint8_t notice) override {
        lines.push_back("chat-notice " + std::to_string(key) + " " + std::to_string(notice));
    }
    // Unlike the other event callbacks this one receives the event itself, so the key is read from
    // it while the call runs.
    void OnEventFlagByteChanged(CWorldEvent* event, uint32_t from, uint32_t to) override {
        lines.push_back("flag-byte " + std::to_string(event->GetEventKey()) + " " + std::to_string(from) + "->" +
                        std::to_string(to));
    }
    void OnMapTextChanged() override { lines.push_back("map-text"); }

    bool leaveOnReset = true;

private:
    void Line(const char* what, uint32_t key) { lines.push_back(std::string(what) + " " + std::to_string(key)); }
};

// Stands in for an objective and logs what the event asks of it. The keys are the events that a
// group objective names as its sub-events. Tests call the stored listener directly to play the
// part of an objective that changes or goes away.
class CFakeObjective : public IObjective {
public:
    CFakeObjective(uint32_t id, uint32_t type, std::vector<uint32_t> keys = {})
        : m_id(id), m_type(type), m_keys(std::move(keys)) {}
    uint32_t GetId() const override { return m_id; }
    uint32_t GetType() const override { return m_type; }
    unsigned GetEventKeyCount() const override { return static_cast<unsigned>(m_keys.size()); }
    // The index is not checked, so callers must stay below GetEventKeyCount().
    uint32_t GetEventKey(unsigned index) const override { return m_keys[index]; }
    void Start() override { calls.push_back("start"); }
    void SetValue(uint32_t value) override { calls.push_back("value " + std::to_string(value)); }
    // There is a single slot: when two events share an objective, the later one overwrites the
    // earlier.
    void AddListener(IObjectiveListener* l) override { listener = l; }
    // Clears the slot only if it still holds the listener that leaves, so an event that was
    // overwritten by a later one cannot detach its successor.
    void RemoveListener(IObjectiveListener* l) override {
        if (listener == l)
            listener = nullptr;
    }
    IObjectiveListener* listener = nullptr;
    Lines calls;

private:
    uint32_t m_id, m_type;
    std::vector<uint32_t> m_keys;
};

// Supplies what the context asks of its surroundings and logs the calls about sounds and markers.
// Objectives and marker icons come from maps the test fills beforehand, and an id that is not in
// them yields null.
class CFakeHost : public EventClient::IEventHost {
public:
    IObjective* FindObjective(uint32_t id) override {
        auto it = objectives.find(id);
        return it == objectives.end() ? nullptr : it->second;
    }
    // Hands out at most two sounds, fewer if max is smaller, and returns how many it wrote. The
    // ids are derived from the effect, so effect 4 gives sounds 40 and 41 and a later "stop 41"
    // can be traced back to it.
    unsigned StartEffectSounds(uint32_t effectId, uint64_t* sounds, unsigned max) override {
        calls.push_back("start effect " + std::to_string(effectId));
        unsigned n = 0;
        for (; n < 2 && n < max; ++n)
            sounds[n] = effectId * 10 + n;
        return n;
    }
    void StopSound(uint64_t sound) override { calls.push_back("stop " + std::to_string(sound)); }
    void AddChatLine(TextCoded text, uint32_t category) override {
        // The text is copied into a string of its own, so the check after the message does not
        // depend on how long the caller keeps it.
        chat.push_back({std::u16string(text.words), category});
    }
    const char16_t* FindEventMarkerIcon(uint32_t key) override {
        auto it = markerIcons.find(key);
        // The pointer leads into the string held by the map and is good only until that entry is
        // changed or erased.
        return it == markerIcons.end() ? nullptr : it->second.c_str();
    }
    void WatchMarkers(CWorldEvent* event, bool watch) override {
        calls.push_back(std::string(watch ? "watch " : "unwatch ") + std::to_string(event->GetEventKey()));
    }

    std::map<uint32_t, IObjective*> objectives;
    std::map<uint32_t, std::u16string> markerIcons;
    std::vector<std::pair<std::u16string, uint32_t>> chat;
    Lines calls;
};

// Runs the thread's event context against the fake host and the recorder. The static helpers build
// the raw server messages, which can be joined with + and passed to one Feed call to be handled in
// sequence.
class EvtCliContextTest : public WorldContextTest {
protected:
    // The pack defines just currency 3 and item 77, which is why the reward test sees definitions
    // for these two and none for 9 and 78. Host and recorder are attached after loading, so
    // nothing from the load reaches the recorder.
    void SetUp() override {
        WorldContextTest::SetUp();
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(12);
        pack.SetStandardTypeInfo(25);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        const Guid coin = MakeGuid(3), sword = MakeGuid(77);
        pack.AddStandardRecord(12, global, &coin, 0, 3, u"Coin", nullptr);
        pack.AddStandardRecord(25, global, &sword, 0, 77, u"Sword", nullptr);
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        Context()->SetHost(&m_host);
        Context()->RegisterNotify(&m_recorder);
    }
    void TearDown() override {
        // The tests' objectives are gone by now: the events must not reach them.
        m_host.objectives.clear();
        // A test that reset the context has already lost the recorder through OnEventsReset, hence
        // the question first. It must be gone before the Reset below, because with leaveOnReset
        // off it would stay registered and trip the assertion.
        if (Context()->IsRegistered(&m_recorder))
            Context()->UnregisterNotify(&m_recorder);
        Context()->Reset();
        // The context outlives the fixture that owns the host, so it must not keep the pointer.
        Context()->SetHost(nullptr);
        WorldContextTest::TearDown();
    }
    static EventClient::CContext* Context() { return EventClientContext(); }

    static std::u16string Coded(uint32_t textId) { return TextEncodeStr(textId).words; }
    // Builds message 591, which creates an event. The fields must be written in this order: key,
    // name, second text, server byte, creation flags and icon file id. The texts and the byte 7
    // that stay fixed here are read back in the first test.
    static std::string Add(uint32_t key, uint16_t flags = 0, uint32_t iconFileId = 0,
                           const std::u16string& name = {}) {
        return MsgPeerWriter(591).Packed(key).String(name).String(u"second").Byte(7).Word(flags).Packed(iconFileId);
    }
    static std::string Key(uint16_t id, uint32_t key) { return MsgPeerWriter(id).Packed(key); }
    static std::string KeyValue(uint16_t id, uint32_t key, uint32_t value) {
        return MsgPeerWriter(id).Packed(key).Packed(value);
    }
    static std::string KeyByte(uint16_t id, uint32_t key, uint8_t value) {
        return MsgPeerWriter(id).Packed(key).Byte(value);
    }
    // Message 588 ends an event. The result goes to the listeners, and a nonzero remove byte also
    // takes the event out of the context.
    static std::string End(uint32_t key, uint8_t result, uint8_t remove) {
        return MsgPeerWriter(588).Packed(key).Byte(result).Byte(remove);
    }
    // Walks the context with a cursor that starts at 0 and is moved on by each GetNextEvent call
    // until that returns null, so the result shows the context's own order.
    std::vector<uint32_t> Keys() const {
        std::vector<uint32_t> keys;
        uint32_t cursor = 0;
        while (CWorldEvent* event = Context()->GetNextEvent(&cursor))
            keys.push_back(event->GetEventKey());
        return keys;
    }

    CFakeHost m_host;
    CEventRecorder m_recorder;
};

TEST_F(EvtCliContextTest, EventsAreKeptInKeyOrderAndARemovedEventStaysValidForItsHolder) {
    ASSERT_TRUE(Feed(Add(30) + Add(10) + Add(20)));
    EXPECT_EQ(Keys(), (std::vector<uint32_t>{10, 20, 30}));
    // The notices follow the order of arrival, 30, 10, 20, although the walk is sorted by key.
    EXPECT_EQ(m_recorder.Take(), (Lines{"added 30", "added 10", "added 20"}));
    // With three events the positions are 0 to 2, so 3 is the first one past the end. The call
    // returns null and leaves the cursor where it was.
    uint32_t cursor = 3;
    EXPECT_EQ(Context()->GetNextEvent(&cursor), nullptr);
    EXPECT_EQ(cursor, 3u);

    CWorldEvent* held = Context()->FindEvent(20);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetServerByte(), 7u);
    EXPECT_EQ(std::u16string(held->GetSecondText()), u"second");
    EXPECT_EQ(held->GetShortText(), nullptr);
    // FindEvent gives no reference of its own, so a holder must take one before the event can be
    // removed. After the removal the context's reference is gone and the count is down to this
    // one.
    held->AddRef();
    ASSERT_TRUE(Feed(KeyValue(586, 20, 5) + End(20, 2, 1)));
    EXPECT_EQ(m_recorder.Take(), (Lines{"activated 20", "ended 20 result 2"}));
    EXPECT_EQ(Context()->FindEvent(20), nullptr);
    EXPECT_EQ(Keys(), (std::vector<uint32_t>{10, 30}));
    // The event was activated in the same feed and then ended, so this shows that the end also
    // clears the active state of an event that someone still holds.
    EXPECT_FALSE(held->IsActive());
    EXPECT_EQ(held->GetRefCount(), 1u);
    // This is the last reference, so held must not be used after it.
    held->Release();

    // An end without the remove flag keeps the event.
    ASSERT_TRUE(Feed(End(10, 0, 0) + End(30, 0, 1) + End(10, 0, 1)));
    EXPECT_TRUE(Keys().empty());
    cursor = 0;
    EXPECT_EQ(Context()->GetNextEvent(&cursor), nullptr);
}

TEST_F(EvtCliContextTest, ADuplicateKeyIsLoggedAndTheNewEventIsFound) {
    ASSERT_TRUE(Feed(Add(5, 0, 0, Coded(100))));
    // No reference is needed here, since the second add leaves the first event in the context and
    // the pointer stays valid.
    CWorldEvent* old = Context()->FindEvent(5);
    m_log.Take();
    ASSERT_TRUE(Feed(Add(5, 0, 0, Coded(200))));
    bool logged = false;
    for (const std::string& line : m_log.Take())
        logged |= line.find("added multiple times to an event group") != std::string::npos;
    EXPECT_TRUE(logged);
    // The second add does not replace the first: both events stay and the lookup prefers the newer
    // one.
    EXPECT_EQ(Context()->GetEventCount(), 2u);
    EXPECT_NE(Context()->FindEvent(5), old);
    // The end message goes through the same key, so it removes the newer event and the older one
    // is found again.
    ASSERT_TRUE(Feed(End(5, 0, 1)));
    EXPECT_EQ(Context()->FindEvent(5), old);
}

TEST_F(EvtCliContextTest, FlagsAndTheFlagByteFollowTheirMessages) {
    // The creation word is not taken over bit for bit. Of 0x186A the event shows 0x8E2: 0x8 and
    // 0x1000 do not come through, and 0x80 is there although it was not sent.
    ASSERT_TRUE(Feed(Add(9, 0x2 | 0x8 | 0x20 | 0x40 | 0x800 | 0x1000)));
    CWorldEvent* event = Context()->FindEvent(9);
    // The bit for the marker context registration is masked out, so the comparison does not depend
    // on it.
    EXPECT_EQ(event->GetFlags() & ~EventClient::EVENT_MARKER_CONTEXT_REGISTERED, 0x2u | 0x20 | 0x40 | 0x80 | 0x800);
    m_recorder.Take();
    // 589 raises the byte; 600 on a byte already 1 notifies but changes nothing.
    ASSERT_TRUE(Feed(Key(589, 9) + Key(600, 9) + KeyByte(604, 9, 4) + KeyByte(594, 9, 0)));
    // A change of the byte is reported before the flag notice of the same message: 589 gives
    // "0->1" and then "flag8-set". Message 600 finds the byte at 1 and so adds only
    // "flag-byte-raised", and 594 with 0 reports "4->0" before "flag8-cleared".
    EXPECT_EQ(m_recorder.Take(), (Lines{"flag-byte 9 0->1", "flag8-set 9", "flag-byte-raised 9", "flag-byte 9 1->4",
                                        "flag-byte 9 4->0", "flag8-cleared 9"}));
    EXPECT_FALSE(event->HasFlag08());
    ASSERT_TRUE(Feed(Key(590, 9) + Key(593, 9) + KeyByte(596, 9, 44)));
    EXPECT_TRUE(event->HasFlag10());
    EXPECT_TRUE(event->HasFlag100());
    EXPECT_EQ(event->GetServerByte(), 44u);
    // Message 595 takes back the flag that 590 set, and 603 sets a byte of the context, which is
    // separate from the event's own 44. Neither has a notice, nor has 593 above, so the six
    // messages leave only three lines.
    ASSERT_TRUE(Feed(Key(595, 9) + MsgPeerWriter(597).Packed(9).String(u"1:23").Bytes() + MsgPeerWriter(603).Byte(3).Bytes()));
    EXPECT_FALSE(event->HasFlag10());
    EXPECT_EQ(std::u16string(event->GetShortText()), u"1:23");
    EXPECT_EQ(Context()->GetServerByte(), 3u);
    EXPECT_EQ(m_recorder.Take(), (Lines{"flag10-set 9", "server-byte 9", "short-text 9"}));
    // Activation clears the byte without telling anyone.
    ASSERT_TRUE(Feed(KeyByte(604, 9, 1)));
    m_recorder.Take();
    ASSERT_TRUE(Feed(KeyValue(586, 9, 0)));
    EXPECT_EQ(event->GetFlagByte(), 0u);
    EXPECT_EQ(m_recorder.Take(), (Lines{"activated 9"}));
}

// Which messages report a key without event and which ignore it quietly.
TEST_F(EvtCliContextTest, MessagesForAMissingEventAreDroppedOrIgnoredAsEachMeans) {
    // The smallest valid rewards message: key 1, value 0, no currencies, no items and the two
    // closing bytes.
    const std::string rewards = MsgPeerWriter(587).Packed(1).Packed(0).Byte(0).Byte(0).Byte(0).Byte(0);
    // Each pair holds a message for key 1 and the number of drops it must cause: 1 where a missing
    // event is reported, 0 where the message passes quietly.
    const std::vector<std::pair<std::string, uint32_t>> cases = {
        {KeyValue(584, 1, 2), 1}, {Key(585, 1), 1},        {KeyValue(586, 1, 0), 1}, {rewards, 0},
        {End(1, 0, 1), 1},        {Key(589, 1), 1},        {Key(590, 1), 1},         {Key(592, 1), 0},
        {Key(593, 1), 0},         {KeyByte(594, 1, 1), 1}, {Key(595, 1), 1},         {KeyByte(596, 1, 1), 1},
        {MsgPeerWriter(597).Packed(1).String(u"x"), 1},     {MsgPeerWriter(598).Packed(1).Byte(0).String(u""), 1},
        {KeyValue(599, 1, 3), 1}, {Key(600, 1), 1},        {KeyByte(601, 1, 1), 0},  {KeyByte(604, 1, 1), 0},
    };
    // Event 2 exists, so the lookups run in a context that has events and must still not hit a
    // wrong one.
    ASSERT_TRUE(Feed(Add(2)));
    m_recorder.Take();
    for (const auto& [message, drops] : cases) {
        // A structured binding cannot be captured by a lambda in C++17, so the lambda uses this
        // ordinary reference instead.
        const std::string& sent = message;
        // The first two bytes hold the message id, low byte first, and are put together again to
        // name the failing case. The low bytes here run from 0x48 to 0x5C, so a signed char does
        // no harm.
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(sent)); }), drops) << uint16_t(sent[0] | sent[1] << 8);
    }
    EXPECT_TRUE(m_recorder.Take().empty());
    EXPECT_TRUE(m_host.chat.empty());
}

TEST_F(EvtCliContextTest, TheSubEventIndexListsGroupOwnersAndForgetsThemWhenTheyGo) {
    // Objective 100 names events 5 and 6, 102 names only 6, and 101 has another type and names
    // none.
    CFakeObjective group(100, IObjective::TYPE_GROUP, {5, 6}), other(101, 3), group2(102, 11, {6});
    m_host.objectives = {{100, &group}, {101, &other}, {102, &group2}};
    // Event 1 owns a group (creation flag 0x40); event 2 lists the same
    // objectives but owns none; event 3 owns another group naming 6.
    ASSERT_TRUE(Feed(Add(1, 0x40) + Add(2) + Add(3, 0x40) + Add(5) + Add(6)));
    ASSERT_TRUE(Feed(Key(592, 1)));  // before any objective: nothing
    EXPECT_EQ(Context()->FindSubEventOwners(5), nullptr);
    // The objectives are assigned before 592 is sent for each event, since 592 works on the
    // objectives the event has by then, as the fruitless 592 above shows.
    ASSERT_TRUE(Feed(KeyValue(599, 1, 100) + KeyValue(599, 1, 101) + KeyValue(599, 2, 100) +
                     KeyValue(599, 3, 102) + Key(592, 1) + Key(592, 2) + Key(592, 3)));
    CWorldEvent* owner = Context()->FindEvent(1);
    ASSERT_NE(Context()->FindSubEventOwners(5), nullptr);
    // Events 1 and 2 both list objective 100, yet only event 1 counts, because event 2 was created
    // without 0x40. Key 6 gets two owners: event 1 through 100 and event 3 through 102.
    EXPECT_EQ(Context()->FindSubEventOwners(5)->Count(), 1u);
    EXPECT_EQ((*Context()->FindSubEventOwners(5))[0], owner);
    EXPECT_EQ(Context()->FindSubEventOwners(6)->Count(), 2u);
    // An event that some owner names as a sub-event is not top level. Event 2 is named by no
    // group, so it remains top level although it owns nothing.
    EXPECT_FALSE(Context()->FindEvent(5)->IsTopLevel());
    EXPECT_TRUE(Context()->FindEvent(2)->IsTopLevel());

    // The owner goes: no entry hands it out any more.
    ASSERT_TRUE(Feed(End(1, 0, 1)));
    // When its last owner goes, a key has no list at all, so callers must test for null and not
    // for a count of 0. Key 6 keeps its list with event 3.
    EXPECT_EQ(Context()->FindSubEventOwners(5), nullptr);
    ASSERT_NE(Context()->FindSubEventOwners(6), nullptr);
    EXPECT_EQ(Context()->FindSubEventOwners(6)->Count(), 1u);
    EXPECT_EQ((*Context()->FindSubEventOwners(6))[0], Context()->FindEvent(3));
    EXPECT_TRUE(Context()->FindEvent(5)->IsTopLevel());
    // Checked on 101 because only event 1 had it. Objective 100 was also given to event 2, which
    // took over its single listener slot.
    EXPECT_EQ(other.listener, nullptr);  // the removed event left its objective
}

TEST_F(EvtCliContextTest, ObjectivesStartWithTheEventAndReportChangesAndRemovals) {
    CFakeObjective a(1, 2), b(2, 2), c(3, 2);
    m_host.objectives = {{1, &a}, {2, &b}, {3, &c}};
    ASSERT_TRUE(Feed(Add(8) + KeyValue(599, 8, 1) + KeyValue(599, 8, 2) + KeyValue(599, 8, 3) +
                     KeyValue(599, 8, 99) + KeyValue(586, 8, 12)));
    CWorldEvent* event = Context()->FindEvent(8);
    // Objective 99 is unknown to the host, yet its id is kept and counted with the others.
    EXPECT_EQ(event->GetObjectiveCount(), 4u);
    // Activation first starts the objective and then passes on the value of message 586, here 12.
    EXPECT_EQ(a.calls, (Lines{"start", "value 12"}));
    ASSERT_NE(b.listener, nullptr);
    m_recorder.Take();
    b.listener->OnObjectiveChanged(&b);
    EXPECT_EQ(m_recorder.Take(), (Lines{"objective-changed 8 2"}));
    // Removing the first of four moves the last id into its place.
    a.listener->OnObjectiveRemoved(&a);
    EXPECT_EQ(a.listener, nullptr);
    ASSERT_EQ(event->GetObjectiveCount(), 3u);
    // The ids 1, 2, 3, 99 become 99, 2, 3: the last fills the gap and the rest keep their places.
    // An index taken before a removal may therefore name another objective afterwards.
    EXPECT_EQ(event->GetObjectiveId(0), 99u);
    EXPECT_EQ(event->GetObjectiveId(2), 3u);
}

TEST_F(EvtCliContextTest, RewardsAndChatNoticesReachTheListenersAndTheChat) {
    ASSERT_TRUE(Feed(Add(4, 0, 0, Coded(300))));
    m_recorder.Take();
    // After key 4 and value 250 come two currencies as id byte and packed amount, then two items
    // as packed id and count byte, then the two closing bytes 1 and 6.
    const std::string rewards = MsgPeerWriter(587).Packed(4).Packed(250).Byte(2).Byte(3).Packed(1000).Byte(9).Packed(
                                    500).Byte(2).Packed(77).Byte(2).Packed(78).Byte(1).Byte(1).Byte(6);
    const std::string empty = MsgPeerWriter(587).Packed(4).Packed(0).Byte(0).Byte(0).Byte(0).Byte(0);
    ASSERT_TRUE(Feed(rewards + empty + KeyByte(601, 4, 0) + KeyByte(601, 4, 3)));
    // The second line has no currencies or items, so nothing of the first rewards message is
    // carried over into the next.
    EXPECT_EQ(m_recorder.Take(), (Lines{"rewards 4 value 250 c3x1000 c9?x500 i77x2 i78?x1 a1 b6",
                                        "rewards 4 value 0 a0 b0", "chat-notice 4 0", "chat-notice 4 3"}));
    EXPECT_EQ(Context()->FindEvent(4)->GetChatNoticeByte(), 3u);
    // Both notices reach the listeners, but only one of them writes to the chat. The event keeps
    // the byte that came last, 3.
    ASSERT_EQ(m_host.chat.size(), 1u);
    EXPECT_EQ(m_host.chat[0].second, EVT_CHAT_NOTICE_CATEGORY);
    // The chat line is a fixed text with the event's own name as its coded parameter. The string
    // from Coded(300) is a temporary that lives until the end of this statement, so it has to be
    // encoded within it.
    const std::u16string expected =
        TextEncodeStrWithParams(EVT_CHAT_NOTICE_TEXT, {TextParam::Coded(13, TextCoded(Coded(300).c_str()))}).words;
    EXPECT_EQ(m_host.chat[0].first, expected);
}

TEST_F(EvtCliContextTest, TheDisplayNameIsRenderedFromTheTemplateAndBadTextIsDropped) {
    const std::u16string name = Coded(400);
    ASSERT_TRUE(Feed(Add(3, 0, 0, name)));
    CWorldEvent* event = Context()->FindEvent(3);
    // As long as no parameter has come, the name is shown as it was sent.
    EXPECT_EQ(std::u16string(event->GetDisplayName()), name);
    const std::u16string first = Coded(11), second = Coded(12);
    ASSERT_TRUE(Feed(MsgPeerWriter(598).Packed(3).Byte(2).String(first).Bytes() +
                     MsgPeerWriter(598).Packed(3).Byte(2).String(second).Bytes()));
    // Index i of message 598 fills text parameter 13 + i, so index 2 becomes 15. The second text
    // sent for an index replaces the first, and parameters that never came are left out of the
    // rendering.
    const TextParam param = TextParam::Coded(13 + 2, TextCoded(second.c_str()));
    const std::u16string rendered = TextEncodeCodedWithParamArray(TextCoded(name.c_str()), &param, 1).words;
    EXPECT_EQ(std::u16string(event->GetDisplayName()), rendered);
    EXPECT_EQ(std::u16string(event->GetTextParam(0)), u"");
    m_recorder.Take();
    // An index past the six parameters, text that is no coded text and a
    // name template that is none are dropped.
    EXPECT_EQ(DropsDuring([&] {
                  // The valid indices are 0 to 5, so 6 is the first one outside. All three
                  // messages go in one feed, which still succeeds: a dropped message does not hold
                  // up those behind it.
                  EXPECT_TRUE(Feed(MsgPeerWriter(598).Packed(3).Byte(6).String(first).Bytes() +
                                   MsgPeerWriter(598).Packed(3).Byte(1).String(u"\x01").Bytes() + Add(50, 0, 0, u"\x01")));
              }),
              3u);
    EXPECT_TRUE(m_recorder.Take().empty());
    // The bad name stops the whole creation, so no event without a name is left behind.
    EXPECT_EQ(Context()->FindEvent(50), nullptr);
}

TEST_F(EvtCliContextTest, EffectsStartOnceUntilTheyAreStopped) {
    ASSERT_TRUE(Feed(Add(6) + KeyValue(584, 6, 4) + KeyValue(584, 6, 5)));
    CWorldEvent* event = Context()->FindEvent(6);
    // The sounds of effect 4 are still running, so the request for effect 5 is ignored; the log
    // below has no start between "start effect 4" and its stops.
    EXPECT_EQ(event->GetEffectSoundCount(), 2u);
    // After 585 has stopped sounds 40 and 41, effect 5 may start. The end message stops 50 and 51
    // as well, but without the remove byte, so the event pointer is still valid for the last
    // check.
    ASSERT_TRUE(Feed(Key(585, 6) + KeyValue(584, 6, 5) + End(6, 0, 0)));
    // The log begins with "watch 6" because the event was created with neither an icon file id nor
    // a marker icon.
    EXPECT_EQ(m_host.calls, (Lines{"watch 6", "start effect 4", "stop 40", "stop 41", "start effect 5", "stop 50",
                                   "stop 51"}));
    EXPECT_EQ(event->GetEffectSoundCount(), 0u);
}

TEST_F(EvtCliContextTest, TheIconComesFromTheFileIdElseFromAMarkerAndIsResolvedOnce) {
    // The icon must be known before the events are added: event 12 finds it on creation and so
    // never needs to watch the markers.
    m_host.markerIcons[12] = u"marker.tex";
    ASSERT_TRUE(Feed(Add(11, 0, 0x10203) + Add(12) + Add(13)));
    EXPECT_EQ(std::u16string(Context()->FindEvent(11)->GetIconFileName()), Name(0x10203));
    EXPECT_EQ(std::u16string(Context()->FindEvent(12)->GetIconFileName()), u"marker.tex");
    CWorldEvent* waiting = Context()->FindEvent(13);
    EXPECT_EQ(waiting->GetIconFileName(), nullptr);
    // Only event 13 found no icon from either source, so it alone waits for a marker.
    EXPECT_EQ(m_host.calls, (Lines{"watch 13"}));
    m_recorder.Take();
    waiting->OnMarkerIcon(u"late.tex");
    // The first icon settled the matter and ended the watch, so this one changes nothing and sends
    // no second "changed".
    waiting->OnMarkerIcon(u"later.tex");
    EXPECT_EQ(std::u16string(waiting->GetIconFileName()), u"late.tex");
    EXPECT_EQ(m_recorder.Take(), (Lines{"changed 13"}));
    EXPECT_EQ(m_host.calls, (Lines{"watch 13", "unwatch 13"}));
}

TEST_F(EvtCliContextTest, TheMapTextMarksInactiveDungeonEventsOnAMapWithoutTheFlag) {
    // One event for each case: 1 has flag 0x2 and is inactive, 2 has it but is activated, and 3
    // lacks it. Only event 1 may be marked by the map text.
    ASSERT_TRUE(Feed(Add(1, 0x2) + Add(2, 0x2) + Add(3) + KeyValue(586, 2, 0)));
    m_recorder.Take();
    ASSERT_TRUE(Feed(MsgPeerWriter(602).String(u"ABCDEFG")));
    EXPECT_EQ(std::u16string(Context()->GetMapText()), u"ABCDEFG");
    EXPECT_TRUE(Context()->FindEvent(1)->HasFlag04());
    EXPECT_FALSE(Context()->FindEvent(2)->HasFlag04());
    EXPECT_FALSE(Context()->FindEvent(3)->HasFlag04());
    // Marking event 1 sends no notice of its own, so listeners that show the mark must look again
    // when the map text changes.
    EXPECT_EQ(m_recorder.Take(), (Lines{"map-text"}));
}

TEST_F(EvtCliContextTest, ResetDestroysEveryEventAndTheListenersLeave) {
    ASSERT_TRUE(Feed(Add(1, 0x40) + Add(2)));
    CFakeObjective group(7, 11, {2});
    m_host.objectives = {{7, &group}};
    ASSERT_TRUE(Feed(KeyValue(599, 1, 7) + Key(592, 1)));
    m_recorder.Take();
    Context()->Reset();
    // The two events go without "ended" lines, so a listener has to drop everything it knows about
    // events on this one notice.
    EXPECT_EQ(m_recorder.Take(), (Lines{"reset"}));
    EXPECT_FALSE(Context()->IsRegistered(&m_recorder));
    EXPECT_EQ(Context()->GetEventCount(), 0u);
    EXPECT_EQ(Context()->FindSubEventOwners(2), nullptr);
    // The objective is a local of this test, and the event has to detach from it while it still
    // exists.
    EXPECT_EQ(group.listener, nullptr);
}

// A context going with its thread tells its listeners once its events are
// gone, and they leave in that call.
TEST_F(EvtCliContextTest, TheContextTellsItsListenersItGoes) {
    // Overrides just the one callback it needs, which works because the other methods of the
    // interface have bodies.
    struct CLeaver final : IEventBroadcastNotify {
        void OnContextDestroyed() override {
            // The count is read before the pointer is cleared, and unregistering inside this call
            // is required because the context is already being destroyed.
            eventsLeft = context->GetEventCount();
            context->UnregisterNotify(this);
            context = nullptr;
        }
        EventClient::CContext* context = nullptr;
        // Starts at a value other than 0, so the check at the end cannot pass if the callback
        // never ran.
        unsigned eventsLeft = 99;
    } leaver;
    {
        // A context of its own, separate from the thread's, so that closing the block destroys it
        // while the leaver lives on to be checked.
        EventClient::CContext context;
        leaver.context = &context;
        context.RegisterNotify(&leaver);
        context.AddEvent(5, nullptr, nullptr, 0, 0, 0);
    }
    EXPECT_EQ(leaver.context, nullptr);
    EXPECT_EQ(leaver.eventsLeft, 0u);
}

using EvtCliContextDeathTest = EvtCliContextTest;

TEST_F(EvtCliContextDeathTest, AListenerThatStaysThroughResetAndAReleaseTooManyAreMistakes) {
    // The recorder now stays registered when Reset tells it to go. TearDown still removes it by
    // hand before its own Reset.
    m_recorder.leaveOnReset = false;
    EXPECT_ASSERTION(Context()->Reset(), "m_notifier.IsEmpty()");
    // An event nobody took a reference to.
    CWorldEvent* loose = MemNew<CWorldEvent>(WldMemCategory(), Context(), 1u, nullptr, nullptr, 0u, uint16_t{0}, 0u);
    EXPECT_ASSERTION(loose->Release(), "m_refCount.count");
    // The count was never raised, so no Release can free this event and it is deleted directly.
    MemDelete(loose);
}

}  // namespace
