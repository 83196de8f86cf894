#pragma once
// The cinematic context in the client program: its host (the view's
// cinematic views, the game audio's snapshots, the game connection's 174,
// the chat log), its advance step and lifecycle in the view's slots, the
// server's 337 to its preload and the ".cinema" chat command.

#include "Vara/View/ViewSlots.h"

namespace CinematicClient {
struct Definition;
struct Host;
}

// The start-up list's entry: the host, the context's slot and its messages.
void MainCinematicStartup();
// The program's host of the cinematic context (for a context made by hand).
CinematicClient::Host MainCinematicHost();
void MainCinematicStep(void* self, const View::ViewStepArgs& args);
void MainCinematicLife(void* self, View::ViewLifecycle op);
// ".cinema" typed in chat (the words after it); always taken.
bool MainCinematicCommand(const char16_t* text);
// The content's cinematic that plays the scene file; null for none.
const CinematicClient::Definition* MainCinematicFindByFile(const char16_t* fileName);
