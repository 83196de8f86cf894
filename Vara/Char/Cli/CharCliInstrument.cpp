// Instrument play of a player through the band manager.

#include "Vara/Char/Cli/CharCliInstrument.h"

#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRequest.h"

namespace CharClient {

namespace {

// Forwards a player's instrument actions to one installed band manager and turns the local
// performance into server requests. Each CInstrumentMgr copies this pointer when it is
// constructed, so the band manager must be installed earlier; without one, its calls to the band
// do nothing. Equipping opens the way for notes and part changes, which also need the content to
// know their id.
IBandManager* s_bands = nullptr;

}  // namespace

void CharSetBandManager(IBandManager* bands) { s_bands = bands; }

CInstrumentMgr::CInstrumentMgr(CPlayer* player)
    : m_player(player), m_bands(s_bands), m_playerId(player ? player->GetPlayerId() : 0) {
    // A null player is registered under id 0.
    if (m_bands)
        m_bands->RegisterPlayer(m_playerId);
}

CInstrumentMgr::~CInstrumentMgr() {
    if (m_equipped)
        Release();
}

bool CInstrumentMgr::IsControlling() const { return m_player && m_player->GetCharControlled() != nullptr; }

void CInstrumentMgr::Release() {
    if (!m_bands)
        return;
    // The local performance is stopped before the band behind it is released.
    if (m_player && m_player->IsLocalPlayer())
        m_bands->StopLocalPerformance();
    m_bands->ReleaseBand(m_playerId);
}

void CInstrumentMgr::EquipInstrument(uint32_t instrumentId) {
    if (!m_bands)
        return;
    // One band per player id, so the previous one is released before the new instrument is
    // equipped.
    if (m_equipped)
        Release();
    const bool controlling = IsControlling();
    if (!CharCollectionContentHas(CONTENT_TYPE_INSTRUMENT, instrumentId))
        return;
    m_bands->Equip(m_playerId, instrumentId, controlling);
    m_equipped = true;
}

void CInstrumentMgr::UnequipInstrument() {
    if (!m_equipped)
        return;
    Release();
    m_equipped = false;
}

void CInstrumentMgr::ReleaseBand() {
    // Because the flag stays set, a later unequip or destruction releases the band again.
    if (m_equipped)
        Release();
}

void CInstrumentMgr::PlayInstrumentNotes(uint32_t instrumentId, const uint32_t (&values)[4]) {
    if (m_equipped && m_bands && CharCollectionContentHas(CONTENT_TYPE_INSTRUMENT, instrumentId))
        m_bands->PlayNotes(m_playerId, instrumentId, values, IsControlling(), this);
}

void CInstrumentMgr::SetInstrumentPart(uint32_t partId) {
    if (m_equipped && m_bands && CharCollectionContentHas(CONTENT_TYPE_INSTRUMENT_PART, partId))
        m_bands->SetPart(m_playerId, partId);
}

void CInstrumentMgr::RelayNote(float value, uint8_t a, uint8_t b, bool hasB) {
    // A null player counts as not local, so its notes are passed on.
    if (m_bands && !(m_player && m_player->IsLocalPlayer()))
        m_bands->RelayNote(m_playerId, value, a, b, hasB);
}

bool CInstrumentMgr::SendNotes(uint8_t a, uint8_t b, uint8_t c, const uint32_t* values, uint32_t count) {
    // Tested before the loop, which would otherwise write past the five entries.
    if (count > INSTRUMENT_NOTE_VALUES_MAX)
        return CharRequestRefuse(31, "at most five note values");
    CharMsgCli31_entries entries[INSTRUMENT_NOTE_VALUES_MAX];
    for (uint32_t i = 0; i < count; ++i)
        entries[i] = {values[i]};
    return CharRequestSend(CharMsgCli31{31, a, b, c, static_cast<uint8_t>(count), entries});
}

bool CInstrumentMgr::SendTiming(float time, uint8_t a, uint8_t b) { return CharRequestSend(CharMsgCli32{32, time, a, b}); }

bool CInstrumentMgr::SendTimingShort(float time, uint8_t a) { return CharRequestSend(CharMsgCli33{33, time, a}); }

}  // namespace CharClient
