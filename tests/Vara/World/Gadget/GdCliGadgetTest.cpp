// Gadgets and attack targets as the agent layer makes them: the kind of
// each gadget type and its record size, agent data by code, the health
// meter and its barrier in the advance list, and the attack targets of a
// combat gadget.

#include <gtest/gtest.h>

#include <array>

#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliAgentHooks.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "tests/Vara/World/Mission/MsManifestFake.h"
#include "tests/Vara/World/Gadget/GdTestSupport.h"

namespace gdtest {

using namespace GadgetClient;

class CGdRecorder : public GadgetClient::IContextNotify, public IGadgetNotify, public IHealthNotify, public CTestLines {
public:
    void OnAttackTargetChanged(CAttackTarget* t) override { Add("target changed", t->GetAgentId()); }
    void OnAttackTargetAdded(CAttackTarget* t) override { Add("target added", t->GetAgentId()); }
    void OnAttackTargetRemoved(CAttackTarget* t) override { Add("target removed", t->GetAgentId()); }
    void OnGadgetAdded(CGadget* g) override { Add("gadget added", g->GetAgentId()); }
    void OnGadgetRemoved(CGadget* g) override {
        // Still found while its listeners hear of it.
        Add("gadget removed", g->GetAgentId(), GadgetClientContext()->GetGadget(g->GetAgentId()) == g);
    }
    void OnGadgetChanged(CGadget* g) override { Add("changed", g->GetAgentId()); }
    void OnGadgetSignal(CGadget* g) override { Add("signal", g->GetAgentId()); }
    void OnLinkedAgentCleared(CGadget* g) override { Add("unlinked", g->GetAgentId()); }
    void OnFlagsChanged(CGadget* g) override { Add("flags", g->GetFlags()); }
    void OnPhaseChanged(CGadget* g) override { Add("phase", g->AsPropBoss()->GetPhase()); }
    void OnGadgetNotify16(CGadget* g, uint32_t a, uint32_t b) override { Add("notify16", g->GetAgentId(), a + b); }
    void OnTurretNotify18(uint32_t value) override { Add("turret18", value); }
    void OnGadgetDestroyed(CGadget* g) override {
        Add("destroyed", g->GetAgentId());
        g->UnregisterNotify(this);
    }
    void OnHealthEvent(CGadget*, float a, float, const void*, CAgent*, CAgent* b, uint16_t, uint16_t) override {
        Add("health event", static_cast<uint32_t>(a), b ? b->GetAgentId() : 0);
    }
    void OnHealthCurrent(CGadget*, const float* v) override { Add("health", static_cast<uint32_t>(*v)); }
    void OnHealthDestroyed(CGadget*) override { lines.push_back("meter gone"); }

