// The map layer context through its server messages (module 29) over a map
// of the test's: layers wait for the map and apply once, with the phase of
// their activation; a list naming a layer the content lacks applies the
// others; shows and hides fade and skip props already so; a show during a
// fade-out; the layer colliders; the fade groups' steps and pooling; and
// the continuous blends' weights and a model that arrives late; the layer
// records of the content written and read back, a damaged one refused.

#include <bit>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Vara/Content/ContentWrite.h"
#include "Vara/World/MapLayer/MlyContent.h"
#include "Vara/World/MapLayer/MlyContext.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using namespace MapLayerClient;
using MapLayerCommon::EvaluatorBlueprint;
using MapLayerCommon::MAP_LAYER_EVALUATOR_NUMBER;

struct TestProp {
    uint64_t id;
    bool visible = true;
    bool model = true;
    float fade = -1;
    std::vector<std::string> anims;
};

// A map whose props and colliders keep what was done to them.
class CTestMap final : public IMapLayerWorld {
public:
    std::map<uint64_t, TestProp> props;
    std::map<uint32_t, std::vector<uint64_t>> tags;
    std::map<uint64_t, bool> colliders;  // prop id -> in the scene
    std::map<uint64_t, uint64_t> colliderToken;
    std::vector<std::string> sounds;
    std::vector<float> weights;  // the last weight of each started controller
    uint32_t now = 1000;

    TestProp& Add(uint64_t id, uint32_t tag, bool visible = true) {
        tags[tag].push_back(id);
        return props[id] = TestProp{id, visible, true, -1, {}};
    }
    void* FindMapProp(uint64_t id) override {
        auto it = props.find(id);
        return it == props.end() ? nullptr : &it->second;
    }
    static TestProp& P(void* p) { return *static_cast<TestProp*>(p); }
    bool IsPropVisible(void* p) override { return P(p).visible; }
    void SetPropVisible(void* p, bool v) override { P(p).visible = v; }
    void PlayPropAnimation(void* p, uint64_t token, uint32_t start) override {
        P(p).anims.push_back("play " + std::to_string(token) + " from " + std::to_string(start));
    }
    bool PropHasModel(void* p) override { return P(p).model; }
    void SetPropFade(void* p, float a) override {
        if (P(p).model)
            P(p).fade = a;
    }
    void StartPropAnimations(void* p, const uint64_t* tokens, const uint32_t*, const float* w, unsigned n,
                             void** controllers) override {
        for (unsigned i = 0; i < n; ++i) {
            P(p).anims.push_back("blend " + std::to_string(tokens[i]));
            controllers[i] = this;  // any handle
        }
        weights.assign(w, w + n);
        started += 1;
    }
    bool SetControllerWeight(void*, float) override { return true; }
    void StopController(void*, float) override { ++stopped; }
    void ReleaseController(void*) override {}
    void GetTaggedProps(uint32_t tag, TArray<uint64_t>* out) override {
        out->Clear();
        for (uint64_t id : tags[tag])
            out->Add(id);
    }
    void* CreateLayerCollider(uint64_t id, uint64_t token) override {
        colliders[id] = false;
        colliderToken[id] = token;
        return reinterpret_cast<void*>(static_cast<uintptr_t>(id));
    }
    static uint64_t Id(void* c) { return reinterpret_cast<uintptr_t>(c); }
    void DestroyLayerCollider(void* c) override { colliders.erase(Id(c)); }
    bool ColliderInScene(void* c) override { return colliders[Id(c)]; }
    void ColliderEnterScene(void* c) override { colliders[Id(c)] = true; }
    bool ColliderLeaveScene(void* c) override {
        colliders[Id(c)] = false;
        return true;
    }
    void SetColliderAnimation(void* c, uint64_t token) override { colliderToken[Id(c)] = token; }
    void SwitchTaggedSounds(uint32_t tag, bool on) override {
        sounds.push_back(std::to_string(tag) + (on ? " on" : " off"));
    }
    uint32_t NowMs() override { return now; }

    unsigned started = 0;
    unsigned stopped = 0;
};

constexpr uint32_t TAG_GATE = 11, TAG_BANNER = 12, TAG_WHEEL = 13;

