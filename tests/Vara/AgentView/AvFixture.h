/*
 * Builds a client agent world with a connected agent-view context, and puts test-controlled
 * objects behind the model, sound and hook interfaces that the views call. SetUp installs those
 * objects through global setters before it connects the context, and TearDown disconnects before
 * it clears them, so a view does not outlast the things it calls. A test makes agents with
 * MakeChar, changes hook answers or model fields directly, and moves time on with Frame. The
 * models count references but do not delete themselves; FakeMaker keeps their memory until it is
 * destroyed, so a test can still inspect a model that a view has released.
 */
#pragma once
// A connected agent-view context over a client agent world whose characters
// stand on plain controllers, with models that load when the test says and
// hooks whose answers the test sets.

#include <map>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Core/Common/Prop.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgChar.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/AgentView/AvCharFactory.h"
#include "Vara/AgentView/AvCharSound.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvHooks.h"
#include "Vara/AgentView/AvModelPort.h"
#include "tools/AgentsRun/AgentsController.h"

#include <gtest/gtest.h>

namespace avtest {

// The script a fake model plays: what the character sound sets on it.
class FakeSoundScript final : public AgentView::IAvSoundScript {
public:
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    void SetToken(Token64, Token64) override {}
    void SetFloat(Token64 name, float value) override { floats[name.Bits()] = value; }
    Token64 GetToken(Token64) override { return {}; }
    // Looks before indexing, because operator[] would insert the name. That way floats holds just
    // the names that were really set, and an unset one reads as 0.
    float GetFloat(Token64 name) override { return floats.count(name.Bits()) ? floats[name.Bits()] : 0.0f; }
    void Trigger(Token64) override {}
    void SetMode(uint32_t) override {}
    void Stop() override { stopped = true; }
    bool CopyTo(Token64, AgentView::IAvSoundScript*) override { return false; }

    // Starts at 0, where a model starts at 1, because the script is a plain member of its model.
    // GetSoundScript adds one for its caller, so balanced use brings the count back to 0.
    int refs = 0;
    std::map<uint64_t, float> floats;
    bool stopped = false;
};

class FakeModel final : public AgentView::IAvModel {
public:
    // Keeps the file pointer and does not copy the string, so file may be read only while the
    // caller's string is alive.
    explicit FakeModel(const char16_t* file, uint32_t flags, bool loaded) : file(file), loadFlags(flags), loaded(loaded) {}
    void AddRef() override { ++refs; }
    // Only counts. The memory belongs to FakeMaker, so reaching 0 marks the model as let go
    // without freeing it.
    void Release() override { --refs; }
    bool IsLoaded() override { return loaded; }
    void SetHidden(bool on) override { hidden = on; }
    void SetFade(float opacity) override { fade = opacity; }
    void SetTransform(const Matrix43& m, uint32_t) override { transform = m; }
    void SetDetailLevel(uint32_t level) override { detail = level; }
    void SetShaderConstant(uint32_t token, const float value[4]) override {
        // Copies the four floats, since the array belongs to the caller and may be gone when the
        // test looks.
        constants[token] = {value[0], value[1], value[2], value[3]};
    }
    void UpdateForCamera(const float[3], float) override {}
    void AddRenderFlags(uint32_t bits) override { renderFlags |= bits; }
    void RemoveRenderFlags(uint32_t bits) override { renderFlags &= ~bits; }
    void GetFadeDistances(float out[2]) override {
        out[0] = fadeDistance;
        out[1] = fadeDistance * 2;
    }
    // Animations play until the next one on their layer replaces them.
    uint32_t PlayAnimation(uint32_t layer, const AgentView::AvAnimPlay& play) override {
        played.push_back(play.token);
        // Only layers 0 to 2 have a slot. A play on a higher layer is still recorded in played,
        // but it returns 0. Ids rise across the layers together: plays on layers 0, 1 and 0 again
        // give 1, 2 and 3, after which id 1 no longer counts as playing.
        if (layer < 3)
            playing[layer] = ++lastAnimation;
        return layer < 3 ? lastAnimation : 0;
    }
    bool GetAnimationTimes(uint32_t animation, float* current, float* remaining) override {
        *current = 0.0f;
        *remaining = 1.0f;
        // Id 0 is ruled out first, because a layer that has played nothing also holds 0 and would
        // match it. Both times are written even when the answer is false.
        return animation && (animation == playing[0] || animation == playing[1] || animation == playing[2]);
    }
    void ApplyEmblem(const Guid& guild) override { emblems.push_back(guild.data1); }
    AgentView::IAvSoundScript* GetSoundScript() override {
        // The caller receives its own reference and has to release it.
        sound.AddRef();
        return &sound;
    }
    // Bones stand at their model-space positions under the transform;
    // named points at fixed world positions.
    int32_t FindBone(uint64_t token) override {
        // The index in bones is the bone number that the position and matrix calls take, so
        // reordering bones in the middle of a test changes what an already found number means.
        for (size_t i = 0; i < bones.size(); ++i)
            if (bones[i].first == token)
                return static_cast<int32_t>(i);
        return -1;
    }
    bool GetBonePosition(uint32_t bone, Coord3f* out) override {
        if (bone >= bones.size())
            return false;
        *out = MathTransformPoint(transform, bones[bone].second);
        return true;
    }
    bool GetWorldBoneMatrix(uint32_t bone, Matrix43* out) override {
        if (bone >= bones.size())
            return false;
        // The bone carries no rotation or scale of its own: local is the identity with the bone's
        // position in the fourth column, so the orientation and scale of the result come from the
        // transform alone.
        Matrix43 local{};
        local.SetIdentity();
        local.m[0][3] = bones[bone].second.x;
        local.m[1][3] = bones[bone].second.y;
        local.m[2][3] = bones[bone].second.z;
        MathMatrixMultiply(out, local, transform);
        return true;
    }
    bool GetPointWorldPosition(uint64_t token, Coord3f* out) override {
        const auto found = points.find(token);
        if (found == points.end())
            return false;
        *out = found->second;
        return true;
    }
    // The scale of the transform's first column.
    float Scale() const {
        const float* c = &transform.m[0][0];
        // The length of the column, so a rotation does not change it: a first column of (0, 2, 0)
        // gives 2. A length has no sign, so mirroring does not show.
        return std::sqrt(c[0] * c[0] + transform.m[1][0] * transform.m[1][0] + transform.m[2][0] * transform.m[2][0]);
    }