    void Add(const char* what, uint32_t a, uint32_t b = ~0u) {
        lines.push_back(std::string(what) + " " + std::to_string(a) + (b == ~0u ? "" : " " + std::to_string(b)));
    }
};

class GdCliGadgetTest : public GadgetTest {
protected:
    void SetUp() override {
        GadgetTest::SetUp();
        Gadgets()->RegisterNotify(&m_rec);
    }
    void TearDown() override {
        Gadgets()->DestroyAll();
        Gadgets()->UnregisterNotify(&m_rec);
        GadgetTest::TearDown();
    }
    CGdRecorder m_rec;
};

TEST_F(GdCliGadgetTest, EveryGadgetTypeIsBuiltAsItsKindFromARecordOfItsSize) {
    struct Case {
        uint32_t type;
        uint32_t bytes;
        const char* kind;
    };
    const Case cases[] = {
        {0, 69, "plain"},          {1, 69, "plain"},          {2, 94, "capture"},   {3, 74, "container"},
        {4, 72, "plain"},          {5, 78, "switch"},         {6, 69, "plain"},     {7, 78, "switch"},
        {8, 73, "meter"},          {9, 83, "giver"},          {10, 78, "switch"},   {11, 77, "specific"},
        {12, 69, "boss"},          {13, 78, "redirector"},    {14, 69, "gated"},    {15, 75, "node"},
        {17, 69, "plain"},         {19, 78, "turret"},        {20, 69, "gated"},    {21, 69, "plain"},
    };
    auto kindOf = [](CGadget* g) -> std::string {
        if (g->AsCapturePoint()) return "capture";
        if (g->AsContainer()) return "container";
        if (g->AsMissionGiver()) return "giver";
        if (g->AsPropBoss()) return "boss";
        if (g->AsResourceNode()) return "node";
        if (g->AsTurret()) return "turret";
        if (dynamic_cast<CSwitch*>(g)) return "switch";
        if (dynamic_cast<CMeter*>(g)) return "meter";
        if (dynamic_cast<CPlayerSpecific*>(g)) return "specific";
        if (dynamic_cast<CRedirector*>(g)) return "redirector";
        if (dynamic_cast<CTokenGated*>(g)) return "gated";
        return "plain";
    };
    uint32_t id = 100;
    for (const Case& c : cases) {
        EXPECT_EQ(GadgetCreationBytes(c.type), c.bytes) << c.type;
        CGadget* gadget = MakeGadget(id, c.type, GdRecord(c.bytes));
        ASSERT_NE(gadget, nullptr) << c.type;
        EXPECT_EQ(kindOf(gadget), c.kind) << c.type;
        EXPECT_EQ(gadget->GetType(), c.type);
        // One byte short or long: no gadget, one data-check line each.
        EXPECT_EQ(ChecksDuring([&] { EXPECT_EQ(MakeGadget(id + 1, c.type, GdRecord(c.bytes - 1)), nullptr); }), 1u);
        EXPECT_EQ(ChecksDuring([&] { EXPECT_EQ(MakeGadget(id + 2, c.type, GdRecord(c.bytes + 1)), nullptr); }), 1u);
        id += 3;
    }
}

TEST_F(GdCliGadgetTest, TheBaseRecordFillsTheGadgetAndItsListenersHearItComeAndGo) {
    GdRecord record;
    record.U32(0, 77).U8(8, 1).U32(9, 0x100000).U32(13, 0x10).F32(45, 2.5f).U32(49, 4242);
    const char16_t text[] = u"ABCDEFGHIJ";
    std::memcpy(&record.bytes[53], text, 16);
    const uint32_t id = 4000;
    CGadget* gadget = MakeGadget(id, 0, record);
    ASSERT_NE(gadget, nullptr);
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"gadget added 4000"}));
    EXPECT_EQ(gadget->GetCreationWord(), 77u);
    EXPECT_EQ(gadget->GetInteractionGate(), 1u);
    EXPECT_EQ(gadget->GetFlags2(), 0x10u);
    EXPECT_FLOAT_EQ(gadget->GetCreationFloat(), 2.5f);
    EXPECT_EQ(gadget->GetNameTextId(), 4242u);
    EXPECT_EQ(std::u16string(gadget->GetShortText()), u"ABCDEFG");  // 8 with the terminator
    EXPECT_FALSE(gadget->IsCombatant());
    EXPECT_FALSE(gadget->IsAlive());
    EXPECT_EQ(gadget->GetAttitude(), 3u);
    EXPECT_TRUE(gadget->CanInteract());
    EXPECT_EQ(Gadgets()->GetGadgetOfAgent(gadget->GetAgent()), gadget);
    EXPECT_EQ(Gadgets()->GetGadget(0), nullptr);

    gadget->RegisterNotify(&m_rec);
    gadget->RegisterNotify(&m_rec);  // twice keeps one entry
    ASSERT_TRUE(PostData(id, Data(107)));
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"signal 4000"}));

    ASSERT_TRUE(chartest::Remove(id));
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"gadget removed 4000 1", "destroyed 4000"}));
    EXPECT_EQ(Gadgets()->GetGadget(id), nullptr);
    EXPECT_EQ(Gadgets()->GetGadgetCount(), 0u);
}

TEST_F(GdCliGadgetTest, GadgetsAreWalkedInAgentIdOrderAndOtherAgentsAreNoGadgets) {
    for (uint32_t id : {500u, 7u, 90u})
        ASSERT_NE(MakeGadget(id, 0), nullptr);
    std::vector<uint32_t> seen;
    uint32_t cursor = 0;
    while (CGadget* gadget = Gadgets()->GetNextGadget(&cursor))
        seen.push_back(gadget->GetAgentId());
    EXPECT_EQ(seen, (std::vector<uint32_t>{7, 90, 500}));
    EXPECT_EQ(cursor, 501u);
    EXPECT_EQ(Gadgets()->GetNextGadget(&cursor), nullptr);
    EXPECT_EQ(cursor, 501u);
    CAgent* other = chartest::CreateKeyframed(8, 15, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Gadgets()->GetGadgetOfAgent(other), nullptr);
    EXPECT_EQ(Gadgets()->GetGadget(8), nullptr);
}

