#pragma once
// Hint definitions from the content: a record of type 22 read into the
// HintDef the hint context and the HUD's hint panels take. A record is read
// once; its HintDef lives as long as the process.

#include "Core/Basics/StrGuid.h"
#include "Vara/World/Hint/HintContext.h"

namespace HintClient {

// The hint the hero button shows for a first open specialization slot.
constexpr char HINT_GUID_SPECIALIZATION[] = "BFB23365-5813-4E5D-B201-E8EF0B97170F";

// The HintDef of a hint record; null for no record or a record of another
// type.
const HintDef* HintContentGet(const void* record);
// The hint the content keeps under the Guid; null without one.
const HintDef* HintContentFind(const Guid& guid);
// The movement hint (configuration 277): the hint whose floating popup also
// shows the movement keys; null when the content names none.
constexpr uint32_t HINT_CONFIG_MOVEMENT = 277;
const HintDef* HintContentMovementHint();

}  // namespace HintClient
