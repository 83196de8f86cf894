/*
 * Connects the effect context to the running play: it answers the effects' questions about agents,
 * camera, rumble and model files, advances them in the view's step and clears them when the game
 * is left. Start does nothing until an effect context exists. It installs the world, audio, bridge
 * and extras first and the view slots last; Stop empties the slots first, so the step is cut off
 * before the rest is taken down. One flag pairs the two, so a repeated Start or Stop has no
 * effect.
 */
#include "Vara/Main/MainEffects.h"

#include <cstdio>

#include "Core/Platform/Common/Console.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Input/InputPad.h"
#include "Engine/Model/ModelFile.h"
#include "Vara/AgentView/AvCharSound.h"
#include "Vara/AgentView/AvGadget.h"
#include "Vara/Effect/Cli/EfxAudioEngine.h"
#include "Vara/Effect/Cli/EfxBridge.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/Effect/Cli/EfxModel.h"
#include "Vara/Effect/Cli/EfxMsg.h"
#include "Vara/GraphicSettings/Gs.h"
#include "Vara/Main/MainEffectExtras.h"
#include "Vara/View/ViewSlots.h"
#include "Vara/World/Development/DevContext.h"
#include "Vara/WorldView/WvContext.h"

namespace {

// What the effects ask of the play's world.
class CEffectPlayWorld final : public EffectClient::IEffectWorld {
public:
    // Id 0 stands for no agent and is turned down without a lookup.
    bool AgentExists(uint32_t agentId) override { return agentId && AgentGet(agentId); }
    uint32_t GetControlledAgentId() override { return AgentView::AvControlledAgentId(); }
    // The world view's render camera: the effects measure their distances
    // from it and the atlas takes its pictures from its side.
    bool GetCameraPosition(Coord3f* out) override {
        // On false the caller's position is left as it was, so the result must be checked before
        // it is used.
        WvCameraPose pose;
        if (!WorldViewExists() || !WorldView()->GetRenderCamera(0, &pose))
            return false;
        *out = pose.eye;
        return true;
    }
    // The pad's rumble, both motors alike, on the device the effects use.
    void SetPadRumble(float intensity) override { InputPadRumble(PadGetRumbleDevice(), intensity, intensity); }
    // The alternate definitions follow the effect level of detail.
    bool EffectLodEnabled() override {
        const EffectClient::CContext* effects = EffectClient::EffectClientContextGet();
        return effects && effects->GetEffectLod();
    }
    // Both flags must be set; without a development context there is no rumble.
    bool RumbleAllowed() override {
        const Development::CContext* development = DevelopmentContext();
        return development && development->GetFlag(9) && development->GetFlag(10);
    }
    // A preloaded effect's model file is held by the model files, loaded
    // as an effect model would load it, until its last preload goes.
    void PreloadModelFile(const char16_t* fileName) override {
        if (fileName && ModelFileManagerExists())
            ModelFilePreloadAdd(fileName, ModelMemCategoriesDefault(), 0, PRELOAD_MEM_TAG, 0);
    }
    // Must mirror PreloadModelFile: the same name and the same 0, one release for each preload.
    // Once the model file manager is gone the call does nothing.
    void ReleaseModelFile(const char16_t* fileName) override {
        if (fileName && ModelFileManagerExists())
            ModelFilePreloadRelease(fileName, 0);
    }

private:
    static constexpr uint8_t PRELOAD_MEM_TAG = 1;  // a model's own (ModelCreateDesc)
};

CEffectPlayWorld s_effectPlayWorld;
bool s_effectsStarted = false;

// The context is looked up afresh on each step rather than kept, so a step without one simply does
// nothing.
void EffectsStep(void*, const View::ViewStepArgs& args) {
    if (EffectClient::CContext* effects = EffectClient::EffectClientContextGet())
        effects->Update(args.a);
}

// The game's effects go with the game connection (a disconnect, a map change).
void EffectsLife(void*, View::ViewLifecycle op) {
    // Other lifecycle steps are ignored here, since MainEffectsStart and MainEffectsStop do the
    // setting up and taking down.
    if (op != View::LIFE_GAME_LEFT)
        return;
    if (EffectClient::CContext* effects = EffectClient::EffectClientContextGet())
        effects->Clear();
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
    // Set only once a context was found, so a Start that came too early can be tried again later.
    s_effectsStarted = true;
    // The world object is static, so the pointer handed over stays good until Stop takes it back.
    EffectClient::EffectSetWorld(&s_effectPlayWorld);
    // The effects' sounds go to the game's audio engine (started before).
    if (AudioContext().IsRunning())
        EffectClient::EffectSetAudio(EffectClient::EffectEngineAudio());
    // The graphics settings may have set the option before this thread's
    // context was made.
    if (const GraphicSettings::CContext* settings = GsContextGet())
        effects->SetEffectLod(settings->GetFlag(GraphicSettings::FLAG_EFFECT_LOD));
    // The world, the audio and the level of detail are set before this call, so the context starts
    // with them in place.
    effects->Start();
    EffectClient::EfxBridgeInstall(effects);
    MainEffectExtrasStart(effects);
    View::ViewSetStepSlot(View::STEP_EFFECT, &EffectsStep, nullptr);
    View::ViewSetContextSlot(View::CTX_EFFECT, &EffectsLife, nullptr);
}

void MainEffectsStop() {
    if (!s_effectsStarted)
        return;
    // Cleared even when the context has already gone, so that a later Start can run again.
    s_effectsStarted = false;
    View::ViewSetStepSlot(View::STEP_EFFECT, nullptr, nullptr);
    View::ViewSetContextSlot(View::CTX_EFFECT, nullptr, nullptr);
    if (EffectClient::CContext* effects = EffectClient::EffectClientContextGet()) {
        // The play's effects in the run's summary.
        char kinds[256] = "";
        size_t used = 0;
        uint32_t total = 0;
        for (uint32_t type = 0; type < EffectClient::EFFECT_DEF_TYPES; ++type)
            if (const uint32_t made = effects->GetMadeCount(type)) {
                total += made;
                // snprintf returns the length the text wanted, not what fitted. With 250
                // characters used and 20 more wanted, used becomes 270.
                used += static_cast<size_t>(std::snprintf(kinds + used, sizeof kinds - used, "%s%s %u",
                                                          used ? ", " : "", EffectClient::EffectDefTypeName(type), made));
                // Pulled back to 255, the terminator's place. The next call then has one byte of
                // room and writes just a terminator, and the size left never wraps below zero. The
                // list is cut short, but the total still counts every type.
                if (used >= sizeof kinds)
                    used = sizeof kinds - 1;
            }
        const EffectClient::EfxBridgeCounts& doors = EffectClient::EfxBridgeCountsGet();
        const EffectClient::EffectModelCounts& models = EffectClient::EffectModelCountsGet();
        ConsoleLine(CONSOLE_OUT,
                    "Vl2: effects: %u made (%s), %u effect models made, %u shown and %u drawn (%u of %u placed on "
                    "their targets), %u rendered into the atlas (%u shown on their models), %u beams and %u streaks on their bones, %u showing their agents' emblems; %u for agent "
                    "views, %u for markers, %u for agent events, %u between agents",
                    total, used ? kinds : "none", models.made, models.shown, models.drawn, models.drawnOnTarget,
                    models.placed, models.atlas, models.atlasShown, models.beams, models.streaks, models.emblems, doors.views, doors.markers, doors.agentEvents, doors.betweenAgents);
        const EffectClient::EffectAudioEngineCounts& sounds = EffectClient::EffectEngineAudio()->GetCounts();
        ConsoleLine(CONSOLE_OUT,
                    "Vl2: effect sounds: %u positional plays and %u scripts through the audio engine, %u refused; "
                    "%u effect models' sounds taken up by their agents' views, %u with their views' sound priority; "
                    "%u times a target's sound took the priority",
                    sounds.keyedPlays, sounds.scripts, sounds.refused, models.soundsToViews, models.prioritySounds,
                    AgentView::AvCharSoundTargetPriorityCount());
        // Clear runs while the extras, the world and the audio are still installed, so whatever it
        // calls on them is still there.
        effects->Clear();
        MainEffectExtrasStop(effects);
    }
    // Outside the context check, so the bridge, audio and world are uninstalled even when the
    // context went first.
    EffectClient::EfxBridgeInstall(nullptr);
    EffectClient::EffectSetAudio(nullptr);
    EffectClient::EffectSetWorld(nullptr);
}

unsigned MainEffectsModelsMade() { return EffectClient::EffectModelCountsGet().made; }
unsigned MainEffectsModelsPlaced() { return EffectClient::EffectModelCountsGet().placed; }
