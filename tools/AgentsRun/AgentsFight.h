#pragma once
// vl2-agents --fight, the world-object side: gadgets of every kind, an
// attack target, items and missiles around the middle of the map, shown by
// their views over an effect layer that prints what it is asked (starts,
// stops, placements), and the "/.av" commands read from standard input.

#include <cstdint>

namespace AgentsFight {

// Sets up the scene around (x, y, z) and installs its effect layer.
void Start(float x, float y, float z);
// One frame's step of the scene's objects (before the views advance).
void Frame(float dt, unsigned frame);
// What the scene's views show, once a second.
void Report(unsigned second);
// Reads "/.av" lines from standard input and runs each.
void RunTestCommands();
// Deletes the views and takes the effect layer away.
void Stop();

}  // namespace AgentsFight
