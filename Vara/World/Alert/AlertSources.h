#pragma once
// What the alert context follows while it is active, on the thread that
// activated it: the sector context (entering a sector announces its name,
// type 9) and the point-of-interest context (a point discovered, unless it
// is an unlock, announces its name and the point, type 22). Each source is
// joined once; a source that goes first is let go.

#include "Vara/World/Poi/PoiCliContext.h"
#include "Vara/World/Sector/SctCliContext.h"

namespace Alert {

class CContext;

class CSources final {
public:
    explicit CSources(CContext* alerts) : m_sectorListener(this), m_pointListener(this), m_alerts(alerts) {}
    ~CSources() { Leave(); }
    CSources(const CSources&) = delete;
    CSources& operator=(const CSources&) = delete;

    void Join();
    void Leave();

    bool HasJoinedSectors() const { return m_sectors != nullptr; }
    bool HasJoinedPoints() const { return m_points != nullptr; }

private:
    class CSectorListener final : public SectorClient::ISectorNotify {
    public:
        explicit CSectorListener(CSources* owner) : m_owner(owner) {}
        void OnCurrentSectorChanged(const void* sectorDef) override;
        void OnContextDestroyed() override;

    private:
        CSources* m_owner;
    };
    class CPointListener final : public PointOfInterestClient::IPointOfInterestNotify {
    public:
        explicit CPointListener(CSources* owner) : m_owner(owner) {}
        void OnPointOfInterestUnlocked(const void* poiDef, uint8_t flag) override;
        void OnContextDestroyed() override;

    private:
        CSources* m_owner;
    };

    CSectorListener m_sectorListener;
    CPointListener m_pointListener;
    CContext* m_alerts;
    SectorClient::CContext* m_sectors = nullptr;
    PointOfInterestClient::CContext* m_points = nullptr;
};

}  // namespace Alert
