/*
 * Turns effect records into models in the world and runs each one from creation to its end.
 * EfxModelRegister ties three effect types to one reader and one class. OnUpdate drives a live
 * effect: SetUp walks it through delay, budget, load and placing, one bit of m_effectModelFlags
 * per finished stage, and once that reports ready the animation starts and Follow moves the model.
 * OnUpdateStopping takes over after a stop and returns true when nothing is left to play or fade.
 * The budget pointer and the counters are shared by all model effects.
 */
#include "Vara/Effect/Cli/EfxModel.h"

#include <bit>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Common/Random.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/Model.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/AgentView/AvAgent.h"
#include "Vara/AgentView/AvCharSound.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/Effect/Cli/EfxDefTable.h"
#include "Vara/Effect/Cli/EfxExtras.h"
#include "Vara/Effect/Cli/EfxKinds.h"

namespace EffectClient {

namespace {

using AgentView::IAvModel;

// Null until EffectSetModelBudget is called, so every use tests it first. Effects keep no copy:
// they unregister from whatever budget is set at that moment.
IEffectModelBudget* s_modelBudget = nullptr;
EffectModelCounts s_modelCounts;

// The load's stages run at once when the files are in, else first in line.
constexpr uint32_t MODEL_LOAD_FLAGS = MODEL_LOAD_IMMEDIATE_IF_READY;
// Added to the load when the effect was created with EFFECT_CREATE_LOAD_FLAG; child effects
// inherit that flag.
constexpr uint32_t MODEL_LOAD_STREAMING = 0x400000;
constexpr uint32_t MODEL_PLAY_FLAGS = 0x200;
// The most children or bones a record may list. A longer list is dropped whole, not cut, and
// UpdateBeams sizes its stack array by this number.
constexpr uint32_t MAX_LIST = 64;
// Seconds a play may ask for (beyond, the duration is taken as broken).
constexpr float MAX_PLAY_SECONDS = 2097151.0f;

// Reads one record's type data into an EffectModelData, replacing unusable numbers with neutral
// ones so that later code need not test them again.
const void* ReadModel(CEffectDefTable& table, const void* bytes) {
    if (!bytes)
        return nullptr;
    EffectModelData* data = table.Make<EffectModelData>();
    data->file = EffectRecordText(bytes, EFFECT_MODEL_FILE);
    data->animation = EffectRecordToken(bytes, EFFECT_MODEL_ANIMATION);
    data->attachPoint = EffectRecordToken(bytes, EFFECT_MODEL_POINT);
    data->link = EffectRecordToken(bytes, EFFECT_MODEL_LINK);
    data->baseScale = EffectRecordFloat(bytes, EFFECT_MODEL_SCALE);
    data->randomMin = EffectRecordFloat(bytes, EFFECT_MODEL_RANDOM_MIN);
    data->randomMax = EffectRecordFloat(bytes, EFFECT_MODEL_RANDOM_MAX);
    // Zero, negative, infinite and NaN scales all become 1, since this value is multiplied
    // straight into the model's matrix.
    if (!std::isfinite(data->baseScale) || data->baseScale <= 0.0f)
        data->baseScale = 1.0f;
    // Both ends fall back together: a range of 0.8 to 0.5 becomes 1 to 1, not 0.8 to 1. Afterwards
    // randomMin <= randomMax holds, which the constructor relies on.
    if (!std::isfinite(data->randomMin) || !std::isfinite(data->randomMax) || data->randomMin <= 0.0f ||
        data->randomMax < data->randomMin)
        data->randomMin = data->randomMax = 1.0f;
    data->delayMs = EffectRecordU32(bytes, EFFECT_MODEL_DELAY);
    data->attachDurationMs = EffectRecordU32(bytes, EFFECT_MODEL_ATTACH_MS);
    data->recordFlags = EffectRecordU32(bytes, EFFECT_MODEL_FLAGS);
    data->linkFlags = EffectRecordU32(bytes, EFFECT_MODEL_LINK_FLAGS);
    const uint32_t children = EffectRecordU32(bytes, EFFECT_MODEL_CHILD_COUNT);
    // The count is checked before it is multiplied, so a huge count cannot wrap into a small slot
    // size. Ids are resolved to definitions here, and CreateModel skips the null entries.
    if (children && children <= MAX_LIST)
        if (const void* ids = EffectRecordSlot(bytes, EFFECT_MODEL_CHILDREN, children * 4))
            for (uint32_t i = 0; i < children; ++i)
                data->children.Add(table.FindById(EffectRecordU32(ids, i * 4)));
    const uint32_t bones = EffectRecordU32(bytes, EFFECT_MODEL_BONE_COUNT);
    if (bones && bones <= MAX_LIST)
        if (const void* tokens = EffectRecordSlot(bytes, EFFECT_MODEL_BONES, bones * 8))
            for (uint32_t i = 0; i < bones; ++i)
                data->bones.Add(EffectRecordToken(tokens, i * 8));
    data->sound = EffectRecordText(bytes, EFFECT_MODEL_SOUND);
    return data;
}

const char16_t* ModelFile(const EffectDef& def) {
    const EffectModelData* data = def.Data<EffectModelData>();
    return data ? data->file : nullptr;
}

CEffect* MakeModel(const EffectCreate& create) { return MemNew<CEffectModel>(MemCategoryGetEffects(), create); }

}  // namespace

// Works on its arguments alone. For a model effect with attach flags 9 (bits 0 and 3) on a hand
// point of the focused agent: 134 - 2 = 132, plus 0x100 and 0x200 gives 900.
uint32_t EffectModelLinkFlags(uint32_t type, uint32_t attachFlags, uint64_t point, bool focused, bool shown) {
    if (type == EFFECT_DEF_TYPE_FLUX)
        return shown ? 128u : 132u;
    if (type == EFFECT_DEF_TYPE_STREAK)
        return 128u;
    uint32_t flags = 134u - 2u * ((attachFlags & 1u) + ((attachFlags >> 1) & 1u));
    if (attachFlags & 8u)
        flags += 0x100u;
    if (focused)
        for (uint64_t hand : EFFECT_MODEL_HAND_POINTS)
            if (point && point == hand) {
                flags += 0x200u;
                break;
            }
    return flags;
}

void EffectSetModelBudget(IEffectModelBudget* budget) { s_modelBudget = budget; }
const EffectModelCounts& EffectModelCountsGet() { return s_modelCounts; }

void EfxModelRegister() {
    EffectKind kind;
    kind.make = &MakeModel;
    kind.read = &ReadModel;
    // The fixed part of a record: the last field starts at 72 and takes 4 bytes, so a new field
    // must raise this size too.
    kind.dataBytes = EFFECT_MODEL_BYTES;
    kind.modelFile = &ModelFile;
    // The three types share everything but the name; their differences are decided later by tests
    // of m_def->type.
    for (uint32_t type : {EFFECT_DEF_TYPE_MODEL, EFFECT_DEF_TYPE_FLUX, EFFECT_DEF_TYPE_STREAK}) {
        kind.name = EffectDefTypeName(type);
        EffectKindSet(type, kind);
    }
}

// A duration of -1 becomes 0xFFFFFFFF in the cast, which StartAnimation and OnUpdate treat as no
// limit. The create scale lands in m_timeScale, which both speeds up the effect's clock and sizes
// its model in Follow.
CEffectModel::CEffectModel(const EffectCreate& create)
    : CEffect(create),
      m_timeScale(create.scale > 0.0f && std::isfinite(create.scale) ? create.scale : 1.0f),
      m_durationMs(static_cast<uint32_t>(create.durationMs)),
      m_createFlags(create.createFlags) {
    // The render target stage starts as done, so SetUp passes over it until OnAttach clears the
    // bit for a definition that wants it.
    m_effectModelFlags = EFFECT_MODEL_BIT_SHOWN | EFFECT_MODEL_BIT_RENDER_TARGET_DONE;
    if (create.createFlags & EFFECT_CREATE_NO_DURATION)
        m_effectModelFlags |= EFFECT_MODEL_BIT_NO_DURATION;
    if (create.createFlags & EFFECT_CREATE_LOAD_FLAG)
        m_effectModelFlags |= EFFECT_MODEL_BIT_LOAD_FLAG;
    // With no duration given, the animation plays at its own length and OnUpdate later takes the
    // effect's duration from it.
    if (create.durationMs == 0 && !(m_flags & EFFECT_FLAG_NO_TIME_LIMIT))
        m_effectModelFlags |= EFFECT_MODEL_BIT_DURATION_FROM_ANIM;
    m_sourceAgent = create.sourceAgent;
    if (const EffectModelData* data = Data()) {
        if (m_def->type == EFFECT_DEF_TYPE_MODEL) {
            if ((create.createFlags & EFFECT_CREATE_OWN) && (data->recordFlags & EFFECT_MODEL_RECORD_DISTANCE_SCALE))
                m_effectModelFlags |= EFFECT_MODEL_BIT_DISTANCE_SCALE;
            if (data->recordFlags & EFFECT_MODEL_RECORD_KEEP_TIME)
                m_effectModelFlags |= EFFECT_MODEL_BIT_KEEP_TIME;
        }
        m_attachPoint = data->attachPoint;
        m_link = data->link;
        // Drawn once, so the size stays the same for the effect's life. With a range of 0.5 to 1.5
        // and a draw of 0.25, the scale is 0.5 + 0.25 * 1.0 = 0.75.
        m_randomScale = data->randomMax > data->randomMin
                            ? data->randomMin + RandomFloat01() * (data->randomMax - data->randomMin)
                            : data->randomMin;
    }
}

CEffectModel::~CEffectModel() {
    // The source model holds a plain pointer to this effect for its notice, so it must be taken
    // back before the object is gone.
    SetSourced(nullptr);
    // OnDestroy clears the bit after unregistering, so this acts just for an effect that still has
    // it set.
    if (s_modelBudget && (m_effectModelFlags & EFFECT_MODEL_BIT_REGISTERED))
        s_modelBudget->Unregister(this);
}

float CEffectModel::ClampScale(float s) const {
    const float lo = m_def->ScaleMin(), hi = m_def->ScaleMax();
    return s < lo ? lo : s > hi ? hi : s;
}

// Scales with distance, 350 units being the neutral point: 525 units give 1.5, while 100 give
// 0.29, raised to 0.5. The limits are reached at 175 and 700 units.
float CEffectModel::DistanceFactor(const Coord3f& camera) const {
    if (!(m_effectModelFlags & EFFECT_MODEL_BIT_DISTANCE_SCALE))
        return 1.0f;
    Coord3f p;
    GetWorldPosition(&p);
    const float dx = p.x - camera.x, dy = p.y - camera.y, dz = p.z - camera.z;
    const float f = std::sqrt(dx * dx + dy * dy + dz * dz) / 350.0f;
    return f < 0.5f ? 0.5f : f > 2.0f ? 2.0f : f;
}

// Starts the load of the model file and makes the child effects on it. Called from SetUp while
// there is no model; m_makeFailed tells OnUpdate that an effect without a duration has nothing to
// wait for.
void CEffectModel::CreateModel() {
    const EffectModelData* data = Data();
    AgentView::IAvModelMaker* maker = AgentView::AvModelMaker();
    if (!data || !data->file || !*data->file || !maker) {
        m_makeFailed = true;
        return;
    }
    uint32_t flags = MODEL_LOAD_FLAGS;
    // The model of an agent whose sounds come first stays quiet until its
    // load has run: its sound starts once it is in place.
    AgentView::IAvAgent* view = SourceView();
    if (view && view->HasSoundPriority())
        flags |= MODEL_LOAD_AUDIO_MUTED;
    if (m_effectModelFlags & EFFECT_MODEL_BIT_LOAD_FLAG)
        flags |= MODEL_LOAD_STREAMING;
    m_model.Adopt(maker->CreateFromFile(data->file, flags));
    if (!m_model) {
        m_makeFailed = true;
        return;
    }
    ++s_modelCounts.made;
    // OnSetShown and SetLod can reach only a model that exists, so a new one must pick up the
    // state they left in the flags.
    if (!(m_effectModelFlags & EFFECT_MODEL_BIT_SHOWN) || (m_effectModelFlags & EFFECT_MODEL_BIT_CULLED))
        m_model->SetHidden(true);
    for (const EffectDef* child : data->children) {
        // A definition that lists itself is skipped, because each copy would make another one in
        // turn.
        if (!child || child == m_def)
            continue;
        uint32_t flags2 = 0;
        if (m_effectModelFlags & EFFECT_MODEL_BIT_NO_DURATION)
            flags2 |= EFFECT_CREATE_NO_DURATION;
        if (m_effectModelFlags & EFFECT_MODEL_BIT_LOAD_FLAG)
            flags2 |= EFFECT_CREATE_LOAD_FLAG;
        // The child takes this effect's duration, scale and source agent, and sits on this model
        // with this effect as its host. The model may still be loading; the child's own SetUp
        // waits for its target.
        if (CEffect* made = m_context->CreateEffectForAgent(child, static_cast<int32_t>(m_durationMs), flags2,
                                                            m_sourceAgent, m_sourceAgent, m_timeScale, 0))
            made->AttachToHostFlags(this, {m_model.Get(), m_model.Get(), 0, 0}, true, false, true);
    }
}

// Moves the effect through its stages and returns true once its model is loaded. It is called
// again and again, from OnUpdate, OnAttach and GetModel, so each stage either finishes and sets
// its bit or leaves things ready for another try.
bool CEffectModel::SetUp() {
    const EffectModelData* data = Data();
    if (m_def->type == EFFECT_DEF_TYPE_MODEL && data && m_timeElapsedMs < data->delayMs)
        return false;
    // Registering ends the call even with no budget set. The gap gives the budget a chance to cull
    // the effect through SetLod before the model file is loaded.
    if (!(m_effectModelFlags & EFFECT_MODEL_BIT_REGISTERED)) {
        if (m_target && !m_target->IsLoaded())
            return false;
        m_effectModelFlags |= EFFECT_MODEL_BIT_REGISTERED;
        if (s_modelBudget)
            s_modelBudget->Register(this);
        return false;
    }
    if (m_effectModelFlags & EFFECT_MODEL_BIT_CULLED)
        return false;
    if (!(m_effectModelFlags & EFFECT_MODEL_BIT_POINT_RESOLVED)) {
        // The bones' model must be loaded first when there is one. The new model may be ready at
        // once, which is why its state is tested right after.
        if (!m_model && (!m_sourced || m_sourced->IsLoaded()))
            CreateModel();
        if (m_model && m_model->IsLoaded())
            m_effectModelFlags |= EFFECT_MODEL_BIT_POINT_RESOLVED;
    }
    // Place leaves its bit clear until both models are loaded, so it is tried on every call until
    // then.
    if (m_target && !(m_effectModelFlags & EFFECT_MODEL_BIT_PLACED))
        Place();
    if (!(m_effectModelFlags & EFFECT_MODEL_BIT_RENDER_TARGET_DONE) && (m_effectModelFlags & EFFECT_MODEL_BIT_PLACED))
        SetUpRenderTarget();
    // The source agent's emblem, once there is a model to show it.
    if (!(m_effectModelFlags & EFFECT_MODEL_BIT_EMBLEM_DONE) && m_model) {
        Guid guild{};
        AgentView::IAvAgent* view = SourceView();
        if (view && view->GetEmblem(&guild))
            ApplyEmblem(guild);
        m_effectModelFlags |= EFFECT_MODEL_BIT_EMBLEM_DONE;
    }
    return m_effectModelFlags & EFFECT_MODEL_BIT_POINT_RESOLVED;
}

// May return null: a single SetUp call can stop at the delay, the registration or a culled state
// before any model is made.
AgentView::IAvModel* CEffectModel::GetModel() {
    if (!m_model)
        (void)SetUp();
    return m_model.Get();
}

// Finds the bone to follow, links the model to its target and tells the host. Until both models
// are loaded it returns without setting PLACED.
void CEffectModel::Place() {
    if (!m_model || !m_model->IsLoaded() || !m_target || !m_target->IsLoaded())
        return;
    IAvModel* bones = m_sourced ? m_sourced : m_target.Get();
    // -1 covers both no point and a point that the bones' model lacks. Follow then takes the
    // host's transform in place of a bone's.
    m_bone = m_attachPoint ? bones->FindBone(m_attachPoint) : -1;
    if (m_bone < 0 && m_attachPoint && (m_attachFlags & EFFECT_ATTACH_FLAG_HIDE_WITHOUT_POINT))
        m_model->SetHidden(true);
    // The link the model is carried by: a model that links itself follows
    // the point without the effect's own transform.
    IEffectWorld* world = EffectWorld();
    const uint32_t hostAgent = m_host ? m_host->GetHostAgentId() : 0;
    // Agent id 0 means no agent, so it must not count as focused even when the world controls
    // none.
    const bool focused = hostAgent && world && hostAgent == world->GetControlledAgentId();
    m_linkFlags = EffectModelLinkFlags(m_def->type, m_attachFlags, m_attachPoint, focused,
                                       (m_effectModelFlags & EFFECT_MODEL_BIT_SHOWN) != 0);
    m_linked = m_model->LinkToTarget(m_target.Get(), m_attachPoint, GetLinkToken(), m_linkFlags);
    const EffectModelData* data = Data();
    // Streak bones are handed over once per placing, unlike beam points, which UpdateBeams sends
    // again with each update.
    if (m_def->type == EFFECT_DEF_TYPE_STREAK && data && data->bones.Count()) {
        m_model->SetStreakBones(GetLinkToken(), m_target.Get(), data->bones.Count(), data->bones.Data());
        ++s_modelCounts.streaks;
    }
    // Set before the host is told. LeaveTarget sends the matching false notice only while this bit
    // is set, which keeps the two in pairs.
    m_effectModelFlags |= EFFECT_MODEL_BIT_PLACED;
    ++s_modelCounts.placed;
    if (m_host)
        m_host->OnEffectPlaced(this, true);
}

// Children use this when their bone gives no matrix. As it reports success, a child with a host
// does not drop to its own world transform.
bool CEffectModel::GetHostTransform(Matrix43* out) {
    GetWorldTransform(out);
    return true;
}

// Puts the model where its frame says: the bone's matrix, else the host's, else the effect's own.
// A linked model is moved by its link, so only its camera detail is updated here.
void CEffectModel::Follow(const Coord3f& camera) {
    if (!m_model)
        return;
    const EffectModelData* data = Data();
    float scale = m_timeScale * (data ? data->baseScale : 1.0f);
    if (m_def->type == EFFECT_DEF_TYPE_MODEL)
        scale = ClampScale(scale * m_randomScale * m_targetScale) * DistanceFactor(camera);
    Matrix43 m;
    bool have = false;
    if (m_target && (m_effectModelFlags & EFFECT_MODEL_BIT_PLACED)) {
        IAvModel* bones = m_sourced ? m_sourced : m_target.Get();
        if (m_bone >= 0)
            have = bones->GetWorldBoneMatrix(static_cast<uint32_t>(m_bone), &m);
        if (!have && m_host)
            have = m_host->GetHostTransform(&m);
        if (have) {
            // The bone's frame without its scale, then the effect's own.
            MathMatrixRemoveColumnScale(&m);
        }
    }
    if (!have) {
        GetWorldTransform(&m);
    }
    if (!m_shownCounted && m_model->IsLoaded() && (m_effectModelFlags & EFFECT_MODEL_BIT_SHOWN) &&
        !(m_effectModelFlags & EFFECT_MODEL_BIT_CULLED)) {
        m_shownCounted = true;
        ++s_modelCounts.shown;
    }
    // The renderer draws after the effects' update: a later frame sees it.
    if (m_shownCounted && !m_drawnCounted && m_model->WasDrawn()) {
        m_drawnCounted = true;
        ++s_modelCounts.drawn;
        if (m_effectModelFlags & EFFECT_MODEL_BIT_PLACED)
            ++s_modelCounts.drawnOnTarget;
    }
    if (m_linked) {
        if (m_context->HasCamera())
            m_model->UpdateForCamera(&camera.x, 1.0f);
        return;
    }
    if (m_effectModelFlags & EFFECT_MODEL_BIT_TARGET_OFFSET)
        for (unsigned r = 0; r < 3; ++r)
            m.m[r][3] += (&m_targetOffset.x)[r];
    // The scale is the model's own: the place stays where it is.
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c)
            m.m[r][c] *= scale;
    m_model->SetTransform(m, 0);
    // The detail follows the camera only when there is one.
    if (m_context->HasCamera())
        m_model->UpdateForCamera(&camera.x, 1.0f);
}

