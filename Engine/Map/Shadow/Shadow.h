#pragma once
// The Shadow map module (id 20): the map's sun shadows. The far shadow is
// baked into the map ('shad', or its side file named by 'shex') as 64 x 64
// compressed tiles; a window of it around the camera lives on the graphics
// card and moves page by page while workers decode the pages that come into
// view (ShadowTiles.h). The near shadow is drawn each frame around the view
// target into a post-processing target, one cascade or two at the highest
// setting. The far window goes to texture stage 5, the near map to stage 7,
// and a white texture stands in for either when it is not available.

#include <atomic>
#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Map/MapModule.h"
#include "Engine/Map/MapQueries.h"
#include "Engine/Map/Shadow/ShadowTiles.h"

class CMap;
class IPackFile;
struct PackMapShadow;

constexpr unsigned SHADOW_STAGE_FAR = 5;
constexpr unsigned SHADOW_STAGE_NEAR = 7;
constexpr unsigned SHADOW_POST_TARGET_NEAR = 20;
constexpr unsigned SHADOW_POST_TARGET_COMBINE = 24;
constexpr uint32_t SHADOW_DEVCAP_SHADOWMAP = 0x100000;

// Shader constants the module sets (four floats each).
enum ShadowConstant : uint32_t {
    SHADOW_CONST_FAR_ROW0 = 0x5D0F0A01,
    SHADOW_CONST_FAR_ROW1 = 0x5D0F0A02,
    SHADOW_CONST_FAR_ROW2 = 0x5D0F0A03,
    SHADOW_CONST_FAR_FADE = 0x5D0F0A04,
    // The rows the generated vertex shaders' shadow projection reads.
    SHADOW_CONST_NEAR_ROW0 = 0x35A12FD5,
    SHADOW_CONST_NEAR_ROW1 = 0x3E740906,
    SHADOW_CONST_NEAR_ROW2 = 0x4746E237,
    SHADOW_CONST_NEAR_TEXEL = 0x5D0F0B04,
    SHADOW_CONST_NEAR_FILTER = 0x5D0F0B05,
    SHADOW_CONST_SECOND_ROW0 = 0x5D0F0C01,
    SHADOW_CONST_SECOND_ROW1 = 0x5D0F0C02,
    SHADOW_CONST_SECOND_ROW2 = 0x5D0F0C03,
};

// The process-wide shadow preferences (map preferences 4 and 5): the
// shadow quality 0 to 4 (start 2) and the far window size 0 to 2 (start 1).
// Setting 4 mirrors the value into device metric 14 in device modes 0 and
// 2. Another id is a caller's fault.
uint32_t ShadowPrefGet(unsigned id);
void ShadowPrefSet(unsigned id, uint32_t value);
void ShadowPrefReset();

// The render camera as the far window sees it: the eye and the four
// corners of the far plane.
struct ShadowView {
    Coord3f eye;
    Coord3f farCorners[4];
};
// The view of a camera at position looking along a unit direction with
// an up vector, out to farDistance, with the given vertical field of view
// (radians) and aspect ratio.
// The map's view has no field of view of its own: the far window is fitted
// to a camera of this vertical angle and aspect.
constexpr float SHADOW_VIEW_FIELD = 1.0f;
constexpr float SHADOW_VIEW_ASPECT = 16.0f / 9.0f;
ShadowView ShadowViewMake(const Coord3f& position, const Coord3f& direction, const Coord3f& up, float farDistance,
                          float fieldOfView, float aspect);

// An orthographic view-projection (4 x 4; row i gives clip coordinate i of
// a point (x, y, z, 1)) looking from eye along a unit direction with up,
// over [left, right] x [bottom, top] of the view plane and depths near to far.
void ShadowOrthoViewProjection(const Coord3f& eye, const Coord3f& direction, const Coord3f& up, float left,
                               float right, float bottom, float top, float nearDepth, float farDepth, float out[16]);

