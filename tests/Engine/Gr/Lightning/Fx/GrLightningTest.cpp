// Lightning systems: refused creation, emission timing, chains (two nodes
// at least, cut at 32, cycles), the full bolt table, node motion, the
// 16-bit totals and the ribbons drawn through the null device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/Lightning/Fx/GrLightningInt.h"
#include "tests/Engine/Gr/GrTestEffectDraw.h"
#include "tests/Support/LogCapture.h"

namespace {

// Builds lightning systems by hand, steps them and checks the bolts, paths and vertices that come
// out. A test adds kinds and nodes, links the nodes from a root, calls GrLightningRecount once the
// chains stand, and then lets GrLightningUpdate emit bolts along them. The first Kind call creates
// the shared m_system, so the number of kinds and m_fvf must be settled by then.
// GrLightningDrawTest adds a straight bolt and an Output helper that reads the ribbon's bytes
// back.
constexpr uint32_t FVF_COLOR_UV = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD_SET;

class GrLightningTest : public GrEffectDrawTest {
protected:
    // The fixture holds a reference to each node and bolt it collected, and gives these back
    // before the system and the device harness go. m_system stays null in tests that create their
    // own systems.
    void TearDown() override {
        for (GrLightningNode* node : m_nodes)
            node->Release();
        for (GrLightningBolt* bolt : m_bolts)
            bolt->Release();
        if (m_system)
            m_system->Release();
        GrEffectDrawTest::TearDown();
    }
    GrLightningBolt* Kind(uint32_t kinds = 1) {
        // The kinds argument counts on the first call alone. A test that wants two kinds passes 2
        // first, and the next call adds to the same system.
        if (!m_system)
            m_system = GrLightningCreate(kinds, m_fvf, 0x1234);
        GrLightningBolt* bolt = GrLightningAddBolt(m_system);
        m_bolts.push_back(bolt);
        // Ten seconds outlast the steps taken with these kinds, so no bolt expires in the middle
        // of a check.
        GrLightningBoltSetLifetime(bolt, 10, 10);
        GrLightningBoltSetInterval(bolt, 0.09f);  // one emission in a step of 0.1 s
        return bolt;
    }
    GrLightningNode* NewNode(GrLightningBolt* bolt, float x = 0) {
        GrLightningNode* node = GrLightningBoltAddNode(bolt);
        // Tests compare bolt points with exact node positions, so both radii are 0.
        GrLightningNodeSetRadius(node, 0, 0);
        Place(node, x);
        m_nodes.push_back(node);
        return node;
    }
    static void Place(GrLightningNode* node, float x) {
        // Three rows of four values, with the translation last in each row, so x sits at index 3.
        const float m[12] = {1, 0, 0, x, 0, 1, 0, 0, 0, 0, 1, 0};
        GrLightningNodeSetTransform(node, m);
    }
    // root → child → ... of length nodes.
    GrLightningNode* Line(GrLightningBolt* bolt, uint32_t length) {
        GrLightningNode* root = NewNode(bolt);
        GrLightningNodeSetRoot(root, true);
        GrLightningNode* at = root;
        // Starts at 1 because the root counts toward length. Node i stands at x = i, and the tip
        // ends up last in m_nodes.
        for (uint32_t i = 1; i < length; ++i) {
            GrLightningNode* next = NewNode(bolt, static_cast<float>(i));
            GrLightningNodeAddChild(at, next);
            at = next;
        }
        return root;
    }
    uint32_t Bolts() const { return GrLightningGetBoltCount(m_system); }

