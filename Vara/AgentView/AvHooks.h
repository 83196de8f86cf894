#pragma once
// The neighbours of the agent views whose modules are not part of this
// library: the world view's camera, the view context, the agent-selection
// context, the interface's character-display settings, the map's
// preferences, the graphics settings and the base-model content records.
// The program installs its answers at start-up; until then each answers
// "none": no camera (the origin), no selection, view 0, settings 0, no
// shadows, no base models.

#include <cstdint>

#include "Services/Token/Token.h"

namespace AgentView {

// A base-model content record: the model file of a level-of-detail proxy and
// the race, sex and profession masks that pick it.
struct AvBaseModelDef {
    const char16_t* fileName = nullptr;
    uint32_t masks[3] = {0, 0, 0};
};

class IAvHooks {
public:
    // The world view's camera position; false without a camera.
    virtual bool GetCameraPosition(float out[3]) {
        (void)out;
        return false;
    }
    // The camera's eye, target and up vector; false without a camera.
    virtual bool GetCameraFrame(float eye[3], float target[3], float up[3]) {
        (void)eye, (void)target, (void)up;
        return false;
    }
    // The view context's current view id (16 is the gameplay view).
    virtual uint32_t GetViewId() { return 0; }
    // The agent-selection context: the selected (targeted) agent, the hovered
    // agent and the interaction agent (0: none).
    virtual uint32_t GetSelectedAgentId() { return 0; }
    virtual uint32_t GetHoveredAgentId() { return 0; }
    virtual uint32_t GetInteractionAgentId() { return 0; }
    // UI flag 26 (selection outlines shown).
    virtual bool IsOutlineEnabled() { return false; }
    // The mission client: the current map is played in another game mode
    // (the competitive ones).
    virtual bool IsCurrentMapOtherMode() { return false; }
    // The interface's display option that keeps weapon skins' effects on
    // missiles in those modes.
    virtual bool ShowsWeaponEffectsInOtherModes() { return false; }
    // The character context's colour class of an agent's relation to the
    // player (11: none).
    virtual uint32_t GetAgentColorClass(uint32_t agentId) {
        (void)agentId;
        return 11;
    }
    // The interface's first and second character-display settings.
    virtual uint32_t GetCharDisplaySetting(uint32_t index) {
        (void)index;
        return 0;
    }
    // The map's preference by index (3 quality, 4 shadows) and its shadow
    // range.
    virtual uint32_t GetMapPref(uint32_t index) {
        (void)index;
        return 0;
    }
    virtual float GetMapShadowRange() { return 0.0f; }
    // The graphics settings' shadow level.
    virtual uint32_t GetShadowLevel() { return 0; }
    // The interface model file a legend state (11-16) shows; none until the
    // program names them.
    virtual const char16_t* GetLegendModelFile(uint32_t legend) {
        (void)legend;
        return nullptr;
    }
    // The content records of the base models, in content order.
    virtual unsigned GetBaseModelCount() { return 0; }
    virtual const AvBaseModelDef* GetBaseModel(unsigned index) {
        (void)index;
        return nullptr;
    }
    // The post-processing outline pass's colours, of its see-through or its
    // normal pair (four floats each).
    virtual void SetOutlineColors(bool seeThrough, const float outline[4], const float interior[4]) {
        (void)seeThrough, (void)outline, (void)interior;
    }
    // The model runtime's bobble-head switch.
    virtual void SetBobbleHead(bool on) { (void)on; }
    // The mission client's "ModelEnableSpringy" value.
    virtual uint32_t GetSpringySetting() { return 0; }
    // A character's view has played an emote the server ordered (known:
    // the content has its record, and its animation went to the machine).
    virtual void OnEmotePlayed(uint32_t agentId, uint32_t emoteId, Token64 token, bool known) {
        (void)agentId, (void)emoteId, (void)token, (void)known;
    }

protected:
    ~IAvHooks() = default;
};

// Installs the hooks (null: the neutral answers again).
void AvSetHooks(IAvHooks* hooks);
IAvHooks* AvHooks();

// The camera position, or (0, 0, 0) without a camera.
void AvGetCameraPoint(float out[3]);

}  // namespace AgentView
