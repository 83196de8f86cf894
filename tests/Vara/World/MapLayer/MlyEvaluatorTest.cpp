// Map layer evaluators: a sum of constants evaluated once and cached, the
// override table's notifications and its unset value, guild hall values in
// and out of a guild hall and under an override, and the blueprints the
// content gets wrong (an unknown type, a tree too deep) built as 0.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/World/MapLayer/MlyEvaluator.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

using MlEvaluator = MapLayerCommon::CEvaluator;
using MapLayerCommon::CEvaluatorOverrides;
using MapLayerCommon::EvaluatorBlueprint;
using MapLayerCommon::IGuildHallValues;
using MapLayerCommon::IMapLayerEffectEvaluatorNotifier;
using MapLayerCommon::IPropEffectManagerNotifier;
using MapLayerCommon::MapLayerCreateEvaluator;
using MapLayerCommon::MapLayerDestroyEvaluator;
using MapLayerCommon::MAP_LAYER_EVALUATOR_ADD;
using MapLayerCommon::MAP_LAYER_EVALUATOR_GUILD_CAPACITY;
using MapLayerCommon::MAP_LAYER_EVALUATOR_GUILD_COUNTER;
using MapLayerCommon::MAP_LAYER_EVALUATOR_GUILD_ROOM;
using MapLayerCommon::MAP_LAYER_EVALUATOR_INTEGER;
using MapLayerCommon::MAP_LAYER_EVALUATOR_NUMBER;
using MapLayerCommon::MAP_LAYER_EVALUATOR_SUBTRACT;

// A blueprint holds its integer in the fourth field and its float in the fifth. Each maker fills
// the one its type reads and leaves the other 0.
EvaluatorBlueprint Integer(int32_t v) { return {MAP_LAYER_EVALUATOR_INTEGER, nullptr, nullptr, v, 0}; }
EvaluatorBlueprint Number(float v) { return {MAP_LAYER_EVALUATOR_NUMBER, nullptr, nullptr, 0, v}; }
// Keeps the addresses of the two parts, not copies, so both blueprints must still exist when an
// evaluator is built from the result. Their order counts for a subtraction.
EvaluatorBlueprint Pair(uint32_t type, const EvaluatorBlueprint* a, const EvaluatorBlueprint* b) {
    return {type, a, b, 0, 0};
}
// Has neither parts nor a constant: its value comes from the hall or from an override of the same
// type number.
EvaluatorBlueprint Guild(uint32_t type) { return {type, nullptr, nullptr, 0, 0}; }

// Writes each call down as one line of text, so a test can compare what was heard and in which
// order. It has both notifier interfaces, so the same class listens to an evaluator or to the
// override table.
class CLayerListener final : public IMapLayerEffectEvaluatorNotifier, public IPropEffectManagerNotifier {
public:
    void OnEvaluatorDestroyed(MlEvaluator* e) override {
        lines.push_back("destroyed");
        // The listener leaves while its own notification is still running, so the evaluator has to
        // allow its listeners to change in the middle of announcing its end.
        e->Unregister(this);
    }
    void OnEvaluatorChanged(MlEvaluator*) override { lines.push_back("changed"); }
    void OnOverrideSet(uint32_t type, float value) override {
        // The cast drops the fraction: 12.0f is written as "set 4 12", where to_string of the
        // float would give "12.000000".
        lines.push_back("set " + std::to_string(type) + " " + std::to_string(static_cast<int>(value)));
    }
    void OnOverrideCleared(uint32_t type) override { lines.push_back("cleared " + std::to_string(type)); }
    void OnManagerReset() override { lines.push_back("reset"); }
    std::vector<std::string> lines;
};

class CLayerHall final : public IGuildHallValues {
public:
    bool InGuildHall() override { return inHall; }
    // The numbers are filled in even when the record is not known, so only the returned bool tells
    // the evaluator whether it may use them.
    bool GetHallValues(uint32_t* counter, uint32_t* capacity) override {
        ++asked;
        *counter = 30, *capacity = 100;
        return known;
    }
    bool inHall = false, known = true;
    unsigned asked = 0;
};