// Runs once per effect, on the first update after the model has loaded, and starts the sound along
// with the animation.
void CEffectModel::StartAnimation() {
    if (m_effectModelFlags & EFFECT_MODEL_BIT_ANIM_PLAYED)
        return;
    m_effectModelFlags |= EFFECT_MODEL_BIT_ANIM_PLAYED;
    // Comes before the test for an animation, so a model without one still gets its sound.
    SetUpSound();
    const EffectModelData* data = Data();
    if (!data || !data->animation || !m_model)
        return;
    const uint32_t delay = m_def->type == EFFECT_DEF_TYPE_MODEL ? data->delayMs : 0;
    // Seconds the effect has already run past its delay, for instance while its file loaded. It
    // becomes the start offset, so a late model joins the animation where it should be by now.
    const float a = static_cast<float>(m_timeElapsedMs > delay ? m_timeElapsedMs - delay : 0) / 1000.0f;
    AgentView::AvAnimPlay play;
    play.token = data->animation;
    play.flags = MODEL_PLAY_FLAGS | ((m_effectModelFlags & EFFECT_MODEL_BIT_NO_DURATION) ? 4u : 0u);
    if (m_effectModelFlags & EFFECT_MODEL_BIT_DURATION_FROM_ANIM) {
        play.duration = 0.0f;
    } else if (m_durationMs != 0xFFFFFFFFu && !(m_flags & EFFECT_FLAG_NO_TIME_LIMIT)) {
        float c = static_cast<float>(m_durationMs) / 1000.0f;
        // A duration of -2 shows the case: cast to unsigned it is about 4294967 seconds. It is cut
        // to 2 seconds in m_durationMs as well, so the effect ends with the animation's new
        // length.
        if (c > MAX_PLAY_SECONDS) {
            LogPrintf(LOG_ERROR, u"Effect: Effect %s has invalid duration %f, %d ms", m_def->name,
                      static_cast<double>(c), static_cast<int32_t>(m_durationMs));
            m_durationMs = 2000;
            c = 2.0f;
        } else if (!(m_effectModelFlags & EFFECT_MODEL_BIT_KEEP_TIME)) {
            // The time already run is taken off: 4000 ms with 1500 ms elapsed and no delay leaves
            // 2.5 seconds. The floor keeps the result above 0, the value passed when the animation
            // sets the length.
            c = c - a > 0.001f ? c - a : 0.001f;
        }
        play.duration = c;
    }
    if (!(m_effectModelFlags & EFFECT_MODEL_BIT_KEEP_TIME))
        play.offset = a;
    m_animation = m_model->PlayAnimation(0, play);
}