TEST_F(GdCliGadgetTest, AgentDataNeedsTheExactSizeOfItsCode) {
    CGadget* gadget = MakeGadget(40, 0, GdRecord().Health(50, 100));
    ASSERT_NE(gadget, nullptr);
    m_rec.Take();
    gadget->RegisterNotify(&m_rec);
    gadget->GetHealth()->RegisterNotify(&m_rec);
    struct Case {
        std::vector<uint8_t> data;
        std::vector<std::string> heard;
    };
    const uint8_t flags[] = {0x37, 0, 0, 0, 2, 0, 0, 0};
    const std::vector<Case> cases = {
        {Data(107), {"signal 40"}},
        {Data(127), {"changed 40"}},
        {Data(109), {"unlinked 40"}},
        {Data(137, std::vector<uint8_t>(flags, flags + 8)), {"flags 55"}},
        {Data(126, F32s({30, 0})), {"health 30"}},
        {Data(124, F32s({60, 0, 0, 0})), {"health 60"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChecksDuring([&] { ASSERT_TRUE(PostData(40, c.data)); }), 0u) << int(c.data[0]);
        EXPECT_EQ(m_rec.Take(), c.heard) << int(c.data[0]);
        // One byte more: dropped with a data-check line, nobody told.
        std::vector<uint8_t> longer = c.data;
        longer.push_back(0);
        EXPECT_EQ(ChecksDuring([&] { ASSERT_TRUE(PostData(40, longer)); }), 1u) << int(c.data[0]);
        EXPECT_EQ(m_rec.Take(), std::vector<std::string>{}) << int(c.data[0]);
    }
    EXPECT_EQ(gadget->GetFlags(), 0x37u);
    EXPECT_EQ(gadget->GetFlags2(), 2u);
    // A code nobody knows is taken without a word; so is an empty block.
    EXPECT_EQ(ChecksDuring([&] { ASSERT_TRUE(PostData(40, Data(200, {1, 2}))); }), 0u);
    // A gadget without health drops the health codes.
    ASSERT_NE(MakeGadget(41, 0), nullptr);
    EXPECT_EQ(ChecksDuring([&] { ASSERT_TRUE(PostData(41, Data(125, F32s({1, 1})))); }), 1u);
    gadget->GetHealth()->UnregisterNotify(&m_rec);
}

TEST_F(GdCliGadgetTest, OutOfRangeHealthIsClampedAndLoggedWithoutTouchingTheBarrier) {
    CGadget* gadget = MakeGadget(40, 0, GdRecord().Health(50, 100, 0, 5, 10));
    ASSERT_NE(gadget, nullptr);
    m_log.Take();
    ASSERT_TRUE(PostData(40, Data(124, F32s({120, 0, 0, 0}))));
    EXPECT_FLOAT_EQ(gadget->GetHealth()->GetCurrent(), 100);
    EXPECT_FLOAT_EQ(gadget->GetHealth()->GetBarrier(), 5);
    unsigned logged = 0;
    for (const std::string& line : m_log.Take())
        logged += line.find("has out of bounds health value (curr: 120.000000, max: 100.000000)!") != std::string::npos;
    EXPECT_EQ(logged, 1u);
}

TEST_F(GdCliGadgetTest, ABarrierKeepsItsGadgetInTheAdvanceListUntilItDecaysToZero) {
    // No barrier: not listed; a barrier set later lists it.
    CGadget* plain = MakeGadget(40, 0, GdRecord().Health(50, 100));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Gadgets()->GetAdvanceCount(), 0u);
    plain->GetHealth()->SetBarrierMax(10);
    plain->GetHealth()->SetBarrierCurrent(5);
    EXPECT_EQ(Gadgets()->GetAdvanceCount(), 1u);
    plain->GetHealth()->SetBarrierCurrent(0);
    EXPECT_EQ(Gadgets()->GetAdvanceCount(), 0u);

    // A barrier of 40 applied 5 s ago (past the 4 s delay) decays over the
    // configured 10 s; the step that first finds it at 0 unlists it.
    CGadget* shielded = MakeGadget(41, 0, GdRecord().Health(50, 100, 0, 40, 40, 5, 40));
    ASSERT_NE(shielded, nullptr);
    CHealth* meter = shielded->GetHealth();
    EXPECT_EQ(Gadgets()->GetAdvanceCount(), 1u);
    EXPECT_LT(meter->GetBarrierRate(), 0.0f);
    // Halving the maximum halves the amount and the decay rate.
    const float rate = meter->GetBarrierRate();
    meter->SetBarrierMax(20);
    EXPECT_FLOAT_EQ(meter->GetBarrierAmount(), 20);
    EXPECT_FLOAT_EQ(meter->GetBarrierRate(), rate / 2);
    Gadgets()->Advance();
    EXPECT_EQ(Gadgets()->GetAdvanceCount(), 1u);
    for (int i = 0; i < 40 && Gadgets()->GetAdvanceCount(); ++i) {
        m_clock.AdvanceMs(1000);
        Gadgets()->Advance();
    }
    EXPECT_EQ(Gadgets()->GetAdvanceCount(), 0u);
    EXPECT_FLOAT_EQ(meter->GetBarrier(), 0);
    // Health stays: it moves only by its own rate.
    EXPECT_FLOAT_EQ(meter->GetCurrent(), 50);
}

