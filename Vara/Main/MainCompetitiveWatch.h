#pragma once
// What a play prints of the competitive state the game server sends: the
// objectives it shows (listed, updated, hidden, gone) and the WvW match
// (the two values, scores and the leader, map values, team values, the
// match's teams and the player's team):
//   Vl2: objective 4 (counter) is listed
//   Vl2: objective 4 (counter) is at 0.50
//   Vl2: objective 4 (counter) is hidden
//   Vl2: objective 4 (counter) is gone
//   Vl2: WvW scores red 100, blue 300, green 200: blue leads
//   Vl2: WvW teams assigned: the player fights for team 0 (world 0 is in none of the match's worlds)
// Started with the play, on the client context thread.

using MainCompetitiveWatchSink = void (*)(const char* line);

void MainCompetitiveWatchStart(MainCompetitiveWatchSink sink);
void MainCompetitiveWatchStop();