// One step of a running effect: advance the clock, set up, move, then decide whether it ends. The
// clock also runs through the delay and the load, so durations count from creation.
void CEffectModel::OnUpdate(float seconds, const Coord3f& camera) {
    m_timeElapsedMs = EffectAddMs(m_timeElapsedMs, EffectStepMs(seconds, m_timeScale));
    if (m_effectModelFlags & EFFECT_MODEL_BIT_CULLED) {
        // Culled by the budget: hidden, and it ends.
        StopThroughContext(false);
        return;
    }
    const bool ready = SetUp();
    if (ready) {
        StartAnimation();
        Follow(camera);
        UpdateBeams();
        const EffectModelData* data = Data();
        // Counts from creation too: with a delay of 500 ms and 2000 ms here, the model stays
        // attached for at most 1500 ms. Then it lives on at its own transform; 0 leaves it
        // attached.
        if (m_def->type == EFFECT_DEF_TYPE_MODEL && m_target && data && data->attachDurationMs &&
            m_timeElapsedMs >= data->attachDurationMs)
            Detach();
    }
    // An effect without a time limit skips every ending below until it is activated.
    if ((m_flags & EFFECT_FLAG_NO_TIME_LIMIT) && !(m_flags & EFFECT_FLAG_ACTIVATED))
        return;
    if (m_durationMs == 0) {
        if (!ready) {
            // Still to come (the delay, the budget, the load): wait; nothing
            // to wait for: end.
            const EffectModelData* data = Data();
            const bool waiting = (data && m_timeElapsedMs < data->delayMs) || (m_model && !m_model->IsLoaded()) ||
                                 (!m_model && !m_makeFailed);
            if (!waiting)
                StopThroughContext(false);
            return;
        }
        // The first update with a playing animation fixes the duration: 0.2 seconds played and 1.3
        // to go make 1.5. It must not be stored as 0, which would mean unknown again, hence the
        // minimum of 1 ms.
        float current = 0.0f, remaining = 0.0f;
        if (m_animation && m_model->GetAnimationTimes(m_animation, &current, &remaining) && remaining > 0.0f) {
            const float length = current + remaining;
            const float ms = length * 1000.0f;
            m_durationMs = ms < 1.0f ? 1u : EffectStepMs(length);
            return;
        }
        // Ready, but with no animation left to give a length: there is nothing to wait for.
        StopThroughContext(false);
        return;
    }
    if (m_durationMs != 0xFFFFFFFFu && m_timeElapsedMs >= m_durationMs)
        StopThroughContext(false);
}

