// Keyframed and dynamic agents on recording bodies: their creation from the
// server's messages, their moves and segments, and a dynamic agent riding on
// its support; and the agent paths.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Engine/Agent/AgKindCommands.h"
#include "Engine/Agent/AgKinds.h"
#include "Engine/Agent/AgMsg.h"
#include "Engine/Agent/AgPath.h"
#include "tests/Engine/Agent/AgFixture.h"

#include <gtest/gtest.h>

namespace agkindstest {

using agtest::Journal;

std::string Num(float value) {
    char text[32];
    // %g drops trailing zeros and keeps up to six significant digits, so 1.0f becomes "1" and 2.5f
    // becomes "2.5". This keeps the expected journal lines short.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// Stands in for the physical body of a keyframed agent. Unlike the plain recording collider it
// finishes a release at once and writes no line for it, so releases do not show in these journals.
// Its public fields are what the agent reads back.
class RecordingKeyframedBody final : public IAgentKeyframedCollider {
public:
    explicit RecordingKeyframedBody(Journal* journal) : m_journal(journal) {}
    void Release(CAgent* owner) override { owner->FinishDestroy(); }
    void SetQueryBox(const float size[3], uint32_t mask) override {
        // The mask is printed as a signed number, so 0xFFFFFF5F appears as -161. The middle size
        // is left out.
        m_journal->Add("box " + Num(size[0]) + " " + Num(size[2]) + " " + std::to_string(static_cast<int32_t>(mask)));
    }
    void RemoveQueryBox() override {}
    void GetPosition(float out[3]) const override { std::memcpy(out, position, sizeof position); }
    void SetPose(const SectionPoint& at, const Quaternion& rotation) override {
        position[0] = at.x, position[1] = at.y, position[2] = at.z;
        // Setting a pose ends any difference between the present and the target orientation.
        orientation = target = rotation;
        m_journal->Add("pose " + Num(at.x));
    }
    void MoveTo(const SectionPoint& at, const Quaternion& rotation, uint32_t durationMs) override {
        // Only the target changes. The body does not move by itself, so its position and present
        // orientation stay as they are, and a test reports the end of a move by calling
        // OnSegmentEnded.
        target = rotation;
        m_journal->Add("move-to " + Num(at.x) + " " + std::to_string(durationMs));
    }
    void SetRotation(const Quaternion& rotation) override {
        orientation = target = rotation;
        m_journal->Add("rotation");
    }
    void SetShape(uint32_t first, uint32_t second) override {
        m_journal->Add("shape " + std::to_string(first) + " " + std::to_string(second));
    }
    void SetMotionState(const SectionPoint&, const uint32_t[4]) override {}
    void GetBounds(float lo[3], float hi[3]) const override {
        std::memcpy(lo, boxMin, sizeof boxMin);
        std::memcpy(hi, boxMax, sizeof boxMax);
    }
    float GetBaseHeight() const override { return baseHeight; }
    Quaternion GetOrientation() const override { return orientation; }
    Quaternion GetTargetOrientation() const override { return target; }
    void GetVelocity(float out[3]) const override { out[0] = out[1] = out[2] = 0; }

    float position[3] = {};
    // The default box is flat, 4 by 4 with no depth; Keep replaces it when the maker has been
    // given bounds.
    float boxMin[3] = {-2, -2, 0};
    float boxMax[3] = {2, 2, 0};
    float baseHeight = 0;
    Quaternion orientation = {0, 0, 0, 1};
    Quaternion target = {0, 0, 0, 1};

private:
    Journal* m_journal;
};

// Stands in for the body of a dynamic agent. The point "at" is its one piece of moving state:
// SetState and MoveTo write it, and the position queries read it.
class RecordingDynamicBody final : public IAgentDynamicCollider {
public:
    explicit RecordingDynamicBody(Journal* journal) : m_journal(journal) {}
    void Release(CAgent* owner) override { owner->FinishDestroy(); }
    void SetQueryBox(const float[3], uint32_t) override {}
    void RemoveQueryBox() override {}
    void GetPosition(float out[3]) const override { out[0] = at.x, out[1] = at.y, out[2] = at.z; }
    void SetState(const AgentDynamicState& state) override {
        at = state.position;
        // The line shows the state's separate point and mode, not the position that was just
        // stored.
        m_journal->Add("state " + Num(state.point.x) + " " + std::to_string(state.mode));
    }
    void GetState(AgentDynamicState* out) const override {
        *out = {};
        out->position = at;
        out->mode = 7;
    }
    void Launch(uint32_t mode, const SectionPoint& vector, float value) override {
        m_journal->Add("launch " + std::to_string(mode) + " " + Num(vector.x) + " " + Num(value));
    }
    void MoveTo(const SectionPoint& position) override {
        at = position;
        m_journal->Add("ride " + Num(position.x) + " " + Num(position.z));
    }
    void GetVelocity(float out[3]) const override { out[0] = out[1] = out[2] = 0; }
    void GetHeading(float out[3]) const override { std::memcpy(out, heading, sizeof heading); }
    void GetSectionPoint(SectionPoint* out) const override { *out = at; }
    SectionPoint at = {};
    float heading[3] = {0, 0, 0};

private:
    Journal* m_journal;
};

// Creates the recording bodies and owns them until the end of the test, so a test may look at one
// through the two lists. Each request is written to the journal before a body is made.
class RecordingMaker final : public IAgentColliderMaker {
public:
    explicit RecordingMaker(Journal* journal) : m_journal(journal) {}
    ~RecordingMaker() {
        for (auto* body : keyframed)
            delete body;
        for (auto* body : dynamic)
            delete body;
    }
    IAgentKeyframedCollider* CreateKeyframedFromModel(CAgent*, uint32_t kind, const char* file, const uint32_t[4],
                                                      const uint32_t[2], float scale, const uint32_t[2]) override {
        m_journal->Add(std::string("model ") + file + " " + std::to_string(kind) + " " + Num(scale));
        // The attempt has been written by now, so the journal shows a failed load as well as the
        // choice that follows it.
        return modelFails ? nullptr : Keep();
    }
    IAgentKeyframedCollider* CreateKeyframedFromShape(CAgent*, uint32_t kind, const uint32_t* placement,
                                                      const uint32_t shape[2], const uint32_t[2]) override {
        m_journal->Add("from-shape " + std::to_string(kind) + " " + std::to_string(shape[0]) +
                       (placement ? " placed" : ""));
        return Keep();
    }
    IAgentKeyframedCollider* CreateKeyframedSimple(CAgent*, uint32_t kind, const uint32_t[4], const uint32_t[2],
                                                   float radius, float height, const uint32_t[2]) override {
        m_journal->Add("simple " + std::to_string(kind) + " " + Num(radius) + " " + Num(height));
        return Keep();
    }
    IAgentDynamicCollider* CreateDynamic(CAgent*, const SectionPoint& position, float radius,
                                         float parameter) override {
        m_journal->Add("dynamic " + Num(position.x) + " " + Num(radius) + " " + Num(parameter));
        dynamic.push_back(new RecordingDynamicBody(m_journal));
        // The body starts at the creation position, so a query made before any state arrives reads
        // that point.
        dynamic.back()->at = position;
        return dynamic.back();
    }
    RecordingKeyframedBody* Keep() {
        keyframed.push_back(new RecordingKeyframedBody(m_journal));
        // Half-extents of 0 mean that the body keeps its default box. Otherwise x and y are set on
        // both sides and z only at the top: 15 with a depth of 20 gives a box from (-15, -15, 0)
        // to (15, 15, 20).
        if (boundsHalf > 0) {
            for (int i = 0; i < 2; ++i) {
                keyframed.back()->boxMin[i] = -boundsHalf;
                keyframed.back()->boxMax[i] = boundsHalf;
            }
            keyframed.back()->boxMax[2] = boundsDepth;
        }
        return keyframed.back();
    }
    std::vector<RecordingKeyframedBody*> keyframed;
    std::vector<RecordingDynamicBody*> dynamic;
    float boundsHalf = 0;
    float boundsDepth = 0;
    bool modelFails = false;

private:
    Journal* m_journal;
};

// One listener class serves both kinds by having two interfaces. Behaviour sequences are not
// printed here, so a line says "started" without a number.
class KindNotify final : public IAgentKeyframedNotify, public IAgentDynamicNotify {
public:
    KindNotify(Journal* journal, uint32_t id) : m_journal(journal), m_id(std::to_string(id)) {}
    void OnCreated() override { Add("created"); }
    void OnEnteredWorld() override { Add("entered"); }
    void OnRevealed() override { Add("revealed"); }
    void OnDetached() override { Add("detached"); }
    void OnCommandStarted(uint32_t, const AgentBehavior&) override { Add("started"); }
    void OnCommandFinished(uint32_t, const AgentBehavior&) override { Add("finished"); }
    void OnCommandInterrupted(uint32_t, const AgentBehavior&) override { Add("interrupted"); }
    void OnSegmentedMoveStarted(const CAgentCommand&, uint32_t, const AgentBehavior&) override { Add("seg-start"); }
    void OnSegmentedMoveFinished(const CAgentCommand&, uint32_t, const AgentBehavior&) override { Add("seg-end"); }
    void OnKeyframedMoveTo(const SectionPoint& at, const Coord3f&, uint32_t ms, uint32_t,
                           const AgentBehavior&) override {
        Add("move-to " + Num(at.x) + " " + std::to_string(ms));
    }
    void OnRotationSet(const Coord3f&, uint32_t, const AgentBehavior&) override { Add("rotated"); }
    void OnKeyframedShape(uint32_t a, uint32_t b, uint32_t, const AgentBehavior&) override {
        Add("shape " + std::to_string(a) + " " + std::to_string(b));
    }
    void OnDynamicEvent(const AgentDynamicReport& report) override {
        // The first number is the id of the other agent, 0 when none is named; the second is how
        // many history samples were handed over.
        Add("event " + std::to_string(report.otherAgentId) + " " + std::to_string(report.sampleCount));
    }

private:
    void Add(const std::string& what) { m_journal->Add(m_id + ":" + what); }
    Journal* m_journal;
    std::string m_id;
};

// Keyframed agents are type 10, dynamic ones type 11: each gets a listener
// of its kind.
class KindFactory final : public IAgentFactory {
public:
    explicit KindFactory(Journal* journal) : m_journal(journal) {}
    ~KindFactory() {
        // The list holds the full class, so deletion does not go through one of the two interface
        // bases.
        for (KindNotify* notify : m_made)
            delete notify;
    }
    IAgentNotify* Create(CAgent* agent, const void*) override {
        m_made.push_back(new KindNotify(m_journal, agent->GetAgentId()));
        // The listener has a base for each kind, and the cast chooses the one that fits the
        // agent's category before the result narrows to IAgentNotify.
        if (agent->GetCategory() == AGENT_CATEGORY_DYNAMIC)
            return static_cast<IAgentDynamicNotify*>(m_made.back());
        return static_cast<IAgentKeyframedNotify*>(m_made.back());
    }

private:
    Journal* m_journal;
    std::vector<KindNotify*> m_made;
};

// A character-like support with a speed of its own.
class SupportAgent final : public IAgent, public CAgent {
public:
    // Bases are built in the order of their declaration, so IAgent receives the address of the
    // CAgent part before that part has been constructed.
    SupportAgent(CAgentWorld* world, uint32_t id)
        : IAgent(static_cast<CAgent*>(this)), CAgent(world, id, 0, AGENT_CATEGORY_CHAR, 0, 0, 1.0f) {
        SetOuter(this);
        (void)FinishConstruction(nullptr, nullptr);
        const float none[3] = {0, 0, 0};
        // Entered with a zero box and shown at once, so the support is ready for a rider without
        // any step.
        EnterWorld(none, 0);
        Reveal();
    }
    uint32_t GetCategory() const override { return AGENT_CATEGORY_CHAR; }
    // A quarter of this height, 2 units, is where a rider is placed; the riding test expects that
    // number.
    float GetHeight() const override { return 8.0f; }
    void GetVelocity(float out[3]) const override { out[0] = out[1] = out[2] = 0; }
    void GetLocalFacing(float out[3]) const override { GetFacing(out); }
    float GetLocalYaw() const override { return 0; }
    void GetFacing(float out[3]) const override { out[0] = 1, out[1] = out[2] = 0; }
    float GetYaw() const override { return 0; }
    uint32_t GetMedium() const override { return 0; }
    void GetPosition(float out[3]) const override { std::memcpy(out, position, sizeof position); }
    float GetCurrentSpeed() const override { return speed; }
    float position[3] = {};
    // Units per second. The test that moves the support works out its limit from this value.
    float speed = 10.0f;

private:
    friend struct MemAccess;
    ~SupportAgent() override = default;
};

// Little-endian message bytes.
struct Bytes {
    std::vector<uint8_t> data;
    // The comma expression appends first and then returns the object, so fields can be chained in
    // the order they have on the wire.
    Bytes& U8(uint32_t v) { return data.push_back(uint8_t(v)), *this; }
    // U8 keeps only the low byte, so U16(0x1234) appends 0x34 and then 0x12. U32 is built from two
    // of these.
    Bytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    Bytes& U32(uint32_t v) { return U16(v).U16(v >> 16); }
    Bytes& F(float v) {
        uint32_t bits;
        // The bit pattern of the float is copied as it stands, which lets a test send NaN as well.
        std::memcpy(&bits, &v, 4);
        return U32(bits);
    }
    Bytes& Head(uint32_t id, uint32_t agent, uint32_t tick = 0, uint32_t wire = 0) {
        return U16(id).U16(agent).U32(tick).U8(wire);
    }
    // Behaviour id 5 with a byte count of 0, the shortest valid form.
    Bytes& Behavior() { return U32(5).U8(0); }
    // Sixteen bytes: x, then zeros for y, z and the section.
    Bytes& Point(float x) { return F(x).F(0).F(0).U32(0); }
    // The identity quaternion, whose last part is 1. Four zeros would be no rotation at all and
    // are refused.
    Bytes& Rotation() { return F(0).F(0).F(0).F(1); }
    Bytes& Text(const char* text) {
        // Text has no length in front; the closing zero byte ends it, and an empty string is that
        // byte alone.
        for (const char* at = text; *at; ++at)
            U8(uint8_t(*at));
        return U8(0);
    }
};

class AgentKindsTest : public agtest::AgentWorldTest {
protected:
    void SetUp() override {
        // The base has to run first, because it makes the context and the world that these
        // registrations belong with.
        AgentWorldTest::SetUp();
        AgentRegisterFactory(10, &kinds);
        AgentRegisterFactory(11, &kinds);
        AgentSetColliderMaker(&maker);
    }
    bool Send(const Bytes& bytes) { return AgentMsgDispatch(world, bytes.data.data(), uint32_t(bytes.data.size())); }
    // Message 31 with no optional part but the ones asked for.
    static Bytes Keyframed(uint32_t id, uint32_t colliderFlags, uint32_t shape = 0, const char* model = "") {
        Bytes b;
        b.Head(AGENT_MSG_SRV_CREATE_KEYFRAMED, id).Behavior().U8(10).U32(77).U8(0).U16(colliderFlags);
        // A byte says whether the two shape values follow, so messages with and without a shape
        // differ in length by eight bytes.
        if (shape)
            b.U8(1).U32(shape).U32(0);
        else
            b.U8(0);
        b.U32(0).U32(0).U32(0).U32(0).U32(0).U8(0).U8(0).U8(0).U8(0).Text(model).U8(0);
        return b;
    }
    static Bytes Dynamic(uint32_t id, float radius = 3.0f, uint32_t type = 11, uint32_t agentFlags = 0) {
        Bytes b;
        // The position is x = 5 throughout, which is the first number in the maker's "dynamic 5
        // ..." lines.
        b.Head(AGENT_MSG_SRV_CREATE_DYNAMIC, id).Behavior().U8(type).U32(0).U8(agentFlags).F(radius).Point(5);
        return b;
    }
    CAgentKeyframed* KeyframedAgent(uint32_t id) {
        // An id without an agent gives a null outer, and the helper passes that on for the test to
        // check.
        IAgent* outer = AgentGetOuter(id);
        return outer ? outer->AsKeyframed() : nullptr;
    }
    CAgentDynamic* DynamicAgent(uint32_t id) {
        IAgent* outer = AgentGetOuter(id);
        return outer ? outer->AsDynamic() : nullptr;
    }
    // A dynamic agent 20 riding on a character-like support 12.
    SupportAgent* Riding() {
        auto* support = MemNew<SupportAgent>(AgentMemCategory(), world, 12);
        EXPECT_TRUE(Send(Dynamic(20)));
        CAgentDynamic* dynamic = DynamicAgent(20);
        dynamic->IssueEnterWorldAttached(3, 12, 0.0f);
        // A step of 0 ms runs the queued entry without moving the clock, so the first history
        // sample is taken at the moment of entry and the steps that follow can be counted from it.
        StepBy(0);
        EXPECT_EQ(dynamic->GetSupport(), support);
        EXPECT_EQ(dynamic->GetHistoryCount(), 1u);
        // Creation and entry are dropped from the journal, so a test sees only what the ride
        // itself causes.
        journal.lines.clear();
        return support;
    }
    void StepBy(uint32_t ms) {
        // Like the fixture's Step, but with a free length, for cases that do not fall on whole
        // ticks.
        ++m_tick;
        world->Advance(ms, m_tick);
        world->PostAdvance(ms, m_tick);
    }
    KindFactory kinds{&journal};
    RecordingMaker maker{&journal};
};

TEST_F(AgentKindsTest, AKeyframedAgentWithoutShapeGetsTheSimpleBodyOfTheDefaultRadiusAndHeight) {
    ASSERT_TRUE(Send(Keyframed(7, 0x04 | 0x01 | 0x40)));
    CAgentKeyframed* agent = KeyframedAgent(7);
    ASSERT_NE(agent, nullptr);
    // No step has run: the message creates, enters and reveals the agent on arrival. The body is
    // made before the listener hears of the creation, and the query box is set before the entry is
    // reported.
    EXPECT_EQ(journal.Joined(), "simple 5 1 2 7:created box 1 0.5 -161 7:entered 7:revealed");
    EXPECT_FLOAT_EQ(agent->GetRadius(), 1.0f);
    EXPECT_FLOAT_EQ(agent->GetHeight(), 2.0f);
    EXPECT_FLOAT_EQ(agent->GetScale(), 1.0f);
    EXPECT_TRUE(agent->IsVisibleInWorld());
    EXPECT_EQ(agent->GetOwnerValue(), 77u);
    EXPECT_EQ(world->GetCategoryCount(AGENT_CATEGORY_KEYFRAMED), 1u);
}

TEST_F(AgentKindsTest, RadiusAndHeightComeFromTheBodysBoundsWithTheirMinimums) {
    struct Case {
        float half, depth;
        float radius, height;
    };
    // For a half-extent of 2 the corner is 2.83 away, less than the minimum radius of 8, and the
    // depth of 0 is raised to 16. For 15 the corner is 21.2 away and the depth is 20, so both are
    // taken as they are.
    const Case cases[] = {{2, 0, 8, 16}, {15, 20, 15 * std::sqrt(2.0f), 20}};
    uint32_t id = 30;
    for (const Case& c : cases) {
        // The bounds have to be set before the message is sent, since the body copies them when it
        // is made.
        maker.boundsHalf = c.half;
        maker.boundsDepth = c.depth;
        ASSERT_TRUE(Send(Keyframed(id, 0x100, 9)));
        CAgentKeyframed* agent = KeyframedAgent(id);
        ASSERT_NE(agent, nullptr);
        EXPECT_NEAR(agent->GetRadius(), c.radius, 1e-4) << c.half;
        EXPECT_NEAR(agent->GetHeight(), c.height, 1e-4) << c.half;
        ++id;
    }
    EXPECT_NE(journal.Joined().find("from-shape 0 9 placed"), std::string::npos);
    // No collision flag: entered with a zero box, so no query box at all.
    EXPECT_EQ(journal.Joined().find("box"), std::string::npos);
}

TEST_F(AgentKindsTest, AModelThatCannotBeLoadedFallsBackToTheShapeAndThenTheSimpleBody) {
    maker.modelFails = true;
    // The message names a model but carries no shape, so after the failed load the choice falls
    // straight to the simple body.
    ASSERT_TRUE(Send(Keyframed(8, 0, 0, "props/door.mdl")));
    EXPECT_EQ(journal.lines[0], "model props/door.mdl 0 1");
    EXPECT_EQ(journal.lines[1], "simple 0 1 2");
    // The agent keeps the name of the file even though nothing was loaded from it.
    EXPECT_STREQ(KeyframedAgent(8)->GetModelFile(), "props/door.mdl");
}

TEST_F(AgentKindsTest, CreationsThatCannotHoldCreateNothing) {
    // No factory for type 40, a radius of 0, a creation on an id in use
    // replaces the old agent.
    EXPECT_TRUE(Send(Dynamic(3, 1.0f, 40)));
    // A type without a factory is a valid message that makes no agent, so the dispatch above still
    // returns true. A bad radius, in contrast, makes the message itself fail.
    EXPECT_EQ(world->GetAgent(3), nullptr);
    EXPECT_FALSE(Send(Dynamic(3, 0.0f)));
    // NaN compares false with every number, so a test for "not above 0" has to be written in a way
    // that catches it too.
    EXPECT_FALSE(Send(Dynamic(3, NAN)));
    EXPECT_EQ(world->GetAgent(3), nullptr);
    ASSERT_TRUE(Send(Dynamic(3)));
    CAgent* first = world->GetAgent(3);
    journal.lines.clear();
    ASSERT_TRUE(Send(Dynamic(3, 4.0f)));
    EXPECT_NE(world->GetAgent(3), first);
    // The old agent is detached before the body of the new one is made, so the two never hold the
    // id together. The new radius of 4 shows that the second message was used.
    EXPECT_EQ(journal.Joined(), "3:detached dynamic 5 4 100 3:created");
    // Creating a dynamic agent does not enter it; that takes a message or an issued command of its
    // own.
    EXPECT_FALSE(DynamicAgent(3)->IsInWorld());
    EXPECT_EQ(world->GetCategoryCount(AGENT_CATEGORY_DYNAMIC), 1u);
    // Life-cycle bits in the message's agent flags are not taken.
    ASSERT_TRUE(Send(Dynamic(4, 1.0f, 11, 0xFF)));
    EXPECT_EQ(DynamicAgent(4)->GetFlags(), AGENT_FLAG_LOCAL_ONLY | AGENT_FLAG_DEBUG | 0x50);
    world->DestroyAgentById(4);
    EXPECT_EQ(world->GetAgent(4), nullptr);
}

TEST_F(AgentKindsTest, MalformedKindMessagesAreDropped) {
    // Agent 9 exists, so the messages addressed to it below fail because of their contents.
    ASSERT_TRUE(Send(Keyframed(9, 0)));
    Bytes shortSegment;
    // Ends after the final byte; the number of ticks that has to follow is absent.
    shortSegment.Head(AGENT_MSG_SRV_SEGMENT, 9).Point(1).Rotation().U8(1);
    Bytes zeroRotation;
    // Four zeros have no length and cannot be scaled to a unit quaternion.
    zeroRotation.Head(AGENT_MSG_SRV_SET_ROTATION, 9).Behavior().F(0).F(0).F(0).F(0);
    Bytes nanPoint;
    nanPoint.Head(AGENT_MSG_SRV_KEYFRAMED_MOVE_TO, 9).Behavior().F(NAN).F(0).F(0).U32(0).Rotation().Point(1).Rotation().U32(2);
    Bytes missing;
    missing.Head(AGENT_MSG_SRV_KEYFRAMED_SHAPE, 99).Behavior().U32(1).U32(2);
    Bytes longName = Keyframed(10, 0, 0, std::string(300, 'a').c_str());
    Bytes trailing = Keyframed(11, 0);
    // A byte left over after the last field is an error as well: the reader has to end exactly at
    // the end of the message.
    trailing.U8(0);
    for (const Bytes* bad : {&shortSegment, &zeroRotation, &nanPoint, &missing, &longName, &trailing})
        EXPECT_FALSE(Send(*bad));
    // A creation that breaks off must not leave half an agent behind under its id.
    EXPECT_EQ(world->GetAgent(10), nullptr);
    EXPECT_EQ(world->GetAgent(11), nullptr);
}

TEST_F(AgentKindsTest, MoveToTakesWholeTicksOfAtLeastOne) {
    ASSERT_TRUE(Send(Keyframed(7, 0)));
    CAgentKeyframed* agent = KeyframedAgent(7);
    journal.lines.clear();
    // 30 ms is less than one tick and becomes 40. The 100 ms below are cut down to two whole
    // ticks, 80.
    agent->IssueMoveTo({4, 0, 0, 0}, {0, 0, 0}, 30, 0, nullptr);
    agent->IssueMoveTo({6, 0, 0, 0}, {0, 0, 0}, 100, 0, nullptr);
    Step();
    // Both moves run in the same step. For each one the body is moved first, then the listener
    // gets the report and the start; the interruption of the first falls before the body hears of
    // the second.
    EXPECT_EQ(journal.Joined(),
              "move-to 4 40 7:move-to 4 40 7:started 7:interrupted move-to 6 80 7:move-to 6 80 7:started");
    // The agent was created with collider flags of 0, so these two bits were set by the moves.
    EXPECT_EQ(agent->GetColliderFlags() & 0x101, 0x101);
    // The body's report of the end completes it (kind 25 carries the
    // segmented flag).
    agent->OnSegmentEnded();
    ASSERT_FALSE(journal.lines.empty());
    EXPECT_EQ(journal.lines.back(), "7:finished");
}

TEST_F(AgentKindsTest, ASegmentedMoveOnAClientLastsUntilASegmentMarkedFinal) {
    ASSERT_TRUE(Send(Keyframed(7, 0)));
    CAgentKeyframed* agent = KeyframedAgent(7);
    Bytes move;
    // The immediate flag makes the command run inside the dispatch, so the journal can be compared
    // without a step.
    move.Head(AGENT_MSG_SRV_SEGMENTED_MOVE, 7, 0, AGENT_COMMAND_FLAG_IMMEDIATE).Behavior().Point(1).Rotation();
    // The length is given in ticks: 3 of 40 ms make the 120 in the journal.
    move.Point(2).Rotation().U32(3).U8(0);
    journal.lines.clear();
    ASSERT_TRUE(Send(move));
    EXPECT_EQ(journal.Joined(), "pose 1 move-to 2 120 7:seg-start 7:started");
    // The end of the first stretch is reported but the command stays active, because a client has
    // to wait for the server's next segment.
    agent->OnSegmentEnded();
    EXPECT_NE(agent->GetActiveCommand(), nullptr);
    for (uint32_t final : {0u, 1u}) {
        Bytes segment;
        // The first pass sends x = 3 without the final mark, and the move goes on after it. The
        // second sends x = 4 with the mark, and the move is over once its end is reported.
        segment.Head(AGENT_MSG_SRV_SEGMENT, 7, 0, AGENT_COMMAND_FLAG_IMMEDIATE).Point(3.0f + float(final)).Rotation();
        segment.U8(final).U32(2);
        ASSERT_TRUE(Send(segment));
        EXPECT_EQ(journal.lines.back(), "move-to " + std::to_string(3 + final) + " 80");
        agent->OnSegmentEnded();
        // The final mark alone ends nothing: the command goes only when the body reports the end
        // of that segment.
        EXPECT_EQ(agent->GetActiveCommand() != nullptr, final == 0) << final;
    }
    EXPECT_EQ(journal.lines.back(), "7:seg-end");
    // The general report of the end comes before the one for the segmented move.
    EXPECT_EQ(journal.lines[journal.lines.size() - 2], "7:finished");
}

TEST_F(AgentKindsTest, SegmentsWithoutASegmentedMoveAndKeyframedKindsOnOtherAgentsDoNothing) {
    ASSERT_TRUE(Send(Keyframed(7, 0)));
    ASSERT_TRUE(Send(Dynamic(8)));
    // The stop makes sure that agent 7 has no active move when the segment comes.
    KeyframedAgent(7)->IssueStop(0);
    Step();
    journal.lines.clear();
    for (uint32_t id : {7u, 8u}) {
        Bytes segment;
        segment.Head(AGENT_MSG_SRV_SEGMENT, id, 0, AGENT_COMMAND_FLAG_IMMEDIATE).Point(3).Rotation().U8(1).U32(2);
        // True means that the message was well formed. That it finds no move to continue, or an
        // agent of another kind, is no reason to refuse it.
        ASSERT_TRUE(Send(segment));
        Bytes shape;
        shape.Head(AGENT_MSG_SRV_KEYFRAMED_SHAPE, id, 0, AGENT_COMMAND_FLAG_IMMEDIATE).Behavior().U32(4).U32(5);
        ASSERT_TRUE(Send(shape));
    }
    // Of four messages only the shape for agent 7 has an effect, once on its body and once at its
    // listener. Both segments pass in silence, and so does the shape for the dynamic agent 8.
    EXPECT_EQ(journal.Joined(), "shape 4 5 7:shape 4 5");
}

TEST_F(AgentKindsTest, RotationsThatChangeNothingAreNotIssued) {
    ASSERT_TRUE(Send(Keyframed(7, 0)));
    CAgentKeyframed* agent = KeyframedAgent(7);
    journal.lines.clear();
    // The agent starts with a rotation of 0, so this request already holds and is not queued.
    agent->IssueSetRotation({0, 0, 0}, 0, nullptr);
    Step();
    EXPECT_TRUE(journal.lines.empty());
    agent->IssueSetRotation({0, 0, 1.0f}, 0, nullptr);
    Step();
    EXPECT_EQ(journal.Joined(), "rotation 7:rotated");
    EXPECT_NEAR(agent->GetRotation().z, 1.0f, 1e-5);
    // The yaw has the opposite sign to the rotation about z: 1 gives -1.
    EXPECT_NEAR(agent->GetYaw(), -1.0f, 1e-5);
    // The same rotation a second time adds nothing, so the journal keeps its two lines from
    // before.
    agent->IssueSetRotation({0, 0, 1.0f}, 0, nullptr);
    Step();
    EXPECT_EQ(journal.lines.size(), 2u);
}

TEST_F(AgentKindsTest, ADynamicAgentEntersByItsServerStateOrByLaunch) {
    ASSERT_TRUE(Send(Dynamic(20)));
    Bytes enter;
    // The two points differ in x, 1 and 9, so the journal shows which of them reached the body as
    // the state's point. The last byte, 2, is the mode.
    enter.Head(AGENT_MSG_SRV_ENTER_WORLD_MOVING, 20, 0, AGENT_COMMAND_FLAG_IMMEDIATE).Point(1).Point(9).U16(0);
    enter.F(0).F(0).F(0).F(0).F(0).U8(2);
    journal.lines.clear();
    ASSERT_TRUE(Send(enter));
    EXPECT_EQ(journal.Joined(), "state 9 2 20:entered 20:revealed");
    // Again: the agent is in the world already.
    ASSERT_TRUE(Send(enter));
    // The repeated message is accepted, but the journal still has only the three lines of the
    // first one.
    EXPECT_EQ(journal.lines.size(), 3u);

    ASSERT_TRUE(Send(Dynamic(21)));
    journal.lines.clear();
    // This way of entering is a queued command, so it needs a step, and the body gets a launch
    // instead of a full state.
    DynamicAgent(21)->IssueEnterWorld(1, {6, 0, 0, 0}, 2.5f);
    Step();
    EXPECT_EQ(journal.Joined(), "launch 1 6 2.5 21:entered 21:revealed");
    float facing[3];
    DynamicAgent(21)->GetFacing(facing);
    // The recording body reports a zero heading, yet the agent has to give a usable direction,
    // here along x.
    EXPECT_EQ(facing[0], 1.0f);
    EXPECT_EQ(DynamicAgent(21)->GetMedium(), 1u);
}

TEST_F(AgentKindsTest, ASupportThatMovesFasterThanTwiceItsSpeedIsLeft) {
    // Speed 10 over 100 ms allows 2 units.
    for (float moved : {1.0f, 3.0f}) {
        SupportAgent* support = Riding();
        CAgentDynamic* dynamic = DynamicAgent(20);
        // The support jumps while no time passes for it; the step after this gives the 100 ms
        // against which the distance is measured. Twice the speed is 20 units a second, so 1 is
        // within the limit and 3 is beyond it.
        support->position[0] = moved;
        StepBy(100);
        if (moved < 2.0f) {
            EXPECT_EQ(dynamic->GetSupport(), support);
            // One sample comes from the entry and one from this step.
            EXPECT_EQ(dynamic->GetHistoryCount(), 2u);
            // Ridden to the support's point, a quarter of its height up.
            EXPECT_EQ(journal.Joined(), "ride 1 -2");
        } else {
            EXPECT_EQ(dynamic->GetSupport(), nullptr);
            EXPECT_EQ(dynamic->GetHistoryCount(), 1u);  // kept until the next step
            StepBy(40);
            EXPECT_EQ(dynamic->GetHistoryCount(), 0u);
        }
        // Both ids are used again by the next round, so the rider and its support have to go
        // first.
        world->DestroyAgentById(20);
        world->DestroyAgentById(12);
        StepBy(40);
    }
}

TEST_F(AgentKindsTest, SamplesOlderThan480MsAreDroppedBeforeTheNextOne) {
    struct Case {
        uint32_t stepMs;
        uint32_t kept;
    };
    // Two steps of 240 ms put the first sample exactly 480 ms back, which is not yet too old, so
    // three remain. Two steps of 250 ms make it 500 ms old, and it goes, leaving two.
    for (const Case& c : {Case{240, 3}, Case{250, 2}}) {
        Riding();
        CAgentDynamic* dynamic = DynamicAgent(20);
        StepBy(c.stepMs);
        StepBy(c.stepMs);
        EXPECT_EQ(dynamic->GetHistoryCount(), c.kept) << c.stepMs;
        // The span between the oldest and the newest sample shows which ones were kept: 480 ms in
        // the first case, 250 ms in the second.
        EXPECT_EQ(dynamic->GetHistory(c.kept - 1).timeMs - dynamic->GetHistory(0).timeMs, (c.kept - 1) * c.stepMs);
        world->DestroyAgentById(20);
        world->DestroyAgentById(12);
        StepBy(40);
    }
}

TEST_F(AgentKindsTest, ADynamicEventNamingTheSupportHandsOverItsHistory) {
    ASSERT_TRUE(Send(Keyframed(12, 0)));
    ASSERT_TRUE(Send(Keyframed(13, 0)));
    ASSERT_TRUE(Send(Dynamic(20)));
    CAgentDynamic* dynamic = DynamicAgent(20);
    dynamic->IssueEnterWorldAttached(3, 12, 0.0f);
    StepBy(0);
    // A second sample, 80 ms after the first, gives the history the length that the third case
    // expects to be handed over.
    StepBy(80);
    ASSERT_EQ(dynamic->GetHistoryCount(), 2u);
    CAgent* k12 = world->GetAgent(12);
    CAgent* k13 = world->GetAgent(13);
    journal.lines.clear();
    AgentDynamicEvent event = {};
    struct Case {
        uint32_t kind;
        CAgent* owner;
        const char* heard;
    };
    // The cases share one rider and depend on their order. The first two leave the support alone,
    // the third hands over two samples and ends the ride, and the fourth names the same agent
    // again when there is no history left.
    const Case cases[] = {
        {1, k12, "20:event 0 0"},   // a dynamic body never names an agent
        {2, k13, "20:event 13 0"},  // another agent: the support stays
        {0, k12, "20:event 12 2"},  // the support: its history, and it is left
        {2, k12, "20:event 12 0"},
    };
    for (const Case& c : cases) {
        event.otherKind = c.kind;
        event.otherOwner = c.owner;
        dynamic->NotifyDynamicEvent(event);
        EXPECT_EQ(journal.lines.back(), c.heard);
    }
    EXPECT_EQ(dynamic->GetSupport(), nullptr);
    // The event keeps the kind of the last case, which did name an agent, so hiding is the only
    // reason that 13 is now reported as 0.
    k13->Hide();
    event.otherOwner = k13;
    dynamic->NotifyDynamicEvent(event);
    EXPECT_EQ(journal.lines.back(), "20:event 0 0");
}

TEST_F(AgentKindsTest, ADestroyedSupportReadsAsNone) {
    SupportAgent* support = Riding();
    CAgentDynamic* dynamic = DynamicAgent(20);
    (void)support;
    world->DestroyAgentById(12);
    // No step is needed for this: the support is looked up when asked for, and a destroyed one is
    // not found. The history, in contrast, is cleared by the next step.
    EXPECT_EQ(dynamic->GetSupport(), nullptr);
    StepBy(40);
    EXPECT_EQ(dynamic->GetHistoryCount(), 0u);
}

// The server may give a destroyed support's id to a new agent, which may
// even be made at the same address: the rider is on neither.
TEST_F(AgentKindsTest, ASupportWhoseIdComesBackForANewAgentReadsAsNone) {
    SupportAgent* support = Riding();
    CAgentDynamic* dynamic = DynamicAgent(20);
    // Read now, because the pointer must not be used once the agent has been destroyed.
    const uint32_t serial = support->GetSerial();
    world->DestroyAgentById(12);
    StepBy(40);
    auto* again = MemNew<SupportAgent>(AgentMemCategory(), world, 12);
    ASSERT_EQ(world->GetAgent(12), again);
    // The id is the same and the address may be, so the serial is what tells the new agent from
    // the old one.
    EXPECT_NE(again->GetSerial(), serial);
    EXPECT_EQ(dynamic->GetSupport(), nullptr);
}

TEST(AgentPathTest, PointsCurrentIndexAndLength) {
    // This test has no fixture, so it has to start the agent system itself.
    AgentStartup();
    TArray<SectionPoint> none(16);
    EXPECT_EQ(AgentPathCreate(&none, true), nullptr);

    TArray<SectionPoint> one(16);
    one.Add({1, 2, 3, 0});
    AgentPath* single = AgentPathCreate(&one, false);
    // Creating a path takes the points out of the array, so the caller is left with an empty one.
    EXPECT_EQ(one.Count(), 0u);
    EXPECT_FLOAT_EQ(single->GetLength(), 0.0f);
    // With a single point there is nowhere to advance to, and the path is at its end from the
    // start.
    EXPECT_TRUE(single->IsAtLastPoint());
    EXPECT_FALSE(single->IsWhole());
    single->SetCurrentIndex(1);  // one past the last point
    single->Release();

    TArray<SectionPoint> three(16);
    three.Add({0, 0, 0, 0});
    three.Add({3, 4, 0, 0});
    three.Add({3, 4, 12, 0});
    AgentPath* path = AgentPathCreate(&three, true);
    // The first leg is 5 long, from 3 and 4, and the second runs 12 along z, which makes 17.
    EXPECT_FLOAT_EQ(path->GetLength(), 17.0f);
    SectionPoint next;
    // The path starts at its first point, so the first advance gives the second one, with x = 3.
    path->AdvancePoint(&next);
    EXPECT_EQ(next.x, 3.0f);
    EXPECT_FALSE(path->IsAtLastPoint());
    path->AdvancePoint(&next);
    EXPECT_TRUE(path->IsAtLastPoint());
    path->AddRef();
    EXPECT_EQ(path->GetRefCount(), 2u);
    // Creation gives the caller one reference and AddRef a second, so it takes two releases to let
    // the path go.
    path->Release();
    path->Release();
}

}  // namespace agkindstest
