// The compass's settings, their account chunk and the fixed view of a PvP
// game's play area.

#include "Vara/Ui/Services/CompassManager/CompassManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Services/Packfile/Packfile.h"
#include "Vara/Pref/PrChunks.h"

namespace Ui {
namespace {

// The setters' export delays: flags and opacity soon, size and zoom later.
constexpr unsigned DIRTY_SOON = 0;
constexpr unsigned DIRTY_LATER = 1;

CCompassManager s_compass;

uint16_t StoredLength(float value) {
    const float rounded = std::round(value);
    return static_cast<uint16_t>(std::clamp(rounded, 0.0f, 65535.0f));
}

}  // namespace

CCompassManager* CompassManager() { return &s_compass; }

void CCompassManager::Initialize() {
    if (CPrefContext* prefs = PrefContextGet())
        prefs->AddNotify(this);
    if (PvpVaraClient::CContext* pvp = PvpVaraClientContext())
        pvp->AddNotify(this);
    UpdateFixedPosition();
}

void CCompassManager::Shutdown() {
    if (CPrefContext* prefs = PrefContextGet())
        prefs->RemoveNotify(this);
    if (PvpVaraClient::CContext* pvp = PvpVaraClientContext())
        pvp->RemoveNotify(this);
}

bool CCompassManager::IsCompassFixed() const {
    const PvpVaraClient::CContext* pvp = PvpVaraClientContext();
    return pvp && pvp->GetPlayArea();
}

// The rectangle starts at zero, so it always holds the origin. An area of a
// location type the compass has no rule for leaves it there.
void CCompassManager::UpdateFixedPosition() {
    m_fixed = {};
    const PvpVaraClient::CContext* pvp = PvpVaraClientContext();
    const PvpVaraClient::PvpPlayArea* area = pvp ? pvp->GetPlayArea() : nullptr;
    if (!area || !area->entries)
        return;
    uint32_t stride = 0;
    if (area->locationType == PvpVaraClient::PvpPlayArea::LOCATION_ENTRY_POINTS)
        stride = 16;
    else if (area->locationType == PvpVaraClient::PvpPlayArea::LOCATION_POINTS)
        stride = 8;
    else
        return;
    const auto* bytes = static_cast<const uint8_t*>(area->entries);
    for (uint32_t i = 0; i < area->count; ++i) {
        float point[2];
        std::memcpy(point, bytes + i * stride, sizeof point);
        m_fixed.x0 = std::min(m_fixed.x0, point[0]);
        m_fixed.y0 = std::min(m_fixed.y0, point[1]);
        m_fixed.x1 = std::max(m_fixed.x1, point[0]);
        m_fixed.y1 = std::max(m_fixed.y1, point[1]);
    }
}

void CCompassManager::MarkDirty(unsigned delay) {
    // Without preferences (a client part run alone) nothing is stored.
    if (CPrefContext* prefs = PrefContextFind())
        prefs->SetDirty(PREF_LOCATION_ACCOUNT, delay);
}

void CCompassManager::SetMouseOver(bool over) {
    if (over)
        m_flags |= COMPASS_FLAG_MOUSE_OVER;
    else
        m_flags &= ~COMPASS_FLAG_MOUSE_OVER;
    m_notify.Notify(&ICompassMgrNotify::OnCompassMouseOver, over);
}

bool CCompassManager::SetFlag(uint32_t flag, uint32_t value) {
    if (((m_flags & flag) != 0) == (value != 0))
        return false;
    MarkDirty(DIRTY_SOON);
    if (value)
        m_flags |= flag;
    else
        m_flags &= ~flag;
    return true;
}

// The listeners hear the value as given (a non-zero flag value stays what it
// was, not 1), like the opacity below.
void CCompassManager::SetAtBottom(uint32_t atBottom) {
    if (SetFlag(COMPASS_FLAG_AT_BOTTOM, atBottom))
        m_notify.Notify(&ICompassMgrNotify::OnCompassAtBottom, atBottom);
}

void CCompassManager::SetAutoSize(uint32_t autoSize) {
    if (SetFlag(COMPASS_FLAG_AUTO_SIZE, autoSize))
        m_notify.Notify(&ICompassMgrNotify::OnCompassAutoSize, autoSize);
}

void CCompassManager::SetRotate(uint32_t rotate) {
    if (SetFlag(COMPASS_FLAG_ROTATE, rotate))
        m_notify.Notify(&ICompassMgrNotify::OnCompassRotate, rotate);
}

// The comparison is with the value given, which is stored clamped: an
// out-of-range value given again is a change again.
void CCompassManager::SetOpacity(float opacity) {
    if (opacity == m_opacity)
        return;
    MarkDirty(DIRTY_SOON);
    m_opacity = std::clamp(opacity, 0.0f, 1.0f);
    m_notify.Notify(&ICompassMgrNotify::OnCompassOpacity, opacity);
}

void CCompassManager::SetSize(Coord2f size) {
    if (size.x == m_size.x && size.y == m_size.y)
        return;
    MarkDirty(DIRTY_LATER);
    m_size = size;
    m_notify.Notify(&ICompassMgrNotify::OnCompassSize, m_size);
}

void CCompassManager::SetZoom(uint32_t zoom) {
    if (zoom == m_zoom)
        return;
    MarkDirty(DIRTY_LATER);
    m_zoom = zoom;
    m_notify.Notify(&ICompassMgrNotify::OnCompassZoom, m_zoom);
}

void CCompassManager::AddNotify(ICompassMgrNotify* notify) {
    if (!m_notify.IsRegistered(notify))
        m_notify.Add(notify);
}

void CCompassManager::ApplyDefaults() {
    SetSize({128.0f, 128.0f});
    SetOpacity(1.0f);
    SetAutoSize(1);
    SetRotate(0);
    SetZoom(1);
}

// Stored values are taken as they are and told to nobody: widgets read them
// again when they are built.
void CCompassManager::ImportPrefs(EPrefLocation location, IPackFile* pack) {
    if (location != PREF_LOCATION_ACCOUNT)
        return;
    uint32_t bytes = 0;
    const void* chunk = pack ? pack->LockChunk(PREF_CHUNK_COMPASS, PREF_COMPASS_VERSION, &bytes) : nullptr;
    if (chunk && !DATA_CHECK_OK(bytes >= sizeof(PrefPackCompassV0), "compass chunk: %u bytes", bytes)) {
        pack->UnlockChunk(PREF_CHUNK_COMPASS);
        chunk = nullptr;
    }
    if (!chunk) {
        ApplyDefaults();
        return;
    }
    PrefPackCompassV0 record;
    std::memcpy(&record, chunk, sizeof record);
    m_flags = (m_flags & ~COMPASS_FLAGS_STORED) | (record.flags & COMPASS_FLAGS_STORED);
    m_opacity = record.opacity / 255.0f;
    m_size = {static_cast<float>(record.width), static_cast<float>(record.height)};
    // The compass has four zoom levels: a stored one past the last is the last.
    m_zoom = record.zoom > COMPASS_ZOOM_MAX ? COMPASS_ZOOM_MAX : record.zoom;
    pack->UnlockChunk(PREF_CHUNK_COMPASS);
}

void CCompassManager::ExportPrefs(EPrefLocation location, IPackFile* writer) {
    if (location != PREF_LOCATION_ACCOUNT || !writer)
        return;
    PrefPackCompassV0 record = {};
    record.flags = static_cast<uint8_t>(m_flags & COMPASS_FLAGS_STORED);
    record.opacity = static_cast<uint8_t>(static_cast<uint32_t>(std::lround(m_opacity * 255.0f)) & 0xFF);
    record.zoom = static_cast<uint8_t>(m_zoom & 0xFF);
    record.width = StoredLength(m_size.x);
    record.height = StoredLength(m_size.y);
    writer->WriteChunk(PREF_CHUNK_COMPASS, PREF_COMPASS_VERSION, PREF_PACK_COMPASS_V0, &record);
}

}  // namespace Ui
