#pragma once
// The cinema, persistent, game-load and map-cinematic scenes in the client
// program: their hosts, installed with the interface, and the cinematics
// the view plays. When the view enters one of its cinematic loading views,
// the cinematic is loaded through the archive: the one the "cinema"
// parameter names (a file id in decimal, or a file name), else the
// client's own cinematic (vl2-cinegen's). Once it plays, the view goes on
// to the playing view; when it ends, the view is told. The creation's
// sequence set, loaded by the character-create loading screen, tells the
// view when its sequences have loaded (the "yotd" flag picks profession 8's
// festival sequence).
//
// The game-load scene takes its map from the map table the play loaded;
// while it shows the load's progress, each new whole percent of its
// progress bar is a line. VL_RUN_CINEMATIC=1 makes the play show the
// client's cinematic once the character is in the game: the scene is
// printed, and its buttons each time their count changes (the pointer
// over it brings them). A map cinematic the game server
// starts is shown by the map cinematic scene once the view is in gameplay
// (after the road's cinematic): its scene is printed once it shows its
// first object, the skip key ends it, and the game goes on.

class CMapLoaderFileHost;

// Installs the scenes' hosts over the interface just started, with the
// play's maps (null: the game-load scene knows no map) and its lines.
void MainCinemaScenesStart(const CMapLoaderFileHost* maps, void (*line)(const char* text));
// Takes the hosts back and lets go of a cinematic; nothing when not started.
void MainCinemaScenesStop();

// Whether VL_RUN_CINEMATIC asks for the cinematic in the game.
bool MainCinemaScenesRoadWanted();
// The file a "cinema" parameter names: a decimal file id's archive path, or
// the text itself (at most chars characters with the terminator).
void MainCinemaScenesFileName(const char16_t* name, char16_t* path, unsigned chars);
