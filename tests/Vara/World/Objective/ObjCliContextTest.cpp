// The objective context through its server messages: ids kept in order,
// the server's bad ids and kinds dropped with the old objective kept,
// removal and clearing while a holder keeps a reference, the hidden flag,
// and a world event following its objectives and writing to the chat log.

#include <gtest/gtest.h>

#include "Vara/World/Event/EvtCliContext.h"
#include "tests/Vara/World/Objective/ObjTestSupport.h"

namespace {

using namespace objtest;

class ObjCliContextTest : public ObjectiveTest {};

std::string Tripwire(uint32_t id, const std::u16string& text) { return Wire(872).V(id).T(text).T(u"").V(0).V(0); }

TEST_F(ObjCliContextTest, ObjectivesAreFoundByIdInAscendingOrder) {
    EXPECT_EQ(Send({Tripwire(30, u"c"), Tripwire(10, u"a"), Tripwire(20, u"b")}), 0u);
    ASSERT_EQ(Objectives()->GetObjectiveCount(), 3u);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(Objectives()->GetObjectiveAt(i)->GetUniqueId(), 10u * (i + 1));
    ASSERT_NE(Get(20), nullptr);
    EXPECT_EQ(Str(Get(20)->GetTripwire()->GetText()), "b");
    EXPECT_EQ(Get(20)->GetRefCount(), 1u);
    EXPECT_EQ(Get(20)->GetObjectiveType(), OBJECTIVE_TYPE_TRIPWIRE);
    EXPECT_EQ(Get(15), nullptr);
    // Another kind's accessors answer null, the read-only ones too.
    const CObjective* tripwire = Get(20);
    EXPECT_EQ(tripwire->GetCounter(), nullptr);
    EXPECT_EQ(Get(20)->GetCaptureLocation(), nullptr);
    EXPECT_NE(tripwire->GetTripwire(), nullptr);
}

// The server's mistakes leave every objective as it was.
TEST_F(ObjCliContextTest, BadIdsAndKindsAreDroppedAndTheOldObjectiveKept) {
    ASSERT_EQ(Send({Tripwire(5, u"old")}), 0u);
    ASSERT_TRUE(Follow(5));
    const struct {
        const char* what;
        std::string message;
    } cases[] = {
        {"a repeated create id", Tripwire(5, u"new")},
        {"a create with id 0", Tripwire(0, u"zero")},
        {"a link with id 0", Wire(866).V(0).T(u"l").B(1)},
        {"an update of an unknown id", Wire(871).V(6).V(1)},
        {"an update of id 0", Wire(871).V(0).V(1)},
        {"another kind's update", Wire(834).V(5).V(3)},
        {"another kind's tracked agent", Wire(857).V(5).V(1).F(0.5f)},
        {"another kind's repair gadget", Wire(862).V(5).V(1).T(u"g").F(0.5f)},
        {"hiding an unknown id", Wire(861).V(6).B(1)},
        {"removing an unknown id", Wire(873).V(6)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Send({c.message}), 1u) << c.what;
        EXPECT_EQ(Objectives()->GetObjectiveCount(), 1u) << c.what;
        ASSERT_NE(Get(5), nullptr) << c.what;
        EXPECT_EQ(Str(Get(5)->GetTripwire()->GetText()), "old") << c.what;
        EXPECT_EQ(Get(5)->GetTripwire()->GetValue(), 0u) << c.what;
    }
    EXPECT_TRUE(rec.Take().empty());
    EXPECT_EQ(Send({Wire(871).V(5).V(9)}), 0u);
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"update 5"});
}

TEST_F(ObjCliContextTest, ARemovedObjectiveLivesUntilItsHolderReleasesIt) {
    ASSERT_EQ(Send({Tripwire(7, u"t")}), 0u);
    CObjective* held = Get(7);
    held->AddRef();
    ASSERT_TRUE(Follow(7));
    EXPECT_EQ(Send({Wire(873).V(7)}), 0u);
    EXPECT_EQ(Get(7), nullptr);
    EXPECT_TRUE(rec.Take().empty());
    EXPECT_EQ(held->GetRefCount(), 1u);
    // The server may make the id again while the old objective is held.
    EXPECT_EQ(Send({Tripwire(7, u"again")}), 0u);
    EXPECT_NE(Get(7), held);
    held->Release();
    EXPECT_EQ(rec.Take(), std::vector<std::string>{"destroyed 7"});
}

