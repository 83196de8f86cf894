// The alert context's sources and the alerts they make.

#include "Vara/World/Alert/AlertSources.h"

#include "Core/Basics/Bytes.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Alert/AlertContext.h"
#include "Vara/World/Poi/PoiSchema.h"

namespace Alert {

namespace {

// The content record's own name, or null.
const char16_t* RecordName(const void* record) {
    const uint8_t* slot = record ? ContentArenaRange(ContentArenaOffsetOf(record) + ContentSchema::RECORD_NAME, 4)
                                 : nullptr;
    const uint8_t* name = slot ? ContentArenaRange(BytesLoadLe32(slot), 4) : nullptr;
    return name ? ContentArenaText(BytesLoadLe32(name)) : nullptr;
}

uint32_t RecordU32(const void* record, uint32_t offset) {
    const uint8_t* field = record ? ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4) : nullptr;
    return field ? BytesLoadLe32(field) : 0;
}

}  // namespace

void CSources::Join() {
    if (!m_sectors && (m_sectors = SectorClientContext()))
        m_sectors->AddListener(&m_sectorListener);
    if (!m_points && (m_points = PoiClientContext()))
        m_points->AddListener(&m_pointListener);
}

void CSources::Leave() {
    if (m_sectors)
        m_sectors->RemoveListener(&m_sectorListener);
    m_sectors = nullptr;
    if (m_points)
        m_points->RemoveListener(&m_pointListener);
    m_points = nullptr;
}

void CSources::CSectorListener::OnCurrentSectorChanged(const void* sectorDef) {
    if (!sectorDef)
        return;
    CAlert alert(ALERT_TYPE_SECTOR);
    alert.SetRecord(sectorDef).SetText(SectorClient::SctCliGetName(sectorDef));
    m_owner->m_alerts->AddAlert(alert);
}

// The context lists its listeners while it goes: this one leaves now.
void CSources::CSectorListener::OnContextDestroyed() {
    if (SectorClient::CContext* sectors = m_owner->m_sectors) {
        m_owner->m_sectors = nullptr;
        sectors->RemoveListener(this);
    }
}

// Unlocks are discovered through their own road; every other point
// announces itself.
void CSources::CPointListener::OnPointOfInterestUnlocked(const void* poiDef, uint8_t flag) {
    (void)flag;
    if (!poiDef || RecordU32(poiDef, PoiSchema::POI_TYPE) == PoiSchema::TYPE_UNLOCK)
        return;
    CAlert alert(ALERT_TYPE_POINT_OF_INTEREST);
    alert.SetRecord(poiDef).SetText(RecordName(poiDef));
    m_owner->m_alerts->AddAlert(alert);
}

void CSources::CPointListener::OnContextDestroyed() {
    if (PointOfInterestClient::CContext* points = m_owner->m_points) {
        m_owner->m_points = nullptr;
        points->RemoveListener(this);
    }
}

}  // namespace Alert
