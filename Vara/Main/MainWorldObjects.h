#pragma once
// The world's objects besides the characters: the keyframed and dynamic
// agents get their bodies on the loaded map's collision scene, and the
// gadget client's gadgets and attack targets and the item client's items
// lying in the world get their agent views, whose models the views' model
// maker puts into the world's scene. The generated content has one model
// for every gadget and one for every item (MapGenObjects.h writes them).
//
// Started and stopped with the character views (MainWorldAgents.h), on the
// client context thread.

#include <cstdint>

constexpr uint32_t MAIN_OBJECTS_GADGET_MODEL_FILE_ID = 286890;
constexpr uint32_t MAIN_OBJECTS_ITEM_MODEL_FILE_ID = 286891;

// Installs the agents' collider maker and listens to the gadget and item
// clients; the objects they know already get their views now.
void MainWorldObjectsStart();
// Takes the views and the collider maker back.
void MainWorldObjectsStop();
// One frame, after the views advanced: an object view whose model has
// loaded is said once ("Vl2: the gadget of agent N stands in the world at
// ..."), and so is a character's stun and its end.
void MainWorldObjectsAdvance();
// How many object views there are, and how many of their models have loaded.
struct MainWorldObjectCounts {
    unsigned gadgets = 0;
    unsigned attackTargets = 0;
    unsigned items = 0;
    unsigned modelsLoaded = 0;
};
MainWorldObjectCounts MainWorldObjectsCount();
