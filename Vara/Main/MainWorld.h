#pragma once
// What the client program gives the world contexts: the join flow's hooks
// (MsCliJoin.h) as the program without its game view answers them.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

struct MsJoinHooks;

// The program's join hooks: join and connect results, a game left, the map
// load and the entry into gameplay go to the view (MainView.h); a map load
// without a running view is answered at once.
const MsJoinHooks* MainWorldJoinHooks();
// The mission context's section converter: a position local to a moving
// platform goes to the world through the global section transformer
// (false, the position kept, while there is none).
bool MainWorldSectionToWorld(uint32_t section, const Coord3f& position, Coord3f* world);