// The layers the test's content holds.
struct TestLayers {
    PropEffect hideGate{MAP_LAYER_EFFECT_HIDE, TAG_GATE, 0, nullptr};
    PropEffect showGate{MAP_LAYER_EFFECT_SHOW, TAG_GATE, 0, nullptr};
    PropEffect showBanner[2] = {{99, TAG_BANNER, 0, nullptr}, {MAP_LAYER_EFFECT_SHOW, TAG_BANNER, 0, nullptr}};
    PropEffect turnWheel{MAP_LAYER_EFFECT_ANIMATE, TAG_WHEEL, 77, nullptr};
    PropEffect stillWheel{MAP_LAYER_EFFECT_ANIMATE, TAG_WHEEL, 0, nullptr};
    AudioEffect bells[2] = {{TAG_BANNER, MAP_LAYER_AUDIO_EFFECT_ENABLE}, {TAG_GATE, 5}};
    Layer layers[5] = {{1, &hideGate, 1, nullptr, 0},
                       {2, &showGate, 1, nullptr, 0},
                       {3, showBanner, 2, bells, 2},
                       {4, &turnWheel, 1, nullptr, 0},
                       {5, &stillWheel, 1, nullptr, 0}};
};
TestLayers s_layers;

const Layer* FindTestLayer(uint32_t id) { return id >= 1 && id <= 5 ? &s_layers.layers[id - 1] : nullptr; }

std::string Msg765(uint32_t id) { return MsgPeerWriter(765).Packed(id); }
std::string Msg766(const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
    MsgPeerWriter w(766);
    w.Byte(static_cast<uint8_t>(entries.size()));
    for (auto [id, elapsed] : entries)
        w.Packed(id).Packed(elapsed);
    return w;
}

class MapLayerTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        MapLayerClient::CContext::SetWorld(&m_map);
        MapLayerSetFinder(&FindTestLayer);
    }
    void TearDown() override {
        Layers()->Reset();
        MapLayerSetFinder(nullptr);
        MapLayerClient::CContext::SetWorld(nullptr);
        m_log.Take();
        WorldContextTest::TearDown();
    }
    static MapLayerClient::CContext* Layers() { return MapLayerClientContext(); }
    bool Logged(const char* text) {
        bool found = false;
        for (const std::string& line : m_log.Take())
            found |= line.find(text) != std::string::npos;
        return found;
    }
    void Loaded() {
        Layers()->OnMapLoaded();
        ASSERT_TRUE(Layers()->IsLoaded());
    }

    CTestMap m_map;
};

TEST_F(MapLayerTest, LayersWaitForTheMapOnceEachAndKeepThePhaseOfTheirActivation) {
    m_map.Add(1, TAG_WHEEL);
    ASSERT_TRUE(Feed(Msg765(4) + Msg766({{4, 0}, {1, 300}}) + Msg765(1)));
    ASSERT_EQ(Layers()->PendingCount(), 2u);  // 4 and 1, each once
    EXPECT_EQ(Layers()->PendingStart(0), 1000u);
    EXPECT_EQ(Layers()->PendingStart(1), 700u);
    EXPECT_TRUE(m_map.props[1].anims.empty());

    m_map.now = 5000;
    Loaded();
    EXPECT_EQ(Layers()->PendingCount(), 0u);
    EXPECT_EQ(m_map.props[1].anims, std::vector<std::string>{"play 77 from 1000"});

    // Loaded: at once; running longer than the client's clock starts at 1.
    ASSERT_TRUE(Feed(Msg766({{4, 9000}, {4, 1000}})));
    EXPECT_EQ(m_map.props[1].anims,
              (std::vector<std::string>{"play 77 from 1000", "play 77 from 1", "play 77 from 4000"}));
    // A second load report changes nothing; a reset makes layers wait again.
    Loaded();
    Layers()->Reset();
    ASSERT_TRUE(Feed(Msg765(4)));
    EXPECT_EQ(Layers()->PendingCount(), 1u);
    EXPECT_EQ(m_map.props[1].anims.size(), 3u);
}

TEST_F(MapLayerTest, AListNamingALayerTheContentLacksDropsThatEntryAndAppliesTheOthers) {
    m_map.Add(1, TAG_GATE);
    m_map.Add(2, TAG_WHEEL);
    Loaded();
    const uint32_t drops = DropsDuring([&] { EXPECT_TRUE(Feed(Msg766({{1, 0}, {60, 0}, {4, 0}}) + Msg765(61))); });
    EXPECT_EQ(drops, 2u);
    EXPECT_TRUE(Logged("mapLayer"));
    Layers()->Advance(0.5f);
    EXPECT_FALSE(m_map.props[1].visible);
    EXPECT_EQ(m_map.props[2].anims.size(), 1u);
}

