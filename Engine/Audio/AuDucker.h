#pragma once
// Two audio-thread services of the scripts:
//
// The ducker: scripts duck sound categories by a level in dB that depends on
// their distance (the script computes it). Each ducking script has an entry
// that attacks to full depth and, once the script lets go, releases back to
// 0 and is removed. Every 10 ms the entries' factors 10^(level·depth/20) are
// combined per category by its duck type (average, minimum or product) into
// the category's duck gain.
//
// Sound pools: per script name, a limit on how many of its sounds play at
// once (mode 0 refuses new ones, mode 1 stops the oldest) and on how soon a
// new one may start. A pool unused for 30 s is forgotten.

#include <cstdint>

#include "Services/Token/Token.h"

// A script that ducks categories.
class IAuDuckScript {
public:
    virtual uint32_t GetDuckId() const = 0;
    // Its current duck level of the category in dB (0: none).
    virtual float GetDuckLevel(Token64 category) const = 0;

protected:
    ~IAuDuckScript() = default;
};

struct AuDuckEntry;

void DuckerInitialize();
void DuckerShutdown();
// The script's entry, made with these times when it has none (whole seconds,
// at least 100 ms each).
AuDuckEntry* DuckerAddScript(IAuDuckScript* script, float attackSeconds, float releaseSeconds);
// The script lets go: its entry releases from its current depth.
void DuckerReleaseScript(IAuDuckScript* script);
void DuckerUpdate();
unsigned DuckerEntryCount();
// The entry's depth (0 to 1); -1 when the script has no entry.
float DuckerGetDepth(uint32_t scriptId);

// The pool settings of a script and the state of one of its sounds.
struct AuPoolSound {
    const char16_t* scriptName = nullptr;
    bool poolOn = false;  // the script's sound-pool flag
    uint32_t poolCount = 0;
    float poolDelay = 0.0f;
    uint8_t poolMode = 0;
    bool stopping = false;
    bool exempt = false;
    float age = 0.0f;  // seconds since the sound started
};

constexpr uint8_t AU_POOL_MODE_REFUSE = 0;
constexpr uint8_t AU_POOL_MODE_STOP_OLDEST = 1;
constexpr float AU_POOL_IDLE_SECONDS = 30.0f;

bool SoundPoolMayStart(const AuPoolSound& sound);
void SoundPoolReport(const AuPoolSound& sound);
bool SoundPoolShouldStop(const AuPoolSound& sound);
void SoundPoolUpdate();
void SoundPoolClear();
unsigned SoundPoolCount();
