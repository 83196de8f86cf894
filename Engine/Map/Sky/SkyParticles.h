#pragma once
// Particle fields: cubes of camera-facing sprites that travel with the view
// and wrap around, so a field never ends. The vertex data is built once per
// field from its seed (the same seed gives the same bytes); per frame each
// field's visibility is weighed and its shader fed. Up to six of the
// environment's cut-out boxes, in which no particles show, go to the shader.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/Env/EnvData.h"

inline constexpr uint32_t SKY_FVF_PARTICLE = 1809;
inline constexpr unsigned SKY_PARTICLES_MAX = 16384;  // four vertices a particle in 16-bit indices
inline constexpr unsigned SKY_PARTICLE_TYPES = 4;
inline constexpr unsigned SKY_CUTOUTS_SENT = 6;

inline constexpr uint32_t SKY_PFIELD_UNIFORM = 0x1;
inline constexpr uint32_t SKY_PFIELD_DAY = 0x2;
inline constexpr uint32_t SKY_PFIELD_NIGHT = 0x4;
inline constexpr uint32_t SKY_PFIELD_ABOVE = 0x8;
inline constexpr uint32_t SKY_PFIELD_NO_FADE = 0x10;
inline constexpr uint32_t SKY_PFIELD_BLEND = 0xE0;
inline constexpr uint32_t SKY_PFIELD_FLAT_CLUSTER = 0x100;
inline constexpr uint32_t SKY_PFIELD_PHASE = 0x200;

inline constexpr uint32_t SKY_TOKEN_PFIELD_ORIGIN = 0x372EBDEE;
inline constexpr uint32_t SKY_TOKEN_PFIELD_EXTENT = 0x4001971F;
inline constexpr uint32_t SKY_TOKEN_PFIELD_DIRECTION = 0x48D47050;
inline constexpr uint32_t SKY_TOKEN_PFIELD_FRAME = 0x51A74981;
inline constexpr uint32_t SKY_TOKEN_PFIELD_SPEED = 0x5A7A22B2;
inline constexpr uint32_t SKY_TOKEN_PFIELD_PERIOD = 0x634CFBE3;
inline constexpr uint32_t SKY_TOKEN_PFIELD_PHASE = 0x6C1FD514;
inline constexpr uint32_t SKY_TOKEN_PFIELD_CUTOUTS = 0x988F3ECE;
// Three rows a box, boxes 0 to 5.
extern const uint32_t SKY_TOKEN_PFIELD_CUTOUT_ROWS[SKY_CUTOUTS_SENT][3];

#pragma pack(push, 1)
struct SkyParticleVertex {
    float position[3];  // in the unit cube, the same for the four corners
    uint8_t phase, cornerX, cornerY, opacity;
    float width, height, angle, rotation, frame, corner;
};
#pragma pack(pop)
static_assert(sizeof(SkyParticleVertex) == 40);

// The field's vertices and indices from its seed; false (logged) for a
// field the built-in materials cannot draw (type 4 or more, or no blend
// bit). More than SKY_PARTICLES_MAX particles are cut there, logged.
bool SkyParticlesBuildVertices(const EnvParticleFieldDesc& field, TArray<SkyParticleVertex>* vertices,
                               TArray<uint16_t>* indices);

class EnvParticleField {
public:
    EnvParticleField(EnvContext* context, const EnvEnvironment* environment);
    ~EnvParticleField();
    EnvParticleField(const EnvParticleField&) = delete;
    EnvParticleField& operator=(const EnvParticleField&) = delete;

    // A rendered frame; rebuilds first when not ready or when the
    // environment's field count changed.
    void Update(float dt, float intensity, const Coord3f& camera, const Coord3f& viewDirection);
    void Rebuild(const TArray<EnvParticleFieldDesc>& fields);
    // The boxes to send, best first: all of them up to six, else the six of
    // highest score (100 with the camera inside, else by how squarely the
    // view faces them and how near they are).
    unsigned SelectCutouts(const Coord3f& camera, const Coord3f& viewDirection, Matrix43 out[SKY_CUTOUTS_SENT]);

    unsigned FieldCount() const { return m_entries.Count(); }
    void* Model(unsigned field) const { return m_entries[field].model; }
    bool Shown(unsigned field) const { return m_entries[field].shown; }
    float Weight(unsigned field) const { return m_entries[field].weight; }
    float Time() const { return m_time; }

private:
    struct Entry {
        bool shown;
        float direction[3];
        float columns, rows;
        float secondsPerFrame;
        float weight;
        void* model;
    };
    void* Build(const EnvParticleFieldDesc& field);
    void ReleaseModels();

    EnvContext* m_context;
    const EnvEnvironment* m_environment;
    bool m_ready = false;
    TArray<Entry> m_entries;
    void* m_defaultTexture = nullptr;
    double m_time = 100.0;
    float m_viewKey;
    struct Score {
        unsigned index;
        float score;
    };
    TArray<Score> m_scores;
    Matrix43 m_selected[SKY_CUTOUTS_SENT] = {};
    unsigned m_selectedCount = 0;
};

EnvParticleField* EnvParticleFieldCreate(EnvContext* context, const EnvEnvironment* environment);
void EnvParticleFieldDestroy(EnvParticleField* field);
