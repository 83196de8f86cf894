#pragma once
// The movement history overlay: a developer aid that draws a character's
// recorded movement over the world, the server's view in green and the
// client's in red, each path as lines and as a marker running along it in
// a loop. The file is XML with "Row" elements holding "CharName", "MapID"
// and "HistoryData": lines "S" or "C" open the server and client sections,
// every other line is "time flag x y z section", the first point of a
// section absolute and the others added to the point before.
// The chat command ".moveHist file charName" loads one; ".moveHist clear"
// clears all. Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

// Converts a section point (sections from 0xC0000000 up) to a world
// position; null: such points are taken as they stand.
using MoveHistSectionProc = Coord3f (*)(const int32_t xyz[3], uint32_t section);
void MovementHistorySetSectionConversion(MoveHistSectionProc proc);

constexpr uint32_t MOVE_HIST_COLOR_SERVER = 0x8000FF00, MOVE_HIST_COLOR_SERVER_FLAGGED = 0x8000FFC0;
constexpr uint32_t MOVE_HIST_COLOR_CLIENT = 0x80FF0000, MOVE_HIST_COLOR_CLIENT_FLAGGED = 0x80FF00C0;

// What a load found, as its chat summary counts it.
struct MoveHistCounts {
    unsigned points[2];    // server, client
    unsigned segments[2];
    unsigned merges[2];
};

// Loads the file's rows of the character on the current map; false when
// the file cannot be read ("Failed to load file!" in the chat).
bool MovementHistoryLoad(const char16_t* fileName, const char16_t* charName, MoveHistCounts* counts = nullptr);
void MovementHistoryClearAll();
unsigned MovementHistoryCount();

// The marker's place on a segment of (time, position) points after the
// seconds: 25 time units a second, looping over the segment's time span.
Coord3f MoveHistMarkerPosition(const uint32_t* times, const Coord3f* positions, unsigned count, double seconds);
