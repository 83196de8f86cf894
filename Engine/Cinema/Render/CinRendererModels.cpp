#include <cmath>
#include <cstring>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Cinema/CinCamera.h"
#include "Engine/Cinema/Render/CinRenderer.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimControl.h"

// The model runtime's side of the cinema renderer. The model runtime sees
// the render scene only as opaque objects, so this file does not include
// the render scene's own headers.

namespace Cinema {

namespace {

// A model of the model runtime with what the cinema set on it.
struct RenderModel {
    IModel* model;
    bool shown;
    float speed;
};

RenderModel* Handle(void* model) { return static_cast<RenderModel*>(model); }

}  // namespace

void* CRenderer::ModelLoad(const char16_t* path, uint64_t fileName, uint32_t loadFlags) {
    (void)loadFlags;
    // A model named only by a file id has no path here: the archive names
    // files by path.
    if (!path || !*path) {
        (void)fileName;
        return nullptr;
    }
    // Without the model runtime running (a tool, a test) the model stays
    // empty.
    if (ModelIsShutDown())
        return nullptr;
    ModelCreateDesc desc;
    desc.fileName = path;
    IModel* model = ModelCreateFromFile(desc);
    if (!model)
        return nullptr;
    RenderModel* handle = MemNew<RenderModel>(MemCategoryGetCinema(), RenderModel{model, true, 1.0f});
    m_models.Add(handle);
    return handle;
}

void* CRenderer::ModelAdopt(IModel* model) {
    if (!model)
        return nullptr;
    model->AddRef();
    RenderModel* handle = MemNew<RenderModel>(MemCategoryGetCinema(), RenderModel{model, true, 1.0f});
    m_models.Add(handle);
    return handle;
}

IModel* CRenderer::ModelInstance(void* model) { return model ? Handle(model)->model : nullptr; }

bool CRenderer::ModelIsReady(void* model) { return !model || Handle(model)->model->IsReady(0); }

void CRenderer::ModelRelease(void* model) {
    unsigned at = 0;
    while (at < m_models.Count() && m_models[at] != model)
        ++at;
    if (!model || at == m_models.Count())
        return;  // not one of this renderer's
    m_models.RemoveAt(at);
    Handle(model)->model->SetScene(nullptr, 0);
    Handle(model)->model->Release();
    MemDelete(Handle(model));
}

void CRenderer::ReleaseModels() {
    while (m_models.Count())
        ModelRelease(m_models[m_models.Count() - 1]);
}

void CRenderer::ModelJoinScene(void* model, void* hostScene) {
    if (model)
        Handle(model)->model->SetScene(static_cast<GrScene*>(hostScene ? hostScene : GetScene()), 0);
}

void CRenderer::ModelPlay(void* model, const ModelAnimation& animation) {
    // The default animation is the one the model runtime started when the
    // model loaded: it plays on.
    if (!model || !animation.name)
        return;
    ModelAnimPlayDesc desc;
    desc.Init(animation.name);
    desc.easeIn = std::isfinite(animation.blend) && animation.blend > 0 ? animation.blend : 0.0f;
    desc.startOffset = std::isfinite(animation.offset) ? animation.offset : 0.0f;
    // Looping plays for ever; a loop length ends the play, within what the
    // model runtime takes (the length comes from the scene file).
    float length = animation.loopLength > 0 && std::isfinite(animation.loopLength) ? animation.loopLength : 0.0f;
    desc.duration = animation.loop ? -1.0f : std::fmin(length, ANIM_DURATION_LIMIT);
    desc.speed = Handle(model)->speed;
    Handle(model)->model->PlayAnimation(0, desc);
}

void CRenderer::ModelSetSpeed(void* model, float speed) {
    if (!model)
        return;
    Handle(model)->speed = speed;
    Handle(model)->model->SetAnimationRate(speed);
}

void CRenderer::ModelShow(void* model, bool shown) {
    if (!model)
        return;
    Handle(model)->shown = shown;
    Handle(model)->model->SetVisible(shown);
}

void CRenderer::ModelPlace(void* model, const ModelPlacement& placement) {
    if (!model)
        return;
    Coord3f forward, up, right;
    AnglesToAxes(placement.yaw, placement.pitch, placement.roll, &forward, &up, &right);
    const float s = placement.scale;
    // Rows of the model's transform: its x axis forward, y right and -z up,
    // as models stand in the world (a turn, never a mirror).
    const float rows[12] = {forward.x * s, right.x * s, -up.x * s, placement.position.x,
                            forward.y * s, right.y * s, -up.y * s, placement.position.y,
                            forward.z * s, right.z * s, -up.z * s, placement.position.z};
    Handle(model)->model->SetTransform(rows);
}

void CRenderer::ModelTint(void* model, uint32_t constantSet, const float rgba[4]) {
    if (model)
        Handle(model)->model->SetTint(constantSet, rgba, false);
}

void CRenderer::ModelSetConstant(void* model, uint32_t number, const float value[4]) {
    if (model)
        Handle(model)->model->SetMaterialConstant(number, value, false);
}

void CRenderer::ModelSetLights(void* model, const ModelLight* lights, unsigned count, const ModelSpotLight* spots,
                               unsigned spotCount) {
    (void)model, (void)lights, (void)count, (void)spots, (void)spotCount;
}

void CRenderer::ModelDrawBatch(const ModelBatch& batch) {
    ++m_counts.batches;
    // The batch's models that have render models and are shown.
    TArray<GrModel*> renders;
    TArray<float> opacities;
    TArray<uint8_t> scenery;
    for (unsigned i = 0; i < batch.count; ++i) {
        RenderModel* model = Handle(batch.models[i]);
        GrModel* render = model ? model->model->GetRenderModel() : nullptr;
        if (!render || !model->shown)
            continue;
        renders.Add(render);
        opacities.Add(batch.opacities ? batch.opacities[i] : 1.0f);
        scenery.Add(batch.scenery ? batch.scenery[i] : 0);
    }
    DrawRenderModels(renders.Data(), opacities.Data(), scenery.Data(), renders.Count(), batch);
}

}  // namespace Cinema
