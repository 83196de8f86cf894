#pragma once
// What the client program gives the world contexts: the join flow's hooks
// (MsCliJoin.h) as the program without its game view answers them.

struct MsJoinHooks;

// The program's join hooks: join and connect results, a game left, the map
// load and the entry into gameplay go to the view (MainView.h); a map load
// without a running view is answered at once.
const MsJoinHooks* MainWorldJoinHooks();
