#pragma once
// What an effect context carries besides its effects: the frame's sums of
// the screen overrides, the model effects' budget and the render-target
// atlas, and the player the camera effects and the budget ask about. They
// join the context's frame as one hook: at its begin the sums are cleared,
// the budget advances and the atlas's pass opens; at its end the pass
// closes, the sums go to the post-processing overrides and the frame's
// camera-shake sum to the world view's camera.
//
// Installed on a context by its owner (the program's start-up, tests) and
// removed before the context goes; the kinds find them through their
// context. On the context's thread.

#include "Engine/PostProc/PostProcOverride.h"
#include "Vara/Effect/Cli/EfxAtlas.h"
#include "Vara/Effect/Cli/EfxBudget.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/Effect/Cli/EfxModel.h"

namespace EffectClient {

class CEffectExtras final : public IEffectFrameHook, public IEffectModelBudget {
public:
    explicit CEffectExtras(CContext* context);
    ~CEffectExtras();
    CEffectExtras(const CEffectExtras&) = delete;
    CEffectExtras& operator=(const CEffectExtras&) = delete;

    CPostProcOverrideAccum& PostProc() { return m_postProc; }
    CEffectBudget& Budget() { return m_budget; }
    CRenderTargetAtlas& Atlas() { return m_atlas; }
    // Null: no player (the camera effects stop, the budget stands still).
    void SetPlayer(IEffectPlayerWorld* player);
    IEffectPlayerWorld* Player() const { return m_player; }
    CContext* Context() const { return m_context; }

    // ---- IEffectFrameHook ----
    void OnFrameBegin(float seconds) override;
    void OnFrameEnd(float seconds) override;
    void OnClear() override;

    // ---- IEffectModelBudget: the model effects join the budget ----
    void Register(CEffectModel* effect) override;
    void Unregister(CEffectModel* effect) override;

private:
    CContext* m_context;
    CPostProcOverrideAccum m_postProc;
    CEffectBudget m_budget;
    CRenderTargetAtlas m_atlas;
    IEffectPlayerWorld* m_player = nullptr;
    float m_lastShake = 0;
};

// Makes the context's extras and hooks them into its frame (once); the
// model effects register with its budget.
CEffectExtras* EffectExtrasInstall(CContext* context);
// Unhooks and destroys them (nothing when there are none).
void EffectExtrasRemove(CContext* context);
// The context's extras, or null.
CEffectExtras* EffectExtrasOf(const CContext* context);

}  // namespace EffectClient
