/*
 * Shows one animated 3D model inside a UI frame, and a second, outgoing one while it fades away.
 * Setters store the pose, alpha, animation and rate, so they may come before the model has loaded;
 * OnModelLoaded then applies them and tells the owner. Update messages and layout put the models
 * in place, and content messages hand their render models to the frame. FadeOut moves the current
 * model into the fading slot, where a tween lowers its alpha until OnFadeDone releases it, so a
 * new model can load meanwhile.
 */
#include "Vara/Ui/Controls/CtlModel.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Basics/Str.h"
#include "Engine/Frame/FrameContent.h"

namespace {

// The model's load arguments: the control's memory tag and the file
// manager's open argument.
constexpr uint8_t CTL_MODEL_MEM_TAG = 1;
constexpr int CTL_MODEL_OPEN_ARG = 2;
// A bone offset pins position and rotation.
constexpr uint32_t CTL_MODEL_BONE_PIN = 3;

// Shared by all these controls; null means the interface's own scene. It is read when a model is
// loaded, so a change leaves models already loaded in their scene.
GrScene* s_scene = nullptr;

GrScene* ModelScene() { return s_scene ? s_scene : FrameGetUiScene(); }

// Compares the bytes of all twelve floats, so 0.0 and -0.0 count as different; that costs only one
// extra write in PlaceOne.
bool SameRows(const float (&a)[3][4], const Matrix43& b) { return std::memcmp(a, b.m, sizeof a) == 0; }

}  // namespace

CtlModel::~CtlModel() {
    // OnDestroy released both; a controller that never saw it still must
    // not leak a model.
    ReleaseFading();
    ReleaseModel();
}

void CtlModel::OnCreate(void*) { FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE); }

void CtlModel::OnDestroy() {
    // The tween holds the address of m_fade and this object, so it has to stop before either goes
    // away.
    FrameTweenStop(&m_fade);
    ReleaseFading();
    ReleaseModel();
    m_animControl = 0;
}

// The native size is a fixed 1 by 1 and does not follow the model's bounds.
void CtlModel::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{1, 1}; }

void CtlModel::OnArrange(FrameArrangeRecord*) { Place(); }

void CtlModel::OnFrameMsg(uint32_t msgId, void*, void*) {
    if (msgId == FRAME_MSG_UPDATE)
        Place();
    else if (msgId == FRAME_MSG_CONTENT)
        AddContent();
}

void CtlModel::ReleaseModel() {
    if (!m_model)
        return;
    // Other holders may keep the model alive past this release, so it must forget this listener
    // first.
    m_model->UnregisterNotifier(this);
    m_model->Release();
    m_model = nullptr;
}

// No listener to remove here: FadeOut unregistered it before the model came into this slot.
void CtlModel::ReleaseFading() {
    if (!m_fading)
        return;
    m_fading->Release();
    m_fading = nullptr;
}

// Replaces the current model at once; a null or empty name just removes it. A fading model is left
// to finish, and the stored animation, rate, scale, rotation and offset carry over to the new
// model.
void CtlModel::SetModelFile(const char16_t* fileName) {
    ReleaseModel();
    m_animControl = 0;
    FrameInvalidate(m_frameId);
    if (!fileName || !fileName[0])
        return;
    ModelCreateDesc desc{fileName, CTL_MODEL_LOAD_FLAGS};
    desc.memTag = CTL_MODEL_MEM_TAG;
    desc.fileOpenArg = CTL_MODEL_OPEN_ARG;
    ModelLoadTraceBegin(__FILE__, __LINE__);
    m_model = ModelCreateFromFile(desc);
    ModelLoadTraceEnd();
    if (!m_model)
        return;
    m_model->RegisterNotifier(this);
    m_model->SetLayer(CTL_MODEL_RENDER_LAYER);
    m_model->SetScene(ModelScene(), 1);
    m_model->SetVisible(true);
    // A model that was ready at once has told its listeners already.
    if (m_model->IsLoaded())
        OnModelLoaded(m_model);
}