    uint32_t m_fvf = FVF_COLOR_UV;
    GrLightning* m_system = nullptr;
    std::vector<GrLightningBolt*> m_bolts;
    std::vector<GrLightningNode*> m_nodes;
};

TEST_F(GrLightningTest, CreationRefusesWhatAModelFileCannotMean) {
    // The capacity must fit in 16 bits, so 0xFFFF passes and 0x10000 does not. A format needs a
    // position, must not carry a group component, and is refused when it has a tangent without the
    // normal and bitangent.
    struct Case {
        uint32_t capacity, fvf;
        bool made;
    } const cases[] = {
        {4, GR_FVF_POSITION, true},
        {0xFFFF, FVF_COLOR_UV | GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT, true},
        {0x10000, GR_FVF_POSITION, false},
        {4, GR_FVF_DIFFUSE, false},
        {4, GR_FVF_POSITION | GR_FVF_GROUP, false},
        {4, GR_FVF_POSITION | GR_FVF_TANGENT, false},
    };
    for (const Case& c : cases) {
        GrLightning* lightning = GrLightningCreate(c.capacity, c.fvf, 0);
        EXPECT_EQ(lightning != nullptr, c.made) << c.capacity << " 0x" << std::hex << c.fvf;
        if (lightning)
            lightning->Release();
    }
    // A capacity of 1 is spent by the first kind, so the second add returns null.
    GrLightning* one = GrLightningCreate(1, GR_FVF_POSITION, 0);
    GrLightningBolt* bolt = GrLightningAddBolt(one);
    EXPECT_EQ(GrLightningAddBolt(one), nullptr) << "path records used up";
    bolt->Release();
    one->Release();
}

TEST_F(GrLightningTest, AChainNeedsTwoNodes) {
    // Kind 0 has a root and nothing to reach, kind 1 has a pair, so the single bolt must come from
    // kind 1.
    GrLightningBolt* alone = Kind(2);
    GrLightningNodeSetRoot(NewNode(alone), true);
    GrLightningBolt* pair = Kind();
    Line(pair, 2);
    GrLightningRecount(m_system);
    GrLightningUpdate(m_system, 0.1f);
    ASSERT_EQ(Bolts(), 1u);
    EXPECT_EQ(m_system->Bolts()[0].kindIndex, 1u);
    EXPECT_EQ(m_system->Bolts()[0].chainCount, 2u);
    EXPECT_EQ(m_system->GetVertexCount(), 4u) << "a path of two points is one quad";
    GrLightning* empty = GrLightningCreate(1, GR_FVF_POSITION, 0);
    uint32_t transformed = 0;
    // Zeroed arguments leave the buffers null and the counts at 0. The transformed flag still
    // needs a real address, because it is set even when there are no vertices.
    GrDynasetOutputArgs nothing{};
    nothing.fvf = GR_FVF_POSITION;
    nothing.transformed = &transformed;
    GrLightningAsDynaset(empty)->Output(nothing);
    EXPECT_EQ(transformed, 1u) << "nothing to write into no buffers";
    GrLightningAsDynaset(empty)->Release();
    EXPECT_EQ(m_system->GetIndexCount(), 6u);
}

TEST_F(GrLightningTest, ChainsAndCyclesStopAt32Nodes) {
    GrLightningBolt* line = Kind(2);
    Line(line, 40);
    GrLightningBolt* cycle = Kind();
    GrLightningNode* a = NewNode(cycle);
    GrLightningNode* b = NewNode(cycle);
    // Two nodes that are each other's child: a walk from the root would never end without the
    // chain limit.
    GrLightningNodeAddChild(a, b);
    GrLightningNodeAddChild(b, a);
    GrLightningNodeSetRoot(a, true);
    GrLightningRecount(m_system);
    GrLightningUpdate(m_system, 0.1f);
    ASSERT_GE(Bolts(), 2u);
    for (uint32_t i = 0; i < Bolts(); ++i)
        EXPECT_LE(m_system->Bolts()[i].chainCount, GR_LIGHTNING_MAX_CHAIN);
    EXPECT_EQ(m_system->Bolts()[0].chainCount, GR_LIGHTNING_MAX_CHAIN) << "the 40-node line";
    GrLightningUpdate(m_system, 0);
    EXPECT_EQ(GrLightningGetLongestChain(m_system), GR_LIGHTNING_MAX_CHAIN);
}

TEST_F(GrLightningTest, TheBoltPastAFullTableIsDroppedLoggedAndCountsNothing) {
    GrLightningBolt* kind = Kind();
    GrLightningBoltSetFlags(kind, GR_LIGHTNING_SINGLE_SHOT);
    GrLightningNode* root = NewNode(kind);
    GrLightningNodeSetRoot(root, true);
    // Each child of the root ends a chain of its own, so 40 children give 40 bolts from one shot.
    for (int i = 0; i < 40; ++i)
        GrLightningNodeAddChild(root, NewNode(kind, 1));
    GrLightningRecount(m_system);
    ASSERT_EQ(GrLightningGetBoltCapacity(m_system), 40u);
    // Added after the recount, so the table still has room for 40 while 41 chains want a bolt.
    GrLightningNodeAddChild(root, NewNode(kind, 1));
    CLogCapture log;
    GrLightningUpdate(m_system, 0.1f);
    EXPECT_EQ(Bolts(), 40u);
    // The dropped bolt adds no vertices: 40 bolts × 4 = 160.
    EXPECT_EQ(m_system->GetVertexCount(), 160u);
    const std::vector<std::string> lines = CLogCapture::Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "Error:Debug token '0x0000000000001234': Lightning ran out of space for new bolts."),
              1)
        << (lines.empty() ? "" : lines[0]);
}

