#pragma once
// The PvP panels' texts for small enumerations: the display text of a
// queue's rating type (types 1 to 4 have their own, any other the general
// one). The texts are entries of the game's string files.

#include <cstdint>

#include "Engine/Text/TextApi.h"

constexpr uint32_t PVP_TEXT_QUEUE_UNRANKED = 61240;
constexpr uint32_t PVP_TEXT_QUEUE_RANKED = 61241;
constexpr uint32_t PVP_TEXT_QUEUE_TEAM_RATED = 61242;
constexpr uint32_t PVP_TEXT_QUEUE_SOLO_RATED = 61243;
constexpr uint32_t PVP_TEXT_QUEUE_OTHER = 61244;

// The text id of the type, and the coded text of it (in a scratch buffer).
uint32_t PvpQuadTextId(uint32_t kind);
TextCoded PvpQuadText(uint32_t kind);