// Returns true when the effect may go. A killed effect fades by its alpha; any other lets its
// animation play out. The model keeps following its target meanwhile.
bool CEffectModel::OnUpdateStopping(float seconds, const Coord3f& camera) {
    if (m_model && (m_effectModelFlags & EFFECT_MODEL_BIT_POINT_RESOLVED)) {
        Follow(camera);
        UpdateBeams();
    }
    if (m_flags & EFFECT_FLAG_KILL) {
        // A fade time of 0 or less, or one that is not finite, ends the effect at once and keeps
        // the division below valid.
        if (m_fadeOut <= 0.0f || !std::isfinite(m_fadeOut))
            return true;
        // Uses real seconds, not the scaled clock: with the default fade of 0.5 seconds, a step of
        // 0.1 takes 0.2 off the alpha.
        m_alpha -= seconds / m_fadeOut;
        if (m_alpha <= 0.0f) {
            m_alpha = 0.0f;
            return true;
        }
        if (m_alpha > 1.0f)
            m_alpha = 1.0f;
        if (m_model)
            m_model->SetFade(m_alpha);
        return false;
    }
    if (m_animation && m_model) {
        float current = 0.0f, remaining = 0.0f;
        if (m_model->GetAnimationTimes(m_animation, &current, &remaining) && remaining > 0.0f)
            return false;
        // The animation has run out. Clearing both times makes the test below succeed in this same
        // call.
        m_animation = 0;
        m_durationMs = 0;
        m_timeElapsedMs = 0;
    }
    // OnStop set the duration to 0, so without an animation this ends the effect at once, unless
    // PlayAnimation has added time since.
    if (m_timeElapsedMs >= m_durationMs)
        return true;
    m_timeElapsedMs = EffectAddMs(m_timeElapsedMs, EffectStepMs(seconds, m_timeScale));
    return false;
}