TEST_F(GdCliGadgetTest, AttackTargetsComeChangeAndGoWithTheirOwner) {
    CGadget* owner = MakeGadget(40, GADGET_TYPE_PROP_BOSS, GdRecord().Health(50, 100));
    ASSERT_NE(owner, nullptr);
    m_rec.Take();
    auto target = [](uint32_t ownerId, uint8_t targetable, uint64_t token) {
        GdRecord record(ATTACK_TARGET_BYTES);
        return record.U32(0, ownerId).U8(4, targetable).U64(5, token).bytes;
    };
    ASSERT_NE(MakeAgent(50, AGENT_TYPE_GADGET_ATTACK_TARGET, 0, target(40, 1, 0x1122334455667788ull)), nullptr);
    ASSERT_NE(MakeAgent(51, AGENT_TYPE_GADGET_ATTACK_TARGET, 0, target(40, 0, 9)), nullptr);
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"target added 50", "target added 51"}));
    CAttackTarget* first = Gadgets()->GetAttackTarget(50);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsTargetable());
    EXPECT_EQ(first->GetToken(), 0x1122334455667788ull);
    EXPECT_EQ(first->GetOwner(), owner);
    EXPECT_EQ(owner->AsPropBoss()->GetAttackTargetCount(), 2u);
    // The character context reads a gadget's attitude, and an attack
    // target's through its gadget (its selection and skills rely on it).
    owner->SetAttitude(1);
    ASSERT_NE(CharClientContext(), nullptr);
    EXPECT_EQ(CharClientContext()->GetAttitudeToward(chartest::Find(40)), 1u);
    EXPECT_EQ(CharClientContext()->GetAttitudeToward(chartest::Find(50)), 1u);

    // Owners that are no combat gadget, records of another size: none.
    ASSERT_NE(MakeGadget(41, 0), nullptr);
    m_rec.Take();
    EXPECT_EQ(ChecksDuring([&] { (void)MakeAgent(52, AGENT_TYPE_GADGET_ATTACK_TARGET, 0, target(41, 1, 0)); }), 1u);
    EXPECT_EQ(ChecksDuring([&] { (void)MakeAgent(53, AGENT_TYPE_GADGET_ATTACK_TARGET, 0, target(99, 1, 0)); }), 1u);
    std::vector<uint8_t> shorter = target(40, 1, 0);
    shorter.pop_back();
    EXPECT_EQ(ChecksDuring([&] { (void)MakeAgent(54, AGENT_TYPE_GADGET_ATTACK_TARGET, 0, shorter); }), 1u);
    EXPECT_EQ(Gadgets()->GetAttackTarget(52), nullptr);

    // Code 136 switches the targetable bit.
    ASSERT_TRUE(PostData(50, Data(136, {0})));
    EXPECT_FALSE(first->IsTargetable());
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"target changed 50"}));
    EXPECT_EQ(ChecksDuring([&] { ASSERT_TRUE(PostData(50, Data(136))); }), 1u);

    // Health events reach a target's listeners only when aimed at it.
    first->RegisterNotify(&m_rec);
    owner->GetHealth()->NotifyHealthEvent(7, 0, nullptr, nullptr, chartest::Find(51), 0, 0);
    owner->GetHealth()->NotifyHealthEvent(8, 0, nullptr, nullptr, chartest::Find(50), 0, 0);
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"health event 8 50"}));
    first->UnregisterNotify(&m_rec);

    ASSERT_TRUE(chartest::Remove(51));
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"target removed 51"}));
    EXPECT_EQ(owner->AsPropBoss()->GetAttackTargetCount(), 1u);
    // The owner goes first: the remaining target lets go of it.
    ASSERT_TRUE(chartest::Remove(40));
    EXPECT_EQ(first->GetOwner(), nullptr);
}

