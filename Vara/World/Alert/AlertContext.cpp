// The alert context's groups, their rules for adding, and dismissal.

#include "Vara/World/Alert/AlertContext.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/World/Alert/AlertSources.h"
#include "Vara/World/Frame/WldContext.h"

namespace Alert {

namespace {

// Keeps the alerts shown to the player in per-type groups and tells listeners as they come and go.
// AddAlert looks up the group through this table, copies the alert onto the heap and files it by
// the group's rule; the groups own those copies. Dismissal only records the pointer in
// m_dismissed, and Purge later takes the alert out of its group and frees it, so both lists must
// change together. Initialize comes before Activate, which joins the sources, and Deactivate
// leaves them and purges.
constexpr uint8_t GROUP_OF_TYPE[ALERT_TYPES] = {
    3, 3, 0, 5, 3, 1, 3, 3, 0, 5,  // 0-9
    3, 2, 4, 0, 5, 3, 3, 3, 3, 0,  // 10-19
    3, 5, 3, 3, 3, 3, 5, 3, 5, 3,  // 20-29
    5, 0, 5, 0,                    // 30-33
};

// Shared by every alert of the process and raised atomically, so alerts made on different threads
// still draw different ids.
uint32_t s_lastId = 0;

}  // namespace

// Type 11 gives group 2; type 34 is past the table and gives 6, which callers must reject before
// indexing m_groups.
uint32_t AlertGroupOfType(uint32_t type) { return type < ALERT_TYPES ? GROUP_OF_TYPE[type] : ALERT_GROUPS; }

namespace {

// Id 0 is no alert: the counter passes it when it wraps.
uint32_t NextId() {
    uint32_t id;
    do
        id = AtomicIncrement(&s_lastId);
    while (!id);
    return id;
}

}  // namespace

// Only this constructor draws an id. Copying goes through the implicit copy constructor, so the
// copy AddAlert stores answers to the id of the alert passed in.
CAlert::CAlert(uint32_t type) : m_type(type), m_id(NextId()) {}

// Past ALERT_CODED_TEXTS_MAX the id is dropped silently and the alert stays usable.
CAlert& CAlert::AddCodedText(uint32_t textId) {
    if (m_codedCount < ALERT_CODED_TEXTS_MAX)
        m_coded[m_codedCount++] = textId;
    return *this;
}

CAlert& CAlert::AddLine(const char16_t* line) {
    // A null line is stored as an empty one and still takes a slot.
    if (m_lineCount < ALERT_LINES_MAX)
        m_lines[m_lineCount++].Assign(line ? line : u"");
    return *this;
}

// Ids are left out, as two alerts made separately never share one by design. AddAlert uses this to
// find the alert a new one replaces.
bool CAlert::Equals(const CAlert& other) const {
    if (m_type != other.m_type)
        return false;
    if (m_type == ALERT_TYPE_VALUES)
        return m_values[0] == other.m_values[0];
    // Equal counts are settled here, so the loops below can run to this alert's counts and read
    // only filled slots of both.
    if (m_record != other.m_record || !(m_text == other.m_text) || m_codedCount != other.m_codedCount ||
        m_lineCount != other.m_lineCount)
        return false;
    for (unsigned i = 0; i < m_lineCount; ++i)
        if (!(m_lines[i] == other.m_lines[i]))
            return false;
    for (unsigned i = 0; i < 3; ++i)
        if (m_values[i] != other.m_values[i])
            return false;
    for (unsigned i = 0; i < m_codedCount; ++i)
        if (m_coded[i] != other.m_coded[i])
            return false;
    return true;
}

CContext::CContext() = default;

CContext::~CContext() {
    // m_dismissed needs no freeing of its own: its pointers are to alerts the groups own and free
    // below.
    if (m_sources)
        MemDelete(m_sources);
    for (TArray<CAlert*>& group : m_groups)
        for (unsigned i = 0; i < group.Count(); ++i)
            MemDelete(group[i]);
}

// Searches all groups in turn and also finds dismissed alerts, which stay held until Purge.
const CAlert* CContext::GetAlertById(uint32_t id) const {
    ASSERTMSG(m_initialized, "m_flags.TestBits(FLAG_IS_INITIALIZED)");
    ASSERTMSG(id, "id");
    for (const TArray<CAlert*>& group : m_groups)
        for (unsigned i = 0; i < group.Count(); ++i)
            if (group[i]->GetId() == id)
                return group[i];
    return nullptr;
}

// Compares pointers, not ids or contents, so an equal alert added later is not taken for
// dismissed.
bool CContext::IsDismissed(const CAlert* alert) const {
    for (unsigned i = 0; i < m_dismissed.Count(); ++i)
        if (m_dismissed[i] == alert)
            return true;
    return false;
}

const CAlert* CContext::GetFirstAlert(uint32_t group) const {
    ASSERTMSG(group < ALERT_GROUPS, "group < ALERT_GROUPS");
    if (group >= ALERT_GROUPS)
        return nullptr;
    for (unsigned i = 0; i < m_groups[group].Count(); ++i)
        if (!IsDismissed(m_groups[group][i]))
            return m_groups[group][i];
    return nullptr;
}

uint32_t CContext::GetAlertCount(uint32_t group) const {
    ASSERTMSG(group < ALERT_GROUPS, "group < ALERT_GROUPS");
    return group < ALERT_GROUPS ? m_groups[group].Count() : 0;
}

const CAlert* CContext::GetAlert(uint32_t group, uint32_t index) const {
    ASSERTMSG(group < ALERT_GROUPS, "group < ALERT_GROUPS");
    if (group >= ALERT_GROUPS)
        return nullptr;
    ASSERTMSG(index < m_groups[group].Count(), "index < alerts.Count()");
    return index < m_groups[group].Count() ? m_groups[group][index] : nullptr;
}

void CContext::DismissAlertById(uint32_t id) {
    ASSERTMSG(id, "id");
    for (uint32_t group = 0; group < ALERT_GROUPS; ++group)
        for (unsigned i = 0; i < m_groups[group].Count(); ++i)
            if (m_groups[group][i]->GetId() == id) {
                Dismiss(group, i);
                return;
            }
}

void CContext::Dismiss(uint32_t group, uint32_t index) {
    ASSERTMSG(m_initialized, "m_flags.TestBits(FLAG_IS_INITIALIZED)");
    CAlert* alert = m_groups[group][index];
    if (IsDismissed(alert))
        return;
    // Listeners run before the alert is recorded, so GetFirstAlert called from this callback can
    // still return it. The pointer outlives the call, until Purge or Shutdown.
    m_notifier.Notify(&IAlertNotify::OnAlertDismissed, static_cast<const CAlert*>(alert));
    m_dismissed.Add(alert);
}

void CContext::AddNotify(IAlertNotify* notify) {
    ASSERTMSG(notify, "notify");
    ASSERTMSG(!m_notifier.IsRegistered(notify), "!m_notifier.IsRegistered(notify)");
    if (notify && !m_notifier.IsRegistered(notify))
        m_notifier.Add(notify);
}

void CContext::RemoveNotify(IAlertNotify* notify) {
    ASSERTMSG(notify, "notify");
    ASSERTMSG(m_notifier.IsRegistered(notify), "m_notifier.IsRegistered(notify)");
    m_notifier.Remove(notify);
}

void CContext::Initialize() {
    ASSERTMSG(!m_initialized, "!m_flags.TestBits(FLAG_IS_INITIALIZED)");
    m_initialized = true;
}

// Frees all alerts, dismissed or not, without calling OnAlertDismissed, so pointers listeners kept
// are dead afterwards.
void CContext::Shutdown() {
    ASSERTMSG(m_initialized, "m_flags.TestBits(FLAG_IS_INITIALIZED)");
    m_initialized = false;
    for (TArray<CAlert*>& group : m_groups) {
        for (unsigned i = 0; i < group.Count(); ++i)
            MemDelete(group[i]);
        group.Clear();
    }
    m_dismissed.Clear();
}

void CContext::Activate() {
    ASSERTMSG(m_initialized, "m_flags.TestBits(FLAG_IS_INITIALIZED)");
    if (m_active)
        return;
    m_active = true;
    // The sources are made on the first activation and kept through Deactivate, so later
    // activations only join again.
    if (!m_sources)
        m_sources = MemNew<CSources>(WldMemCategory(), this);
    m_sources->Join();
}

void CContext::Deactivate() {
    ASSERTMSG(m_initialized, "m_flags.TestBits(FLAG_IS_INITIALIZED)");
    if (!m_active)
        return;
    m_active = false;
    if (m_sources)
        m_sources->Leave();
    // Purges after leaving the sources. Alerts not yet dismissed survive and are still there at
    // the next Activate.
    Purge();
}

void CContext::Purge() {
    for (unsigned d = m_dismissed.Count(); d-- > 0;) {
        CAlert* alert = m_dismissed[d];
        // The index is in range because AddAlert stores no alert of an unknown type.
        TArray<CAlert*>& group = m_groups[alert->GetGroup()];
        for (unsigned i = 0; i < group.Count(); ++i)
            if (group[i] == alert) {
                group.RemoveAt(i);
                break;
            }
        // Freed last, as the group lookup above reads the alert and the group must no longer point
        // to it.
        MemDelete(alert);
    }
    m_dismissed.Clear();
}

// Empties the context but leaves listeners, m_active and the sources as they were.
void CContext::Reset() {
    ASSERTMSG(m_initialized, "m_flags.TestBits(FLAG_IS_INITIALIZED)");
    Shutdown();
    Initialize();
}

bool CContext::AddAlert(const CAlert& alert) {
    ASSERTMSG(m_initialized, "m_flags.TestBits(FLAG_IS_INITIALIZED)");
    const uint32_t group = alert.GetGroup();
    if (!m_initialized ||
        !DATA_CHECK_OK(group < ALERT_GROUPS, "No valid case for switch variable 'type' of value %i",
                       static_cast<int>(alert.GetType())) ||
        !AlertAchievementAdmits(alert))
        return false;
    TArray<CAlert*>& alerts = m_groups[group];
    if (group == ALERT_GROUP_BANNER && alert.GetBanner()) {
        // The banners at the head of the group (up to the first plain
        // alert) are in priority order: a key already held there by a
        // banner of smaller priority value keeps it; one of equal or greater
        // value gives way to the new banner.
        const VoicedBanner& banner = *alert.GetBanner();
        // The new banner goes before the first one of greater value, hence after its equals: with
        // 1, 3, 5 held, a new 3 lands at index 2.
        unsigned insertAt = alerts.Count();
        bool placed = false;
        // Holds an id, not an index, because the insertion shifts positions; 0 can mean none since
        // no alert has that id.
        uint32_t replaced = 0;
        for (unsigned i = 0; i < alerts.Count(); ++i) {
            const VoicedBanner* held = alerts[i]->GetBanner();
            if (!held)
                break;
            if (held->priority < banner.priority) {
                if (held->key == banner.key)
                    return false;
                continue;
            }
            if (held->key == banner.key)
                replaced = alerts[i]->GetId();
            if (!placed && held->priority > banner.priority) {
                insertAt = i;
                placed = true;
            }
        }
        CAlert* copy = MemNew<CAlert>(WldMemCategory(), alert);
        alerts.InsertAt(insertAt) = copy;
        m_notifier.Notify(&IAlertNotify::OnAlertAdded, static_cast<const CAlert*>(copy));
        // Here listeners hear the addition first and then the dismissal of the old banner, the
        // reverse of the unique group below. If the old one was already dismissed, nothing is
        // announced again.
        if (replaced)
            DismissAlertById(replaced);
        return true;
    }
    if (group == ALERT_GROUP_UNIQUE)
        for (unsigned i = 0; i < alerts.Count(); ++i)
            if (!IsDismissed(alerts[i]) && alerts[i]->Equals(alert)) {
                // One match is enough, since each addition dismisses the equal alert before it.
                Dismiss(group, i);
                break;
            }
    CAlert* copy = MemNew<CAlert>(WldMemCategory(), alert);
    alerts.Add(copy);
    m_notifier.Notify(&IAlertNotify::OnAlertAdded, static_cast<const CAlert*>(copy));
    return true;
}

CContext* AlertContextGet() {
    // Built on the first call and not yet initialized; Initialize must run before alerts are
    // added.
    static CContext s_context;
    return &s_context;
}

}  // namespace Alert