TEST_F(GrLightningTest, RepeatingKindsCapLongFramesAndSingleShotsFireOncePerEnabling) {
    GrLightningBolt* repeating = Kind(2);
    GrLightningBoltSetInterval(repeating, 0.03f);
    Line(repeating, 2);
    GrLightningBolt* single = Kind();
    GrLightningBoltSetFlags(single, GR_LIGHTNING_SINGLE_SHOT);
    Line(single, 2);
    GrLightningRecount(m_system);
    auto count = [&](uint32_t kind) {
        uint32_t n = 0;
        for (uint32_t i = 0; i < Bolts(); ++i)
            n += m_system->Bolts()[i].kindIndex == kind;
        return n;
    };
    GrLightningUpdate(m_system, 5);
    EXPECT_EQ(count(0), 3u) << "5 s count as 0.1 s: three intervals of 0.03";
    EXPECT_EQ(count(1), 1u);
    EXPECT_NEAR(GrLightningGetRemainingTime(m_system), 0, 1e-6) << "before this frame's bolts age";
    // Further steps must not fire the single shot again. Only its own count is checked, as the
    // repeating kind may emit in the meantime.
    GrLightningUpdate(m_system, 0.01f);
    GrLightningUpdate(m_system, 0.01f);
    EXPECT_EQ(count(1), 1u);
    EXPECT_GT(GrLightningGetRemainingTime(m_system), 9.0f);
    GrLightningBoltSetEnabled(single, true);
    GrLightningUpdate(m_system, 0.01f);
    EXPECT_EQ(count(1), 1u) << "on alone does not re-arm a fired single shot";
    // Turning the kind off and then on is what arms it again, so the next step adds a second bolt.
    GrLightningBoltSetEnabled(single, false);
    GrLightningBoltSetEnabled(single, true);
    GrLightningUpdate(m_system, 0.01f);
    EXPECT_EQ(count(1), 2u);
}

