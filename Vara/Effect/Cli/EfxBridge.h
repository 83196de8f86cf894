#pragma once
// The effect layer as the lower code calls it: the agent views' effect
// interface (AgentView::IAvEffects, by handles that read as gone once the
// effect ended), the markers' world effects (MarkerClient::IMarkerEffects)
// and the character's agent events 39 and 40 (CharClient::IEffectContext).
// The program installs it at start-up over the thread's effect context.

#include <cstdint>

namespace EffectClient {

class CContext;

// Installs the layer over the context (null: the inert defaults again).
void EfxBridgeInstall(CContext* context);
// Effects the layer made through each door since start-up.
struct EfxBridgeCounts {
    uint32_t views = 0;
    uint32_t markers = 0;
    uint32_t agentEvents = 0;
};
const EfxBridgeCounts& EfxBridgeCountsGet();

}  // namespace EffectClient
