#pragma once
// What the keyboard display reads of the game: the controlled character of
// the character context, its core stats and health, and the match of the
// world-versus-world context.

#include "Vara/World/Device/DvContext.h"

namespace Device {

// The device images' pixels (the program loads none: they are only read once
// a display manager asks for the pages); null while an image is not there.
using DvImageSource = const uint8_t* (*)(unsigned image, uint32_t* byteCount, uint32_t dims[2], uint32_t* pitch);

class DvGameWorld final : public IDvWorld {
public:
    void SetMapLoaded(bool loaded) { m_mapLoaded = loaded; }
    void SetImageSource(DvImageSource source) { m_images = source; }

    bool HasControlledCharacter() override;
    const char16_t* CharacterName() override;
    uint32_t CharacterLevel() override;
    TextCoded ProfessionName() override;
    uint32_t CharacterForm() override { return 2; }
    TextCoded MapName() override;
    uint32_t Attribute(unsigned index) override;
    float Health() override;
    // The current map's (kind 0) or every map's (kind 1) counts of the
    // controlled character: points of interest, skill challenges, tasks,
    // vistas and waypoints (value kinds 0 to 4); zeros without a character.
    void Completion(uint32_t completion, uint32_t value, uint32_t* done, uint32_t* total) override;
    bool IsMapLoaded() override { return m_mapLoaded; }
    bool IsOnWvwMap() override;
    uint32_t WvwCountdownMs() override;
    const void* LastCompletedTier() override;
    bool ScoreTier(uint32_t* start, uint32_t* end, float* bonus, TextCoded* name) override;
    uint32_t CharacterWvwTeam() override;
    uint32_t TeamScore(uint32_t team) override;
    bool TeamHasWorld(uint32_t team) override;
    TextCoded TeamName(uint32_t team) override;
    const uint8_t* LockImage(unsigned image, uint32_t* byteCount, uint32_t dims[2], uint32_t* pitch) override {
        return m_images ? m_images(image, byteCount, dims, pitch) : nullptr;
    }
    void UnlockImage(unsigned) override {}

private:
    bool m_mapLoaded = false;
    DvImageSource m_images = nullptr;
};

}  // namespace Device