TEST_F(MapLayerTest, AnUnknownEffectTypeIsSkippedAndTheRestOfTheLayerApplies) {
    m_map.Add(5, TAG_BANNER, false);
    Loaded();
    ASSERT_TRUE(Feed(Msg765(3)));
    EXPECT_TRUE(Logged("No valid case for switch variable 'effect.type'"));
    EXPECT_TRUE(m_map.props[5].visible);
    EXPECT_EQ(m_map.sounds, std::vector<std::string>{"12 on"});  // the audio type 5 is skipped
}

TEST_F(MapLayerTest, FadesStepInTenthsOfTheirHalfSecondAndAFadeOutEndsHidden) {
    struct Case {
        uint32_t layer;
        bool visibleBefore;
        float alphas[3];
        bool visibleAfter;
    };
    for (const Case& c : {Case{2, false, {0.4f, 0.8f, 1.0f}, true}, Case{1, true, {0.6f, 0.2f, 0.0f}, false}}) {
        SCOPED_TRACE(c.layer);
        m_map.props.clear();
        m_map.tags.clear();
        m_map.Add(3, TAG_GATE, c.visibleBefore);
        Layers()->Reset();
        Loaded();
        ASSERT_TRUE(Feed(Msg765(c.layer)));
        for (float alpha : c.alphas) {
            EXPECT_TRUE(m_map.props[3].visible);  // until the fade has ended
            Layers()->Advance(0.2f);
            EXPECT_NEAR(m_map.props[3].fade, alpha, 1e-5f);
        }
        EXPECT_EQ(m_map.props[3].visible, c.visibleAfter);
    }
}

TEST_F(MapLayerTest, ShowsAndHidesSkipPropsAlreadySoAndAShowDuringAFadeOutChangesNothing) {
    m_map.Add(1, TAG_GATE, true).fade = 9;
    Loaded();
    ASSERT_TRUE(Feed(Msg765(2)));  // shown already: no fade
    Layers()->Advance(0.2f);
    EXPECT_EQ(m_map.props[1].fade, 9);

    ASSERT_TRUE(Feed(Msg765(1)));
    Layers()->Advance(0.2f);
    ASSERT_TRUE(Feed(Msg765(2)));  // still visible while it fades out
    for (int i = 0; i < 3; ++i)
        Layers()->Advance(0.2f);
    EXPECT_FALSE(m_map.props[1].visible);
    EXPECT_EQ(m_map.props[1].fade, 0);
    EXPECT_FALSE(m_map.colliders.at(1));  // its layer collider out of the scene

    m_map.props[1].fade = 9;
    ASSERT_TRUE(Feed(Msg765(1)));  // hidden already: no fade
    Layers()->Advance(0.2f);
    EXPECT_EQ(m_map.props[1].fade, 9);
    EXPECT_EQ(Layers()->Effects()->ActiveGroupCount(), 1u);  // the finished fade-out keeps its prop
}

TEST_F(MapLayerTest, HidingPropsThatFadeInMovesThemAndTheEmptiedGroupIsReused) {
    m_map.Add(1, TAG_GATE, false);
    m_map.Add(2, TAG_GATE, false);
    Loaded();
    ASSERT_TRUE(Feed(Msg765(2)));
    const int fadeIn = Layers()->Effects()->FindPropGroup(ANIM_EFFECT_FADE, 1);
    Layers()->Advance(0.2f);
    ASSERT_TRUE(Feed(Msg765(1)));
    const int fadeOut = Layers()->Effects()->FindPropGroup(ANIM_EFFECT_FADE, 1);
    EXPECT_NE(fadeOut, fadeIn);
    EXPECT_EQ(Layers()->Effects()->FindPropGroup(ANIM_EFFECT_FADE, 2), fadeOut);
    EXPECT_EQ(Layers()->Effects()->ActiveGroupCount(), 1u);
    ASSERT_TRUE(Feed(Msg765(2)));  // visible while fading out: nothing new
    EXPECT_EQ(Layers()->Effects()->GroupCount(), 2u);
    for (int i = 0; i < 3; ++i)
        Layers()->Advance(0.2f);
    ASSERT_TRUE(Feed(Msg765(2)));  // now hidden: the pooled group takes them
    EXPECT_EQ(Layers()->Effects()->FindPropGroup(ANIM_EFFECT_FADE, 1), fadeIn);
    EXPECT_EQ(Layers()->Effects()->GroupCount(), 2u);
    // Ids of 0 are skipped.
    const uint64_t ids[] = {0, 0};
    Layers()->Effects()->FadeIn(ids, 2);
    Layers()->Advance(0.1f);
    EXPECT_EQ(Layers()->Effects()->ActiveGroupCount(), 1u);
}

