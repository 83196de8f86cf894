#pragma once
// The sector context: which sector of the map the player stands in and
// which sectors the account has revealed, as the game server reports them
// (messages 952-954, SctCliMsg.h). It tells its listeners (the world map
// and its labels, the compass, the map-completion displays) when either
// changes.
//
// Sectors are content records of type 46, found by data id; the data id is
// also the sector's bit in the reveal set. The context keeps a sector record
// it does not own. One context per client context thread, in property slot
// 73 (SectorClientContext); nothing here takes locks.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Frame/WldContext.h"

namespace SectorClient {

// The sector definition's name text (a u32 text id after the record header)
// and its map id, and the map layout's sector entry: the sector definition and the text id
// the layout names it by.
constexpr uint32_t SECTOR_DEF_NAME_TEXT = ContentSchema::RECORD_HEADER_BYTES;
constexpr uint32_t SECTOR_DEF_MAP_ID = SECTOR_DEF_NAME_TEXT + 4;  // u32: the map the sector lies on
constexpr uint32_t SECTOR_DEF_BYTES = SECTOR_DEF_MAP_ID + 4;
constexpr uint32_t LAYOUT_SECTOR_DEF = 0;        // slot: sector definition
constexpr uint32_t LAYOUT_SECTOR_NAME_TEXT = 4;  // u32 text id
constexpr uint32_t LAYOUT_SECTOR_BYTES = 8;

// The coded name of the WvW objective in the sector of that data id, which
// the WvW context supplies; empty when it knows no objective there.
using SectorWvwObjectiveNameProc = TextCoded (*)(uint32_t sectorDataId);
void SectorClientSetWvwObjectiveNameProc(SectorWvwObjectiveNameProc proc);

// In slot order; every operation does nothing unless a listener overrides it.
class ISectorNotify {
public:
    // The sector record, or null for none.
    virtual void OnCurrentSectorChanged(const void* sectorDef) { (void)sectorDef; }
    virtual void OnRevealedChanged() {}
    virtual void OnSectorRevealed(const void* sectorDef, bool revealed) { (void)sectorDef, (void)revealed; }
    // The context is going; the listener is still registered (and the list
    // reports it as leaked unless it leaves now).
    virtual void OnContextDestroyed() {}

protected:
    ~ISectorNotify() = default;
};

class CContext {
public:
    // The server's reveal set holds at most 125 words (data ids 0 to 3999).
    static constexpr unsigned REVEAL_WORDS_MAX = 125;

    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    const void* GetCurrentSector() const { return m_current; }
    // Copies the reveal set's words into the caller's array (nothing to do
    // when it is the context's own).
    void GetRevealBits(TArray<uint32_t>* revealBits) const;
    // False past the stored words.
    bool IsRevealed(uint32_t dataId) const;
    // The name of a map layout's sector entry, and of a sector definition:
    // its text, with the WvW objective's name as the first coded parameter
    // where the sector holds one.
    TextCoded GetLayoutSectorName(const void* layoutSector) const;
    TextCoded GetSectorName(const void* sectorDef) const;

    // Publishes the sector's name to the world state ("MapSector"), stores
    // it (also when it is the current one) and tells every listener.
    void SetCurrentSector(const void* sectorDef);
    // Sets or clears the sector's bit and tells every listener.
    void SetRevealed(const void* sectorDef, bool revealed);
    // Replaces the reveal set by the server's words and tells every listener.
    void ReplaceRevealBits(const uint32_t* words, unsigned count);
    // Frees the reveal set and forgets the current sector; tells no one.
    void Reset();

    void AddListener(ISectorNotify* notify) { m_notifier.Add(notify); }
    void RemoveListener(ISectorNotify* notify) { m_notifier.Remove(notify); }
    bool IsRegistered(const ISectorNotify* notify) const { return m_notifier.IsRegistered(notify); }

private:
    const void* m_current = nullptr;
    TWorldListeners<ISectorNotify> m_notifier;
    TArray<uint32_t> m_revealBits{64};
};

// The sector record's data id, and its name string (null without one).
uint32_t SctCliGetDataId(const void* sectorDef);
uint32_t SctCliGetMapId(const void* sectorDef);
const char16_t* SctCliGetName(const void* sectorDef);

}  // namespace SectorClient

constexpr unsigned PROP_SLOT_SECTOR_CLIENT = 73;
using CSectorContextSlot = TWorldContextSlot<SectorClient::CContext, PROP_SLOT_SECTOR_CLIENT>;

inline SectorClient::CContext* SectorClientContext() { return CSectorContextSlot::Get(); }
// Registers the context's property slot.
void SctCliContextStartup();
