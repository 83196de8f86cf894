#pragma once
// The diagnostic road of the client main (the flag "diag"): the client runs
// the diagnostic utility instead of the game.

// Runs the utility with its log "NetworkDiag.log" in the product folder
// under the user's data folder.
void MainDiagRoad();
