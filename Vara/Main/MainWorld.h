#pragma once
// What the client program gives the world contexts: the join flow's hooks
// (MsCliJoin.h) as the program without its game view answers them.

struct MsJoinHooks;

// The program's join hooks: join and connect results and a game left are
// logged; a map load is answered at once, as there is no map view to load.
const MsJoinHooks* MainWorldJoinHooks();
