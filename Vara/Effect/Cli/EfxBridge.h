#pragma once
// The effect layer as the lower code calls it: the agent views' effect
// interface (AgentView::IAvEffects, by handles that read as gone once the
// effect ended), the markers' world effects (MarkerClient::IMarkerEffects)
// and the character's agent events 39 and 40 (CharClient::IEffectContext),
// and the server's effects between two agents (577): the effect goes on
// the second agent's model, from the first (a beam reaches the first's).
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
    uint32_t betweenAgents = 0;  // message 577, on the second agent's model
};
const EfxBridgeCounts& EfxBridgeCountsGet();

}  // namespace EffectClient
