#pragma once
// The character model on the engine's agent world: the character context
// registers the factory of character agents (agent type 0) with the
// thread's agent context, and every character agent the world builds gets
// its CCharacter as its listener. The world runs while the model does: the
// context starts it when it is made, the client with its context thread.

#include <cstdint>

#include "Engine/Agent/AgAgent.h"

// The factory of agent type 0 on the calling thread's agent context (none:
// nothing happens).
void CharCliRegisterCharacterFactory();
void CharCliUnregisterCharacterFactory();
// Starts the thread's agent world when it is not running (a world without a
// collision scene: whoever owns the thread steps it), and stops it, which
// destroys every agent (their characters go with them).
void CharCliAgentsStart();
void CharCliAgentsStop();

// The agent's position (zero when it has no public face).
void CharAgentGetPosition(const CAgent* agent, float out[3]);
// Its movement state (0 for agents that are not characters).
uint32_t CharAgentGetMovementState(const CAgent* agent);