TEST_F(GrLightningTest, AKindsProbabilityDecidesHowManyEmissionsFire) {
    struct Case {
        float percent;
        // At 50 percent the mean is 222 with a standard deviation of about 10.5, so the bounds lie
        // some five deviations out and chance alone will hardly ever fail the test.
        uint32_t low, high;
    } const cases[] = {{0, 0, 0}, {50, 170, 275}, {100, 444, 444}};  // 444 chances: 40 s at 0.09 s
    for (const Case& c : cases) {
        GrLightning* lightning = GrLightningCreate(1, GR_FVF_POSITION, 0);
        GrLightningBolt* kind = GrLightningAddBolt(lightning);
        GrLightningBoltSetInterval(kind, 0.09f);
        // Longer than the 40 s simulated, so no bolt expires and the final count is the number
        // that fired.
        GrLightningBoltSetLifetime(kind, 100, 100);
        GrLightningBoltSetProbability(kind, c.percent);
        GrLightningNode* root = GrLightningBoltAddNode(kind);
        GrLightningNode* tip = GrLightningBoltAddNode(kind);
        GrLightningNodeSetRoot(root, true);
        GrLightningNodeAddChild(root, tip);
        GrLightningRecount(lightning);
        // Many short steps, because a single long one would count as just 0.1 s.
        for (int i = 0; i < 400; ++i)
            GrLightningUpdate(lightning, 0.1f);
        const uint32_t fired = GrLightningGetBoltCount(lightning);
        EXPECT_GE(fired, c.low) << c.percent;
        EXPECT_LE(fired, c.high) << c.percent;
        GrLightningNodeRelease(root);
        GrLightningNodeRelease(tip);
        GrLightningBoltRelease(kind);
        GrLightningAsDynaset(lightning)->Release();
    }
}

TEST_F(GrLightningTest, BoltPointsFollowTheirNodesByTheirUpdateWeight) {
    GrLightningBolt* kind = Kind();
    // A single shot keeps the second update from emitting another bolt, so entry 0 is the one
    // followed.
    GrLightningBoltSetFlags(kind, GR_LIGHTNING_SINGLE_SHOT);
    GrLightningNode* root = Line(kind, 2);
    GrLightningNode* tip = m_nodes.back();
    GrLightningNodeSetUpdatePos(root, 0);
    GrLightningNodeSetUpdatePos(tip, 0.5f);
    GrLightningRecount(m_system);
    GrLightningUpdate(m_system, 0.1f);
    ASSERT_EQ(Bolts(), 1u);
    // Moved after the bolt was spawned at x = 0 and x = 1. The tip covers half of its 10 units, 1
    // + 0.5 × 10 = 6.
    Place(root, 10);
    Place(tip, 11);
    GrLightningUpdate(m_system, 0.1f);
    const LightningBoltInstance& bolt = m_system->Bolts()[0];
    EXPECT_EQ(bolt.world[0].x, 0) << "weight 0 stays where spawned";
    EXPECT_FLOAT_EQ(bolt.world[1].x, 6) << "weight 0.5 goes half way from 1 to 11";
}

TEST_F(GrLightningTest, BoltsThatWouldPassTheSixteenBitTotalsAreDropped) {
    GrLightningBolt* kind = Kind();
    // Ten intervals fit in the step, so there are plenty of chances for a second bolt.
    GrLightningBoltSetInterval(kind, 0.01f);
    // 10,000 segments have 10,001 points, which makes 20,002 vertices and 60,000 indices, just
    // within 65,535.
    GrLightningBoltSetNumSegments(kind, 10000);
    Line(kind, 2);
    GrLightningRecount(m_system);
    CLogCapture log;
    GrLightningUpdate(m_system, 0.1f);
    EXPECT_EQ(Bolts(), 1u) << "a second would need 120,000 indices";
    EXPECT_EQ(m_system->GetVertexCount(), 20002u);
    EXPECT_EQ(m_system->GetIndexCount(), 60000u);
    // 40,000 segments would need 240,000 indices, so the live bolt goes at once, without waiting
    // for an update.
    GrLightningBoltSetNumSegments(kind, 40000);
    EXPECT_EQ(Bolts(), 0u) << "no longer fits";
    EXPECT_EQ(m_system->GetVertexCount(), 0u);
    // A refused count leaves the path as it was, with the 40,001 points of the call before.
    GrLightningBoltSetNumSegments(kind, 70000);
    EXPECT_EQ(m_system->Paths()[0].pointCount, 40001u) << "refused";
    EXPECT_FALSE(CLogCapture::Take().empty());
}

