#pragma once
// A loaded map: the map's placement in the world, the view of the current
// frame and a table of map modules (MapModule.h) that the loader (MapData.h)
// fills module by module. The map advances its modules once a frame.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Map/MapModule.h"

// A rectangle {x0, y0, x1, y1} in map or world units.
struct MapRect {
    float x0, y0, x1, y1;
};

struct MapCollideHit;

class IMapListener {
public:
    virtual void OnMapNotifyA(uintptr_t a, uintptr_t b, uintptr_t c) = 0;
    virtual void OnMapNotifyB(uintptr_t a, uintptr_t b, uintptr_t c) = 0;

protected:
    ~IMapListener() = default;
};

class CMap {
public:
    // Flag bits.
    static constexpr uint32_t FLAG_TERRAIN_BOOST = 0x1;
    static constexpr uint32_t FLAG_ADVANCED = 0x2;
    static constexpr uint32_t FLAG_POSITION_RECORDED = 0x4;
    static constexpr uint32_t FLAG_POSITION_CHECK = 0x10;
    // The first two frames' camera positions may lie this far apart (50 feet).
    static constexpr float POSITION_CHECK_DISTANCE_SQ = 360000.0f;

    CMap(const char16_t* name, const Matrix43& transform, unsigned mapType, unsigned project);
    ~CMap();
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;

    const char16_t* GetName() const { return m_name; }
    unsigned GetMapType() const { return m_mapType; }
    unsigned GetProject() const { return m_project; }
    const Matrix43& GetTransform() const { return m_transform; }
    const Matrix43& GetInverseTransform() const { return m_inverse; }
    // 1, 2 or 3 when the placement turns the map by a quarter, a half or three quarters; else 0.
    unsigned GetQuarterTurns() const;
    uint32_t GetFlags() const { return m_flags; }

    // The module table.
    IMapModule* GetModule(uint32_t id) const;
    bool HasModule(uint32_t id) const { return id < m_moduleCount && m_modules[id]; }
    void SetModule(uint32_t id, IMapModule* module);
    // Grows the table to maxId + 1 entries; never shrinks.
    void SetModuleCount(uint32_t maxId);
    unsigned GetModuleCount() const { return m_moduleCount; }

    // The view.
    void GetView(Coord3f* position, Coord3f* target, Coord3f* up) const;
    void SetView(const Coord3f& position, const Coord3f& target, const Coord3f& up);
    void PrepareModules(const Coord3f& position, const Coord3f& target, const Coord3f& up, bool flag);
    void PrepareModulesForQuery(const Coord3f& position, const Coord3f& target, const Coord3f& up);

    // The per-frame update (elapsed in seconds).
    void Update(float elapsed, const Coord3f& position, const Coord3f& target, const Coord3f& up);
    // Runs the update as a first update.
    void UpdateRestart(float elapsed, const Coord3f& position, const Coord3f& target, const Coord3f& up);
    // The next update is a first update for the modules again.
    void ReapplyStates();

    // Mean of the modules' load progress (NaN without modules).
    float GetLoadProgress();

    // Module 16's rectangles, flags and GUID; zeros when the map has no Params module.
    MapRect GetMapRect() const;
    MapRect GetMapRectLocal() const;
    uint32_t GetParamsFlags() const;
    const uint8_t* GetParamsGuid() const;

    // The terrain height at (x, y) of a world point; false (height 0) when
    // the point lies outside the terrain or the map has none.
    bool GetTerrainHeight(const Coord3f& point, float* height) const;
    // The height at the point moved at least 1.0 inside the map rectangle.
    bool GetClampedTerrainHeight(const Coord3f& point, float* height) const;