class CShadow final : public IMapShadow {
public:
    explicit CShadow(CMap* map);
    // Only through Release.
    ~CShadow() override;
    CShadow(const CShadow&) = delete;
    CShadow& operator=(const CShadow&) = delete;

    // The interlocked reference count; the last release deletes the module.
    void AddRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    float GetShadowValue() override { return m_nearRange; }
    float GetNearShadowRange() const { return m_nearRange; }
    void RefreshSettings() override { ApplyPrefs(); }

    // Reads 'shad', or the side file that 'shex' names. A map without
    // either, or whose shadow data is unusable (logged), has no shadow;
    // loading itself never fails.
    bool Load(IPackFile* pack);
    // Writes 'shad' when the map has tiles.
    bool Save(IPackFile* destination) const;
    void SetScene(void* context);
    // The frame ("MapShadows"): the render camera's view and the view target.
    void Update(const ShadowView& view, const Coord3f& target);
    // Re-reads the shadow preferences.
    void ApplyPrefs();

    bool HasShadow() const { return m_dims[0] != 0; }
    const uint32_t* GetDims() const { return m_dims; }
    const CShadowTileSource& GetTiles() const { return m_tiles; }
    CShadowTileSource& GetTiles() { return m_tiles; }
    const CShadowPageWindow* GetWindow() const { return m_window; }
    unsigned GetWindowSize() const { return m_windowSize; }
    unsigned GetNearSize() const { return m_nearSize; }
    float GetNearTexelSize() const { return m_nearTexel; }
    // The far window's rectangle in shadow texels (x0, y0, x1, y1).
    const int* GetFarRect() const { return m_farRect; }
    // The upper bound of the last bisection: the fraction of the view depth
    // that the window holds.
    float GetFarFraction() const { return m_farFraction; }
    // Projects a world point to shadow texels.
    void ProjectToTexels(const Coord3f& p, int64_t* x, int64_t* y) const;

private:
    void SetWindowSize(unsigned size);
    void CreateWindow();
    void ClearShadow();
    // With block, the chunk's bytes (shadow among them) are kept rather than copied.
    bool LoadChunk(const PackMapShadow& shadow, TArray<uint8_t>* block = nullptr);
    void UpdateFarWindow(const ShadowView& view);
    void FarViewProjection(const int rect[4], float out[16]) const;
    void UpdateNearShadowTexture(const ShadowView& view, const Coord3f& target);
    void PreCombine(const Coord3f& target);
    Coord3f SunDirection() const;
    bool FilterPages() const;

    std::atomic<uint32_t> m_refCount{1};
    int m_farRect[4] = {0, 0, 0, 0};
    void* m_cameras[2] = {nullptr, nullptr};
    CMap* m_map;
    float m_s[2] = {0, 0}, m_t[2] = {0, 0}, m_u[2] = {0, 0};
    float m_nearTexel = 2.0f;
    float m_nearRange = 512.0f;
    unsigned m_nearSize = 512;
    uint32_t m_dims[2] = {0, 0};
    Coord3f m_sunDir = {0, 0, 1}, m_sunEye = {0, 0, 0}, m_sunUp = {0, 1, 0};
    void* m_white = nullptr;
    unsigned m_windowSize = 1024;
    CShadowTileSource m_tiles;
    CShadowPageWindow* m_window = nullptr;
    float m_worldToShadow[16] = {};
    float m_farFraction = 1.0f;
    int m_lastBound[4] = {0, 0, 0, 0};
};

// The module's load callback (one reference, released by the unload callback).
IMapModule* ShadowModuleCreate(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack);
void ShadowModuleRelease(IMapModule* module);
// The data strip: moves the source's 'shad' into the side file next to the
// map (the state's path with the extension ".tmap2Shadow") and leaves a
// 'shex' naming it in the destination. The record is a MapStripState.
// False for map type 2; true otherwise, also without a 'shad'.
bool ShadowStripChunk(const uint32_t* stripState, IPackFile* source, IPackFile* destination);
// The side file's name for a map file's name.
void ShadowFileName(const char16_t* mapPath, char16_t* out, unsigned chars);
