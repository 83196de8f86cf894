#pragma once
// Small pieces the agent floaters share: the team colour of an agent,
// colour arithmetic, and the spring their fades follow.

#include <cstdint>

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

// A critically damped spring toward its target over a smoothing time.
struct AsSpring {
    float smooth = 0.5f;
    float value = 0, target = 0, velocity = 0;
    // True when the value moved.
    bool Advance(float seconds);
    bool AtRest() const { return value == target; }
};

}  // namespace Ui::AgentStatus