// An effect activated before its model is loaded has nothing to show and is stopped.
void CEffectModel::OnActivate() {
    if (!m_model || !m_model->IsLoaded())
        StopThroughContext(true);
}

// The children hear of the stop first. The zero duration is what lets OnUpdateStopping finish.
void CEffectModel::OnStop() {
    m_children.NotifyStop();
    Activate();
    m_durationMs = 0;
}

// The parameter carries a float's bits, not a number of milliseconds: 0x3F800000 is a fade of 1
// second.
void CEffectModel::OnStopParam(uint32_t param) { m_fadeOut = std::bit_cast<float>(param); }

bool CEffectModel::OnAttach(const EffectAttach& attach, uint32_t attachFlags) {
    if (!attach.target) {
        // Nothing to sit on: the effect stands where its transform puts it.
        return false;
    }
    // The old target is left first, while m_target still names it, so that its link is undone and
    // the host gets its notice.
    if (m_target)
        LeaveTarget();
    m_target.Set(attach.target);
    // Without a separate source, the target supplies the bones as well.
    SetSourced(attach.source ? attach.source : attach.target);
    // A point of 0 keeps the one already set, at first the record's own.
    if (attach.point)
        m_attachPoint = attach.point;
    m_attachFlags = attachFlags;
    m_effectModelFlags &= ~EFFECT_MODEL_BIT_PLACED;
    (void)SetUp();
    // Cleared after the SetUp call above, so the picture is taken by a later one.
    if (m_def->flags & EFFECT_DEF_FLAG_RENDER_TARGET)
        m_effectModelFlags &= ~EFFECT_MODEL_BIT_RENDER_TARGET_DONE;
    return true;
}

