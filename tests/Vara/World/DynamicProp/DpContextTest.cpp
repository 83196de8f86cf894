// The dynamic prop context through its server messages (module 16) with a
// world of the test's that records what enters and leaves it: props wait
// for the map and enter it in prop-id order, one removed first never
// enters, a repeated id, the radius query with nothing near and with
// account flag 56, the pool's pages, the orientation, the highlight, and
// the server's bad entries refused.

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Vara/World/DynamicProp/DpContext.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using DynamicProp::CRecord;
using DynamicProp::IWorld;

// Props sent with this model file id get no model from the test world, which plays a file that
// does not load.
constexpr uint32_t MODEL_MISSING = 99;

// A world that keeps a line for each call and finds the colliders whose
// prop stands inside a box.
class CTestWorld final : public IWorld, public CTestLines {
public:
    // The record's own address serves as the handle, so nothing has to be allocated and the calls
    // below can turn it back into the record to name its id.
    void* CreateCollider(const CRecord& record, const Quaternion& q) override {
        orientations.push_back(q);
        colliders.push_back(&record);
        lines.push_back("collider " + std::to_string(record.GetId()));
        return const_cast<CRecord*>(&record);
    }
    // The id is read from the record, so the record must still be valid when its collider goes.
    // Erasing by address keeps two props with the same id apart.
    void DestroyCollider(void* collider) override {
        lines.push_back("collider gone " + std::to_string(static_cast<CRecord*>(collider)->GetId()));
        std::erase(colliders, static_cast<CRecord*>(collider));
    }
    void* CreateModel(const CRecord& record) override {
        if (record.GetDesc().modelFileId == MODEL_MISSING)
            return nullptr;
        lines.push_back("model " + std::to_string(record.GetId()));
        return const_cast<CRecord*>(&record);
    }
    void ReleaseModel(void* model) override {
        lines.push_back("model gone " + std::to_string(static_cast<CRecord*>(model)->GetId()));
    }
    // Counted and not logged, since it comes with the frames and would otherwise fill the lines
    // that tests compare.
    void UpdateModelView(void*, const Coord3f&) override { ++viewUpdates; }
    void SetModelHighlight(void* model, bool on) override {
        lines.push_back(std::string("highlight ") + (on ? "on " : "off ") +
                        std::to_string(static_cast<CRecord*>(model)->GetId()));
    }
    // Rounded text is compared in place of floats, so tiny differences in the arithmetic do not
    // matter. The first intensity stands for all four.
    void SetHighlightParams(const float colour[4], const float intensity[4]) override {
        char text[96];
        std::snprintf(text, sizeof text, "colour %.2f %.2f %.2f %.3f x %.2f", colour[0], colour[1], colour[2],
                      colour[3], intensity[0]);
        lines.push_back(text);
    }
    bool GetCameraPosition(Coord3f* position) override {
        *position = {0, 0, 0};
        return true;
    }
    // The edges of the box count as inside, and what is tested is the prop's position, not the
    // extent of its shape.
    void QueryBox(const Coord3f& low, const Coord3f& high, TArray<CRecord*>* out) override {
        for (const CRecord* r : colliders) {
            const Coord3f& p = r->GetDesc().position;
            if (p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y && p.z >= low.z && p.z <= high.z)
                out->Add(const_cast<CRecord*>(r));
        }
    }

    std::vector<const CRecord*> colliders;
    // One entry is added for each collider made and none is taken out, so the index follows the
    // order of creation.
    std::vector<Quaternion> orientations;
    unsigned viewUpdates = 0;
};

// The defaults describe a valid prop, so a test names just the id, as in {9}, and adds a field
// where it matters.
struct SentProp {
    uint32_t id;
    float x = 0, scale = 1;
    float rotation[3] = {0, 0, 0};
    uint32_t model = 7;
};

std::string Msg573(const std::vector<SentProp>& props) {
    MsgPeerWriter w(573);
    // The count is a single byte, so one message carries at most 255 props. The removal message
    // below uses two bytes.
    w.Byte(static_cast<uint8_t>(props.size()));
    for (const SentProp& p : props) {
        w.Packed(p.id).Packed(p.model).Packed(0).Packed(1).Dword(std::bit_cast<uint32_t>(p.scale)).Qword(0).Qword(0);
        // Floats travel as their raw bits, which lets a test send NaN or infinity unchanged.
        for (float v : {p.x, 0.0f, 0.0f, p.rotation[0], p.rotation[1], p.rotation[2]})
            w.Dword(std::bit_cast<uint32_t>(v));
    }
    return w;
}
std::string Msg574(const std::vector<uint32_t>& ids) {
    MsgPeerWriter w(574);
    w.Word(static_cast<uint16_t>(ids.size()));
    for (uint32_t id : ids)
        w.Packed(id);
    return w;
}

class DynamicPropTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        DynamicProp::CContext::SetWorld(&m_world);
    }
    void TearDown() override {
        // The reset runs while the world is still set, so that colliders and models are given back
        // to it. After that the pointer is cleared, because the world dies with the fixture.
        Props()->Reset();
        DynamicProp::CContext::SetWorld(nullptr);
        m_log.Take();
        WorldContextTest::TearDown();
    }
    static DynamicProp::CContext* Props() { return DynamicPropClientContext(); }
    bool Logged(const char* text) {
        bool found = false;
        for (const std::string& line : m_log.Take())
            found |= line.find(text) != std::string::npos;
        return found;
    }

    CTestWorld m_world;
};

TEST_F(DynamicPropTest, PropsWaitForTheMapAndEnterInIdOrderAndOneRemovedFirstNeverEnters) {
    // Id 7 is taken out while it waits, and 40 was never there and is passed over. That leaves 3,
    // 5 and 9.
    ASSERT_TRUE(Feed(Msg573({{9}, {5}, {7}}) + Msg573({{3}}) + Msg574({7, 40})));
    EXPECT_TRUE(m_world.lines.empty());
    EXPECT_EQ(Props()->DeferredCount(), 3u);
    Props()->OnMapLoaded();
    EXPECT_EQ(m_world.Take(), (std::vector<std::string>{"collider 3", "model 3", "collider 5", "model 5", "collider 9",
                                                         "model 9"}));
    EXPECT_EQ(Props()->PropCount(), 3u);
    EXPECT_EQ(Props()->DeferredCount(), 0u);
    // A second map-loaded report without a reset does nothing.
    Props()->OnMapLoaded();
    EXPECT_TRUE(m_world.lines.empty());
    // On the map a prop enters at once, and a removal takes it out; an id
    // removed twice is skipped the second time.
    ASSERT_TRUE(Feed(Msg573({{11}}) + Msg574({5}) + Msg574({5})));
    EXPECT_EQ(m_world.Take(),
              (std::vector<std::string>{"collider 11", "model 11", "collider gone 5", "model gone 5"}));
    Props()->Reset();
    // Props 3, 9 and 11 are left, and each gives back a collider and a model: six lines.
    EXPECT_EQ(m_world.lines.size(), 6u);
    EXPECT_EQ(Props()->PropCount(), 0u);
    EXPECT_FALSE(Props()->IsLoaded());
}

// The props waiting for the map are kept in id order however they arrive,
// and only up to the bound: past it a prop is refused with a data check and
// the ones kept still enter in order.
TEST_F(DynamicPropTest, WaitingPropsStayInIdOrderUpToTheirBound) {
    std::vector<DynamicProp::PropDesc> descs(DynamicProp::DEFERRED_MAX + 1);
    for (uint32_t i = 0; i < descs.size(); ++i) {
        descs[i] = {};
        // The ids fall from 10000 in steps of two, so each prop belongs in front of those before
        // it. Mere order of arrival would come out exactly reversed.
        descs[i].propId = 10000 - 2 * i;
        descs[i].modelFileId = 7;
        descs[i].scale = 1;
    }
    const unsigned failures = DataCheckGetFailures();
    Props()->AddProps(descs.data(), static_cast<unsigned>(descs.size()));
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    EXPECT_EQ(Props()->DeferredCount(), DynamicProp::DEFERRED_MAX);
    // The refused prop has the lowest id of all. The order of arrival decides who is kept, not the
    // id.
    EXPECT_EQ(Props()->FindProp(descs.back().propId), nullptr);
    Props()->OnMapLoaded();
    const std::vector<std::string> lines = m_world.Take();
    ASSERT_EQ(lines.size(), 2 * DynamicProp::DEFERRED_MAX);
    const uint32_t lowest = descs[DynamicProp::DEFERRED_MAX - 1].propId;
    EXPECT_EQ(lines.front(), "collider " + std::to_string(lowest));
    EXPECT_EQ(lines.back(), "model 10000");
    bool ordered = true;
    // Lines alternate between collider and model, so the collider at index i belongs to prop i /
    // 2. With ids two apart that is lowest + i: index 4 is the third prop, lowest + 4.
    for (size_t i = 2; i < lines.size(); i += 2)
        ordered &= lines[i] == "collider " + std::to_string(lowest + i);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(Props()->FindProp(descs.back().propId), nullptr);
    EXPECT_NE(Props()->FindProp(lowest), nullptr);
}

