#pragma once
// The world map's shrine markers: observers the point-of-interest context
// makes from the current continent's layout when a map loads (SetMap). A
// god shrine shows whether its resurrection shrine is usable; an unlock
// point whether the shrine that governs it is. Each observer listens to the
// context, works out its state (0 and 1: a marker of that state, 2: locked,
// no marker, 3: not worked out yet) and keeps one position marker of the
// marker context for it.

#include <cstdint>

#include "Vara/World/Marker/MkrCliMarker.h"
#include "Vara/World/Poi/PoiCliContext.h"

namespace PointOfInterestClient {

class CResShrineObserver : public IPointOfInterestNotify {
public:
    static constexpr uint32_t STATE_UNKNOWN = 3;
    static constexpr uint32_t STATE_LOCKED = 2;

    virtual ~CResShrineObserver();
    CResShrineObserver(const CResShrineObserver&) = delete;
    CResShrineObserver& operator=(const CResShrineObserver&) = delete;

    // Looks the followed shrine up again and works the state out.
    void Refresh();
    // Forgets the shrine and the state; the marker is dropped unseen (the
    // marker context frees its own markers).
    void Reset();
    uint32_t GetState() const { return m_state; }
    const MarkerClient::CMarker* GetMarker() const { return m_marker; }
    const void* GetResShrinePoiDef() const { return m_resShrinePoiDef; }

    void OnContextDestroyed() override;
    void OnPointOfInterestAdded(const CPointOfInterest* poi) override;
    void OnResShrineTeamChanged(const CPointOfInterest* poi, const void* previousOwner) override;
    void OnUnlocksChanged() override { Update(); }
    void OnResShrineActiveChanged(const CPointOfInterest* poi) override;
    void OnPointOfInterestUnlocked(const void* poiDef, uint8_t flag) override;

protected:
    CResShrineObserver(CContext* context, const SectionPoint& position, const void* resShrinePoiDef);
    virtual uint32_t ComputeState() const = 0;
    // The marker's definition and text for a state (0 or 1); null: no marker.
    virtual const MarkerClient::MarkerDef* MarkerDefFor(uint32_t state, const char16_t** text) const = 0;
    // Whether an unlock of that definition changes this observer.
    virtual bool Follows(const void* poiDef) const = 0;
    const CPointOfInterest* Shrine() const { return m_shrine; }
    bool ShrineUsable() const;
    CContext* m_context;

private:
    void Update();
    void DropMarker();

    SectionPoint m_position;
    const void* m_resShrinePoiDef;
    const CPointOfInterest* m_shrine = nullptr;
    uint32_t m_state = STATE_UNKNOWN;
    MarkerClient::CMarker* m_marker = nullptr;
    uint32_t m_markerResets = 0;
};

// A god shrine of the layout (MapLayoutSchema::GOD_SHRINE_*).
class CGodShrine final : public CResShrineObserver {
public:
    CGodShrine(CContext* context, const SectionPoint& position, const void* poiDef, uint32_t text1, uint32_t text0)
        : CResShrineObserver(context, position, poiDef), m_text1(text1), m_text0(text0) {}

protected:
    uint32_t ComputeState() const override;
    const MarkerClient::MarkerDef* MarkerDefFor(uint32_t state, const char16_t** text) const override;
    bool Follows(const void* poiDef) const override { return poiDef == GetResShrinePoiDef(); }

private:
    uint32_t m_text1, m_text0;
};

// An unlock point of the layout: a point of interest of type 2, whose unlock
// record names its markers and the shrine that governs it.
class CUnlock final : public CResShrineObserver {
public:
    CUnlock(CContext* context, const SectionPoint& position, const void* poiDef);

protected:
    uint32_t ComputeState() const override;
    const MarkerClient::MarkerDef* MarkerDefFor(uint32_t state, const char16_t** text) const override;
    bool Follows(const void*) const override { return true; }

private:
    const void* m_poiDef;
};

}  // namespace PointOfInterestClient
