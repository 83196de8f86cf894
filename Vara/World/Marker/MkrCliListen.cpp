// What the marker context follows from the moment the client is on a game
// server: the character client context (the controlled character, whose
// change of world value re-announces every marker; the controlled player,
// whose skill-challenge and training managers change layout markers; the
// player's readiness, which makes the layout markers), the portal client's
// contacts and the squad's marks.

#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/World/Marker/MkrCliContext.h"

namespace MarkerClient {

namespace {

ISquadMarkSource* s_squadMarks = nullptr;

// Portal object kinds that take back the controlled player's waypoints.
constexpr uint32_t PORTAL_KIND_WAYPOINTS_FIRST = 6;
constexpr uint32_t PORTAL_KIND_WAYPOINTS_LAST = 7;

}  // namespace

void SetSquadMarkSource(ISquadMarkSource* source) { s_squadMarks = source; }

void CContext::Register() {
    if (m_registered)
        return;
    m_registered = true;
    m_portal = PortalClientContextGet();
    if (m_portal)
        m_portal->RegisterContextNotify(&m_portalListener);
    m_characters = CharClientContext();
    if (m_characters) {
        m_characters->AddNotify(&m_charContextListener);
        OnControlledCharacterChanged(nullptr, m_characters->GetControlledCharacter());
        OnControlledPlayerChanged(nullptr, m_characters->GetControlledPlayer());
    }
    m_squad = s_squadMarks;
    if (m_squad)
        m_squad->AddMarkNotify(&m_squadListener);
}

void CContext::Unregister() {
    if (m_registered) {
        m_registered = false;
        if (m_portal)
            m_portal->UnregisterContextNotify(&m_portalListener);
        m_portal = nullptr;
        OnControlledCharacterChanged(m_character, nullptr);
        OnControlledPlayerChanged(m_player, nullptr);
        if (m_characters)
            m_characters->RemoveNotify(&m_charContextListener);
        m_characters = nullptr;
        if (m_squad)
            m_squad->RemoveMarkNotify(&m_squadListener);
        m_squad = nullptr;
    }
    Reset();
}

// The context's own record of whom it listens to decides what it leaves:
// a character it never reached is not asked to forget it.
void CContext::OnControlledCharacterChanged(CharClient::CCharacter* previous, CharClient::CCharacter* current) {
    (void)previous;
    if (m_character)
        m_character->RemoveNotify(&m_characterListener);
    m_character = current;
    if (m_character)
        m_character->AddNotify(&m_characterListener);
}

void CContext::OnControlledPlayerChanged(CharClient::CPlayer* previous, CharClient::CPlayer* current) {
    (void)previous;
    if (m_progress && m_player)
        m_progress->RemoveProgressNotify(m_player, &m_progressListener);
    m_player = current;
    m_progress = current ? GetProgress() : nullptr;
    if (m_progress)
        m_progress->AddProgressNotify(m_player, &m_progressListener);
}

void CContext::CCharContextListener::OnControlledCharacterChanged(CharClient::CCharacter* previous) {
    const CharClient::CContext* characters = m_owner->m_characters;
    m_owner->OnControlledCharacterChanged(previous, characters ? characters->GetControlledCharacter() : nullptr);
}

void CContext::CCharContextListener::OnControlledPlayerChanged(CharClient::CPlayer* previous) {
    const CharClient::CContext* characters = m_owner->m_characters;
    m_owner->OnControlledPlayerChanged(previous, characters ? characters->GetControlledPlayer() : nullptr);
}

// A character going while it is followed wants its listeners gone first.
void CContext::CCharacterListener::OnCharacterDestroyed(CharClient::CCharacter* character) {
    if (character != m_owner->m_character)
        return;
    m_owner->m_character = nullptr;
    character->RemoveNotify(this);
}

void CContext::ReannounceMarkers() {
    uint32_t cursor = 0;
    while (CMarker* marker = NextMarker(&cursor)) {
        NotifyRemoved(marker);
        if (marker->IsNamed())
            m_notifier.Notify(&IMarkerNotify::OnBangRemoved, marker);
        NotifyAdded(marker);
        if (marker->IsNamed())
            m_notifier.Notify(&IMarkerNotify::OnBangAdded, marker);
    }
}

void CContext::OnPortalObjectOfKind(uint32_t kind) {
    if (kind < PORTAL_KIND_WAYPOINTS_FIRST || kind > PORTAL_KIND_WAYPOINTS_LAST)
        return;
    const CharClient::CContext* characters = CharClientContext();
    if (CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr)
        player->ClearWaypointMarkers();
}

// The portal goes before the markers: the context leaves it on the way.
void CContext::CPortalListener::OnContextDestroying() {
    if (PortalClient::CContext* portal = m_owner->m_portal) {
        m_owner->m_portal = nullptr;
        portal->UnregisterContextNotify(this);
    }
}

}  // namespace MarkerClient
