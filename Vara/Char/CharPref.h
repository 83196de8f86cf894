#pragma once
// The story-milestone flags packed into one byte of the "plrs" chunk (the
// "gusu" upgrade is the preference module's, PrGuesting.h).

#include <cstdint>

uint8_t PackStoryMilestoneFlags(uint32_t flags);
uint32_t UnpackStoryMilestoneFlags(uint32_t packed);