// Geometry: a bolt from x = 0 to x = 4 on the z = 0 plane, seen along z.
class GrLightningDrawTest : public GrLightningTest {
protected:
    GrLightningBolt* StraightBolt(uint32_t segments) {
        GrLightningBolt* kind = Kind();
        // Fires once, so later updates age the same bolt instead of adding more.
        GrLightningBoltSetFlags(kind, GR_LIGHTNING_SINGLE_SHOT);
        GrLightningBoltSetNumSegments(kind, segments);
        GrLightningNode* root = NewNode(kind);
        GrLightningNodeSetRoot(root, true);
        GrLightningNodeAddChild(root, NewNode(kind, 4));
        GrLightningRecount(m_system);
        return kind;
    }
    // Output into a buffer with guard bytes after the vertices.
    std::vector<uint8_t> Output(uint32_t* stride) {
        *stride = GrFvfCalcStride(m_fvf);
        const uint32_t vertices = m_system->GetVertexCount(), indices = m_system->GetIndexCount();
        // The 0xCD fill also covers 64 bytes past the last vertex, and the indices get 8 spare
        // entries, so writing too far shows up below.
        std::vector<uint8_t> out(size_t{*stride} * vertices + 64, 0xCD);
        std::vector<uint16_t> idx(indices + 8, 0xCDCD);
        Matrix43 view;
        view.SetIdentity();
        uint32_t transformed = 0;
        GrDynasetOutputArgs args{};
        args.vertexCount = vertices;
        args.vertices = out.data();
        args.fvf = m_fvf;
        args.indexCount = indices;
        args.indices = idx.data();
        args.view = &view;
        args.transformed = &transformed;
        m_system->Output(args);
        EXPECT_EQ(transformed, 1u);
        for (size_t i = out.size() - 64; i < out.size(); ++i)
            EXPECT_EQ(out[i], 0xCD) << "written past the vertices at " << i;
        for (size_t i = indices; i < idx.size(); ++i)
            EXPECT_EQ(idx[i], 0xCDCD);
        // The guard is cut off, so callers can compare whole outputs and check the size against
        // stride × vertices.
        out.resize(out.size() - 64);
        return out;
    }
};

TEST_F(GrLightningDrawTest, RibbonsDrawThroughTheNullDeviceWithTheirCounts) {
    StraightBolt(3);
    GrLightningUpdate(m_system, 0.1f);
    EXPECT_EQ(DrawFrame(m_system), 1u);
    // Three segments have four points: 4 × 2 = 8 vertices and 3 × 2 = 6 triangles.
    EXPECT_TRUE(DrewCounts(8, 6));
}

TEST_F(GrLightningDrawTest, OnlyTheFormatsComponentsAreWritten) {
    // Three coordinate pairs asked by the path; formats with fewer sets and
    // no colour get just what they hold.
    for (uint32_t fvf : {uint32_t{GR_FVF_POSITION}, FVF_COLOR_UV, GR_FVF_POSITION | 0x700u | GR_FVF_NORMAL}) {
        // Set before StraightBolt, which creates the system with this format.
        m_fvf = fvf;
        GrLightningBolt* kind = StraightBolt(1);
        GrLightningBoltSetFlipbook(kind, false, 4, 0, 4, 10);
        GrLightningBoltSetFlags(kind, GR_LIGHTNING_SINGLE_SHOT | GR_LIGHTNING_FLIPBOOK_BLEND);
        GrLightningUpdate(m_system, 0.1f);
        uint32_t stride = 0;
        const std::vector<uint8_t> out = Output(&stride);
        ASSERT_EQ(out.size(), 4u * stride) << fvf;
        float p[3];
        // Vertices come in pairs across the ribbon, so vertex 2 opens the second pair, at x = 4.
        std::memcpy(p, out.data() + 2 * stride, 12);
        EXPECT_FLOAT_EQ(p[0], 4) << "the second pair sits at the bolt's end";
        // The next round needs a system with another format, so everything is released here.
        // Clearing the lists and the pointer makes Kind create a new system and keeps TearDown
        // from releasing the old objects twice.
        for (GrLightningNode* node : m_nodes)
            node->Release();
        m_nodes.clear();
        for (GrLightningBolt* bolt : m_bolts)
            bolt->Release();
        m_bolts.clear();
        m_system->Release();
        m_system = nullptr;
    }
}