void CtlModel::SetAlpha(uint8_t alpha) {
    m_alpha = alpha;
    FrameInvalidate(m_frameId);
}

void CtlModel::SetModelFloat(float value) {
    m_modelFloat = value;
    if (m_model && m_model->IsLoaded())
        m_model->SetAnimationRate(value);
}

// Works only on a loaded model and is not stored, so a call made earlier, or for an unknown bone,
// has no effect and a new model needs it again. The scale is the one set at the time of the call.
void CtlModel::SetBoneOffset(uint64_t bone, Coord2f point) {
    if (!m_model || !m_model->IsLoaded())
        return;
    const int32_t index = m_model->GetBoneIndexByToken(bone);
    if (index < 0)
        return;
    Matrix43 transform;
    MathMatrixFromEulerScale(&transform, Coord3f{0, 0, 0}, m_scale, Coord3f{point.x, point.y, 0});
    m_model->SetWorldBoneOverride(index, transform, CTL_MODEL_BONE_PIN);
}

void CtlModel::SetModelOption(uint32_t option) {
    if (m_model)
        m_model->SetHighlight(option, false);
}

void CtlModel::SetRotation(const Coord3f& rotation) {
    m_rotation = rotation;
    Place();
}

void CtlModel::SetScale(float scale) {
    m_scale = scale;
    Place();
}

void CtlModel::SetOffset(const Coord3f& offset) {
    m_offset = offset;
    Place();
}

// Callers make sure that a loaded model is present. The rate is set after the animation starts,
// and the control is remembered by id, 0 for none, rather than by pointer.
void CtlModel::PlayStored() {
    IModelAnimControl* control = nullptr;
    m_model->PlayAnimation(0, m_animation, &control);
    m_animControl = control ? control->Id() : 0;
    m_model->SetAnimationRate(m_modelFloat);
}

void CtlModel::PlayAnimation(const ModelAnimPlayDesc& request) {
    m_animation = request;
    if (m_model && m_model->IsLoaded())
        PlayStored();
}

// Only one model fades at a time: a second call drops the one still fading. The control is free
// for a new SetModelFile as soon as this returns.
void CtlModel::FadeOut(float seconds) {
    if (!m_model)
        return;
    FrameTweenStop(&m_fade);
    ReleaseFading();
    // From here on the model's load and marker events no longer reach this control, whose handlers
    // expect only m_model.
    m_model->UnregisterNotifier(this);
    const bool loaded = m_model->IsLoaded();
    // Not loaded and with no animation to show, the model has nothing to fade, so it is dropped at
    // once.
    if (!loaded && !m_animation.token) {
        m_animControl = 0;
        m_model->Release();
        m_model = nullptr;
        FrameInvalidate(m_frameId);
        return;
    }
    if (!loaded) {
        // The model shows its animation while it fades, once it arrives.
        m_model->PlayAnimation(0, m_animation);
    } else if (IModelAnimControl* playing = m_animControl ? m_model->IsControlAlive(m_animControl) : nullptr) {
        // Looked up by id because the animation may have ended since it was started; then the
        // lookup gives null and nothing is eased out.
        playing->CompleteWithEaseOut(0);
    }
    m_animControl = 0;
    m_fading = m_model;
    m_model = nullptr;
    // The fade starts from the control's present alpha, so 128 starts at about 0.5 instead of
    // jumping to full.
    m_fade = m_alpha / 255.0f;
    FrameTweenStart(m_frameId, &m_fade, seconds, 0, FRAME_TWEEN_EASE_IN_QUAD, FRAME_TWEEN_FLAG_INVALIDATE,
                    &CtlModel::OnFadeDone, this);
    FrameInvalidate(m_frameId);
}

void CtlModel::OnFadeDone(uint32_t, float*, void* data) {
    auto* self = static_cast<CtlModel*>(data);
    self->ReleaseFading();
    FrameInvalidate(self->m_frameId);
}