bool CEffectModel::OnAttachEx(const EffectAttach& attach, uint32_t attachFlags) {
    // Names the bone that all beams end on. A plain OnAttach leaves the previous value in place.
    m_extraLink = attach.link;
    return OnAttach(attach, attachFlags);
}

// Undoes Place and OnAttach. The order matters: the host's notice depends on PLACED, and the
// unlinking needs the target before its reference is dropped. Without a target it only resets
// state.
void CEffectModel::LeaveTarget() {
    if (m_target && (m_effectModelFlags & EFFECT_MODEL_BIT_PLACED) && m_host)
        m_host->OnEffectPlaced(this, false);
    if (m_linked && m_model)
        m_model->UnlinkFromTarget(m_target.Get());
    m_linked = false;
    SetSourced(nullptr);
    m_target.Reset();
    m_effectModelFlags &= ~EFFECT_MODEL_BIT_PLACED;
    m_bone = -1;
}

// Moves the effect to its host's new model, keeping point, link and flags. The local reference
// carries the old bones' model across LeaveTarget, which clears m_sourced; with a null model the
// effect just leaves.
void CEffectModel::OnHostModelEvent(AgentView::IAvModel* model) {
    AgentView::CAvModelRef sourced;
    sourced.Set(m_sourced);
    LeaveTarget();
    if (model && m_host)
        AttachToHost(m_host, {model, sourced.Get() ? sourced.Get() : model, m_attachPoint, m_extraLink},
                     m_attachFlags);
}

void CEffectModel::OnSetShown(bool shown) {
    if (shown)
        m_effectModelFlags |= EFFECT_MODEL_BIT_SHOWN;
    else
        m_effectModelFlags &= ~EFFECT_MODEL_BIT_SHOWN;
    if (m_model)
        m_model->SetHidden(!shown || (m_effectModelFlags & EFFECT_MODEL_BIT_CULLED));
}

void CEffectModel::OnTransformChanged() {
    // A free effect moves at once instead of at its next update. One with a target takes its place
    // from that and is left to OnUpdate.
    if (m_model && !m_target && (m_effectModelFlags & EFFECT_MODEL_BIT_POINT_RESOLVED))
        Follow(m_context->GetCameraPosition());
}

