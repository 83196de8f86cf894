// The sector context: the current sector, the reveal set and the listeners.

#include "Vara/World/Sector/SctCliContext.h"

#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Services/WorldState/WorldState.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/World/Frame/WldContent.h"

namespace SectorClient {

namespace {

// Holds the player's current sector and the revealed sectors as a bit set, and tells listeners
// about changes. Each setter stores its new state before notifying, so a listener that queries the
// context sees the new values. Names come from content records and are combined with a WvW
// objective name from this callback, which all contexts share. While it is null, names are built
// with an empty objective.
SectorWvwObjectiveNameProc s_wvwObjectiveName = nullptr;

TextCoded NameWithObjective(uint32_t dataId, uint32_t textId) {
    return WldContentNameWithObjective(textId, s_wvwObjectiveName ? s_wvwObjectiveName(dataId) : TextCoded());
}

}  // namespace

void SectorClientSetWvwObjectiveNameProc(SectorWvwObjectiveNameProc proc) { s_wvwObjectiveName = proc; }

CContext::CContext() = default;

// Listeners still registered hear that the context goes; those that do not
// leave then are reported by the list's own destruction.
CContext::~CContext() { m_notifier.Notify(&ISectorNotify::OnContextDestroyed); }

// The caller's array is resized to match, so longer old contents are dropped. The copy does not
// follow later changes.
void CContext::GetRevealBits(TArray<uint32_t>* revealBits) const {
    ASSERTMSG(revealBits, "revealBits");
    if (!revealBits || revealBits == &m_revealBits)
        return;
    revealBits->SetCount(m_revealBits.Count());
    for (unsigned i = 0; i < m_revealBits.Count(); ++i)
        (*revealBits)[i] = m_revealBits[i];
}

// The data id is split into a word and a bit: id 70 is bit 6 of word 2. The bounds test comes
// first, so an id past the stored words is never read.
bool CContext::IsRevealed(uint32_t dataId) const {
    const uint32_t word = dataId / 32;
    return word < m_revealBits.Count() && (m_revealBits[word] >> (dataId % 32) & 1) != 0;
}

// Null is allowed and means the player is in no sector.
void CContext::SetCurrentSector(const void* sectorDef) {
    // The world state keeps at most 127 characters; null or empty clears it.
    WorldStateSetMapSector(sectorDef ? SctCliGetName(sectorDef) : nullptr);
    m_current = sectorDef;
    m_notifier.Notify(&ISectorNotify::OnCurrentSectorChanged, sectorDef);
}

void CContext::SetRevealed(const void* sectorDef, bool revealed) {
    ASSERTMSG(sectorDef, "sectorDef");
    if (!sectorDef)
        return;
    const uint32_t dataId = SctCliGetDataId(sectorDef);
    const uint32_t word = dataId / 32;
    // Only revealing grows the set. Clearing a bit past its end needs no storage, since such an id
    // already reads as not revealed.
    if (revealed && word >= m_revealBits.Count())
        m_revealBits.SetCount(word + 1);
    if (word < m_revealBits.Count()) {
        if (revealed)
            m_revealBits[word] |= 1u << (dataId % 32);
        else
            m_revealBits[word] &= ~(1u << (dataId % 32));
    }
    // Sent even when the bit already had this value.
    m_notifier.Notify(&ISectorNotify::OnSectorRevealed, sectorDef, revealed);
}

void CContext::ReplaceRevealBits(const uint32_t* words, unsigned count) {
    ASSERT(count <= REVEAL_WORDS_MAX && (words || !count));
    m_revealBits.SetCount(count);
    for (unsigned i = 0; i < count; ++i)
        m_revealBits[i] = words[i];
    m_notifier.Notify(&ISectorNotify::OnRevealedChanged);
}

// The text comes from the layout entry, not from the sector definition, so the two name functions
// can differ for one sector. The definition only supplies the data id for the objective lookup.
TextCoded CContext::GetLayoutSectorName(const void* layoutSector) const {
    ASSERTMSG(layoutSector, "layoutSector");
    const uint32_t textId = CharClient::ProgressContentU32(layoutSector, LAYOUT_SECTOR_NAME_TEXT);
    const void* sectorDef = CharClient::ProgressContentSlot(layoutSector, LAYOUT_SECTOR_DEF, SECTOR_DEF_BYTES);
    DATA_CHECK(sectorDef, ContentTextEncode(&textId), "sectorDef");
    return NameWithObjective(SctCliGetDataId(sectorDef), textId);
}

TextCoded CContext::GetSectorName(const void* sectorDef) const {
    ASSERTMSG(sectorDef, "sectorDef");
    return NameWithObjective(SctCliGetDataId(sectorDef), CharClient::ProgressContentU32(sectorDef, SECTOR_DEF_NAME_TEXT));
}

// Listeners stay registered.
void CContext::Reset() {
    m_revealBits.Free();
    m_current = nullptr;
}

uint32_t SctCliGetDataId(const void* sectorDef) {
    // Copied bytewise, so the record needs no particular alignment.
    uint32_t dataId = 0;
    std::memcpy(&dataId, static_cast<const uint8_t*>(sectorDef) + ContentSchema::RECORD_DATA_ID, sizeof dataId);
    return dataId;
}

uint32_t SctCliGetMapId(const void* sectorDef) { return CharClient::ProgressContentU32(sectorDef, SECTOR_DEF_MAP_ID); }

// The name slot leads to the name record, whose first word is the string.
const char16_t* SctCliGetName(const void* sectorDef) {
    uint32_t nameSlot = 0;
    std::memcpy(&nameSlot, static_cast<const uint8_t*>(sectorDef) + ContentSchema::RECORD_NAME, sizeof nameSlot);
    // Two steps: the record's slot locates four bytes, and those hold the little-endian reference
    // to the text. If the range cannot be resolved, the name is null.
    const uint8_t* name = ContentArenaRange(nameSlot, 4);
    return name ? ContentArenaText(BytesLoadLe32(name)) : nullptr;
}

}  // namespace SectorClient

void SctCliContextStartup() { CSectorContextSlot::Register(); }