// Props of two fading groups, named out of order, once twice and with a 0
// among them, move into one new group together; the two emptied groups go
// back to the pool, and a later fade of some takes them out of it again.
TEST_F(MapLayerTest, PropsOfSeveralGroupsMoveTogetherAndEachKeepsItsFade) {
    for (uint64_t id = 1; id <= 3; ++id)
        m_map.Add(id, TAG_GATE, false);
    for (uint64_t id = 4; id <= 5; ++id)
        m_map.Add(id, TAG_BANNER, false);
    Loaded();
    ASSERT_TRUE(Feed(Msg765(2)));
    ASSERT_TRUE(Feed(Msg765(3)));
    CPropEffectManager* effects = Layers()->Effects();
    const int gateGroup = effects->FindPropGroup(ANIM_EFFECT_FADE, 1);
    ASSERT_NE(effects->FindPropGroup(ANIM_EFFECT_FADE, 4), gateGroup);
    ASSERT_EQ(effects->ActiveGroupCount(), 2u);

    const uint64_t hide[] = {5, 2, 0, 4, 2, 1, 3};
    effects->FadeOut(hide, 7);
    const int hidden = effects->FindPropGroup(ANIM_EFFECT_FADE, 1);
    EXPECT_EQ(effects->ActiveGroupCount(), 1u);
    for (uint64_t id = 1; id <= 5; ++id)
        EXPECT_EQ(effects->FindPropGroup(ANIM_EFFECT_FADE, id), hidden) << id;
    Layers()->Advance(FADE_SECONDS);
    for (uint64_t id = 1; id <= 5; ++id) {
        EXPECT_FALSE(m_map.props[id].visible) << id;
        EXPECT_EQ(m_map.props[id].fade, 0.0f) << id;
    }

    const uint64_t back[] = {3, 1};
    effects->FadeIn(back, 2);
    EXPECT_EQ(effects->FindPropGroup(ANIM_EFFECT_FADE, 1), gateGroup);  // the pooled group
    EXPECT_EQ(effects->FindPropGroup(ANIM_EFFECT_FADE, 2), hidden);
    Layers()->Advance(FADE_SECONDS);
    for (const auto& [id, fade] : {std::pair{1u, 1.0f}, {2u, 0.0f}, {3u, 1.0f}, {4u, 0.0f}, {5u, 0.0f}})
        EXPECT_EQ(m_map.props[id].fade, fade) << id;
    EXPECT_EQ(effects->GroupCount(), 3u);
}

TEST_F(MapLayerTest, AnimatedPropsGetAColliderOfTheLayersAndTokenZeroMakesNone) {
    m_map.Add(1, TAG_WHEEL);
    m_map.Add(4, TAG_GATE);
    Loaded();
    ASSERT_TRUE(Feed(Msg765(5)));
    EXPECT_TRUE(m_map.colliders.empty());
    ASSERT_TRUE(Feed(Msg765(4)));
    EXPECT_TRUE(m_map.colliders.at(1));
    EXPECT_EQ(m_map.colliderToken.at(1), 77u);
    ASSERT_TRUE(Feed(Msg765(5)));  // its collider now plays token 0
    EXPECT_EQ(m_map.colliderToken.at(1), 0u);

    // A hidden prop without one gets one out of the scene; shown, it enters.
    ASSERT_TRUE(Feed(Msg765(1)));
    EXPECT_FALSE(m_map.colliders.at(4));
    for (int i = 0; i < 3; ++i)
        Layers()->Advance(0.2f);
    ASSERT_TRUE(Feed(Msg765(2)));
    EXPECT_TRUE(m_map.colliders.at(4));
    Layers()->Reset();
    EXPECT_TRUE(m_map.colliders.empty());
}