// Clearing tells the listeners at once; an objective someone holds is
// freed by that holder's last release, and nobody is told twice.
TEST_F(ObjCliContextTest, ClearTellsListenersAndLeavesHeldObjectivesToTheirHolders) {
    ASSERT_EQ(Send({Tripwire(1, u"a"), Tripwire(2, u"b")}), 0u);
    CObjective* held = Get(2);
    held->AddRef();
    ASSERT_TRUE(Follow(1));
    ASSERT_TRUE(Follow(2));
    Objectives()->Reset();
    EXPECT_EQ(Objectives()->GetObjectiveCount(), 0u);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"destroyed 1", "destroyed 2"}));
    EXPECT_EQ(held->GetRefCount(), 1u);
    EXPECT_EQ(Str(held->GetTripwire()->GetText()), "b");
    held->RegisterNotify(&rec);
    held->Release();
    EXPECT_TRUE(rec.Take().empty());
}

TEST_F(ObjCliContextTest, EverySetHiddenIsToldEvenWithTheStoredValue) {
    ASSERT_EQ(Send({Tripwire(3, u"t")}), 0u);
    ASSERT_TRUE(Follow(3));
    EXPECT_EQ(Send({Wire(861).V(3).B(1), Wire(861).V(3).B(1), Wire(861).V(3).B(0)}), 0u);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"hidden 3 1", "hidden 3 1", "hidden 3 0"}));
    EXPECT_EQ(Get(3)->GetHidden(), 0u);
}

class CEventObjectives : public EventClient::IEventBroadcastNotify, public CTestLines {
public:
    void OnEventObjectiveChanged(uint32_t key, uint32_t id) override {
        lines.push_back("event " + std::to_string(key) + " objective " + std::to_string(id));
    }
    void OnEventsReset() override { EventClientContext()->UnregisterNotify(this); }
};

// A world event hears its objectives change, resets them and gives them
// its scale when it starts, and forgets an objective that goes.
TEST_F(ObjCliContextTest, AWorldEventFollowsResetsAndScalesItsObjectives) {
    CEventObjectives events;
    EventClientContext()->RegisterNotify(&events);
    ASSERT_EQ(Send({Wire(848).V(40).T(u"escort").T(u"").V(0).V(10).V(2), Wire(847).V(40).V(0).F(0.25f),
                    Wire(591).V(900).T(u"").T(u"").B(0).w.Word(0).Packed(0).Bytes(), Wire(599).V(900).V(40)}),
              0u);
    const EventClient::CEvent* event = EventClientContext()->FindEvent(900);
    ASSERT_NE(event, nullptr);
    ASSERT_EQ(event->GetObjectiveCount(), 1u);
    EXPECT_EQ(Send({Wire(846).V(40).V(3)}), 0u);
    EXPECT_EQ(events.Take(), std::vector<std::string>{"event 900 objective 40"});
    const CObjectiveEscort* escort = Get(40)->GetEscort();
    EXPECT_FLOAT_EQ(escort->GetHealthFraction(), 0.25f);
    EXPECT_EQ(escort->GetTarget(), 10u + 1 * 2);
    EXPECT_EQ(Send({Wire(586).V(900).V(5)}), 0u);
    EXPECT_EQ(Get(40)->GetScale(), 5u);
    EXPECT_FLOAT_EQ(escort->GetHealthFraction(), 1.0f);
    EXPECT_EQ(escort->GetTarget(), 10u + 3 * 2);
    EXPECT_EQ(Send({Wire(873).V(40)}), 0u);
    EXPECT_EQ(event->GetObjectiveCount(), 0u);
    // An event that names an objective before the server makes it, and
    // names another twice, leaves both when the events go.
    EXPECT_EQ(Send({Wire(599).V(900).V(41), Wire(872).V(41).T(u"t").T(u"").V(0).V(0), Tripwire(42, u"u"),
                    Wire(599).V(900).V(42), Wire(599).V(900).V(42)}),
              0u);
    // Without a host of its own the event writes its notices to the chat log.
    m_chat.Take();
    EXPECT_EQ(Send({Wire(601).V(900).B(1)}), 0u);
    EXPECT_EQ(m_chat.Take(), std::vector<std::string>{"24/0 "});
    EventClientContext()->UnregisterNotify(&events);
    EventClientContext()->Reset();
    EXPECT_EQ(Send({Wire(871).V(42).V(1)}), 0u);
}

}  // namespace
