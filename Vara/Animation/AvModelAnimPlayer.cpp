/*
 * Starts animations on a model and hands out counted handles to them. Play asks the model for a
 * control, keeps only its id, and each handle call looks the control up again, because the model
 * may drop it at any time. Each handle holds its own reference to the model, so it stays usable
 * after the player has changed models or gone.
 */
#include "Vara/Animation/AvModelAnimPlayer.h"

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/ModelAnimControl.h"

namespace {

class CAvModelAnimHandle final : public IAvAnimHandle {
public:
    CAvModelAnimHandle(IModel* model, uint32_t controlId, float easeOut)
        : m_model(model), m_id(controlId), m_easeOut(easeOut) {
        // Paired with the release of the model when the last handle reference goes.
        m_model->AddRef();
    }

    void AddRef() override { ++m_refs; }
    void Release() override {
        if (--m_refs == 0) {
            m_model->Release();
            MemDelete(this);
        }
    }
    bool IsPlaying() const override {
        const IModelAnimControl* control = Control();
        return control && !control->IsComplete();
    }
    float GetRemainingTime() const override {
        const IModelAnimControl* control = Control();
        // Once the control is gone the queries answer 0 and the setters do nothing.
        return control ? static_cast<float>(control->GetRemainingTime()) : 0.0f;
    }
    float GetPosition() const override {
        const IModelAnimControl* control = Control();
        return control ? static_cast<float>(control->GetLocalTime(true)) : 0.0f;
    }
    float GetRate() const override {
        const IModelAnimControl* control = Control();
        return control ? control->GetRate() : 0.0f;
    }
    void SetRate(float rate) override {
        if (IModelAnimControl* control = Control())
            control->SetRate(rate);
    }
    float GetMoveSpeed() const override {
        const IModelAnimControl* control = Control();
        return control ? control->GetMoveSpeed() : 0.0f;
    }
    void FadeOut(float seconds) override {
        if (IModelAnimControl* control = Control())
            control->CompleteWithEaseOut(seconds);
    }
    void Stop(bool afterBlendOut) override {
        // The ease-out of the original play request is used only if the caller wants the blend;
        // otherwise the control ends with an ease-out of 0.
        if (IModelAnimControl* control = Control())
            control->CompleteWithEaseOut(afterBlendOut && m_easeOut > 0.0f ? m_easeOut : 0.0f);
    }
    // The notices are the model's to read: they ride on the control's user value.
    void Notify(uint32_t value) override {
        if (IModelAnimControl* control = Control())
            control->SetUserValue(value);
    }

private:
    IModelAnimControl* Control() const { return m_model->IsControlAlive(m_id); }

    IModel* m_model;
    uint32_t m_id;
    float m_easeOut;
    // The creator's reference: whoever receives the handle from Play has to release it.
    unsigned m_refs = 1;
};

}  // namespace

void CAvModelAnimPlayer::SetModel(IModel* model) {
    // The new model is referenced before the old one is released, so setting the same model again
    // cannot drop its last reference.
    if (model)
        model->AddRef();
    if (m_model)
        m_model->Release();
    m_model = model;
}

IAvAnimHandle* CAvModelAnimPlayer::Play(uint32_t layer, const ModelAnimPlayDesc& request, float syncTime) {
    if (!m_model)
        return nullptr;
    uint32_t id = 0;
    m_model->PlayAnimation(layer, request, &id);
    // The id stays 0 when nothing was started, and a control may already be gone; both give the
    // caller null.
    IModelAnimControl* control = id ? m_model->IsControlAlive(id) : nullptr;
    if (!control)
        return nullptr;
    if (syncTime > 0.0f)
        control->SetLocalTime(syncTime);
    return MemNew<CAvModelAnimHandle>(MemCategoryGetVaraAnimation(), m_model, id, request.easeOut);
}

// Returns no handle, so the caller cannot stop or follow the animation through this class.
void CAvModelAnimPlayer::PlayAdditive(const ModelAnimPlayDesc& request) {
    if (m_model)
        m_model->PlayAnimation(AV_MODEL_LAYER_ADDITIVE, request);
}