TEST_F(MapLayerTest, BlendWeightsAreTheClampedRatioAndALateModelStartsWhenItArrives) {
    struct Case {
        float blend, normal, weight;
        bool noBlend = false;  // the content has no blend blueprint: 0
    };
    for (const Case& c : {Case{1, 0, 0}, Case{3, 2, 1}, Case{-1, 2, 0}, Case{1, 4, 0.25f}, Case{1, 4, 0, true},
                         Case{std::nanf(""), 2, 0}, Case{INFINITY, INFINITY, 0}}) {
        SCOPED_TRACE(c.blend / (c.normal ? c.normal : 1));
        m_map.props.clear();
        m_map.tags.clear();
        m_map.weights.clear();
        m_map.started = 0;
        m_map.Add(8, TAG_WHEEL).model = false;
        Layers()->Reset();
        Loaded();
        const EvaluatorBlueprint b{MAP_LAYER_EVALUATOR_NUMBER, nullptr, nullptr, 0, c.blend};
        const EvaluatorBlueprint n{MAP_LAYER_EVALUATOR_NUMBER, nullptr, nullptr, 0, c.normal};
        const BlendEntry entry{55, &n, c.noBlend ? nullptr : &b};
        const BlendDefinition blend{&entry, 1};
        const PropEffect effect{MAP_LAYER_EFFECT_ANIM_CONTINUOUS_BLEND, TAG_WHEEL, 0, &blend};
        const Layer layer{9, &effect, 1, nullptr, 0};
        Layers()->ActivateLayer(&layer, 0);
        Layers()->Advance(0.1f);
        EXPECT_EQ(m_map.started, 0u);  // no model yet
        m_map.props[8].model = true;
        Layers()->Advance(0.1f);
        EXPECT_EQ(m_map.started, 1u);
        ASSERT_EQ(m_map.weights.size(), 1u);
        EXPECT_FLOAT_EQ(m_map.weights[0], c.weight);
        Layers()->Advance(0.1f);
        EXPECT_EQ(m_map.started, 1u);  // once
        // A second blend on the same props takes them over; the first stops its animation.
        const unsigned stoppedBefore = m_map.stopped;
        Layers()->ActivateLayer(&layer, 0);
        EXPECT_EQ(m_map.stopped, stoppedBefore + 1);
        EXPECT_EQ(Layers()->Effects()->ActiveGroupCount(), 1u);
    }
}

// A map change: map A's fade and blend stop at the reset, the props they
// held are never touched again (blending the same prop id on map B starts
// afresh), and B's layers wait for B and apply once it is loaded.
TEST_F(MapLayerTest, ANewMapLetsGoOfTheOldMapsGroupsAndItsLayersWaitForIt) {
    const EvaluatorBlueprint one{MAP_LAYER_EVALUATOR_NUMBER, nullptr, nullptr, 0, 1};
    const BlendEntry entry{55, &one, &one};
    const BlendDefinition blend{&entry, 1};
    const PropEffect effect{MAP_LAYER_EFFECT_ANIM_CONTINUOUS_BLEND, TAG_WHEEL, 0, &blend};
    const Layer blendWheel{9, &effect, 1, nullptr, 0};

    m_map.Add(1, TAG_GATE);
    m_map.Add(8, TAG_WHEEL);
    Loaded();
    ASSERT_TRUE(Feed(Msg765(1)));  // the gate starts fading out
    Layers()->ActivateLayer(&blendWheel, 0);
    Layers()->Advance(0.1f);
    ASSERT_EQ(m_map.started, 1u);
    ASSERT_GT(Layers()->Effects()->ActiveGroupCount(), 0u);

    // Map B's load begins: the groups go while A's props still stand.
    Layers()->Reset();
    EXPECT_EQ(Layers()->Effects()->ActiveGroupCount(), 0u);
    EXPECT_FALSE(Layers()->IsLoaded());
    // A's props leave the map but stay readable, so a touch would show.
    const std::map<uint64_t, TestProp> mapA = std::move(m_map.props);
    m_map.props.clear();
    m_map.tags.clear();
    const unsigned stopped = m_map.stopped;

    m_map.Add(8, TAG_WHEEL);
    m_map.Add(20, TAG_GATE);
    ASSERT_TRUE(Feed(Msg765(1)));
    Layers()->ActivateLayer(&blendWheel, 0);
    EXPECT_EQ(Layers()->PendingCount(), 2u);
    Layers()->Advance(1.0f);
    EXPECT_TRUE(m_map.props[20].visible);
    EXPECT_TRUE(m_map.props[8].anims.empty());

    Loaded();
    Layers()->Advance(1.0f);
    EXPECT_FALSE(m_map.props[20].visible);
    EXPECT_EQ(m_map.props[8].anims, std::vector<std::string>{"blend 55"});
    EXPECT_EQ(m_map.stopped, stopped);  // nothing of A's blend is stopped again
    const TestProp& gateA = mapA.at(1);
    const TestProp& wheelA = mapA.at(8);
    const float gateFade = gateA.fade;
    Layers()->Advance(1.0f);
    EXPECT_EQ(gateA.fade, gateFade);
    EXPECT_EQ(wheelA.anims, std::vector<std::string>{"blend 55"});
}

