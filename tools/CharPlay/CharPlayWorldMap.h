#pragma once
// The world-map steps of vl2-charplay: the client's world-map model over the
// tool's game contexts, what the game server reports for the map (the agent
// shown for a time, other players' pings and strokes) reaching it as in the
// game, and every item added and removed printed with the frame it came in
// ("worldmap:" lines).

#include <cstdint>
#include <string>
#include <vector>

// A world-map step; false when the name is not one (*ok: whether it held).
bool CharPlayWorldMapCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the character context empties: the model
// shuts down and goes.
void CharPlayWorldMapStop();
