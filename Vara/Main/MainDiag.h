#pragma once
// The diagnostic road of the client main: with the flag "diag" (and without
// "exit") the client runs the diagnostic utility instead of the game.

// True when the command line asks for the diagnostic road.
bool MainIsDiagRoad(int argc, const char* const* argv);
// Runs the utility with its log "NetworkDiag.log" in the product folder
// under the user's data folder.
void MainDiagRoad();
