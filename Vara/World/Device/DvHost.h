/*
 * Sets the line between the keyboard display and the game: the device pulls pictures, ready-made
 * texts and numbers through the host interface, while the game pushes time, character changes and
 * invalidation bits through the device interface. The constants give both sides the same numbering
 * for completion kinds, value kinds and stats.
 */
#pragma once
// What the keyboard display device asks the game for, and what the game
// tells it.

#include <cstdint>

#include <string>

namespace Device {

constexpr unsigned DEVICE_IMAGES = 23;
constexpr unsigned WVW_TEAMS = 3;
// Count of the DV_STAT_ kinds, which run from 0 to 3; a new kind has to raise it. VALUE_TYPES
// stands in the same relation to the DV_VALUE_ kinds 0 to 4.
constexpr unsigned STAT_TYPES = 4;
constexpr unsigned VALUE_TYPES = 5;

// Invalidation bits.
constexpr uint32_t DV_INVALIDATE_CHAT = 1;
constexpr uint32_t DV_INVALIDATE_COMPLETION = 2;
constexpr uint32_t DV_INVALIDATE_STATS = 4;
constexpr uint32_t DV_INVALIDATE_WVW = 8;

// Completion kinds, value kinds and stat kinds.
constexpr uint32_t DV_COMPLETION_MAP = 0;
constexpr uint32_t DV_COMPLETION_WORLD = 1;
constexpr uint32_t DV_VALUE_POI = 0;
constexpr uint32_t DV_VALUE_SKILL_POINTS = 1;
constexpr uint32_t DV_VALUE_TASKS = 2;
constexpr uint32_t DV_VALUE_VISTAS = 3;
constexpr uint32_t DV_VALUE_WAYPOINTS = 4;
constexpr uint32_t DV_STAT_CRIT = 0;
constexpr uint32_t DV_STAT_DEFENSE = 1;
constexpr uint32_t DV_STAT_HEALTH = 2;
constexpr uint32_t DV_STAT_POWER = 3;

struct DvChatLine {
    std::u16string text;
    uint32_t keyLow = 0;
    uint32_t keyHigh = 0;
};

class IDvHost {
public:
    // The image's 32-bit pixels, locked until the end of the frame; null
    // while it is not loaded.
    virtual const uint8_t* GetImage(unsigned image, uint32_t* byteCount, uint32_t dims[2], uint32_t* pitch) = 0;
    virtual const DvChatLine* GetChatLines(unsigned* count) = 0;
    virtual float GetCompletionFraction(uint32_t completion) = 0;
    virtual const char16_t* GetCompletionName(uint32_t completion) = 0;
    virtual uint32_t GetCompletionDone(uint32_t completion, uint32_t value) = 0;
    virtual const char16_t* GetValueName(uint32_t value) = 0;
    virtual uint32_t GetCompletionTotal(uint32_t completion, uint32_t value) = 0;
    virtual bool IsInWvw() = 0;
    virtual const char16_t* GetWvwBonusText() = 0;
    virtual uint32_t GetWvwProgress() = 0;
    virtual uint32_t GetWvwProgressMax() = 0;
    virtual uint32_t GetOwnWvwTeam() = 0;
    virtual const char16_t* GetWvwUnavailableText() = 0;
    virtual const char16_t* GetTeamScoreText(unsigned team) = 0;
    virtual const char16_t* GetWvwTimerText() = 0;
    virtual const char16_t* GetCharacterName() = 0;
    virtual const char16_t* GetCharacterTypeText() = 0;
    virtual uint32_t GetStatValue(uint32_t stat) = 0;
    virtual const char16_t* GetStatName(uint32_t stat) = 0;

protected:
    // Protected and not virtual, so a host cannot be deleted through this interface; its lifetime
    // stays with whoever made the concrete object.
    ~IDvHost() = default;
};

class IDvDevice {
public:
    virtual ~IDvDevice() = default;
    virtual void Update(uint32_t elapsedMs) = 0;
    virtual void OnCharacterAvailable() = 0;
    virtual void OnCharacterLost() = 0;
    // The DV_INVALIDATE_ values are single bits and can be joined in one call: completion and
    // stats together are 2 | 4 = 6.
    virtual void Invalidate(uint32_t bits) = 0;
};

}  // namespace Device
