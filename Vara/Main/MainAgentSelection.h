#pragma once
// The agent selection in the client program: the world the selection reads
// (the agent world, the character, gadget and loot contexts), the world
// view's camera and projection of the last drawn frame, the map's collision
// scene for rays, and the requests it makes (the locked target as request
// 163, the called target through the controlled player). The selection
// advances in the view's agent-select step.
//
// Installed with the gameplay adapter, removed with it. Client context
// thread.

#include "Vara/World/AgentSelection/AsContext.h"

void MainAgentSelectionInstall();
void MainAgentSelectionRemove();
// The environment installed, null when none (for tests).
AgentSelection::IAsEnv* MainAgentSelectionEnv();