    const char16_t* file;
    uint32_t loadFlags;
    bool loaded;
    // The one reference that the creator receives. FakeMaker::Live counts a model until this one
    // and those added later are released.
    int refs = 1;
    bool hidden = false;
    float fade = 1.0f;
    Matrix43 transform{};
    uint32_t detail = 0;
    uint32_t renderFlags = 0;
    float fadeDistance = 4000.0f;
    std::map<uint32_t, std::vector<float>> constants;
    std::vector<uint64_t> played;
    std::vector<std::pair<uint64_t, Coord3f>> bones;
    std::map<uint64_t, Coord3f> points;
    uint32_t playing[3] = {};
    uint32_t lastAnimation = 0;
    FakeSoundScript sound;
    std::vector<uint32_t> emblems;  // the first word of each guild applied
};

class FakeMaker final : public AgentView::IAvModelMaker {
public:
    // Deletes the models whatever their counts say, so the views must have finished with them by
    // now. TearDown runs before the fixture's members are destroyed, which gives that order.
    ~FakeMaker() {
        for (FakeModel* model : made)
            delete model;
    }
    AgentView::IAvModel* CreateFromFile(const char16_t* file, uint32_t flags) override {
        // loadAtOnce is read here, once per model. Changing it later affects new models, while an
        // existing one is loaded by setting its own loaded field.
        made.push_back(new FakeModel(file, flags, loadAtOnce));
        return made.back();
    }
    AgentView::IAvModel* CreateQuad(uint32_t, uint32_t) override {
        // A quad has no file to wait for, so it is loaded whatever loadAtOnce says. It also joins
        // made, so Live counts it along with the file models.
        made.push_back(new FakeModel(u"quad", 0, true));
        ++quads;
        return made.back();
    }
    // Models still referenced.
    int Live() const {
        int live = 0;
        for (const FakeModel* model : made)
            live += model->refs > 0;
        return live;
    }
    bool loadAtOnce = true;
    int quads = 0;
    std::vector<FakeModel*> made;
};

class FakeHooks final : public AgentView::IAvHooks {
public:
    bool GetCameraPosition(float out[3]) override {
        // Without a camera the output stays untouched, so the caller has to check the answer.
        if (!hasCamera)
            return false;
        std::memcpy(out, camera, sizeof camera);
        return true;
    }
    bool GetCameraFrame(float eye[3], float target[3], float up[3]) override {
        // Needs both switches: hasFrame alone gives no frame while hasCamera is off.
        if (!hasCamera || !hasFrame)
            return false;
        std::memcpy(eye, frame[0], sizeof frame[0]);
        std::memcpy(target, frame[1], sizeof frame[1]);
        std::memcpy(up, frame[2], sizeof frame[2]);
        return true;
    }
    uint32_t GetViewId() override { return viewId; }
    uint32_t GetSelectedAgentId() override { return selected; }
    uint32_t GetHoveredAgentId() override { return hovered; }
    uint32_t GetInteractionAgentId() override { return interaction; }
    bool IsOutlineEnabled() override { return outlines; }
    uint32_t GetAgentColorClass(uint32_t) override { return colorClass; }
    bool IsCurrentMapOtherMode() override { return otherMode; }
    bool ShowsWeaponEffectsInOtherModes() override { return weaponEffectsInOtherModes; }
    // Index 4 has its own answer; the other indices share qualityPref.
    uint32_t GetMapPref(uint32_t index) override { return index == 4 ? shadowPref : qualityPref; }
    float GetMapShadowRange() override { return shadowRange; }
    uint32_t GetShadowLevel() override { return shadowLevel; }
    unsigned GetBaseModelCount() override { return static_cast<unsigned>(baseModels.size()); }
    // Points into the vector and does not check the index. Adding a base model may move the
    // storage, so fill baseModels before a view asks.
    const AgentView::AvBaseModelDef* GetBaseModel(unsigned index) override { return &baseModels[index]; }
    void SetBobbleHead(bool on) override {
        bobble = on;
        // Counts calls as well as keeping the last value, so a test can notice a repeated call
        // with the same value.
        ++bobbleCalls;
    }
    uint32_t GetSpringySetting() override { return springy; }