    uint32_t GetModeValue() const { return m_modeValue; }
    void SetModeValue(uint32_t value) { m_modeValue = value; }
    // The smaller of the environment's distance at the point's height and the
    // terrain client's, times the level-of-detail scale; without either
    // module there is no limit (the float maximum).
    float GetViewDistance(const Coord3f& point) const;
    // The collision module's segment query (false without the module).
    bool CollideQuery(const Coord3f& start, const Coord3f& end, uint32_t mask, MapCollideHit* hit) const;
    // The same against every kind of geometry; the hit point when it hits.
    bool CollideRayQuery(const Coord3f& start, const Coord3f& end, Coord3f* point) const;
    // The terrain client's view distance; 1.0 without one.
    float GetTerrainClientDistance() const;
    // The environment's value; 0 without one.
    float GetEnvironmentValue() const;
    // The decal and shadow modules' values; 0 without the module.
    float GetDecalValue() const;
    // The decal module's decal manager (null without one).
    void* GetDecalManager() const;
    float GetShadowValue() const;
    // After the graphics options changed: the terrain client, decal, prop,
    // zone and shadow modules that are present re-read them, in that order.
    void RefreshGraphics();
    // Hands the values to module 8 when one is present.
    void ForwardToModule8(uintptr_t a, uintptr_t b);
    // Clamped to 4..20 and handed to the prop and zone modules.
    void SetDensity(int density);
    unsigned GetDensity() const { return m_density; }
    // The terrain client works with at least the boosted budget until the end.
    void BeginTerrainBoost();
    void EndTerrainBoost();
    // detail 0..1 gives a level-of-detail scale of 0.6..1.0.
    void SetDetail(float detail) { m_detailScale = 0.6f + 0.4f * detail; }
    float GetDetailScale() const { return m_detailScale; }
    void SetOwnerValue(uintptr_t value) { m_ownerValue = value; }
    uintptr_t GetOwnerValue() const { return m_ownerValue; }

    void SetListener(IMapListener* listener) { m_listener = listener; }
    void NotifyListenerA(uintptr_t a, uintptr_t b, uintptr_t c);
    void NotifyListenerB(uintptr_t a, uintptr_t b, uintptr_t c);

    // Rendering (MapRender.cpp) through the render code's hooks. The map
    // holds a reference on the graphics context and three cameras made from
    // it: camera 0 draws the scene, camera 1 its water reflection.
    void SetGraphicsContext(void* context);
    void* GetGraphicsContext() const { return m_graphicsContext; }
    void* GetCamera(unsigned index) const { return index < CAMERAS ? m_cameras[index] : nullptr; }
    // PrepareRender, RenderScene, and RenderFinish when step is non-zero.
    void Render(float fieldOfView, float farDistance, int step, unsigned projectionMode);
    void PrepareRender(float fieldOfView, float farDistance, unsigned projectionMode);
    void RenderScene(int step);
    void RenderFinish();
    int GetRenderResult() const { return m_renderResult; }

    static constexpr unsigned CAMERAS = 3;

private:
    void Advance(float elapsed);
    void ReleaseGraphics();
    void CheckFramePosition();
    MapViewRecord MakeViewRecord(uint32_t flags) const;

    char16_t* m_name = nullptr;
    unsigned m_mapType;
    unsigned m_project;
    Matrix43 m_transform;
    Matrix43 m_inverse;
    IMapModule** m_modules = nullptr;
    unsigned m_moduleCount = 0;
    IMapListener* m_listener = nullptr;
    uint32_t m_flags = 0;
    Coord3f m_position = {0, 0, 0};
    Coord3f m_target = {1, 0, 0};
    Coord3f m_up = {0, 0, -1};
    Coord3f m_firstPosition = {0, 0, 0};
    uint32_t m_modeValue = 2;
    float m_detailScale = 1.0f;
    uintptr_t m_ownerValue = 0;
    unsigned m_density = 0;  // none set yet
    void* m_graphicsContext = nullptr;
    void* m_cameras[CAMERAS] = {};
    int m_renderResult = 0;
};

// The process-wide scale of the render code (1.0 until set).
void MapSetGlobalScale(float scale);
float MapGetGlobalScale();

// A new map (MapDestroy frees it).
CMap* MapCreate(const char16_t* name, const Matrix43& transform, unsigned mapType, unsigned project);
void MapDestroy(CMap* map);
