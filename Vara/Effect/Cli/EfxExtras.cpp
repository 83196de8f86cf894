#include "Vara/Effect/Cli/EfxExtras.h"

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/WorldView/WvContext.h"

namespace EffectClient {

namespace {

// Few contexts live at once (one per client thread): a short list.
TArray<CEffectExtras*> s_extras;

}  // namespace

namespace {

void SetModelLod(CEffect* effect, int32_t level) { static_cast<CEffectModel*>(effect)->SetLod(level); }

}  // namespace

CEffectExtras::CEffectExtras(CContext* context) : m_context(context), m_budget(context) {
    m_budget.ReloadBudgets();
    m_budget.SetEnabled(context->GetEffectLod());
    // Only model effects register (through IEffectModelBudget).
    m_budget.SetLodHook(&SetModelLod);
}

void CEffectExtras::Register(CEffectModel* effect) {
    m_budget.Register(effect, effect->GetSourceAgent(), effect->GetSecondaryObject());
}

void CEffectExtras::Unregister(CEffectModel* effect) { m_budget.Unregister(effect); }

CEffectExtras::~CEffectExtras() = default;

void CEffectExtras::SetPlayer(IEffectPlayerWorld* player) {
    m_player = player;
    m_budget.SetWorld(player);
}

void CEffectExtras::OnFrameBegin(float seconds) {
    (void)seconds;
    m_budget.Advance();
    m_postProc.Reset();
    m_atlas.CreateTarget();
    m_atlas.BeginPass();
}

void CEffectExtras::OnFrameEnd(float seconds) {
    (void)seconds;
    m_atlas.EndPass();
    m_postProc.Apply();
    // The frame's shake sum to the world camera: a steady random shake of
    // that amplitude, replaced every frame. A frame of no shake after one
    // with some ends it (a shake of no time); frames without any leave the
    // camera alone.
    const float shake = m_context->GetCameraShake();
    CWvContext* view = WorldViewPeek();
    if (view && shake != 0.0f)
        view->ShakeCamera(0, shake, 0, 100000.0f, 0);
    else if (view && m_lastShake != 0.0f)
        view->ShakeCamera(0, 0, 0, 0, 0);
    m_lastShake = shake;
}

void CEffectExtras::OnClear() { m_budget.Clear(); }

CEffectExtras* EffectExtrasInstall(CContext* context) {
    if (CEffectExtras* extras = EffectExtrasOf(context))
        return extras;
    CEffectExtras* extras = MemNew<CEffectExtras>(MemCategoryGetEffects(), context);
    s_extras.Add(extras);
    context->AddFrameHook(extras);
    EffectSetModelBudget(extras);
    return extras;
}

void EffectExtrasRemove(CContext* context) {
    for (unsigned i = 0; i < s_extras.Count(); ++i)
        if (s_extras[i]->Context() == context) {
            CEffectExtras* extras = s_extras[i];
            s_extras.RemoveAt(i);
            context->RemoveFrameHook(extras);
            EffectSetModelBudget(nullptr);
            MemDelete(extras);
            return;
        }
}

CEffectExtras* EffectExtrasOf(const CContext* context) {
    for (CEffectExtras* extras : s_extras)
        if (extras->Context() == context)
            return extras;
    return nullptr;
}

}  // namespace EffectClient
