// The entrance markers: the primary marker, the storyline's markers, their
// level checks and the proximity pass.

#include "Vara/World/Instance/InsCliEntrance.h"

#include <cfloat>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Marker/MkrCliContext.h"

namespace InstanceClient {

namespace {

// Markers closer than this (10 units) are one place.
constexpr float NEAR_DISTANCE_SQ = 100.0f;

class CNoQuests final : public IEntranceQuests {};
CNoQuests s_noQuests;
// Never null: the setter turns null into the empty source, so the code below calls through it
// without a test.
IEntranceQuests* s_quests = &s_noQuests;

// Squared distance, compared with the squared limit to save a root. Offsets 6, 7, 0 give 85, which
// is near; 6, 8, 0 give exactly 100, which is not, as the callers compare with a strict less-than.
float DistanceSq(const InsPosition& a, const InsPosition& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Positions carry a section, so distances are measured only after both ends are converted to world
// coordinates.
InsPosition WorldOf(const InsPosition& at) { return InstanceClientGetWorld()->ToWorld(at); }

}  // namespace

// The pointer is borrowed and must outlive its use here. Markers already made are not refreshed by
// the switch.
void InstanceClientSetEntranceQuests(IEntranceQuests* quests) { s_quests = quests ? quests : &s_noQuests; }

// ---- One marker ----

MarkerClient::CMarker* CEntranceMarker::GetShown() const {
    // The stored pointer counts only while the marker context exists, has not been reset since the
    // marker was made and still holds it. Otherwise it may be stale and must not be handed back
    // for removal.
    MarkerClient::CContext* markers = MarkerClientContext();
    if (!m_marker || !markers || markers->GetResetCount() != m_markerResets || !markers->HoldsPositionMarker(m_marker))
        return nullptr;
    return m_marker;
}

void CEntranceMarker::Hide() {
    if (MarkerClient::CMarker* shown = GetShown())
        MarkerClientContext()->RemovePositionMarker(shown);
    m_marker = nullptr;
}

void CEntranceMarker::Show() {
    // Needs a definition and a position, and neither hiding flag set. This return leaves a marker
    // already on the map alone, so code that sets a hiding flag must also call Hide.
    if (!m_def || !(m_flags & FLAG_POSITION) || (m_flags & (FLAG_NEAR_PRIMARY | FLAG_LEVEL_LOW)))
        return;
    // Removing the old marker first keeps a repeated Show from leaving two on the map.
    Hide();
    MarkerClient::CContext* markers = MarkerClientContext();
    if (!markers)
        return;
    MarkerClient::MarkerDesc desc;
    desc.def = m_def;
    desc.position = {m_position.x, m_position.y, m_position.z, m_position.section};
    m_marker = markers->AddPositionMarker(desc);
    m_markerResets = markers->GetResetCount();
}

void CEntranceMarker::Reset() {
    Hide();
    m_quest = nullptr;
    m_step = 0;
    m_hasStep = false;
    m_def = nullptr;
    m_position = {FLT_MAX, FLT_MAX, FLT_MAX, 0};
    m_flags = 0;
    m_listening = false;
}

// A null quest is valid: it still fetches the definition that Show needs, for a marker placed by
// the server. Nothing is redrawn here.
void CEntranceMarker::SetQuest(const void* quest, uint32_t step, bool storyline) {
    m_quest = quest;
    m_step = step;
    m_hasStep = quest != nullptr;
    SetFlag(FLAG_STORYLINE, storyline);
    m_def = s_quests->GetMarkerDef(storyline);
}

void CEntranceMarker::SetPosition(const InsPosition& at) {
    m_position = at;
    m_flags |= FLAG_POSITION;
}

void CEntranceMarker::CheckLevel() {
    // A marker without a quest has no level to meet, so a server-placed one is never held back.
    if (!m_quest)
        return;
    IInstanceWorld* world = InstanceClientGetWorld();
    if (!DATA_CHECK_OK(world->HasControlledCharacter(), "entrance: a quest marker without a character"))
        return;
    // With a quest of level 20, a character of level 19 gets the flag and the marker waits for
    // OnLevelChanged; at level 20 the flag is cleared and the marker shown.
    if (world->GetCharacterLevel() < s_quests->GetQuestLevel(m_quest)) {
        m_flags |= FLAG_LEVEL_LOW;
        Hide();
        m_listening = true;
        return;
    }
    m_listening = false;
    // Show runs only when the level was what held the marker back. A first check that passes draws
    // nothing and leaves that to the caller.
    if (m_flags & FLAG_LEVEL_LOW) {
        m_flags &= ~FLAG_LEVEL_LOW;
        Show();
    }
}

// ---- The entrance ----

CEntrance::~CEntrance() { Reset(); }

// The list owns its markers. Each one's destructor resets it, which also takes it off the map.
void CEntrance::FreeStoryline() {
    for (CEntranceMarker* marker : m_storyline)
        MemDelete(marker);
    m_storyline.Clear();
}

void CEntrance::Reset() {
    m_primary.Reset();
    FreeStoryline();
    m_listening = false;
    m_activeQuest = nullptr;
    m_activeStoryline = nullptr;
}

void CEntrance::Refresh(bool serverPlaced) {
    Reset();
    if (!InstanceClientGetWorld()->HasControlledCharacter())
        return;
    // In this mode m_listening stays false, so the quest notifications are ignored and cannot
    // overwrite the server's placement.
    if (serverPlaced) {
        // The position comes with message 683.
        m_primary.SetQuest(nullptr, 0, false);
        return;
    }
    if (!DATA_CHECK_OK(s_quests->HasQuestManager(), "entrance: the character has no quest manager"))
        return;
    m_listening = true;
    m_activeQuest = s_quests->GetActiveQuest();
    m_activeStoryline = m_activeQuest ? s_quests->GetStoryline(m_activeQuest) : nullptr;
    // The primary marker comes first, because the rebuild ends with a proximity pass that measures
    // against it.
    UpdatePrimary();
    RebuildStoryline();
}

void CEntrance::PlacePrimary(const InsPosition& at) {
    // After a plain Reset the primary has no definition and Show would do nothing, so it is
    // fetched here.
    if (!m_primary.GetQuest() && !(m_primary.GetFlags() & CEntranceMarker::FLAG_POSITION))
        m_primary.SetQuest(nullptr, 0, false);
    m_primary.SetPosition(at);
    m_primary.Show();
}

void CEntrance::UpdatePrimary() {
    m_primary.Reset();
    const void* quest = s_quests->GetActiveQuest();
    uint32_t step = 0;
    if (!quest || !s_quests->GetActiveStep(&step))
        return;
    m_primary.SetQuest(quest, step, false);
    // The level is checked before Show so that a flag set here already blocks it. The position is
    // stored even then, ready for when the level is reached.
    m_primary.CheckLevel();
    InsPosition at;
    if (s_quests->FindConnectionPoint(quest, step, &at)) {
        m_primary.SetPosition(at);
        m_primary.Show();
    }
}

void CEntrance::RebuildStoryline() {
    FreeStoryline();
    if (!m_activeStoryline || !s_quests->HasStorylineProgress())
        return;
    // The cached storyline must match the manager's active one, or the markers would describe
    // another storyline.
    if (!DATA_CHECK_OK(m_activeStoryline == s_quests->GetActiveStoryline(), "entrance: a storyline not the active one"))
        return;
    const unsigned questCount = s_quests->GetStorylineQuestCount(m_activeStoryline);
    for (unsigned q = 0; q < questCount; ++q) {
        const void* quest = s_quests->GetStorylineQuest(m_activeStoryline, q);
        if (!quest)
            continue;
        const unsigned steps = s_quests->GetStepCount(quest);
        // The active step is not skipped. Its marker lands on the primary's place and the
        // proximity pass hides it.
        for (unsigned step = 0; step < steps; ++step) {
            InsPosition at;
            if (!s_quests->FindConnectionPoint(quest, step, &at))
                continue;
            CEntranceMarker* near = nullptr;
            for (CEntranceMarker* marker : m_storyline)
                if (DistanceSq(WorldOf(marker->GetPosition()), WorldOf(at)) < NEAR_DISTANCE_SQ) {
                    near = marker;
                    break;
                }
            if (near) {
                // One marker per place: the quest of the lowest level names it.
                if (!near->GetQuest() || s_quests->GetQuestLevel(quest) < s_quests->GetQuestLevel(near->GetQuest())) {
                    // The place keeps its first position, but the level is checked again. With
                    // quests of level 30 and then 20 and a character of level 25, the marker
                    // starts hidden and is shown once the second quest takes it over. On equal
                    // levels the first quest stays.
                    near->SetQuest(quest, step, true);
                    near->CheckLevel();
                }
                continue;
            }
            CEntranceMarker* marker = MemNew<CEntranceMarker>(WldMemCategory());
            marker->SetQuest(quest, step, true);
            marker->CheckLevel();
            marker->SetPosition(at);
            marker->Show();
            m_storyline.Add(marker);
        }
    }
    ProximityPass();
}

void CEntrance::ProximityPass() {
    // An unplaced primary holds FLT_MAX coordinates, so the position flag decides whether the
    // distance means anything.
    const bool primaryPlaced = m_primary.GetFlags() & CEntranceMarker::FLAG_POSITION;
    const InsPosition primary = WorldOf(m_primary.GetPosition());
    for (CEntranceMarker* marker : m_storyline) {
        if (primaryPlaced && DistanceSq(WorldOf(marker->GetPosition()), primary) < NEAR_DISTANCE_SQ) {
            marker->SetFlag(CEntranceMarker::FLAG_NEAR_PRIMARY, true);
            marker->Hide();
        } else {
            // The flag must be cleared before Show, which refuses while it is set. A marker below
            // its level still stays hidden there.
            marker->SetFlag(CEntranceMarker::FLAG_NEAR_PRIMARY, false);
            marker->Show();
        }
    }
}

void CEntrance::OnActiveQuestReplaced() {
    if (!m_listening)
        return;
    m_activeQuest = s_quests->GetActiveQuest();
    UpdatePrimary();
    const void* storyline = m_activeQuest ? s_quests->GetStoryline(m_activeQuest) : nullptr;
    // Within the same storyline the markers remain valid and only the primary has moved, so the
    // proximity pass is enough.
    if (storyline != m_activeStoryline) {
        m_activeStoryline = storyline;
        RebuildStoryline();
    } else {
        ProximityPass();
    }
}

void CEntrance::OnActiveQuestChanged() {
    if (!m_listening)
        return;
    UpdatePrimary();
    ProximityPass();
}

void CEntrance::OnQuestManagerGone() { Reset(); }

void CEntrance::OnLevelChanged() {
    // Only markers waiting for a level are checked again. One that now passes but lies near the
    // primary stays hidden, since Show tests that flag too.
    if (m_primary.IsListeningToLevel())
        m_primary.CheckLevel();
    for (CEntranceMarker* marker : m_storyline)
        if (marker->IsListeningToLevel())
            marker->CheckLevel();
}

}  // namespace InstanceClient