TEST_F(GdCliGadgetTest, KindsFollowTheirOwnTokensNamesAndCodes) {
    // Prop boss: zero tokens keep the stored ones; code 135 sets the phase.
    CGadget* boss = MakeGadget(40, GADGET_TYPE_PROP_BOSS);
    ASSERT_NE(boss, nullptr);
    std::vector<uint8_t> tokens(32, 0);
    tokens[0] = 1, tokens[16] = 3, tokens[24] = 4;
    ASSERT_TRUE(PostData(40, Data(134, tokens)));
    EXPECT_EQ(boss->AsPropBoss()->GetToken(0), 1u);
    EXPECT_EQ(boss->AsPropBoss()->GetToken(1), 0x8A04A4u);
    EXPECT_EQ(boss->AsPropBoss()->GetToken(3), 4u);
    boss->RegisterNotify(&m_rec);
    m_rec.Take();
    ASSERT_TRUE(PostData(40, Data(135, {2})));
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"phase 2"}));
    boss->UnregisterNotify(&m_rec);

    // Resource node: idle art B with node bits 0 and 1; bit 2 swaps.
    struct NodeCase {
        uint8_t bits;
        uint64_t token;
    };
    uint32_t id = 60;
    for (const NodeCase& c : {NodeCase{0, TOKEN_IDLE_A}, NodeCase{3, TOKEN_IDLE_B}, NodeCase{7, TOKEN_IDLE_A},
                              NodeCase{4, TOKEN_IDLE_B}}) {
        CGadget* node = MakeGadget(id++, GADGET_TYPE_RESOURCE_NODE, GdRecord(75).U8(70, c.bits));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetAnimationToken(), c.token) << int(c.bits);
    }

    // Redirector: no destination is always the idle portal.
    CGadget* portal = MakeGadget(70, GADGET_TYPE_REDIRECTOR, GdRecord(78).U32(69, 0));
    ASSERT_NE(portal, nullptr);
    EXPECT_EQ(portal->GetAnimationToken(), TOKEN_PORTAL_IDLE);
    static_cast<CRedirector*>(portal)->OnRedirectAccepted(0, 0);
    EXPECT_EQ(portal->GetAnimationToken(), TOKEN_PORTAL_IDLE);
    CGadget* active = MakeGadget(71, GADGET_TYPE_REDIRECTOR, GdRecord(78).U32(69, 33));
    EXPECT_EQ(active->GetAnimationToken(), TOKEN_PORTAL_ACTIVE);
    EXPECT_FALSE(static_cast<CRedirector*>(active)->IsPreparing());  // no content names a manifest
    // The mission context tells the portal of travel accepted to its map,
    // then elsewhere; its readers fetch the art again each time.
    m_rec.Take();
    active->RegisterNotify(&m_rec);
    using MissionNotify = MissionClient::IMissionClientNotify;
    MissionClientContext()->Notify(&MissionNotify::OnRedirectAccepted, 33u, 0u);
    EXPECT_EQ(static_cast<CRedirector*>(active)->GetKindFlags() & 2, 2u);
    MissionClientContext()->Notify(&MissionNotify::OnRedirectAccepted, 33u, 0u);
    MissionClientContext()->Notify(&MissionNotify::OnRedirectAccepted, 34u, 0u);
    EXPECT_EQ(static_cast<CRedirector*>(active)->GetKindFlags() & 2, 0u);
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"changed 71", "changed 71"}));
    active->UnregisterNotify(&m_rec);

    // Mission giver: state names, flagged name, and a state out of range
    // reported on every query with the plain name.
    CGadget* giver = MakeGadget(72, GADGET_TYPE_MISSION_GIVER,
                                GdRecord(83).U32(49, 9).U32(69, 11).U32(73, 12).U32(77, 10).U8(81, 1));
    ASSERT_NE(giver, nullptr);
    EXPECT_EQ(giver->GetNameTextId(), 11u);
    ASSERT_TRUE(PostData(72, Data(133, {0})));
    EXPECT_EQ(giver->GetNameTextId(), 10u);
    ASSERT_TRUE(PostData(72, Data(133, {3})));
    EXPECT_EQ(ChecksDuring([&] { EXPECT_EQ(giver->GetNameTextId(), 9u); }), 1u);
    EXPECT_EQ(ChecksDuring([&] { EXPECT_EQ(giver->GetNameTextId(), 9u); }), 1u);
    giver->AsMissionGiver()->SetFlagged(true);
    EXPECT_EQ(giver->GetNameTextId(), 12u);

    // Switch: each side's name; code 122 flips it.
    CGadget* lever = MakeGadget(73, GADGET_TYPE_SWITCH_A, GdRecord(78).U32(49, 5).U32(69, 6).U32(73, 0).U8(77, 1));
    EXPECT_EQ(lever->GetNameTextId(), 6u);
    ASSERT_TRUE(PostData(73, Data(122, {0})));
    EXPECT_EQ(lever->GetNameTextId(), 5u);  // an off text of 0 falls back to the plain name

    // Meter: code 129 sets its value.
    CGadget* meter = MakeGadget(74, GADGET_TYPE_METER);
    ASSERT_TRUE(PostData(74, Data(129, F32s({0.75f}))));
    EXPECT_FLOAT_EQ(static_cast<CMeter*>(meter)->GetValue(), 0.75f);
}

