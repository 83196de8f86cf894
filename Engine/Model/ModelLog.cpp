// Dumps of a model's animation state and position for the log, and the debug
// switches that tools pass down a link tree.

#include "Core/Platform/Common/Log.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelInt.h"
#include "Services/Token/Token.h"

void CModel::LogAnimations() const {
    const ModelAnimComponent* component = m_animc;
    if (!component)
        return;
    LogPrintfA(LOG_DEBUG, "%s", "Animation Log:");
    for (const ModelAnimLayer* layer : component->layers) {
        LogPrintfA(LOG_DEBUG, " Layer: id(%u) weight(%f) %s", layer->Id(), double(layer->GetWeight()),
                   layer->WaitingCount() ? "*deferred" : "");
        TArray<IModelAnimControl*> controls{64};
        layer->CopyControls(&controls);
        if (!controls.Count())
            LogPrintfA(LOG_DEBUG, "%s", "   (no controls)");
        for (const IModelAnimControl* control : controls) {
            char name[17];
            Token64::ToString(name, sizeof(name), Token64(control->Token()));
            LogPrintfA(LOG_DEBUG, "   Control(%s): name(%s) weight(%f) time(%f/%f) %s", control->TypeName(), name,
                       double(control->GetWeight()), control->GetLocalTime(false), control->GetTotalDuration(),
                       control->GetActive() ? "" : "*inactive");
        }
    }
}

void CModel::LogTransform() const {
    Log(LOG_ERROR, "m_transform.posiiton = (%.3f, %.3f, %.3f)", double(m_transform[3]), double(m_transform[7]),
        double(m_transform[11]));
}

// The visualiser itself comes with the debug drawing; the switches reach the
// linked children now.
void CModel::SetDebugFlags(uint32_t flags) {
    ModelDebugVisApplyFlags(this, flags);
    TArray<CModel*> children;
    GetLinkedChildren(true, &children);
    for (CModel* child : children)
        child->SetDebugFlags((flags & 0x800) ? 0 : flags);
}

void CModel::SetDebugValue(int32_t value) {
    if (m_looks.debugVis)
        ModelDebugVisSetValue(m_looks.debugVis, value);
}
void CModel::DebugVisualiserCall(uint32_t, void*) {}