// Layer 1: a show, a continuous blend of (3 + 0.5) / 7 and an audio switch;
// layer 2 claims more effects than a layer may have.
class MapLayerContentTest : public WorldContextTest {
protected:
    void TearDown() override {
        MapLayerContentClear();
        WorldContextTest::TearDown();
    }
    void WriteContent() {
        namespace MS = MapLayerSchema;
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(MS::CONTENT_TYPE_MAP_LAYER);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        const uint32_t layer = pack.RecordOffset(pack.AddStandardRecord(MS::CONTENT_TYPE_MAP_LAYER, global, nullptr, 0,
                                                                        1, nullptr, nullptr, MS::LAYER_BYTES));
        auto blueprint = [&](uint32_t type, uint32_t a, uint32_t b) {
            const uint32_t at = pack.AddBytes(MS::BLUEPRINT_BYTES);
            pack.SetU32(at, type);
            pack.SetU32(at + 4, a);
            pack.SetU32(at + 8, b);
            return at;
        };
        const uint32_t three = blueprint(2, 3, 0), half = blueprint(3, std::bit_cast<uint32_t>(0.5f), 0);
        const uint32_t sum = blueprint(0, 0, 0);
        pack.SetLocalSlot(sum + 4, three);
        pack.SetLocalSlot(sum + 8, half);
        const uint32_t seven = blueprint(2, 7, 0);
        const uint32_t entry = pack.AddBytes(MS::BLEND_ENTRY_BYTES);
        pack.SetU64(entry, 55);
        pack.SetLocalSlot(entry + 8, seven);
        pack.SetLocalSlot(entry + 12, sum);
        const uint32_t blend = pack.AddBytes(MS::BLEND_BYTES);
        pack.SetLocalSlot(blend, entry);
        pack.SetU32(blend + 4, 1);
        const uint32_t effects = pack.AddBytes(2 * MS::PROP_EFFECT_BYTES);
        pack.SetU32(effects, MAP_LAYER_EFFECT_SHOW);
        pack.SetU32(effects + 4, TAG_GATE);
        pack.SetU32(effects + 16, MAP_LAYER_EFFECT_ANIM_CONTINUOUS_BLEND);
        pack.SetU32(effects + 20, TAG_WHEEL);
        pack.SetLocalSlot(effects + 24, blend);
        const uint32_t audio = pack.AddBytes(MS::AUDIO_EFFECT_BYTES);
        pack.SetU32(audio, TAG_BANNER);
        pack.SetU32(audio + 4, MAP_LAYER_AUDIO_EFFECT_DISABLE);
        pack.SetLocalSlot(layer + MS::LAYER_PROP_EFFECTS, effects);
        pack.SetU32(layer + MS::LAYER_PROP_EFFECT_COUNT, 2);
        pack.SetLocalSlot(layer + MS::LAYER_AUDIO_EFFECTS, audio);
        pack.SetU32(layer + MS::LAYER_AUDIO_EFFECT_COUNT, 1);
        const uint32_t damaged = pack.RecordOffset(pack.AddStandardRecord(MS::CONTENT_TYPE_MAP_LAYER, global, nullptr,
                                                                          0, 2, nullptr, nullptr, MS::LAYER_BYTES));
        pack.SetU32(damaged + MS::LAYER_PROP_EFFECT_COUNT, 100000);
        // Layer 3 blends by a sum whose two parts are the sum itself.
        const uint32_t looped = pack.RecordOffset(pack.AddStandardRecord(MS::CONTENT_TYPE_MAP_LAYER, global, nullptr,
                                                                         0, 3, nullptr, nullptr, MS::LAYER_BYTES));
        const uint32_t self = blueprint(0, 0, 0);
        pack.SetLocalSlot(self + 4, self);
        pack.SetLocalSlot(self + 8, self);
        const uint32_t loopEntry = pack.AddBytes(MS::BLEND_ENTRY_BYTES);
        pack.SetLocalSlot(loopEntry + 8, seven);
        pack.SetLocalSlot(loopEntry + 12, self);
        const uint32_t loopBlend = pack.AddBytes(MS::BLEND_BYTES);
        pack.SetLocalSlot(loopBlend, loopEntry);
        pack.SetU32(loopBlend + 4, 1);
        const uint32_t loopEffect = pack.AddBytes(MS::PROP_EFFECT_BYTES);
        pack.SetU32(loopEffect, MAP_LAYER_EFFECT_ANIM_CONTINUOUS_BLEND);
        pack.SetLocalSlot(loopEffect + 8, loopBlend);
        pack.SetLocalSlot(looped + MS::LAYER_PROP_EFFECTS, loopEffect);
        pack.SetU32(looped + MS::LAYER_PROP_EFFECT_COUNT, 1);
        WritePacks({&pack});
        ASSERT_TRUE(Load());
    }
};

