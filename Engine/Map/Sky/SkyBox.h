#pragma once
// The sky box: five textured faces around the camera (four sides and the
// top) whose texture set follows the time of day and the sky scale. Between
// full day and night, or between the normal and the alternate set, the
// faces carry both sets and fade between them; the fade runs over twice the
// distance it has to cover in seconds.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/Env/EnvData.h"

inline constexpr unsigned SKY_BOX_FACES = 5;
inline constexpr uint32_t SKY_FVF_BOX = 0x10001;  // position, one half texture set

#pragma pack(push, 1)
struct SkyBoxVertex {
    float position[3];
    uint16_t uv[2];
};
#pragma pack(pop)
static_assert(sizeof(SkyBoxVertex) == 16);

class EnvSkybox {
public:
    explicit EnvSkybox(EnvContext* context) : m_context(context) {}
    ~EnvSkybox() { Release(); }
    EnvSkybox(const EnvSkybox&) = delete;
    EnvSkybox& operator=(const EnvSkybox&) = delete;

    void SetDistance(float distance) { m_distance = distance; }
    // The frame: builds the faces on the first call (while enabled), runs
    // the texture-set blend for the context's time of day and the sky scale
    // (both clamped to 0..1), and places the faces over the camera with the
    // sky record's values at that time.
    void Update(float dt, const EnvSky& sky, float skyScale, const float sunDirection[3], const float sunColour[3],
                const Coord3f& camera);
    // Of the texture sets asked for, the share whose textures have loaded (1 with none pending).
    float GetLoadProgress() const;
    void SetVisible(bool visible);
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    void Release();

    // The blend value the faces got last (1: set A alone).
    float Blend() const { return m_cachedBlend; }
    unsigned State() const { return m_state; }
    void* Face(unsigned i) const { return m_faces[i]; }
    bool PendingMaterials() const { return m_pending[0] || m_pending[1] || m_pending[2]; }

    // Face i's six side vertices (top-first, horizon-first, horizon-second,
    // top-second, skirt-second, skirt-first) or the top's four, with o the
    // texture inset; the index list of its triangles.
    static unsigned BuildFace(float d, unsigned face, float o, SkyBoxVertex vertices[6], uint16_t indices[12]);

private:
    void CreateFaces();
    float ModeBlend(float dt, const EnvSkyModeTextures& names, float t, float s);
    void RequestSet(const EnvSkyModeTextures& names, unsigned mode, uint32_t word);
    void RequestPair(const EnvSkyModeTextures& names, unsigned a, unsigned b, uint32_t word);
    void MakePending(const char16_t* const a[3], const char16_t* const b[3], uint32_t word, bool useInvalid);

    EnvContext* m_context;
    float m_distance = 0;
    bool m_initialized = false;
    Coord3f m_initCamera = {};
    void* m_faces[SKY_BOX_FACES] = {};
    void* m_invalidTexture = nullptr;
    void* m_transparentTexture = nullptr;
    char16_t m_setA[3][ENV_NAME_CHARS] = {};
    char16_t m_setB[3][ENV_NAME_CHARS] = {};
    uint32_t m_setWord = 0;
    bool m_requested = false;
    float m_cachedBlend = 0;
    unsigned m_state = 0;
    float m_timeShown = 0, m_scaleShown = 0, m_elapsed = 0, m_duration = 0;
    float m_rampTime = 0, m_rampStart = 0, m_rampTarget = 0;
    bool m_visible = true, m_enabled = true;
    void* m_pending[3] = {};
};
