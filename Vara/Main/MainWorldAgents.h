#pragma once
// The agents in the drawn world: the agent-view context connected over the
// character client, its models made by the model runtime into the world's
// render scene (the agent views' model port), so that every character the
// server puts into the map stands in the world view with its model where
// its agent is. The model files are content files like every other:
// players wear the base model their race, sex and profession pick, and a
// creature the model file of its species.
//
// Started by the world's drawing once it has its scene (MainWorldRender.h)
// and stopped before the scene goes; each frame of the world advances the
// views, then the model runtime.

#include <cstdint>

class GrScene;

// The content's base model of the player characters (every race, sex and
// profession picks it) and the model of the one creature species the
// generated content knows.
constexpr uint32_t MAIN_AGENTS_BASE_MODEL_FILE_ID = 286870;
constexpr uint32_t MAIN_AGENTS_SPECIES_MODEL_FILE_ID = 286871;
constexpr uint32_t MAIN_AGENTS_SPECIES_ID = 55;
// The guards' species: the composite data's "guard" appearance variant of
// the first race's male model, on the players' base model until composited.
constexpr uint32_t MAIN_AGENTS_GUARD_SPECIES_ID = 56;

// Starts the model runtime (unless it runs already), installs the views'
// model maker over the scene, their hooks and content answers, and connects
// the context: the characters the client knows get their views now.
// Nothing when started already.
void MainWorldAgentsStart(GrScene* scene);
// Disconnects the context (the views give their models back), takes the
// installs back and stops the model runtime it started.
void MainWorldAgentsStop();
bool MainWorldAgentsRunning();
// One frame: the views follow their agents, then the models their views.
void MainWorldAgentsAdvance(float seconds);
// The frame is drawn: the animation jobs its draw queued for the models it
// saw end now, so none is left running on a model that a character's
// going (between frames) lets go.
void MainWorldAgentsFrameDrawn();
// The model the agent's view shows: whether there is one (loaded or not),
// and its opacity (the world camera fades the controlled character's as it
// comes near: 0 hidden, 1 opaque). Nothing without a view or a model.
bool MainWorldAgentsHasModel(uint32_t agentId);
void MainWorldAgentsSetModelOpacity(uint32_t agentId, float opacity);