TEST_F(MapLayerContentTest, ALayerRecordIsReadWithItsBlendAndADamagedOneIsRefused) {
    WriteContent();
    const Layer* layer = MapLayerContentFind(1);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(MapLayerContentFind(1), layer);  // read once
    ASSERT_EQ(layer->propCount, 2u);
    EXPECT_EQ(layer->props[0].type, MAP_LAYER_EFFECT_SHOW);
    EXPECT_EQ(layer->props[0].tag, TAG_GATE);
    const BlendDefinition* blend = layer->props[1].blend;
    ASSERT_NE(blend, nullptr);
    ASSERT_EQ(blend->count, 1u);
    EXPECT_EQ(blend->entries[0].animation, 55u);
    MapLayerCommon::CEvaluatorOverrides overrides;
    MapLayerCommon::CEvaluator* b =
        MapLayerCommon::MapLayerCreateEvaluator(blend->entries[0].blend, &overrides, nullptr);
    MapLayerCommon::CEvaluator* n =
        MapLayerCommon::MapLayerCreateEvaluator(blend->entries[0].normal, &overrides, nullptr);
    EXPECT_FLOAT_EQ(b->Evaluate(), 3.5f);
    EXPECT_FLOAT_EQ(n->Evaluate(), 7.0f);
    MapLayerCommon::MapLayerDestroyEvaluator(b);
    MapLayerCommon::MapLayerDestroyEvaluator(n);
    ASSERT_EQ(layer->audioCount, 1u);
    EXPECT_EQ(layer->audio[0].tag, TAG_BANNER);
    EXPECT_EQ(layer->audio[0].type, MAP_LAYER_AUDIO_EFFECT_DISABLE);

    EXPECT_EQ(MapLayerContentFind(2), nullptr);
    EXPECT_TRUE([&] {
        for (const std::string& line : m_log.Take())
            if (line.find("map layer 2: effects") != std::string::npos)
                return true;
        return false;
    }());
    EXPECT_EQ(MapLayerContentFind(4), nullptr);
}

// A blueprint that names itself as both its parts would be read as a tree
// that doubles each level: the record reads a bounded number of blueprints,
// the rest count as 0, and the blend's weight comes out as 0.
TEST_F(MapLayerContentTest, ABlueprintSharingItsPartsIsReadUpToTheBoundAndCountsAsZero) {
    WriteContent();
    const Layer* layer = MapLayerContentFind(3);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->propCount, 1u);
    const BlendDefinition* blend = layer->props[0].blend;
    ASSERT_NE(blend, nullptr);
    ASSERT_EQ(blend->count, 1u);
    EXPECT_TRUE([&] {
        for (const std::string& line : m_log.Take())
            if (line.find("more than 1024 evaluator blueprints") != std::string::npos)
                return true;
        return false;
    }());
    MapLayerCommon::CEvaluatorOverrides overrides;
    MapLayerCommon::CEvaluator* b =
        MapLayerCommon::MapLayerCreateEvaluator(blend->entries[0].blend, &overrides, nullptr);
    EXPECT_FLOAT_EQ(b->Evaluate(), 0.0f);
    MapLayerCommon::MapLayerDestroyEvaluator(b);
}

}  // namespace
