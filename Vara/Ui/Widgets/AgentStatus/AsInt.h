#pragma once
// Small pieces the agent floaters share: the team colour of an agent,
// colour arithmetic.

#include <cstdint>

#include "Engine/Text/TextFormat.h"

namespace Ui::AgentStatus {

// The agent's character's team colour (0xAARRGGBB): its team record's
// explicit bytes with alpha 255, else its colour definition resolved and
// made twice as light. False, the colour untouched, without a character,
// a team record or a colour; also for a character agent whose character
// record has not arrived yet.
bool AsGetTeamColor(uint32_t agentId, uint32_t* teamColor);

// The colour with its lightness (HSL) scaled, alpha kept.
uint32_t AsScaleLightness(uint32_t argb, float scale);
// The colour's alpha multiplied by a factor in 0..1.
uint32_t AsMulAlpha(uint32_t argb, float factor);
// From a toward b by t in 0..1, channel by channel.
uint32_t AsLerpColor(uint32_t a, uint32_t b, float t);

// Sets a text control's coded text; an empty or invalid coding (the text
// engine without its strings, an id past its tables) leaves the control as it is.
void AsSetText(uint32_t textFrame, TextCoded coded);

}  // namespace Ui::AgentStatus
