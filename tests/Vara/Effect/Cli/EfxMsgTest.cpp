// The server's effect messages over a local game connection and effect
// records written into content: 576 makes effects where and as tracked as
// it says, 575 stops them with and without kill, 577 reaches the
// listeners; and what the server gets wrong (an unknown record, floats that
// are no numbers, a section id that is none) drops the message and makes
// nothing.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>

#include "Vara/AgentView/AvEffectHost.h"
#include "Vara/AgentView/AvModelPort.h"
#include "Vara/Effect/Cli/EfxBridge.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/World/Marker/MkrEffect.h"
#include "Vara/Effect/Cli/EfxMsg.h"
#include "Vara/Effect/Cli/EfxRecordWrite.h"
#include "tests/Vara/Effect/Cli/EfxTestKinds.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using namespace EffectClient;

constexpr uint32_t AUDIO = 11, SPARK = 12, MISSING = 99;

struct Msg576 {
    uint32_t def = AUDIO;
    uint8_t flags = 0;
    uint16_t agent = 0;
    uint32_t duration = 0;
    uint32_t tracked = 0;
    const float* heading = nullptr;
    const float* angles = nullptr;
    float position[3] = {100.0f, 200.0f, -30.0f};
    uint32_t section = 3;
};

std::string Create(const Msg576& m) {
    MsgPeerWriter w(576);
    w.Packed(m.def).Byte(m.flags).Word(m.agent).Packed(m.duration).Packed(m.tracked);
    w.Byte(m.heading ? 1 : 0);
    if (m.heading)
        w.Dword(std::bit_cast<uint32_t>(*m.heading));
    w.Byte(m.angles ? 1 : 0);
    if (m.angles)
        for (int i = 0; i < 3; ++i)
            w.Dword(std::bit_cast<uint32_t>(m.angles[i]));
    for (float p : m.position)
        w.Dword(std::bit_cast<uint32_t>(p));
    w.Packed(m.section);
    return w.Bytes();
}

std::string Stop(uint32_t tracked, uint8_t kill) { return MsgPeerWriter(575).Packed(tracked).Byte(kill).Bytes(); }

class CAgentsHeard final : public IEffectContextNotify {
public:
    void OnAgentsEffect(uint32_t first, const EffectDef* def, uint32_t second, const uint32_t values[5]) override {
        heard.push_back({first, def ? def->id : 0, second, values[1]});
    }
    std::vector<std::array<uint32_t, 4>> heard;
};

class EfxMsgTest : public WorldContextTest {
protected:
    void SetUp() override {
        static const bool registered = [] {
            EffectClientStartup();
            return true;
        }();
        (void)registered;
        WorldContextTest::SetUp();
        MsgChannelUnregister(MSG_PROTOCOL_GAME, 0);
        WldMsgsStartup();
        EfxMsgStartup();
        m_conn = std::make_unique<CMsgLocalConn>(MSG_PROTOCOL_GAME);
        ASSERT_TRUE(m_conn->Setup().IsSuccess());
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_EFFECT);
        const uint32_t ns = pack.AddNamespace(u"Effects", 0, CONTENT_NO_OFFSET);
        EfxAudioDesc hum;
        hum.script = u"Sounds/Hum.script";
        hum.mode = EFFECT_AUDIO_MODE_KEYED;
        EfxWriteRecord(&pack, ns, {AUDIO, u"Effects.Hum", EFFECT_DEF_TYPE_AUDIO, 0, 0, 0, EfxWriteAudio(&pack, hum)});
        EfxModelDesc spark;
        spark.file = u"Effects/Spark.model";
        EfxWriteRecord(&pack, ns, {SPARK, u"Effects.Spark", EFFECT_DEF_TYPE_MODEL, 0, 1, 0, EfxWriteModel(&pack, spark)});
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        context = EffectClientContextGet();
        ASSERT_TRUE(context);
    }
    void TearDown() override {
        context->Clear();
        m_log.Take();
        WorldContextTest::TearDown();
    }

    CContext* context = nullptr;
};