// Each test gets a fresh override table, hall and log, so no override is carried from one test to
// the next. Evaluators are built on pointers to the table and the hall, so a test destroys its own
// before it ends.
class MapLayerEvaluatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TestPlatformStartup(); }
    CEvaluatorOverrides m_overrides;
    CLayerHall m_hall;
    CLogCapture m_log;
};

TEST_F(MapLayerEvaluatorTest, ASumOfConstantsIsComputedOnceAndAListenerHearsItsEnd) {
    const EvaluatorBlueprint three = Integer(3), half = Number(0.5f);
    const EvaluatorBlueprint sum = Pair(MAP_LAYER_EVALUATOR_ADD, &three, &half);
    const EvaluatorBlueprint difference = Pair(MAP_LAYER_EVALUATOR_SUBTRACT, &three, &half);
    MlEvaluator* e = MapLayerCreateEvaluator(&sum, &m_overrides, &m_hall);
    EXPECT_EQ(e->Evaluate(), 3.5f);
    EXPECT_EQ(e->Evaluate(), 3.5f);
    CLayerListener listener;
    // Registered only after both evaluations, so the one line expected below comes from the
    // destruction alone.
    e->Register(&listener);
    MapLayerDestroyEvaluator(e);
    EXPECT_EQ(listener.lines, std::vector<std::string>{"destroyed"});
    MlEvaluator* d = MapLayerCreateEvaluator(&difference, &m_overrides, &m_hall);
    // The second part is taken from the first: 3 - 0.5 = 2.5.
    EXPECT_EQ(d->Evaluate(), 2.5f);
    MapLayerDestroyEvaluator(d);
}

TEST_F(MapLayerEvaluatorTest, ClearingEveryOverrideTellsEachTypeInOrderAndAnUnsetOneIsTheLargestFloat) {
    CLayerListener listener;
    m_overrides.Register(&listener);
    // Reading an unset override gives FLT_MAX and notifies nobody, so the listener's first line is
    // the set below.
    EXPECT_EQ(m_overrides.GetOverride(4), 3.4028235e38f);
    EXPECT_FALSE(m_overrides.HasOverride(4));
    m_overrides.SetOverride(4, 12.0f);
    EXPECT_EQ(m_overrides.GetOverride(4), 12.0f);
    // The types run from 0 to 6, and 7 stands for all of them. Each is announced as cleared,
    // although only 4 had been set.
    m_overrides.ClearOverride(7);
    EXPECT_EQ(listener.lines, (std::vector<std::string>{"set 4 12", "cleared 0", "cleared 1", "cleared 2", "cleared 3",
                                                        "cleared 4", "cleared 5", "cleared 6"}));
    EXPECT_FALSE(m_overrides.HasOverride(4));
    // The listener is a local and goes before the fixture's table does, which would otherwise keep
    // a pointer to it.
    m_overrides.Unregister(&listener);
}