// For point (3, 4, 0) and direction (1, 0, 0), the part across is (0, 4, 0) and the point's length
// 5, so the offset is (0, 5, 0). A point along the direction gives no offset; a zero direction
// keeps the point as it is.
void CEffectModel::OnSetTargetPoints(const Coord3f& point, const Coord3f& direction) {
    // The part of the point across the direction, as long as the point.
    const float len = std::sqrt(point.x * point.x + point.y * point.y + point.z * point.z);
    const float dl = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    Coord3f across = point;
    if (dl > 0.0f) {
        const Coord3f d{direction.x / dl, direction.y / dl, direction.z / dl};
        const float along = point.x * d.x + point.y * d.y + point.z * d.z;
        across = {point.x - d.x * along, point.y - d.y * along, point.z - d.z * along};
    }
    const float al = std::sqrt(across.x * across.x + across.y * across.y + across.z * across.z);
    m_targetOffset = al > 0.0f ? Coord3f{across.x / al * len, across.y / al * len, across.z / al * len}
                               : Coord3f{0.0f, 0.0f, 0.0f};
    m_effectModelFlags |= EFFECT_MODEL_BIT_TARGET_OFFSET;
}

void CEffectModel::OnSetTokenParam2(uint64_t name, uint64_t a, uint64_t b) {
    const EffectModelData* data = Data();
    // Applies only when the name is the record's own animation and one is playing; other names are
    // ignored.
    if (data && data->animation && name == data->animation && m_model && m_animation)
        m_model->SetAnimationValue(m_animation, a, b);
}

// Keeps one notice per source model: the early return stops a second one for the same model, and a
// change takes the old one back before adding the new.
void CEffectModel::SetSourced(AgentView::IAvModel* model) {
    if (model == m_sourced)
        return;
    if (m_sourced)
        m_sourced->RemoveGoneNotify(this);
    m_sourced = model;
    if (m_sourced)
        m_sourced->AddGoneNotify(this);
}

// The bones go with it: the effect follows its target's from now on; a
// beam has nothing left to reach and ends.
void CEffectModel::OnModelGone(AgentView::IAvModel* model) {
    ASSERTMSG(m_sourced == model, "m_sourcedAttachModel == notifier");
    // Cleared directly, not through SetSourced, as the model is already going. The bone index
    // belonged to it, so it goes too, and Follow uses the host's transform.
    m_sourced = nullptr;
    m_bone = -1;
    if (m_def->type != EFFECT_DEF_TYPE_FLUX)
        return;
    if (m_animation && m_model) {
        m_model->StopAnimation(m_animation);
        m_animation = 0;
    }
    // This can arrive while the effect is already ending, which must not stop it a second time.
    if (!IsStopping())
        m_context->StopEffect(this, false);
}

// A property of the model's sound (set up first when it is not yet).
void CEffectModel::OnSetTokenParam3(uint64_t, uint64_t property, uint64_t, float value) {
    if (!m_model)
        return;
    SetUpSound();
    // The script returned here is held by the caller, so each use ends with Release.
    if (AgentView::IAvSoundScript* sound = m_model->GetSoundScript()) {
        sound->SetFloat(Token64(property), value);
        sound->Release();
    }
}

// Runs once, from StartAnimation or the first sound property, whichever comes first. Without a
// model the bit stays clear and a later call tries again.
void CEffectModel::SetUpSound() {
    if ((m_effectModelFlags & EFFECT_MODEL_BIT_SOUND_DONE) || !m_model)
        return;
    // The sound is the source agent's: it takes the view's priority, and the
    // view makes it sound as its own.
    AgentView::IAvAgent* view = SourceView();
    if (view && view->HasSoundPriority()) {
        m_model->SetAudioMode(1);
        ++s_modelCounts.prioritySounds;
    }
    m_effectModelFlags |= EFFECT_MODEL_BIT_SOUND_DONE;
    const EffectModelData* data = Data();
    if (!data || !data->sound || !*data->sound)
        return;
    m_model->SetAudioScript(data->sound);
    if (!view)
        return;
    if (AgentView::IAvSoundScript* sound = m_model->GetSoundScript()) {
        if (view->TakeEffectSound(sound))
            ++s_modelCounts.soundsToViews;
        sound->Release();
    }
}

// Marks the emblem as done, so SetUp will not replace one that a caller has set. Without a model
// the call has no effect and SetUp still applies the agent's own.
void CEffectModel::ApplyEmblem(const Guid& guild) {
    if (!m_model)
        return;
    m_model->ApplyEmblem(guild);
    m_effectModelFlags |= EFFECT_MODEL_BIT_EMBLEM_DONE;
    ++s_modelCounts.emblems;
}

// Looked up by id on each call instead of being kept, so no pointer to a view outlives its agent
// here. Id 0 gives null.
AgentView::IAvAgent* CEffectModel::SourceView() const {
    return m_sourceAgent ? AgentView::AgentViewContextGet()->GetManager().GetById(m_sourceAgent) : nullptr;
}

// The beams, each frame: each listed bone of the model reaches the extra
// link's bone when given, else the same bone of the source model when it
// has one, else its root.
void CEffectModel::UpdateBeams() {
    const EffectModelData* data = Data();
    if (m_def->type != EFFECT_DEF_TYPE_FLUX || !data || !data->bones.Count() || !m_model || !m_sourced)
        return;
    // Large enough because ReadModel drops any bone list longer than MAX_LIST.
    uint64_t targets[MAX_LIST];
    const uint32_t count = data->bones.Count();
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t bone = data->bones[i];
        // With an extra link every beam ends on that one bone; otherwise each is matched by name
        // on its own.
        targets[i] = m_extraLink                       ? m_extraLink
                     : m_sourced->FindBone(bone) >= 0 ? bone
                                                      : EFFECT_MODEL_DEFAULT_BEAM_TARGET;
    }
    m_model->SetBeamPoints(GetLinkToken(), m_sourced, count, data->bones.Data(), targets);
    if (!m_beamCounted) {
        m_beamCounted = true;
        ++s_modelCounts.beams;
    }
}