TEST_F(EfxMsgTest, CreateStandsTheEffectAndTracksIt) {
    const float heading = 1.5707964f;
    Msg576 m;
    m.heading = &heading;
    m.tracked = 4000000000u;  // the server's number, far past any table
    ASSERT_TRUE(Feed(Create(m)));
    CEffect* effect = context->GetTrackedEffect(4000000000u);
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->GetEffectDef()->id, AUDIO);
    EXPECT_EQ(effect->GetSectionId(), 3u);
    const Matrix43& t = effect->GetTransform();
    EXPECT_EQ(t.m[0][3], 100.0f);
    EXPECT_EQ(t.m[1][3], 200.0f);
    EXPECT_EQ(t.m[2][3], -30.0f);
    EXPECT_NEAR(t.m[0][0], 0.0f, 1e-5f);  // turned a quarter about the vertical

    // The same id again: the first holder stops (no kill), the new one holds it.
    ASSERT_TRUE(Feed(Create(m)));
    EXPECT_TRUE(effect->IsStopping());
    EXPECT_FALSE(effect->GetFlags() & EFFECT_FLAG_KILL);
    CEffect* second = context->GetTrackedEffect(4000000000u);
    ASSERT_NE(second, effect);

    // 575: kill 0 lets it stop its own way, 1 kills; an unknown id is nobody's.
    m.tracked = 5;
    ASSERT_TRUE(Feed(Create(m)));
    CEffect* fifth = context->GetTrackedEffect(5);
    ASSERT_TRUE(Feed(Stop(4000000000u, 0) + Stop(5, 1) + Stop(123, 1)));
    EXPECT_TRUE(second->IsStopping());
    EXPECT_FALSE(second->GetFlags() & EFFECT_FLAG_KILL);
    EXPECT_TRUE(fifth->GetFlags() & EFFECT_FLAG_KILL);
    context->Update(0.016f);
    EXPECT_EQ(context->GetTrackedEffect(5), nullptr);
}

TEST_F(EfxMsgTest, WhatTheServerGetsWrongDropsTheMessage) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float angles[3] = {0.0f, nan, 0.0f};
    struct Case {
        const char* what;
        Msg576 msg;
    };
    std::vector<Case> cases(6);
    cases[0] = {"unknown record", {}};
    cases[0].msg.def = MISSING;
    cases[1] = {"heading not a number", {}};
    cases[1].msg.heading = &nan;
    cases[2] = {"angles not numbers", {}};
    cases[2].msg.angles = angles;
    cases[3] = {"position not a number", {}};
    cases[3].msg.position[1] = inf;
    cases[4] = {"position absurdly far", {}};
    cases[4].msg.position[0] = 3e18f;
    cases[5] = {"section id past the mask", {}};
    cases[5].msg.section = 0xFFFFFF;
    for (Case& c : cases) {
        c.msg.tracked = 9;
        const unsigned before = context->GetEffectCount();
        EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Create(c.msg))); }), 1u) << c.what;
        EXPECT_EQ(context->GetEffectCount(), before) << c.what;
        EXPECT_EQ(context->GetTrackedEffect(9), nullptr) << c.what;
    }
    // The connection goes on: a good message afterwards is taken.
    Msg576 good;
    good.section = 0xFFFFFE;
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Create(good))); }), 0u);
    EXPECT_EQ(context->GetEffectCount(), 1u);
}

TEST_F(EfxMsgTest, AgentsEffectReachesTheListeners) {
    CAgentsHeard heard;
    context->AddContextNotify(&heard);
    ASSERT_TRUE(Feed(MsgPeerWriter(577).Packed(AUDIO).Word(3).Word(8).Bytes() +
                     MsgPeerWriter(577).Packed(MISSING).Word(0).Word(8).Bytes() +
                     MsgPeerWriter(577).Packed(AUDIO).Word(3).Word(0).Bytes()));
    context->RemoveContextNotify(&heard);
    // No second agent: nobody hears it; an unknown record is heard as none.
    ASSERT_EQ(heard.heard.size(), 2u);
    EXPECT_EQ(heard.heard[0], (std::array<uint32_t, 4>{3, AUDIO, 8, 4}));
    EXPECT_EQ(heard.heard[1], (std::array<uint32_t, 4>{0, 0, 8, 4}));
}

class CMarkerHeard final : public MarkerClient::IMarkerEffectNotify {
public:
    void OnEffectDestroyed(MarkerClient::MarkerEffect* effect) override { gone.push_back(effect); }
    std::vector<MarkerClient::MarkerEffect*> gone;
};

