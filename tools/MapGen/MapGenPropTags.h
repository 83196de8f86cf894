#pragma once
// The tags vl2-mapgen's props answer to: the content's two tag records
// (type 132, under these Guids with these tag values) and the prop keys of
// the map's 'ptag' chunk that name them. The map layers of the content
// hide and show the gate props and turn the wheel props.

#include <cstdint>

#include "Core/Basics/StrGuid.h"

constexpr uint32_t MAPGEN_TAG_GATE = 1;
constexpr uint32_t MAPGEN_TAG_WHEEL = 2;
constexpr Guid MAPGEN_TAG_GATE_GUID = {0x7A6C0001, 0x4E21, 0x4B57, {0x9A, 0x10, 0x61, 0x74, 0x65, 0x00, 0x00, 0x01}};
constexpr Guid MAPGEN_TAG_WHEEL_GUID = {0x7A6C0002, 0x4E21, 0x4B57, {0x9A, 0x10, 0x77, 0x68, 0x65, 0x00, 0x00, 0x02}};
// The sound locations' tag (content type 86 lists 32-bit tags itself): the
// stream, the map's audio region 3, which the gate's layers switch.
constexpr uint32_t MAPGEN_TAG_STREAM = 3;
constexpr uint32_t MAPGEN_STREAM_REGION = 3;
// Where the stream's region lies (MapGenAudioDecals.h: 0.95 r north and
// 0.3 r west of the map's centre, r = 0.8 of the map's half width of 3072).
constexpr float MAPGEN_STREAM_AT[3] = {-0.3f * 0.8f * 3072, 0.95f * 0.8f * 3072, -300};
// The prop keys: the trees at the walk's start are the gate, the mill the wheel.
constexpr uint32_t MAPGEN_PROP_KEY_GATE = 1;
constexpr uint32_t MAPGEN_PROP_KEY_WHEEL = 2;
