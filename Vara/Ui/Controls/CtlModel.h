#pragma once
// The model control: one 3D model inside the interface. It loads the model
// from a file name, keeps it placed on the frame (offset, rotation and
// scale in the frame's own coordinates), plays an animation on it, tells
// its owner when the model has loaded and when the model raises an event,
// and can fade one model out while the next one loads. The models are
// drawn as the frame's content: the fading one on layer 0, the current one
// on layer 1.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimControl.h"

// The owner's notify target (FrameSetNotifyTarget of the control).
class ICtlModelNotify {
public:
    // The current model has loaded and been placed.
    virtual void OnCtlModelLoaded(uint32_t childCode) = 0;
    // An animation of the current model passed a marker.
    virtual void OnCtlModelEvent(uint32_t childCode, uint64_t marker, uint64_t animation) = 0;

protected:
    ~ICtlModelNotify() = default;
};

// Load flags and memory tag of the control's models.
constexpr uint32_t CTL_MODEL_LOAD_FLAGS = 0x80040;
// The render layer the models take in the interface's scene.
constexpr uint32_t CTL_MODEL_RENDER_LAYER = 11;
// Content layers of the fading and of the current model.
constexpr uint32_t CTL_MODEL_LAYER_FADING = 0;
constexpr uint32_t CTL_MODEL_LAYER_CURRENT = 1;

class CtlModel final : public CCtlController, private IModelNotifier {
public:
    ~CtlModel() override;

    // No name (null or empty) leaves the control empty.
    void SetModelFile(const char16_t* fileName);
    void SetAlpha(uint8_t alpha);
    // The model's animation rate (1.0 at first), applied once it has loaded.
    void SetModelFloat(float value);
    // Pins a bone at (x, y, 0) of the frame at the control's scale, once the
    // model has loaded and has the bone.
    void SetBoneOffset(uint64_t bone, Coord2f point);
    // The model's highlight mask.
    void SetModelOption(uint32_t option);
    void SetRotation(const Coord3f& rotation);
    void SetScale(float scale);
    void SetOffset(const Coord3f& offset);
    // The current model fades out over the seconds and is released at the
    // end; a model set after it loads in its place meanwhile.
    void FadeOut(float seconds);
    // Stored, and played (looping as the request says) once the model has
    // loaded.
    void PlayAnimation(const ModelAnimPlayDesc& request);
    uint8_t GetAlpha() const { return m_alpha; }
    uint64_t GetAnimation() const { return m_animation.token; }
    // False (and (0, 0)) unless the model has loaded and has the bone; the
    // point is in the coordinates of the control's parent frame.
    bool GetBoneScreenPoint(uint64_t bone, Coord2f* point) const;
    const Coord3f& GetRotation() const { return m_rotation; }
    const Coord3f& GetOffset() const { return m_offset; }
    float GetScale() const { return m_scale; }

    // What the control holds (tests and tools).
    IModel* GetModel() const { return m_model; }
    IModel* GetFadingModel() const { return m_fading; }
    float GetFadeValue() const { return m_fade; }
    // Transform rewrites so far, of both models.
    uint32_t GetPlacementWrites() const { return m_placementWrites; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnModelLoaded(IModel* model) override;
    void OnAnimationMarker(IModel* model, IModelAnimControl* control, uint64_t marker) override;

    void ReleaseModel();
    void ReleaseFading();
    void Place();
    void PlaceOne(IModel* model, const Matrix43& transform);
    void PlayStored();
    void AddContent();
    static void OnFadeDone(uint32_t frameId, float* value, void* data);

    ModelAnimPlayDesc m_animation{};
    uint32_t m_animControl = 0;  // the playing control's id, looked up each time
    IModel* m_model = nullptr;
    IModel* m_fading = nullptr;
    Coord3f m_rotation{0, 0, 0};
    Coord3f m_offset{0, 0, 0};
    float m_scale = 1.0f;
    float m_modelFloat = 1.0f;
    float m_fade = 1.0f;
    uint8_t m_alpha = 255;
    uint32_t m_placementWrites = 0;
};

// Create param: none. Operations through CtlModelGet.
void CtlModelProc(const FrameMsgHeader* hdr, void* in, void* out);
CtlModel* CtlModelGet(uint32_t frameId);
// The render scene the control's models join: the interface's own unless
// one is set (tools and tests that run the frame system without its
// renderer); null sets the interface's again.
void CtlModelSetScene(GrScene* scene);