TEST_F(DynamicPropTest, ARepeatedIdTakesTheNewPropAndTheEarlierStaysInTheWorldUntilTheReset) {
    Props()->OnMapLoaded();
    ASSERT_TRUE(Feed(Msg573({{4, 10}}) + Msg573({{4, 20}})));
    EXPECT_TRUE(Logged("!m_props.Contains(prop->GetId())"));
    EXPECT_EQ(Props()->FindProp(4)->GetDesc().position.x, 20.0f);
    // Looking up the id finds the newer prop, but both colliders stand in the world.
    EXPECT_EQ(m_world.colliders.size(), 2u);
    m_world.Take();
    Props()->Reset();
    EXPECT_EQ(m_world.colliders.size(), 0u);
    // Two props with a collider and a model each: the reset also reaches the one that can no
    // longer be found by its id.
    EXPECT_EQ(m_world.Take().size(), 4u);
}

TEST_F(DynamicPropTest, TheRadiusQueryFindsTheCollidersInItsBoxAndAnswersFalseWithFlag56) {
    Props()->OnMapLoaded();
    ASSERT_TRUE(Feed(Msg573({{1, 0}, {2, 100}, {3, 400}})));
    TArray<uint32_t> found;
    found.Add(77);
    EXPECT_TRUE(Props()->FindPropsInRadius({1000, 0, 0}, 50, &found));
    // The 77 put in beforehand survives, so results are added to the list and the caller has to
    // clear it. Finding nothing still answers true.
    EXPECT_EQ(std::vector<uint32_t>(found.begin(), found.end()), std::vector<uint32_t>{77});
    found.Clear();
    // Around 50 with radius 60 the box runs from -10 to 110 in x, which takes in the props at 0
    // and 100 and leaves out the one at 400.
    EXPECT_TRUE(Props()->FindPropsInRadius({50, 0, 0}, 60, &found));
    EXPECT_EQ(std::vector<uint32_t>(found.begin(), found.end()), (std::vector<uint32_t>{1, 2}));
    // Flag 56 (word 1, bit 26) switches dynamic props off: no answer, no change.
    ASSERT_TRUE(Feed(MsgPeerWriter(11).Word(2).Packed(0).Packed(1u << 26)));
    found.Clear();
    EXPECT_FALSE(Props()->FindPropsInRadius({50, 0, 0}, 60, &found));
    EXPECT_EQ(found.Count(), 0u);
    m_world.Take();
    // While the switch is on, both messages are still read as valid, but neither the new prop nor
    // the removal reaches the world.
    ASSERT_TRUE(Feed(Msg573({{8}}) + Msg574({1})));
    EXPECT_TRUE(m_world.lines.empty());
    // The flag is cleared again so that the switch does not stay on for whatever runs afterwards.
    ASSERT_TRUE(Feed(MsgPeerWriter(11).Word(2).Packed(0).Packed(0)));
}

TEST_F(DynamicPropTest, ThirtyThreePropsTakeTwoPagesAndAFreedRecordIsTheNextOneHandedOut) {
    Props()->OnMapLoaded();
    std::vector<SentProp> first, second;
    for (uint32_t id = 1; id <= 20; ++id)
        first.push_back({id});
    for (uint32_t id = 21; id <= 33; ++id)
        second.push_back({id});
    ASSERT_TRUE(Feed(Msg573(first) + Msg573(second)));
    EXPECT_EQ(Props()->PageCount(), 2u);
    // A page holds 32 records, so index 32 is the first one on the second page.
    EXPECT_EQ(Props()->FindProp(33)->GetPoolIndex(), 32u);
    const CRecord* recordZero = Props()->FindProp(1);
    EXPECT_EQ(recordZero->GetPoolIndex(), 0u);
    ASSERT_TRUE(Feed(Msg574({1}) + Msg573({{50}})));
    // The address is the same although the prop is another. A pointer to a record must not be kept
    // past the removal of its prop.
    EXPECT_EQ(Props()->FindProp(50), recordZero);
    EXPECT_EQ(Props()->PageCount(), 2u);
}