TEST_F(GrLightningDrawTest, OpacityOverLifeAndTheFlipbookCycle) {
    GrLightningBolt* kind = StraightBolt(1);
    GrLightningBoltSetOpacityPreset(kind, 1);
    GrLightningBoltSetFlipbook(kind, false, 8, 2, 4, 1);
    // Eight frames over a range of 8 make a frame one unit of v, so v reads as the frame number.
    GrLightningBoltSetTexRange(kind, 0, 8);
    GrLightningUpdate(m_system, 0.1f);
    LightningBoltInstance& bolt = m_system->Bolts()[0];
    // Undoes the ageing of the update: with its full lifetime remaining, the bolt's opacity is
    // that of its birth.
    bolt.remaining = bolt.lifetime;
    uint32_t stride = 0;
    auto alphaAndV = [&](float* v) {
        const std::vector<uint8_t> out = Output(&stride);
        uint32_t color = 0;
        // The position takes 12 bytes, the colour the next 4 with alpha in its top byte, then u at
        // 16 and v at 20.
        std::memcpy(&color, out.data() + 12, 4);
        std::memcpy(v, out.data() + 20, 4);
        return color >> 24;
    };
    float v = 0;
    EXPECT_EQ(alphaAndV(&v), 0u) << "linear opacity is 0 at birth";
    std::vector<float> frames;
    for (int age = 0; age < 5; ++age) {
        bolt.age = static_cast<float>(age);
        alphaAndV(&v);
        frames.push_back(v);
    }
    // The cycle starts at frame 2 and is 4 frames long, so at 1 frame a second age 4 wraps back to
    // 2.
    EXPECT_EQ(frames, (std::vector<float>{2, 3, 4, 5, 2}));
    GrLightningBoltSetFlags(kind, GR_LIGHTNING_SINGLE_SHOT | GR_LIGHTNING_REVERSE_OPACITY);
    EXPECT_EQ(alphaAndV(&v), 255u) << "reversed, it starts fully visible";
}

TEST_F(GrLightningDrawTest, ReshapingRedrawsTheJitterButKeepsTheChainAndAnimatedValuesApply) {
    GrLightningBolt* kind = StraightBolt(6);
    // Variance and noise supply the random jitter, without which a redrawn bolt would look the
    // same.
    GrLightningBoltSetVariance(kind, 1);
    GrLightningBoltSetNoise(kind, 1);
    const float two = 2, half = 0.5f;
    // Null entries mean there is no animated value for that slot, so each of the two calls below
    // changes one thing.
    const float* const none[3][2][4] = {};
    // A rate of 2 a second gives the reshape period of 1 / 2 = 0.5 s.
    const float* const rates[3] = {&two, nullptr, nullptr};
    GrLightningBoltSetAnimated(kind, none, rates);
    const float* colors[3][2][4] = {};
    colors[0][0][3] = &half;
    GrLightningBoltSetAnimated(kind, colors, none[0][0]);
    EXPECT_EQ(m_system->Paths()[0].colorBegin[0][3], 127) << "alpha byte of slot 0, value × 255 truncated";
    GrLightningUpdate(m_system, 0.1f);
    uint32_t stride = 0;
    const std::vector<uint8_t> first = Output(&stride);
    EXPECT_EQ(Output(&stride), first) << "an unchanged seed draws the same bolt";
    // Copied before the next updates, so the end can be compared once the bolt has been reshaped.
    const Coord3f end = m_system->Bolts()[0].world[1];
    GrLightningUpdate(m_system, 0.3f);
    GrLightningUpdate(m_system, 0.3f);
    EXPECT_NE(Output(&stride), first) << "past the reshape period of 0.5 s the jitter is redrawn";
    // Only the points between the nodes are redrawn; the chain's end keeps its place.
    EXPECT_EQ(m_system->Bolts()[0].world[1].x, end.x);
}

}  // namespace
