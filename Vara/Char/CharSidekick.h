#pragma once
// The stat scale of a character playing below its level: a table of
// factors indexed by the level difference, from configuration entry 585
// (a record of content type 313) or the record of the sidekick-scale Guid.

#include <cstdint>

// The factor for the character's level and its sidekick level, 0.1 to 2.0;
// 1.0 without a table.
float CharSidekickGetLevelScale(uint32_t level, uint32_t sidekickLevel);
