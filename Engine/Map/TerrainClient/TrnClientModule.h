#pragma once
// The terrain client as map module 24: made from the map's terrain (module
// 23) and the 'trn' and 'trni' chunks, it follows the camera through the
// map's per-frame step and draws through the map hooks. A map whose file
// lacks either chunk gets a client without content, which draws nothing.

#include "Core/Basics/MathTypes.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/MapQueries.h"
#include "Engine/Map/TerrainClient/TrnClient.h"

class CBlockContext;
class CMap;
class CTrnTerrain;
class IPackFile;

// The full-detail radius of the terrain-quality presets 0, 1 and 2.
inline constexpr float TRN_FULL_DETAIL_PRESETS[3] = {3072.0f, 6144.0f, 9216.0f};

class CTrnClientModule final : public IMapTerrainClient, private ITrnBlocks {
public:
    explicit CTrnClientModule(CMap* map);
    ~CTrnClientModule() override;
    CTrnClientModule(const CTrnClientModule&) = delete;
    CTrnClientModule& operator=(const CTrnClientModule&) = delete;

    // Reads the 'trn' and 'trni' chunks; false (and no content) without them.
    bool Load(IPackFile* pack);
    CTrnClient* GetClient() { return m_client.Get(); }

    void PrepareFrame(const MapViewRecord& view) override;
    // Advances the paged images, runs one unlimited step and answers the
    // share of the square's models that are ready; once complete the next
    // steps run unlimited too.
    float GetLoadProgress() override;
    // Re-reads the terrain preferences: the terrain quality chooses the
    // full-detail radius, the reflection setting the models' render level.
    void RefreshSettings() override;
    float GetViewDistance() override;
    void SetMinBudgetLevel(unsigned level) override;
    void EnableUpdates() override { Enable(true); }
    void UpdateView(const Coord3f& position, const Coord3f& target, bool step) override;
    void Advance(float elapsed) override;
    void Enable(bool on);
    void SetBudget(unsigned level);
    float GetFullDetailRadius() const;
    void SetFullDetailRadius(float radius) override;
    // From the terrain's heights, whether the client has content or not.
    bool GetAverageNormal(const Coord3f& point, float radius, Coord3f* normal) const override;
    // The rectangle is in the map's frame (not transformed); the circle's
    // centre and the point are world x, y at height 0.
    void CollectTrianglesInRect(const float rect[4], TArray<Coord3f>* points) override;
    Coord3f GetNormalInCircle(float x, float y, float radius) override;
    Coord3f GetNormalAt(float x, float y) override;
    // The draw-chunk count (8 before the 'trn' import) times 3072.
    float GetDrawDistance() override { return GetViewDistance(); }
    // The module's full-detail switch: on keeps the radius of preset 1, off
    // draws nearly everything at full detail (20 times that); the query
    // answers whether the radius is within the presets' range.
    bool IsFullDetailLimited() const { return GetFullDetailRadius() <= TRN_FULL_DETAIL_PRESETS[2]; }
    void SetFullDetailLimited(bool on) {
        SetFullDetailRadius(on ? TRN_FULL_DETAIL_PRESETS[1] : 20 * TRN_FULL_DETAIL_PRESETS[1]);
    }

private:
    // Whether every chunk that the samples within reach of the map-frame
    // rectangle {x0, y0, x1, y1} read has its heights.
    bool HasHeights(float x0, float y0, float x1, float y1) const;
    Coord2u GetBlockDims() override;
    bool IsBlockLoaded(Coord2u block) override;
    void PinBlock(Coord2u block) override;
    void UnpinBlock(Coord2u block) override;
    void AddListener(IBlockListener* listener) override;
    void RemoveListener(IBlockListener* listener) override;

    CMap* m_map;
    CTrnTerrain* m_terrain = nullptr;
    CBlockContext* m_blocks = nullptr;
    Matrix43 m_inverse{};
    TMemOwner<CTrnClient> m_client;
    unsigned m_detail = ~0u;
};

IMapModule* TrnClientModuleLoad(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack);