// A model effect that shows its target through the atlas renders the
// target into a slot once both are loaded and shows the slot on its model;
// without a free slot or a framing its model shows the fallback picture.
void CEffectModel::SetUpRenderTarget() {
    CEffectExtras* extras = EffectExtrasOf(m_context);
    if (!extras || !m_target || !m_model) {
        m_effectModelFlags |= EFFECT_MODEL_BIT_RENDER_TARGET_DONE;
        return;
    }
    // Returns with the bit still clear, so SetUp tries again on its next call.
    if (!m_model->IsLoaded() || !m_target->IsLoaded())
        return;
    // Set before the attempt: the picture is tried once, and a failure leads to the fallback, not
    // to another try.
    m_effectModelFlags |= EFFECT_MODEL_BIT_RENDER_TARGET_DONE;
    float value[4];
    const bool levelled = m_model->GetMaterialConstant(EFFECT_MODEL_ATLAS_LEVELLED_KEY, value);
    GrModel* seen = m_target->GetRenderModel();
    uint32_t slot = 0;
    EffectAtlasRect rect{};
    if (seen && extras->Atlas().RenderModel(&seen, 1, m_context->GetCameraPosition(), levelled, &slot, &rect)) {
        m_atlasSlot = static_cast<int32_t>(slot);
        ++s_modelCounts.atlas;
        if (extras->Atlas().BindSlot(slot, m_model.Get(), EFFECT_MODEL_ATLAS_TEXTURE))
            ++s_modelCounts.atlasShown;
        float u[4], v[4];
        if (m_model->GetMaterialConstant(EFFECT_MODEL_ATLAS_SCALE_U_KEY, u) &&
            m_model->GetMaterialConstant(EFFECT_MODEL_ATLAS_SCALE_V_KEY, v)) {
            // Only the lengths of the two vectors count, not where they point: (3, 4, 0) gives a
            // scale of 5.
            const float scale[4] = {std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]),
                                    std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1.0f, 1.0f};
            m_model->SetShaderConstant(EFFECT_MODEL_ATLAS_SCALE_KEY, scale);
        }
    } else {
        const uint64_t names[1] = {EFFECT_MODEL_ATLAS_TEXTURE};
        const char16_t* files[1] = {EFFECT_MODEL_ATLAS_FALLBACK};
        for (uint32_t i = 0; i < m_model->GetMaterialSlotCount(); ++i)
            m_model->ReplaceSlotMaterialTextures(i, nullptr, 1, names, files);
    }
    if (m_model->GetMaterialConstant(EFFECT_MODEL_ATLAS_MATCHING_KEY, value))
        m_target->SetMatchingMode(true);
}

// Releases what the effect holds, in order: the children are told while the model still exists,
// and Detach comes before the model's reset because LeaveTarget unlinks through it.
void CEffectModel::OnDestroy() {
    m_children.NotifyDestroyed();
    if (m_atlasSlot >= 0)
        if (CEffectExtras* extras = EffectExtrasOf(m_context))
            extras->Atlas().ReleaseSlot(static_cast<uint32_t>(m_atlasSlot));
    m_atlasSlot = -1;
    if (m_target)
        Detach();
    m_model.Reset();
    if (s_modelBudget && (m_effectModelFlags & EFFECT_MODEL_BIT_REGISTERED))
        s_modelBudget->Unregister(this);
    m_effectModelFlags &= ~EFFECT_MODEL_BIT_REGISTERED;
}

// Plays a further animation in place of the current one and lengthens the effect by its duration.
// Returns false when there is no model yet; a given point takes effect at the next Place.
bool CEffectModel::PlayAnimation(uint32_t agentId, uint64_t animation, uint64_t attachPoint, uint32_t durationMs,
                                 bool flag) {
    if (!m_model)
        return false;
    m_sourceAgent = agentId;
    if (attachPoint)
        m_attachPoint = attachPoint;
    AgentView::AvAnimPlay play;
    play.token = animation;
    play.flags = flag ? 4u : 0u;
    play.duration = static_cast<float>(durationMs) / 1000.0f;
    m_animation = m_model->PlayAnimation(0, play);
    // Added in 64 bits and capped: 4294967000 + 1000 would wrap to 704, but becomes 0xFFFFFFFF,
    // which means no limit. An effect without a limit therefore stays so.
    const uint64_t grown = static_cast<uint64_t>(m_durationMs) + durationMs;
    m_durationMs = grown > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(grown);
    return true;
}

// A negative level hides the model now, and the next OnUpdate ends the effect unless a level of 0
// or more comes first. Levels above 2 count as 2.
void CEffectModel::SetLod(int32_t level) {
    if (level < 0) {
        m_effectModelFlags |= EFFECT_MODEL_BIT_CULLED;
        if (m_model)
            m_model->SetHidden(true);
        return;
    }
    m_effectModelFlags &= ~EFFECT_MODEL_BIT_CULLED;
    m_lod = level > 2 ? 2 : level;
    // Lifting the cull does not show a model that OnSetShown has hidden.
    if (m_model)
        m_model->SetHidden(!(m_effectModelFlags & EFFECT_MODEL_BIT_SHOWN));
}

}  // namespace EffectClient
