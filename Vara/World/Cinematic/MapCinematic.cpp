// The map cinematic cache.

#include "Vara/World/Cinematic/MapCinematic.h"

#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"

namespace MapCinematic {

CGroup::~CGroup() {
    for (unsigned i = 0; i < objects.Count(); ++i)
        MemDelete(objects[i]);
}

CCinematic::~CCinematic() {
    for (unsigned i = 0; i < m_groups.Count(); ++i)
        MemDelete(m_groups[i]);
}

CGroup* CCinematic::AddGroup() {
    CGroup* group = MemNew<CGroup>(WldMemCategory());
    m_groups.Add(group);
    return group;
}

void CCinematic::AddSector(const void* sectorDef, bool revealed) {
    m_sectors.Add(sectorDef);
    if (!revealed)
        m_flags &= ~1u;
}

CContext::~CContext() { OnMapLeave(); }

const CCinematic* CContext::FindCinematic(uint32_t id) const {
    auto* entry = const_cast<TSortedArray<CCinematic*>&>(m_cached).Find(id);
    return entry ? entry->value : nullptr;
}

void CContext::AddServerCinematic(CCinematic* cinematic, uint32_t value) {
    const uint32_t id = cinematic->GetId();
    unsigned at = 0;
    if (m_cached.Find(id, &at)) {
        LogPrintfA(LOG_ERROR, "map cinematic %u: already cached; the cached one is kept", id);
        MemDelete(cinematic);
    } else {
        m_cached.InsertAt(at, id).value = cinematic;
    }
    m_flags |= CINEMATIC_SHOWING | CINEMATIC_FROM_SERVER;
    m_notifier.Notify(&ICinematicNotify::OnCinematicStarted, FindCinematic(id), value);
}

bool CContext::ReplayServerCinematic(uint32_t id, uint32_t value) {
    const CCinematic* cinematic = FindCinematic(id);
    if (!cinematic)
        return false;
    m_flags |= CINEMATIC_SHOWING | CINEMATIC_FROM_SERVER;
    m_notifier.Notify(&ICinematicNotify::OnCinematicStarted, cinematic, value);
    return true;
}

void CContext::OnCinematicFinished(uint32_t id) {
    m_flags &= ~CINEMATIC_SHOWING;
    if (m_flags & CINEMATIC_FROM_SERVER) {
        MapCinematicSendFinished(id);
        m_flags &= ~CINEMATIC_FROM_SERVER;
    }
}

void CContext::OnMapLeave() {
    for (unsigned i = 0; i < m_cached.Count(); ++i)
        MemDelete(m_cached[i].value);
    m_cached.Entries().Free();
}

}  // namespace MapCinematic

void MapCinematicStartup() { CMapCinematicSlot::Register(); }
