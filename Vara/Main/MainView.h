#pragma once
// The view in the client program: its entries of the layer hooks
// (MainLayers.h). The view is made before the client thread starts and
// takes over from the launch on the client thread once the account is
// logged in: it advances every tick, and the player reads in the terminal
// which screen it shows, and how the play goes.

#include <cstdint>

struct LogQueueReader;

void MainViewStart();
void MainViewShutdown();
bool MainViewEnterGame();
bool MainViewTakeLogQueue(LogQueueReader* reader);
// Whether the view runs the frames (the launch flushes the game
// connection's sends itself until then).
bool MainViewIsRunning();
// Whether the gameplay frames' summary (VL_RUN_FRAMES frames) is printed.
bool MainViewSummaryShown();
// In a run that takes screenshots (VL_RUN_SCREENSHOT): whether the
// character-select screen is shown and settled but its
// background sequence is still loading, its list's portraits or the
// selected character's model are still on their way, a panel still wipes
// in, or texts still decode (ScnCharSelectShownWhole, MainUiSceneQuiet): the screen is
// photographed for VL_RUN_SCREENSHOT (and counts as on the screen) once
// they have come, or after MAIN_VIEW_SELECT_MOST_FRAMES frames without them.
bool MainViewSelectScreenWaiting();
constexpr uint32_t MAIN_VIEW_SELECT_MOST_FRAMES = 600;
// The character a headless run plays: the one named `wanted` (letters of
// either case), the first without a name; `count` when no character has
// the name, and when the list is empty.
unsigned MainViewPickCharacter(const char16_t* wanted, const char16_t* const* names, unsigned count);
// The command line names a character the account lacks: says so and ends
// the client with exit code 1 (nothing is played in its place).
void MainViewRefuseCharacterName(const char16_t* wanted);
// The choice of a run without an interface (no device to draw the
// character-select scene on): plays the character MainViewPickCharacter
// picks from the account's list (or ends the client when the list is
// empty or lacks the named character), saying which in the terminal. With the interface the scene's own
// Play makes the choice (MainCharScenes.h).
void MainViewChooseCharacter();
// The reconnect prompt's Reconnect after a game lost in play: the
// character played last is played again (nothing without one).
void MainViewPlayAgain();

// The join flow's results as the view takes them (MainWorld.cpp): the
// join's or the connect's result, a connect starting (a connect to a map
// loads it), the game left, the server's map information (false while the
// view is not running) and the server letting the player in.
void MainViewOnJoinResult(uint32_t error);
void MainViewOnConnectStart(uint32_t kind, uint32_t mapId);
void MainViewOnGameLeft(uint32_t reason);
bool MainViewLoadMap(const char16_t* fileName, const float (&position)[3], float heading, uint32_t word0,
                     uint32_t word1);
void MainViewEnterGameplay();
// The same by the way back from a cinematic (message 797).
void MainViewEnterGameplayAfterCinematic();
