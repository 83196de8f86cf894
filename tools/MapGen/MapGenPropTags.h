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
// The prop keys: the trees at the walk's start are the gate, the mill the wheel.
constexpr uint32_t MAPGEN_PROP_KEY_GATE = 1;
constexpr uint32_t MAPGEN_PROP_KEY_WHEEL = 2;
