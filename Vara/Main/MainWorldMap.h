#pragma once
// The world-map model of a play: made with the play's world, started when the
// player enters the world and shut down when the game is left, advanced in
// the view's world-map step; the server's shown agents, pings and strokes
// reach it. What it adds and removes is printed (the trail as a count).

// Line is where the lines go.
void MainWorldMapStart(void (*line)(const char*));
void MainWorldMapStop();
