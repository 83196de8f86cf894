#pragma once
// The animation panel of an agent debug floater: collapsed, the animation
// the character plays; expanded, its model, state and motion and every
// animation layer of the model with each animation's flags, times and
// weights, read from the character's model every frame. Client context
// thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Widgets/AgentDebug/AdFloater.h"

namespace Ui::AgentDebug {

// One animation of a layer as the model plays it.
struct AdAnimationFacts {
    TArray<char16_t> name;
    bool lod = false;
    uint32_t flags = 0;
    float easing = 1;
    float time = 0, duration = 0, speed = 1;
    float weight = 0, effectiveWeight = 0;
};
struct AdAnimationLayerFacts {
    uint32_t id = 0;
    float weight = 0;
    TArray<AdAnimationFacts> animations;
};
// What the panel shows of a character's view.
struct AdAnimationViewFacts {
    bool animated = false;  // the view has a model to animate
    const void* model = nullptr;
    TArray<char16_t> file, state, current, lodName;
    uint32_t agentId = 0;
    float speeds[4] = {};  // run, desired, horizontal, vertical
    float position[3] = {}, facing[3] = {};
    TArray<AdAnimationLayerFacts> layers;
};
// " (name, name)" of the named flags in table order, "?)" for bits left
// unnamed; nothing for no flags.
void AdAnimationFlags(uint32_t flags, TArray<char16_t>* out);
void AdAnimationText(const AdAnimationViewFacts& facts, bool expanded, TArray<char16_t>* out);

class CAdCharAnimationStatus final : public CAdTogglePanel {
public:
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnToggle(uint32_t toggleFrame) override;
    void Refresh();
    uint32_t m_agent = 0;
};

}  // namespace Ui::AgentDebug