    bool hasCamera = false;
    float camera[3] = {0, 0, 0};
    // Eye, target and up vector of the camera, when hasFrame.
    bool hasFrame = false;
    float frame[3][3] = {};
    uint32_t viewId = 16, selected = 0, hovered = 0, interaction = 0;
    bool outlines = false;
    uint32_t colorClass = 11;
    bool otherMode = false, weaponEffectsInOtherModes = false;
    uint32_t shadowPref = 0, qualityPref = 0, shadowLevel = 0;
    float shadowRange = 0;
    uint32_t springy = 0;
    bool bobble = false;
    int bobbleCalls = 0;
    std::vector<AgentView::AvBaseModelDef> baseModels;
};

class AgentViewTest : public testing::Test {
protected:
    // Runs once for the suite, before the first SetUp.
    static void SetUpTestSuite() { AgentStartup(); }
    void SetUp() override {
        m_prop = PropContextCreate(PROP_CONTEXT_CLIENT);
        // The property context is made current before the world starts and the factory registers,
        // so that both run under it.
        PropContextSet(m_prop);
        world = AgentWorldGet();
        world->Start(AgentContextGet(), &scene);
        factory.Register();
        AgentCharSetControllerMaker(&controllers);
        AgentView::AvSetHooks(&hooks);
        AgentView::AvSetModelMaker(&maker);
        // Any race, sex and profession finds the proxy.
        hooks.baseModels.push_back({u"proxy.mdl", {~0u, ~0u, ~0u}});
        context = AgentView::AgentViewContextGet();
        // Connects last, when the factory, controller maker, hooks and model maker are in place,
        // so nothing the context creates can miss them.
        context->Connect();
    }
    void TearDown() override {
        // Goes first, while the hooks, the maker and the world that the views use are still there.
        context->Disconnect();
        // The fixture fetches the context and does not create it, so these three calls set fixed
        // values in case a test changed them and the next test gets the same context.
        context->OnCharacterLodSwitched(1);
        context->SetCharModelLimit(2);
        context->SetCharModelQuality(2);
        world->Stop();
        AgentCharSetControllerMaker(nullptr);
        factory.Unregister();
        // Cleared before the destroy, so that the current context is not left pointing at freed
        // memory.
        PropContextSet(nullptr);
        PropContextDestroy(m_prop);
        AgentView::AvSetModelMaker(nullptr);
        AgentView::AvSetHooks(nullptr);
    }
    // A character agent at the position; its view exists when the context
    // made one.
    CAgentChar* MakeChar(uint32_t id, const AgentView::AvCharFacts& facts = {}, float x = 0, float y = 0,
                         float z = 0) {
        AgentCharCreate create;
        create.agentId = id;
        create.radius = 13.2f;
        create.height = 132.0f;
        create.size = 1.0f;
        create.position.position[0] = x;
        create.position.position[1] = y;
        create.position.position[2] = z;
        create.position.absent = false;
        // Hands over the address of the caller's facts. With the default argument that is a
        // temporary which dies at the end of the statement that called MakeChar, so the pointer is
        // good for the creation and not for later reading.
        create.createData = &facts;
        return CAgentChar::Create(world, create);
    }
    AgentView::CAvCharacter* View(uint32_t id) {
        return AgentView::AvCharacterFromAgent(AgentGetOuter(id));
    }
    CAgentsController* Controller(uint32_t id) {
        CAgent* agent = AgentGet(id);
        // An unknown id and an agent that is not a character both end in null. The static cast
        // below relies on SetUp having installed controllers as the maker.
        CAgentChar* character = agent ? agent->AsChar() : nullptr;
        return character ? static_cast<CAgentsController*>(character->GetController()) : nullptr;
    }
    void Frame(float dt = 0.04f) {
        // Logic runs before rendering with the same step, so the render pass sees this frame's
        // state. The default of 0.04 s is 25 frames a second.
        context->Advance(dt);
        context->AdvanceRender(dt);
    }

    CAgentsNullScene scene;
    CAgentsControllerMaker controllers;
    AgentView::CAvCharFactory factory;
    FakeHooks hooks;
    FakeMaker maker;
    CAgentWorld* world = nullptr;
    AgentView::CContext* context = nullptr;

private:
    PropContext* m_prop = nullptr;
};

}  // namespace avtest
