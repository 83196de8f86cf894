#pragma once
// The hosted gameplay parts (downed state, ground targeting, PvP, roster,
// tournament, WvW, debug prop inspector, agent debug floaters) in the scene's
// part slots. Each hosted part keeps its own environment interface and its
// own notice numbering; a small adapter per slot lends it the slot's frame
// and ranges, forwards the scene's hooks it understands and turns the
// scene's notifications into its notices. The game installs the
// environments once; a null one leaves its part out of the scene.
// Client context thread only.

#include <cstdint>

#include "Vara/Ui/Scenes/Gameplay/GpPart.h"
#include "Vara/Ui/Scenes/Gameplay/GpPartFrame.h"

class IGpDownedEnv;
class IGpGroundEnv;
class IGpPvpEnv;
class IGpPexEnv;
class IGpTournamentEnv;
class IGpWvwEnv;
class IGpDebugPropEnv;
struct GpGroundSkill;

// The ground-targeting shape of a skill definition; false when the skill is
// not aimed at the ground.
using GpGroundSkillLookup = bool (*)(uint64_t skillDef, GpGroundSkill* skill);

struct GpHostedEnvs {
    IGpDownedEnv* downed = nullptr;
    IGpGroundEnv* ground = nullptr;
    GpGroundSkillLookup groundSkill = nullptr;
    IGpPvpEnv* pvp = nullptr;
    IGpPexEnv* pvpExternal = nullptr;
    IGpTournamentEnv* tournament = nullptr;
    IGpWvwEnv* wvw = nullptr;
    IGpDebugPropEnv* debugProp = nullptr;
    // The agent debug floaters read the agent floaters' world; they show
    // while the development context's floater flag is on.
    bool agentDebug = false;
    bool agentDebugStacked = false;
};

// Registers the makers of every slot whose environment is given and clears
// the others' among the hosted slots; the environments must outlive every
// scene made after the call.
void GpHostedInstall(const GpHostedEnvs& envs);
void GpHostedUninstall();

// The hosted part in a slot of the live scene, for tests and dumps; null
// when the slot holds no hosted part.
IGpPart* GpHostedGet(GpPartSlot slot);
// The name of a slot, for dumps.
const char* GpPartSlotName(GpPartSlot slot);
