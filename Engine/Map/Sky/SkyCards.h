#pragma once
// Sky cards: large textured quads at the view distance in a direction of
// their own (sun, moons, far features), their day and night values blended
// by the time of day, with texture animation, flip books and a lens flare
// for each half of the day whose visibility an occlusion test measures.
// The sun card's screen position feeds the post-processing light rays.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/Env/EnvData.h"

inline constexpr uint32_t SKY_CARD_BLEND_STATE = 0x1;
inline constexpr uint32_t SKY_CARD_SUN = 0x2;
inline constexpr uint32_t SKY_CARD_ABOVE_ONLY = 0x4;
inline constexpr uint32_t SKY_CARD_POSITIONED = 0x8;
inline constexpr uint32_t SKY_CARD_DISTANCE_SCALE = 0x10;
inline constexpr uint32_t SKY_CARD_ANIMATED = 0x20;
inline constexpr uint32_t SKY_CARD_FLIPBOOK = 0x40;
inline constexpr uint32_t SKY_POST_LIGHT_RAYS = 512;

// Position, normal, colour, tangent, bitangent, eight half texture sets.
inline constexpr uint32_t SKY_FVF_CARD = 0xFF0079;
inline constexpr uint32_t SKY_FVF_OCCLUDER = 0x1;    // position
inline constexpr uint32_t SKY_TOKEN_CARD_BODY = 0x3EF90059;
inline constexpr uint32_t SKY_TOKEN_CARD_FRAME = 0x3001F04E;
inline constexpr uint32_t SKY_TOKEN_CARD_NEXT_FRAME = 0x3006356F;
inline constexpr uint32_t SKY_TOKEN_CARD_FRAME_FRACTION = 0x57A954C0;
inline constexpr uint32_t SKY_TOKEN_FLARE_POSITION = 0x4E958CF5;
inline constexpr uint32_t SKY_TOKEN_FLARE_FADE = 0x99E737C1;

#pragma pack(push, 1)
struct SkyCardVertex {
    float position[3];
    float normal[3];  // toward the camera
    uint32_t colour;
    float tangent[3], bitangent[3];
    uint16_t uv[8][2];
};
#pragma pack(pop)
static_assert(sizeof(SkyCardVertex) == 84);

// A flip book's frame at a time: the current and next frame's texture
// rectangle (u from, u to, v from, v to) and the fraction between them.
struct SkyFlipFrame {
    unsigned current, next;
    float rect[4], nextRect[4];
    float fraction;
};
SkyFlipFrame SkyCardsFlipbookAt(const EnvSkyCard& card, double time);

// A card's direction at day weight g seen from the camera (radians;
// elevation above the horizon). Latitudes are fractions of a right angle.
void SkyCardsDirection(const EnvSkyCard& card, float g, const Coord3f& camera, float* azimuth, float* elevation);

class EnvSkyCards {
public:
    EnvSkyCards(EnvContext* context, const EnvEnvironment* environment);
    ~EnvSkyCards();
    EnvSkyCards(const EnvSkyCards&) = delete;
    EnvSkyCards& operator=(const EnvSkyCards&) = delete;

    // A rendered frame. The light direction need not be a unit vector; the
    // colour is red, green, blue.
    void Render(float dt, const EnvSky& sky, float intensity, const float lightDirection[3],
                const float lightColour[3], const Coord3f& camera);
    void SetEnabled(bool enabled);
    void Rebuild();

    unsigned CardCount() const { return m_entries.Count(); }
    void* Model(unsigned card) const { return m_entries[card].model; }
    void* FlareModel(unsigned card) const { return m_entries[card].flareModel; }
    void* QueryModel(unsigned card, unsigned i) const { return m_entries[card].query[i]; }
    bool FlareIsDay(unsigned card) const { return m_entries[card].flareDay; }
    float FlareOpacity(unsigned card) const { return m_entries[card].flareOpacity; }
    float Azimuth(unsigned card) const { return m_entries[card].azimuth; }
    float Elevation(unsigned card) const { return m_entries[card].elevation; }

private:
    struct Entry {
        EnvSkyCard card;
        void* model;
        void* flareGeometry;
        void* flareModel;
        void* query[2];
        bool flareDay;
        float flareOpacity;
        float scale[2], scaleSpeed[2];
        float translation[2];
        float angle;
        float phase;
        float azimuth, elevation;
    };
    void ReleaseEntry(Entry* entry);
    void ReleaseFlare(Entry* entry);
    void SetTextures(float g);
    void SwitchFlares(float g);
    void BuildFlare(Entry* entry, bool day);
    void Animate(Entry* entry, float dt);
    void Flipbook(const Entry& entry);
    bool HideSun() const;

    EnvContext* m_context;
    const EnvEnvironment* m_environment;
    double m_time = 0;
    bool m_started = false;
    float m_lastG = -1.0f;
    bool m_enabled = true;
    bool m_ready = false;
    void* m_defaultTextures[2] = {};
    TArray<Entry> m_entries;
};

EnvSkyCards* EnvSkyCardsCreate(EnvContext* context, const EnvEnvironment* environment);
void EnvSkyCardsDestroy(EnvSkyCards* cards);
