#pragma once
// What a play prints of the game besides its views: the controlled
// character's skill uses as its orders run them (a local prediction, the
// server's cast beginning and finishing), the lootables the game server
// announces and the loot window's opening and closing, the account's flags
// and features as the game server sends them, and, each time the
// game is left, what stays of it (items, the players' PvP states, the PvP
// game's state):
//   Vl2: skill: the server casts skill 2 from slot 1 at agent 51 (phase 0)
//   Vl2: loot: lootable 7 of agent 51 (type 1) announced
//   Vl2: account: 2 configuration flags on, squads on, squad marks on; 1 content key held
//   Vl2: account: feature 3 is 1, 0
//   Vl2: in the world: 1 item, 0 PvP states, PvP game state 3
//   Vl2: the game is left: 0 items, 0 PvP states, PvP game state 0
// Started with the play, on the client context thread.

using MainPlayWatchSink = void (*)(const char* line);

void MainPlayWatchStart(MainPlayWatchSink sink);
void MainPlayWatchStop();
// The world is entered, and the game is left (after the contexts forgot
// it): what the client holds of the game then.
void MainPlayWatchGameEntered();
void MainPlayWatchGameLeft();