TEST_F(GdCliGadgetTest, InteractionFollowsTheFlagsTheGateAndTheFilter) {
    struct Case {
        uint32_t flags;
        uint8_t gate;
        int filterState;  // -1 none
        bool expected;
    };
    const Case cases[] = {
        {0, 0, -1, false},
        {GADGET_FLAG_INTERACTIVE, 0, -1, true},
        {GADGET_FLAG_INTERACTIVE | GADGET_FLAG_NO_INTERACT, 0, -1, false},
        {GADGET_FLAG_INTERACTIVE | GADGET_FLAG_GATED, 0, -1, false},
        {GADGET_FLAG_INTERACTIVE | GADGET_FLAG_GATED, 1, -1, true},
        {GADGET_FLAG_INTERACTIVE, 0, 0, false},
        {GADGET_FLAG_INTERACTIVE, 0, 1, true},
    };
    uint32_t id = 40;
    for (const Case& c : cases) {
        CGadget* gadget = MakeGadget(id++, 0, GdRecord().U32(9, c.flags).U8(8, c.gate));
        ASSERT_NE(gadget, nullptr);
        if (c.filterState >= 0)
            gadget->SetFilterState(static_cast<uint32_t>(c.filterState));
        EXPECT_EQ(gadget->CanInteract(), c.expected) << c.flags << "/" << int(c.gate) << "/" << c.filterState;
    }
}

// A portal whose destination names a manifest prepares it through the join
// hooks' helper: pending while files arrive, then done; the helper is
// released once, and reports of another helper change nothing.
std::vector<std::unique_ptr<CMsManifestFake>> s_portalManifests;

TEST_F(GdCliGadgetTest, APortalFollowsThePreparationOfItsDestinationsManifest) {
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_MAP);
    const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    pack.AddBytes(8);
    Guid guid = {};
    reinterpret_cast<uint8_t*>(&guid)[0] = 33;
    const uint32_t offset = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_MAP, global, &guid, 0, 33,
                                                                     u"Maps.Gate", nullptr, MapLayoutSchema::MAP_DEF_BYTES));
    pack.SetTextSlot(offset + MapLayoutSchema::MAP_DEF_MANIFEST_NAME, u"Gate");
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    static constexpr MsJoinHooks hooks = [] {
        MsJoinHooks h = {};
        h.createManifestHelper = [](const char16_t* name) -> IMsManifestHelper* {
            s_portalManifests.push_back(std::make_unique<CMsManifestFake>(name));
            return s_portalManifests.back().get();
        };
        return h;
    }();
    MissionCliSetJoinHooks(&hooks);
    auto* portal = static_cast<CRedirector*>(MakeGadget(70, GADGET_TYPE_REDIRECTOR, GdRecord(78).U32(69, 33)));
    ASSERT_NE(portal, nullptr);
    ASSERT_EQ(s_portalManifests.size(), 1u);
    CMsManifestFake& gate = *s_portalManifests[0];
    EXPECT_EQ(gate.name, u"MapGate");
    EXPECT_EQ(gate.listener, portal);
    EXPECT_TRUE(portal->IsPreparing());
    // Files arriving: the download is pending; with the travel accepted the
    // portal shows travel art.
    gate.Progress(1, 4);
    EXPECT_EQ(portal->GetKindFlags() & 1, 1u);
    portal->OnRedirectAccepted(33, 0);
    EXPECT_EQ(portal->GetAnimationToken(), TOKEN_PORTAL_ACTIVE_TRAVEL);
    CMsManifestFake other(u"Other");
    EXPECT_EQ(ChecksDuring([&] { portal->OnManifestReady(&other); }), 1u);
    EXPECT_TRUE(portal->IsPreparing());
    // Ready: both bits clear, the helper released and forgotten.
    gate.Report();
    EXPECT_EQ(portal->GetKindFlags() & 3, 0u);
    EXPECT_EQ(portal->GetAnimationToken(), TOKEN_PORTAL_ACTIVE);
    EXPECT_FALSE(portal->IsPreparing());
    EXPECT_EQ(gate.releases, 1);
    EXPECT_EQ(gate.listener, nullptr);
    Gadgets()->DestroyAll();
    EXPECT_EQ(gate.releases, 1);
    MissionCliSetJoinHooks(nullptr);
    s_portalManifests.clear();
}

// Display names: the short text, or the short text as the template of the
// three WvW team names or of the owner guild's two texts, once all of them
// are known.
class CGdNames final : public IGadgetNameHost {
public:
    bool GetWvwTeamName(uint32_t team, TextCoded* out) override {
        if (team > teams)
            return false;
        *out = TextEncodeStr(100 + team);
        return true;
    }
    bool GetGuildTexts(const Guid&, TextCoded* first, TextCoded* second) override {
        *first = TextEncodeStr(201);
        *second = TextEncodeStr(202);
        return guild;
    }
    uint32_t teams = 3;
    bool guild = true;
};

