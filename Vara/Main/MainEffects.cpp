#include "Vara/Main/MainEffects.h"

#include "Engine/Agent/AgAgent.h"
#include "Engine/Input/InputPad.h"
#include "Vara/AgentView/AvGadget.h"
#include "Vara/Effect/Cli/EfxBridge.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/Effect/Cli/EfxModel.h"
#include "Vara/Effect/Cli/EfxMsg.h"
#include "Vara/Main/MainEffectExtras.h"
#include "Vara/View/ViewSlots.h"
#include "Vara/World/Development/DevContext.h"

namespace {

// What the effects ask of the play's world.
class CEffectPlayWorld final : public EffectClient::IEffectWorld {
public:
    bool AgentExists(uint32_t agentId) override { return agentId && AgentGet(agentId); }
    uint32_t GetControlledAgentId() override { return AgentView::AvControlledAgentId(); }
    // The pad's rumble, both motors alike, on the device the effects use.
    void SetPadRumble(float intensity) override { InputPadRumble(PadGetRumbleDevice(), intensity, intensity); }
    bool RumbleAllowed() override {
        const Development::CContext* development = DevelopmentContext();
        return development && development->GetFlag(9) && development->GetFlag(10);
    }
};

CEffectPlayWorld s_effectPlayWorld;
bool s_effectsStarted = false;

void EffectsStep(void*, const View::ViewStepArgs& args) {
    if (EffectClient::CContext* effects = EffectClient::EffectClientContextGet())
        effects->Update(args.a);
}

}  // namespace

void MainEffectsStartup() {
    EffectClient::EffectClientStartup();
    EffectClient::EfxMsgStartup();
}

void MainEffectsStart() {
    EffectClient::CContext* effects = EffectClient::EffectClientContextGet();
    if (s_effectsStarted || !effects)
        return;
    s_effectsStarted = true;
    EffectClient::EffectSetWorld(&s_effectPlayWorld);
    effects->Start();
    EffectClient::EfxBridgeInstall(effects);
    MainEffectExtrasStart(effects);
    View::ViewSetStepSlot(View::STEP_EFFECT, &EffectsStep, nullptr);
}

void MainEffectsStop() {
    if (!s_effectsStarted)
        return;
    s_effectsStarted = false;
    View::ViewSetStepSlot(View::STEP_EFFECT, nullptr, nullptr);
    if (EffectClient::CContext* effects = EffectClient::EffectClientContextGet()) {
        effects->Clear();
        MainEffectExtrasStop(effects);
    }
    EffectClient::EfxBridgeInstall(nullptr);
    EffectClient::EffectSetWorld(nullptr);
}

unsigned MainEffectsModelsMade() { return EffectClient::EffectModelCountsGet().made; }
unsigned MainEffectsModelsPlaced() { return EffectClient::EffectModelCountsGet().placed; }
