#pragma once
// The deferred control: stands in a layer for a play asked of a model that
// has no skeleton yet. Until its real control exists it records every call
// that would change the control, with its local time at the call, and
// answers queries from what it recorded; once the animation can be found it
// has the real control made, replays the recorded calls in order (the real
// control's local time set to each call's time) and then forwards.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Model/ModelAnimControl.h"

// Recorded operations.
enum ModelAnimDeferredOp : uint32_t {
    DEFERRED_OP_SET_WEIGHT = 0,
    DEFERRED_OP_SET_ACTIVE = 1,
    DEFERRED_OP_SET_RATE = 2,
    DEFERRED_OP_EASE_IN = 3,
    DEFERRED_OP_EASE_OUT = 4,
    DEFERRED_OP_SET_COMPLETION = 5,
    DEFERRED_OP_EASE_OUT_AT_END = 6,
    DEFERRED_OP_COMPLETE_WITH_EASE_OUT = 7,
    DEFERRED_OP_COMPLETE_AT_TIME = 8,
    DEFERRED_OP_SET_TRACK_MASK = 9,
    DEFERRED_OP_CLEAR_TRACK_MASK = 10,
    DEFERRED_OP_SET_NAMED_VALUE = 11,
    DEFERRED_OP_REMOVE_NAMED_VALUE = 12,
    DEFERRED_OP_ADD_BONE = 13,
    DEFERRED_OP_REMOVE_BONE = 14,
    DEFERRED_OP_SET_ROOT_TRANSFORM = 15,
};
constexpr uint32_t DEFERRED_BUFFER_STEP = 256;

class CModelAnimDeferredControl final : public IModelAnimControl {
public:
    CModelAnimDeferredControl(CModel* owner, uint32_t id, const ModelAnimPlayDesc& request, double clock);
    ~CModelAnimDeferredControl() override;

    bool IsValid() const override { return m_control ? m_control->IsValid() : false; }
    void SetWeight(float weight) override;
    float GetWeight() const override { return m_control ? m_control->GetWeight() : m_weight; }
    float GetEffectiveWeight() const override { return m_control ? m_control->GetEffectiveWeight() : 0.0f; }
    void SetRate(float rate) override;
    void SetActive(bool active) override;
    bool GetActive() const override { return m_control ? m_control->GetActive() : m_active; }
    void AdvanceTo(double clock) override;
    void SetLocalTime(double time) override;
    double GetLocalTime(bool clamped) const override;
    double GetUnwrappedLocalTime() const override { return GetLocalTime(false); }
    double GetLoopDuration() const override { return m_control ? m_control->GetLoopDuration() : 0.0; }
    int64_t GetLoopIndex() const override { return m_control ? m_control->GetLoopIndex() : 0; }
    double EaseIn(double seconds, bool fromCurrent) override;
    double EaseOut(double seconds, bool fromCurrent) override;
    float GetEaseFactor() const override { return m_control ? m_control->GetEaseFactor() : 1.0f; }
    bool IsCompletionSet() const override { return m_control ? m_control->IsCompletionSet() : m_completionSet; }
    bool IsComplete() const override;
    double GetCompletionTime() const override;
    void SetCompletionTime(double clock) override;
    double GetTotalDuration() const override;
    double GetRemainingTime() const override;
    void EaseOutAtEnd(double seconds, bool fromCurrent) override;
    void CompleteWithEaseOut(double seconds) override;
    void CompleteWithEaseOutAtTime(double clock, double seconds) override;
    void SetTrackMask(uint32_t count, const ModelAnimTrackMaskEntry* entries) override;
    void ClearTrackMask() override;
    void SetNamedValue(uint64_t token, float value, uint32_t flag) override;
    void RemoveNamedValue(uint64_t token) override;
    bool GetNamedValue(uint64_t token, int64_t loopIndex, float* value, uint32_t* flag) const override;
    void AddBone(uint64_t token) override;
    void RemoveBone(uint64_t token) override;
    float GetMoveSpeed() const override { return m_control ? m_control->GetMoveSpeed() : 0.0f; }
    void SetRootTransform(const float matrix[12]) override;
    bool IsPending() const override { return m_control ? m_control->IsPending() : true; }
    const ModelAnimationDataV33* GetAnimationData() const override {
        return m_control ? m_control->GetAnimationData() : nullptr;
    }
    const char* TypeName() const override { return m_control ? m_control->TypeName() : "Deferred"; }
    bool HasBoneEntries() const override { return m_control && m_control->HasBoneEntries(); }
    void SampleEffects(CAnimSampleStateControl* state) override {
        if (m_control)
            m_control->SampleEffects(state);
    }
    bool Wraps(const IModelAnimControl* control) const override {
        return control == this || (m_control && (m_control == control || m_control->Wraps(control)));
    }
    void Refresh() override;
    uint32_t KitControlCount() const override { return m_control ? m_control->KitControlCount() : 0; }
    CKitControl* KitControl(uint32_t index) const override {
        return m_control ? m_control->KitControl(index) : nullptr;
    }
    bool Resolve(ModelAnimLayer* layer) override;
    bool IsResolved() const override { return m_control && !m_control->IsPending(); }
    IModelAnimControl* Real() override { return m_control ? m_control->Real() : this; }

    // Takes the real control (owned), copies the timing into it and replays
    // the recorded calls. Used by Resolve; tests hand in a control of their own.
    void Adopt(IModelAnimControl* control);
    uint32_t RecordedBytes() const { return m_used; }
    IModelAnimControl* Control() const { return m_control; }

private:
    struct Head {
        double time;  // the local time of the call
        uint32_t op;
        uint32_t size;  // of the whole command
    };
    uint8_t* Record(uint32_t op, uint32_t argumentBytes);
    void Replay();
    void FreeBuffer();

    IModelAnimControl* m_control = nullptr;
    TArray<uint8_t> m_buffer;
    uint32_t m_used = 0;
    double m_localTime = 0.0;
    float m_weight = 1.0f;
    bool m_active = true;
    bool m_completionSet = false;
    double m_completion = 0.0;
};