TEST_F(DynamicPropTest, ARotationOfZeroIsTheIdentityAndAnyOtherAngleIsTurned) {
    Props()->OnMapLoaded();
    SentProp turned{2};
    // A quarter turn. The w of its quaternion is the cosine of half the angle, cos 45° = 0.7071,
    // and the sign is ignored below because q and -q are the same rotation.
    turned.rotation[2] = 1.5707964f;
    ASSERT_TRUE(Feed(Msg573({{1}, turned})));
    ASSERT_EQ(m_world.orientations.size(), 2u);
    const Quaternion& still = m_world.orientations[0];
    EXPECT_EQ(still.x, 0.0f);
    EXPECT_EQ(still.y, 0.0f);
    EXPECT_EQ(still.z, 0.0f);
    EXPECT_EQ(still.w, 1.0f);
    EXPECT_NEAR(std::fabs(m_world.orientations[1].w), 0.7071f, 1e-3f);
}

TEST_F(DynamicPropTest, TheFirstSetStateBitPicksTheHighlightAndClearingAllSwitchesItOffOnce) {
    Props()->OnMapLoaded();
    ASSERT_TRUE(Feed(Msg573({{6}})));
    m_world.Take();
    // Bits 1 and 4 are both set and the lower one picks the colour. Once it is cleared, the next
    // frame shows the colour of bit 4 without switching the highlight off in between.
    Props()->SetPropStateBits(6, 1 | 4);
    Props()->Advance(16);
    EXPECT_EQ(m_world.Take(), (std::vector<std::string>{"highlight on 6", "colour 0.76 0.00 0.00 0.378 x 1.55"}));
    Props()->ClearPropStateBits(6, 1);
    Props()->Advance(16);
    EXPECT_EQ(m_world.Take(), (std::vector<std::string>{"colour 1.00 0.00 0.00 0.378 x 1.55"}));
    // The mask also names bits that are not set, which does no harm. With none left, the highlight
    // goes off and the colour is written as zero once.
    Props()->ClearPropStateBits(6, 7);
    Props()->Advance(16);
    EXPECT_EQ(m_world.Take(), (std::vector<std::string>{"highlight off 6", "colour 0.00 0.00 0.00 0.000 x 1.00"}));
    Props()->Advance(16);
    EXPECT_TRUE(m_world.lines.empty());
    // A prop whose model does not load keeps its collider and is skipped by the frames.
    ASSERT_TRUE(Feed(Msg573({{7, 0, 1, {0, 0, 0}, MODEL_MISSING}})));
    EXPECT_TRUE(Logged("m_model: dynamic prop 7"));
    Props()->SetPropStateBits(7, 1);
    const unsigned updates = m_world.viewUpdates;
    Props()->Advance(16);
    // Two props are in the world, but the frame adds one update: prop 6 has a model and prop 7
    // does not.
    EXPECT_EQ(m_world.viewUpdates, updates + 1);
}

// A record reused for another prop starts without the former prop's
// highlight; entries the server got wrong are refused and the rest kept.
TEST_F(DynamicPropTest, BadEntriesAreRefusedAndAReusedRecordStartsWithoutHighlight) {
    Props()->OnMapLoaded();
    ASSERT_TRUE(Feed(Msg573({{1}})));
    // The bit is left set when the prop is removed, so it would show up on the next user of the
    // record if it were not cleared.
    Props()->SetPropStateBits(1, 2);
    ASSERT_TRUE(Feed(Msg574({1})));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first three entries have a reserved id, a position that is no number and an infinite
    // scale. The message as a whole is accepted, and prop 5 behind them still enters.
    ASSERT_TRUE(Feed(Msg573({{0xFFFFFFFFu}, {3, nan}, {4, 0, std::numeric_limits<float>::infinity()}, {5}})));
    EXPECT_TRUE(Logged("propId != MAX_UNSIGNED"));
    EXPECT_EQ(Props()->PropCount(), 1u);
    ASSERT_TRUE(Props()->FindProp(5));
    // Index 0 is the record that prop 1 gave back, so the refused entries have not used it up and
    // the state check below looks at a reused record.
    EXPECT_EQ(Props()->FindProp(5)->GetPoolIndex(), 0u);
    EXPECT_EQ(Props()->FindProp(5)->GetStateBits(), 0u);
}

}  // namespace
