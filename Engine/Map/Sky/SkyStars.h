#pragma once
// The star field: sprite quads read from the map's star file (a pack file
// with a 'STAR' chunk), placed on a sphere around the focus and faded by
// the sky's star density at the time of day.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/Env/EnvData.h"
#include "Services/Packfile/Packfile.h"

inline constexpr uint32_t SKY_CHUNK_STAR = PackFourCC("STAR");
inline constexpr unsigned SKY_STAR_VERSION = 0;
// Four vertices a star must stay within 16-bit indices.
inline constexpr unsigned SKY_STARS_MAX = 16384;
inline constexpr uint32_t SKY_FVF_STAR = 0x10011;  // position, colour, one half texture set

#pragma pack(push, 1)
struct PackSkyStarV0 {
    float azimuth, elevation;  // radians
    float uMin, uMax, vMin, vMax;
};
struct PackSkyStarsV0 {
    float scale;
    uint32_t starCount;
    PackSkyStarV0* stars;
    const char16_t* texture;  // relative to the star file's folder
};
struct SkyStarVertex {
    float position[3];
    uint8_t bgra[4];
    uint16_t uv[2];
};
#pragma pack(pop)
static_assert(sizeof(SkyStarVertex) == 20);

inline constexpr PackFieldDef PACK_SKY_STAR_V0[] = {
    PackField(PACK_FIELD_FLOAT, "azimuth"), PackField(PACK_FIELD_FLOAT, "elevation"),
    PackField(PACK_FIELD_FLOAT, "uMin"),    PackField(PACK_FIELD_FLOAT, "uMax"),
    PackField(PACK_FIELD_FLOAT, "vMin"),    PackField(PACK_FIELD_FLOAT, "vMax"),
    PackFieldEnd("PackSkyStarV0", 24),
};
inline constexpr PackFieldDef PACK_SKY_STARS_V0[] = {
    PackField(PACK_FIELD_FLOAT, "scale"),
    PackFieldRef(PACK_FIELD_ARRAY, "stars", PACK_SKY_STAR_V0),
    PackField(PACK_FIELD_FILENAME, "texture"),
    PackFieldEnd("PackSkyStarsV0", 16),
};
PACK_SCHEMA_CHECK(PackSkyStarV0, PACK_SKY_STAR_V0);
PACK_SCHEMA_CHECK(PackSkyStarsV0, PACK_SKY_STARS_V0);

// A star file as read: the sprites' scale, the stars and the texture name.
struct SkyStarFile {
    float scale = 0;
    TArray<PackSkyStarV0> stars;
    char16_t texture[ENV_NAME_CHARS] = {};
};

// Reads the chunk; false (logged) when it is missing or its scale is not
// finite. Stars past SKY_STARS_MAX are left out with a log line, and so are
// stars with a value that is not finite.
bool SkyStarsRead(IPackFile* pack, SkyStarFile* out);
// Four corners and six indices a star at the distance.
void SkyStarsBuild(const SkyStarFile& file, float distance, TArray<SkyStarVertex>* vertices,
                   TArray<uint16_t>* indices);
// The folder of a file name (up to its last '/' or '\\') followed by name.
void SkyStarsResolve(const char16_t* file, const char16_t* name, char16_t out[ENV_NAME_CHARS]);

class EnvSkyStars {
public:
    explicit EnvSkyStars(EnvContext* context) : m_context(context) {}
    ~EnvSkyStars() { Release(); }
    EnvSkyStars(const EnvSkyStars&) = delete;
    EnvSkyStars& operator=(const EnvSkyStars&) = delete;

    void SetDistance(float distance) { m_distance = distance; }
    float Distance() const { return m_distance; }
    // (Re)loads the context's star file (the last sky-mode name); a missing
    // file, pack file or chunk leaves the field without a model.
    void Load();
    // Loads on the first call; hides the field while the star density is 0,
    // otherwise centres it on the focus and feeds its haze and density.
    void Update(const EnvSky& sky, const Coord3f& focus);
    void Release();

    void* Model() const { return m_model; }
    bool Loaded() const { return m_loaded; }
    // The density of the last update.
    float Density() const { return m_density; }

private:
    EnvContext* m_context;
    float m_distance = 0;
    bool m_loaded = false;
    float m_time = -1.0f;
    float m_density = 0;
    void* m_model = nullptr;
};