TEST_F(EfxMsgTest, TheLayerTheViewsAndMarkersCallHandsOutHandlesThatReadGoneOnceTheEffectEnds) {
    EfxBridgeInstall(context);
    AgentView::IAvEffects* views = AgentView::AvEffects();
    EXPECT_EQ(views->FindDefById(MISSING), 0u);
    ASSERT_EQ(views->FindDefById(AUDIO), AUDIO);
    EXPECT_EQ(views->GetDefKind(AUDIO), EFFECT_DEF_TYPE_AUDIO);
    const AgentView::AvEffect handle = views->Create(AUDIO, -1, 0, 0, 0, 1.0f, 0);
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(views->IsAlive(handle));
    EXPECT_EQ(views->GetDef(handle), AUDIO);
    views->Stop(handle, 1);
    EXPECT_TRUE(views->IsFinished(handle));
    context->Update(0.016f);
    EXPECT_FALSE(views->IsAlive(handle));
    views->Stop(handle, 1);  // gone: nothing happens
    EXPECT_EQ(views->Create(MISSING, 0, 0, 0, 0, 1.0f, 0), 0u);

    // A marker's effect: released by the marker, or told when the context ends it first.
    MarkerClient::IMarkerEffects* markers = MarkerClient::GetEffects();
    ASSERT_TRUE(markers);
    CMarkerHeard heard;
    markers->AddNotify(&heard);
    const void* record = ContentContext()->GetEffectDef(AUDIO);
    MarkerClient::MarkerEffect* kept = markers->CreateEffect(record, MarkerClient::MARKER_EFFECT_VISIBLE, 0, 1.0f);
    MarkerClient::MarkerEffect* lost = markers->CreateEffect(record, MarkerClient::MARKER_EFFECT_VISIBLE, 0, 1.0f);
    ASSERT_TRUE(kept && lost);
    EXPECT_EQ(context->GetEffectCount(), 2u);
    markers->ReleaseEffect(kept);
    context->Update(0.016f);
    EXPECT_EQ(context->GetEffectCount(), 1u);
    EXPECT_TRUE(heard.gone.empty());
    context->Clear();
    EXPECT_EQ(heard.gone, (std::vector<MarkerClient::MarkerEffect*>{lost}));
    markers->ReleaseEffect(lost);
    markers->RemoveNotify(&heard);

    // An effect between two agents is made for the second (here an agent
    // without a view: it stands where the agent is); none without one.
    const uint32_t between = EfxBridgeCountsGet().betweenAgents;
    ASSERT_TRUE(Feed(MsgPeerWriter(577).Packed(AUDIO).Word(3).Word(8).Bytes() +
                     MsgPeerWriter(577).Packed(AUDIO).Word(3).Word(0).Bytes()));
    EXPECT_EQ(context->GetEffectCount(), 1u);
    EXPECT_EQ(EfxBridgeCountsGet().betweenAgents, between + 1);
    context->Clear();
    EfxBridgeInstall(nullptr);
    EXPECT_EQ(MarkerClient::GetEffects(), nullptr);
}

// A model that loads over frames, as the game's do from the archive.
class CLoadingModel final : public AgentView::IAvModel {
public:
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    bool IsLoaded() override { return loaded; }
    void SetHidden(bool h) override { hidden = h; }
    void SetFade(float) override {}
    void SetTransform(const Matrix43&, uint32_t) override { ++placed; }
    void SetDetailLevel(uint32_t) override {}
    void SetShaderConstant(uint32_t, const float[4]) override {}
    void UpdateForCamera(const float[3], float) override {}
    void AddRenderFlags(uint32_t) override {}
    void RemoveRenderFlags(uint32_t) override {}
    void GetFadeDistances(float out[2]) override { out[0] = out[1] = 0.0f; }
    int refs = 1, placed = 0;
    bool loaded = false, hidden = false;
};

class CLoadingMaker final : public AgentView::IAvModelMaker {
public:
    AgentView::IAvModel* CreateFromFile(const char16_t*, uint32_t) override {
        models.push_back(std::make_unique<CLoadingModel>());
        return models.back().get();
    }
    AgentView::IAvModel* CreateQuad(uint32_t, uint32_t) override { return nullptr; }
    std::vector<std::unique_ptr<CLoadingModel>> models;
};

// A view plays a model effect the moment it makes it, while the effect's
// model is still loading: the effect waits for its model and shows it, and
// ends (faded out) when the view stops it.
TEST_F(EfxMsgTest, AModelEffectAViewPlaysWhileItsModelLoadsShowsOnceTheModelIsIn) {
    CLoadingMaker maker;
    AgentView::AvSetModelMaker(&maker);
    EfxBridgeInstall(context);
    AgentView::IAvEffects* views = AgentView::AvEffects();
    CLoadingModel host;
    host.loaded = true;
    const AgentView::AvEffect handle = views->Create(SPARK, -1, 0, 0, 0, 1.0f, 0);
    ASSERT_NE(handle, 0u);
    views->Play(handle, nullptr, &host, nullptr, 0, 0);
    for (int i = 0; i < 3; ++i)
        context->Update(0.016f);
    EXPECT_TRUE(views->IsAlive(handle));
    ASSERT_EQ(maker.models.size(), 1u);
    maker.models[0]->loaded = true;
    for (int i = 0; i < 3; ++i)
        context->Update(0.016f);
    EXPECT_TRUE(views->IsAlive(handle));
    EXPECT_FALSE(maker.models[0]->hidden);
    EXPECT_GT(maker.models[0]->placed, 0);
    views->Stop(handle, 1);  // fades out over its half second
    for (int i = 0; i < 4; ++i)
        context->Update(0.2f);
    EXPECT_FALSE(views->IsAlive(handle));
    context->Clear();
    EfxBridgeInstall(nullptr);
    AgentView::AvSetModelMaker(nullptr);
}

}  // namespace