TEST_F(GdCliGadgetTest, DisplayNamesFillTheShortTextWithTheTeamOrGuildNamesOnceAllAreKnown) {
    const std::u16string coded(TextEncodeStr(77).words);
    ASSERT_LT(coded.size(), GADGET_SHORT_TEXT_CHARS);
    auto withText = [&](GdRecord record, const std::u16string& text) {
        std::memcpy(&record.bytes[53], text.c_str(), 2 * (text.size() + 1));
        return record;
    };
    CGadget* plain = MakeGadget(40, 0, withText(GdRecord().U32(49, 77), coded));
    CGadget* wvw = MakeGadget(41, 0, withText(GdRecord().U32(9, GADGET_FLAG_NAME_FROM_WVW_TEAMS), coded));
    CGadget* guild = MakeGadget(42, 0, withText(GdRecord().U32(9, GADGET_FLAG_NAME_FROM_GUILD), coded));
    CGadget* badTemplate = MakeGadget(43, 0, withText(GdRecord().U32(9, GADGET_FLAG_NAME_FROM_WVW_TEAMS), u"Gate"));
    CGadget* badName = MakeGadget(44, 0, GdRecord().U32(49, TEXT_MAX_TEXT_STRS));
    ASSERT_TRUE(plain && wvw && guild && badTemplate && badName);
    auto text = [](TextCoded t) { return t.words ? std::u16string(t.words) : std::u16string(u"(none)"); };
    EXPECT_EQ(text(plain->GetNameText()), coded);
    EXPECT_EQ(ChecksDuring([&] { EXPECT_EQ(text(badName->GetNameText()), u"(none)"); }), 1u);
    // Without a host every gadget shows its short text.
    for (CGadget* g : {plain, wvw, guild})
        EXPECT_EQ(text(g->GetDisplayName()), coded) << g->GetAgentId();
    CGdNames names;
    GadgetSetNameHost(&names);
    const std::u16string teams(TextEncodeCodedWithParams(TextCoded(coded.c_str()), {TextParam::Coded(13, TextEncodeStr(101)),
                                                                                  TextParam::Coded(14, TextEncodeStr(102)),
                                                                                  TextParam::Coded(15, TextEncodeStr(103))})
                                   .words);
    EXPECT_EQ(text(wvw->GetDisplayName()), teams);
    names.teams = 2;  // the third team unknown: the short text
    EXPECT_EQ(text(wvw->GetDisplayName()), coded);
    // The guild's texts need an owner guild, then the guild.
    EXPECT_EQ(text(guild->GetDisplayName()), coded);
    Guid owner = {};
    owner.data1 = 9;
    guild->SetOwnerGuild(owner);
    const std::u16string guildName(TextEncodeCodedWithParams(TextCoded(coded.c_str()), {TextParam::Coded(13, TextEncodeStr(201)),
                                                                                      TextParam::Coded(14, TextEncodeStr(202))})
                                       .words);
    EXPECT_EQ(text(guild->GetDisplayName()), guildName);
    names.guild = false;
    EXPECT_EQ(text(guild->GetDisplayName()), coded);
    // A template that is no coded text is shown as it is.
    names.teams = 3;
    EXPECT_EQ(ChecksDuring([&] { EXPECT_EQ(text(badTemplate->GetDisplayName()), u"Gate"); }), 1u);
    GadgetSetNameHost(nullptr);
}

// Agent data 120 and 121 play effects through the installed effect context:
// one on the gadget's agent, one at the place of the 22 bytes after its id.
class CGdEffects final : public CharClient::IEffectContext, public CTestLines {
public:
    void OnAgentEffect(CAgent* agent, uint32_t id) override {
        lines.push_back("agent " + std::to_string(agent->GetAgentId()) + " effect " + std::to_string(id));
    }
    void OnPlacedEffect(CAgent* agent, uint32_t id, const CharClient::CharAgentPlacement& placement) override {
        lines.push_back("agent " + std::to_string(agent->GetAgentId()) + " effect " + std::to_string(id) + " placed " +
                        std::to_string(placement.count) + " bytes, last " + std::to_string(placement.bytes[21]));
    }
};

TEST_F(GdCliGadgetTest, EffectCodesPlayThroughTheEffectContext) {
    ASSERT_NE(MakeGadget(40, 0), nullptr);
    std::vector<uint8_t> placed = {0x39, 0x30, 0, 0};  // effect 12345
    for (uint8_t i = 1; i <= 22; ++i)
        placed.push_back(i);
    // No context: taken quietly.
    EXPECT_EQ(ChecksDuring([&] { ASSERT_TRUE(PostData(40, Data(120, {7, 0, 0, 0}))); }), 0u);
    CGdEffects effects;
    CharClient::CharCliSetEffectContext(&effects);
    ASSERT_TRUE(PostData(40, Data(120, {7, 0, 0, 0})));
    ASSERT_TRUE(PostData(40, Data(121, placed)));
    placed.pop_back();
    EXPECT_EQ(ChecksDuring([&] { ASSERT_TRUE(PostData(40, Data(121, placed))); }), 1u);
    CharClient::CharCliSetEffectContext(nullptr);
    EXPECT_EQ(effects.Take(), (std::vector<std::string>{"agent 40 effect 7", "agent 40 effect 12345 placed 22 bytes, last 22"}));
}