// The point is given in the coordinates of the parent frame, not of the screen. On failure it is
// (0, 0).
bool CtlModel::GetBoneScreenPoint(uint64_t bone, Coord2f* point) const {
    *point = Coord2f{0, 0};
    if (!m_model || !m_model->IsLoaded())
        return false;
    Coord3f position;
    if (!m_model->GetWorldBonePositionByToken(bone, &position))
        return false;
    // The model stands in the frame's coordinates (see Place).
    const Coord2f screen = FrameLocalToScreen(m_frameId, Coord2f{position.x, position.y});
    *point = FrameScreenToLocal(FrameGetParent(m_frameId), screen);
    return true;
}

// The frame system draws a frame's models from the frame's origin (its
// view is moved there, scroll included), so a model stands at the offset in
// the frame's own coordinates: adding the frame's screen place again would
// draw it twice as far from the screen's corner. A transform equal to the
// model's own is not written again, so that an idle control does not mark
// its models for another animate pass.
void CtlModel::Place() {
    if (!m_model && !m_fading)
        return;
    const Coord3f position = m_offset;
    Matrix43 transform;
    MathMatrixFromEulerScale(&transform, m_rotation, m_scale, position);
    PlaceOne(m_model, transform);
    PlaceOne(m_fading, transform);
}

void CtlModel::PlaceOne(IModel* model, const Matrix43& transform) {
    // A model still loading is skipped; the next update message tries again, which is how a fading
    // model that loads late gets its place.
    if (!model || !model->IsLoaded())
        return;
    float rows[3][4];
    model->GetTransformRows(rows);
    if (SameRows(rows, transform))
        return;
    model->SetTransform(&transform.m[0][0]);
    // Counts real writes only, so it stands still while the control is idle.
    ++m_placementWrites;
}

// The two models go to separate layers, so both can be drawn in the same frame during a change of
// model.
void CtlModel::AddContent() {
    if (m_fading && m_fading->IsLoaded()) {
        m_fading->SetAlpha(m_fade, 0, true);
        if (GrModel* render = m_fading->GetRenderModel()) {
            FrameContentModelParams params;
            params.layer = CTL_MODEL_LAYER_FADING;
            params.model = render;
            params.alpha = m_alpha;
            FrameAddContentUserModel(m_frameId, params);
        }
    }
    if (m_model && m_model->IsLoaded()) {
        if (GrModel* render = m_model->GetRenderModel()) {
            FrameContentModelParams params;
            params.layer = CTL_MODEL_LAYER_CURRENT;
            params.model = render;
            params.alpha = m_alpha;
            FrameAddContentUserModel(m_frameId, params);
        }
    }
}

void CtlModel::OnModelLoaded(IModel* model) {
    ASSERTMSG(model == m_model, "model == m_model");
    if (model != m_model)
        return;
    // Setters called during loading could not reach the model, so the stored transform, animation
    // and rate are applied here, before the owner hears of the load.
    Place();
    if (m_animation.token)
        PlayStored();
    else
        m_model->SetAnimationRate(m_modelFloat);
    if (auto* owner = static_cast<ICtlModelNotify*>(m_notifyTarget))
        owner->OnCtlModelLoaded(FrameGetChildCode(m_frameId));
    FrameInvalidate(m_frameId);
}

// Passes the marker to the owner under this frame's child code, with token 0 when no control comes
// with it.
void CtlModel::OnAnimationMarker(IModel* model, IModelAnimControl* control, uint64_t marker) {
    ASSERTMSG(model == m_model, "model == m_model");
    if (model != m_model)
        return;
    if (auto* owner = static_cast<ICtlModelNotify*>(m_notifyTarget))
        owner->OnCtlModelEvent(FrameGetChildCode(m_frameId), marker, control ? control->Token() : 0);
}

void CtlModelProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CtlModel>::Proc(hdr, in, out); }

// The cast is unchecked: frameId must name a frame whose instance is a CtlModel.
CtlModel* CtlModelGet(uint32_t frameId) { return static_cast<CtlModel*>(FrameGetInstance(frameId)); }

// Takes no reference, so the scene must outlive its use here; null goes back to the interface's
// scene.
void CtlModelSetScene(GrScene* scene) { s_scene = scene; }
