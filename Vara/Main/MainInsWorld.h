#pragma once
// The instance context's world in the play (InsCliWorld.h): the controlled
// character, and the instance entry definitions of the game content. The
// offer of a joinable group is put before the player at the play's steps
// once the character is ready. Everything here runs on the client thread.

// Installed with the play, before the view starts; removed once it stops.
void MainInsWorldInstall();
void MainInsWorldRemove();
// The view's map changes: a map is loaded (the context registers with the
// portal for the party's instances), or the map is left (what the server
// said of the map's instance, its boundary among it, goes with it).
void MainInsWorldMapEntered();
void MainInsWorldMapLeft();
// Each step of the play's world: a complete offer waiting for the player
// is put before them (the instance context's join prompt).
void MainInsWorldStep();