// The bit tests by operation, the kinds' own tests 38, 43 and 47, and the
// places the interface code reads: positions with their offsets, a capture
// area's centre and height range with and without a linked agent, and a
// turret's facing once bound (still bodies stand at the origin, yaw 0).
TEST_F(GdCliGadgetTest, BitTestsAndPlacesFollowTheFlagsTheKindAndTheLinkedAgent) {
    CGadget* plain = MakeGadget(40, 0, GdRecord().U8(8, 1).U32(9, 0x10000481).U32(13, 0x211).Health(1, 2));
    ASSERT_NE(plain, nullptr);
    struct Case {
        uint32_t op;
        bool set;
    };
    for (const Case& c : {Case{32, false}, Case{33, true}, Case{34, true}, Case{35, true}, Case{36, true},
                          Case{37, true}, Case{38, false}, Case{39, true}, Case{40, true}, Case{41, false},
                          Case{44, false}, Case{45, true}, Case{46, true}, Case{47, false}, Case{48, false}})
        EXPECT_EQ(plain->TestFlag(c.op), c.set) << c.op;
    // Token-gated: 38 and 43 only away from idle art A (the state filter
    // shows idle art A in state 0, B in state 1).
    CGadget* gated = MakeGadget(41, GADGET_TYPE_TOKEN_GATED_A, GdRecord().U32(9, 0x220));
    ASSERT_NE(gated, nullptr);
    gated->SetFilterState(0);
    EXPECT_FALSE(gated->TestFlag(38));
    EXPECT_FALSE(gated->TestFlag(43));
    gated->SetFilterState(1);
    EXPECT_TRUE(gated->TestFlag(38));
    EXPECT_TRUE(gated->TestFlag(43));
    // Resource node: 43 needs node bit 1.
    CGadget* node = MakeGadget(42, GADGET_TYPE_RESOURCE_NODE, GdRecord(75).U32(9, 0x200).U8(70, 1));
    EXPECT_FALSE(node->TestFlag(43));
    node->AsResourceNode()->SetNodeBit(1, true);
    EXPECT_TRUE(node->TestFlag(43));

    float offset[3];
    std::memcpy(offset, std::array<float, 3>{1, 2, 3}.data(), sizeof offset);
    plain->SetDetails(3, u"", offset, offset, 1, u"", u"");
    float at[3];
    plain->GetPositionA(at);
    EXPECT_FLOAT_EQ(at[2], 3);

    // A capture point linked to nothing uses its record's centre and heights.
    GdRecord capture(94);
    capture.F32(86, 10).F32(90, 20);
    CCapturePoint* point = MakeGadget(43, GADGET_TYPE_CAPTURE_POINT, capture)->AsCapturePoint();
    point->SetCircle(5, 10, 40);
    float range[2], centre[2];
    point->GetHeightRange(range);
    point->GetCenter(centre);
    EXPECT_EQ((std::vector<float>{range[0], range[1], centre[0], centre[1]}), (std::vector<float>{10, 40, 10, 20}));
    // Linked to agent 40: the span around its height, its place.
    CCapturePoint* linked = MakeGadget(44, GADGET_TYPE_CAPTURE_POINT, GdRecord(capture).U32(4, 40))->AsCapturePoint();
    linked->SetCircle(5, 10, 40);
    linked->GetHeightRange(range);
    linked->GetCenter(centre);
    EXPECT_EQ((std::vector<float>{range[0], range[1], centre[0], centre[1]}), (std::vector<float>{-30, 30, 0, 0}));

    CTurret* turret = MakeGadget(45, GADGET_TYPE_TURRET)->AsTurret();
    float facing[3];
    turret->GetFacing(facing);
    EXPECT_NEAR(facing[0], 1.0f, 1e-6f);
    EXPECT_NEAR(facing[1], 0.0f, 1e-6f);
    // Other code's notifications pass their values to the gadget's listeners.
    m_rec.Take();
    turret->RegisterNotify(&m_rec);
    turret->NotifyEvent16(2, 3);
    turret->NotifyTurret18(7);
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"notify16 45 5", "turret18 7"}));
}

}  // namespace gdtest
