#pragma once
// The player's movement in this program: while the view is in gameplay the
// movement context holds the controlled character, turns the movement
// actions of the input bindings (the keys) into the character's orders,
// which its order manager hands to the character's agent, and through
// which the agent world moves the character and reports its moves to the
// game server; the character's movement link reports the movement input
// (its ten inputs, message 107) and the points the player moves to (101,
// 102). The movement context's world is the world camera's adapter over
// the program's own answers (selection, agent positions). A stop is a
// line: where the character stands.
//
// The skill keys' input group (4) is in force while the movement holds the
// character. The input bindings and the preferences that keep their binds
// start, take their content and stop with the view (the view's lifecycle
// slots).
//
// Client context thread only.

#include <cstdint>

#include "Vara/View/ViewSlots.h"

// Fills the view's slots of the movement, input-binding and preference
// contexts and installs the movement link's context; MainMovementRemove
// empties them again.
void MainMovementInstall(void (*line)(const char* text));
void MainMovementRemove();

// The view's movement step: the movement context's frame, then the
// controlled character's movement link.
void MainMovementStep(void* self, const View::ViewStepArgs& args);

// Whether the movement context holds a character (tests and the tour).
bool MainMovementConnected();