TEST_F(MapLayerEvaluatorTest, GuildHallValuesFollowTheHallAndTheOverrides) {
    const EvaluatorBlueprint counter = Guild(MAP_LAYER_EVALUATOR_GUILD_COUNTER),
                             room = Guild(MAP_LAYER_EVALUATOR_GUILD_ROOM),
                             capacity = Guild(MAP_LAYER_EVALUATOR_GUILD_CAPACITY);
    // Outside a guild hall: 0, and clean (asked again it asks nothing).
    MlEvaluator* outside = MapLayerCreateEvaluator(&counter, &m_overrides, &m_hall);
    CLayerListener listener;
    // Listens for a "changed", which would mean that the 0 is only provisional, as it is further
    // down for a hall whose record is not known.
    outside->Register(&listener);
    EXPECT_EQ(outside->Evaluate(), 0.0f);
    EXPECT_EQ(outside->Evaluate(), 0.0f);
    EXPECT_TRUE(listener.lines.empty());
    outside->Unregister(&listener);
    MapLayerDestroyEvaluator(outside);

    m_hall.inHall = true;
    // The hall reports a counter of 30 and a capacity of 100, so the room left is 100 - 30 = 70.
    const struct {
        const EvaluatorBlueprint* blueprint;
        float value;
    } cases[] = {{&counter, 30}, {&room, 70}, {&capacity, 100}};
    for (const auto& c : cases) {
        MlEvaluator* e = MapLayerCreateEvaluator(c.blueprint, &m_overrides, &m_hall);
        EXPECT_EQ(e->Evaluate(), c.value) << c.blueprint->type;
        MapLayerDestroyEvaluator(e);
    }
    // The hall's record not known yet: the value stays dirty and its
    // listeners are told to ask again; an override then stands for it.
    m_hall.known = false;
    MlEvaluator* e = MapLayerCreateEvaluator(&room, &m_overrides, &m_hall);
    e->Register(&listener);
    e->Evaluate();
    e->Evaluate();
    EXPECT_EQ(listener.lines, (std::vector<std::string>{"changed", "changed"}));
    // Setting the evaluator's own type adds the third "changed"; evaluating under the override
    // adds none, since the value is then settled.
    m_overrides.SetOverride(MAP_LAYER_EVALUATOR_GUILD_ROOM, 5.0f);
    EXPECT_EQ(e->Evaluate(), 5.0f);
    m_overrides.SetOverride(MAP_LAYER_EVALUATOR_GUILD_COUNTER, 9.0f);  // another type: unheard
    EXPECT_EQ(listener.lines.size(), 3u);
    // Clears all seven types, yet the evaluator passes on just one change, so the count goes from
    // 3 to 4.
    m_overrides.ClearOverride(7);
    EXPECT_EQ(listener.lines.size(), 4u);
    MapLayerDestroyEvaluator(e);
    EXPECT_EQ(listener.lines.back(), "destroyed");
}

TEST_F(MapLayerEvaluatorTest, AnUnknownTypeAndATreeTooDeepAreBuiltAsZero) {
    const EvaluatorBlueprint unknown = {9, nullptr, nullptr, 0, 0};
    MlEvaluator* e = MapLayerCreateEvaluator(&unknown, &m_overrides, &m_hall);
    EXPECT_EQ(e->Evaluate(), 0.0f);
    MapLayerDestroyEvaluator(e);
    // 40 levels of 1 + (1 + (1 + ...)), 41 whole: the root is level 0 and
    // every node of level 32 or below it is built as 0, so the ones of
    // levels 1 to 31 count.
    const EvaluatorBlueprint one = Integer(1);
    // Sized at once because the elements point at one another: growing the vector later could move
    // them and leave those pointers dangling.
    std::vector<EvaluatorBlueprint> tree(40);
    for (unsigned i = 0; i < tree.size(); ++i)
        tree[i] = Pair(MAP_LAYER_EVALUATOR_ADD, &one, i + 1 < tree.size() ? &tree[i + 1] : &one);
    // Traced at the limit: tree[30] still adds the one of level 31, while tree[31] is a sum whose
    // two parts lie on level 32 and so gives 0 + 0. That leaves 31 ones out of 41.
    MlEvaluator* deep = MapLayerCreateEvaluator(&tree[0], &m_overrides, &m_hall);
    EXPECT_EQ(deep->Evaluate(), 31.0f);
    MapLayerDestroyEvaluator(deep);
    bool logged = false;
    // The line looked for comes from the blueprint of type 9 at the start of the test; the log is
    // searched for it because it may hold other lines too.
    for (const std::string& line : m_log.Take())
        logged |= line.find("No valid case for switch variable 'blueprint->type' (9)") != std::string::npos;
    EXPECT_TRUE(logged);
}

}  // namespace
