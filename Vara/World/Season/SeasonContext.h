#pragma once
// The season context: up to four seasons the game server announces, two
// season types each with its current season (cycle 0) and the next one
// (cycle 1). A season is a content record of type 292 with a start, an end
// and a final period (its lead) before the end; the server sends them
// relative to now and the context keeps absolute UTC file times. Once a
// frame the view checks every season and the listeners hear when one
// started, entered its final period or ended, each crossing once. One per
// client context thread, in property slot 69.
//
//   SeasonClient::SeasonContext()->GetActiveSeason(0);   // null while flag 43 hides type 0
//
// Everything runs on the client context thread.

#include <cstdint>

#include "Core/Platform/Common/Time.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Frame/WldMsg.h"

namespace SeasonClient {

using ContentSchema::CONTENT_TYPE_SEASON;
constexpr uint32_t SEASON_TYPES = 2;
constexpr uint32_t SEASON_CYCLES = 2;
// The account flags that hide a season type: 43 type 0, 54 type 1.
constexpr uint32_t ACCOUNT_FLAG_HIDE_SEASON_0 = 43;
constexpr uint32_t ACCOUNT_FLAG_HIDE_SEASON_1 = 54;

// The texts of a season's state: before the start (with the start), running
// (with the end), in the final period, ended.
constexpr uint32_t TEXT_SEASON_STARTS = 625909;
constexpr uint32_t TEXT_SEASON_ENDS = 622145;
constexpr uint32_t TEXT_SEASON_ENDING = 626362;
constexpr uint32_t TEXT_SEASON_ENDED = 623656;

// A state text: its id and the time it names (0 for none).
struct SeasonStateText {
    uint32_t textId;
    FileTime time;
};

class CSeason {
public:
    CSeason(uint32_t type, uint32_t cycle, FileTime now) : m_cycle(cycle), m_lastCheck(now), m_type(type) {}

    // The state's text id and the time it names.
    SeasonStateText GetState() const;
    // The state as coded text (the time as a local date and time, parameter
    // 1); a scratch result of the calling thread.
    TextCoded GetStateText() const;
    uint64_t GetLead() const { return m_lead; }
    bool IsActive() const;
    bool IsEnding() const;
    uint32_t GetCycle() const { return m_cycle; }
    const void* GetDef() const { return m_def; }
    uint32_t GetType() const { return m_type; }
    FileTime GetStart() const { return m_start; }
    FileTime GetEnd() const { return m_end; }

private:
    friend class CContext;
    // The end less the lead (0 when unset or shorter than the lead).
    FileTime Threshold(FileTime end) const { return end > m_lead ? end - m_lead : 0; }

    uint32_t m_cycle;
    uint64_t m_lead = 0;
    FileTime m_lastCheck;
    const void* m_def = nullptr;
    FileTime m_start = 0;
    FileTime m_end = 0;
    uint32_t m_type;
};

class IContextNotify {
public:
    virtual ~IContextNotify() = default;
    // The server set the season.
    virtual void OnSeasonChanged(const CSeason* season) { (void)season; }
    virtual void OnSeasonStarted(const CSeason* season) { (void)season; }
    virtual void OnSeasonEnded(const CSeason* season) { (void)season; }
    // The final period began.
    virtual void OnSeasonEnding(const CSeason* season) { (void)season; }
};

class CContext {
public:
    CContext() = default;
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    void AddNotify(IContextNotify* notify);
    void RemoveNotify(IContextNotify* notify);

    // Once a frame: every season that crossed its start, end or final
    // period since the last check is told (strictly between then and now).
    void AdvanceSeasons();
    // Null while the type is hidden, or the slot is empty.
    const CSeason* GetSeason(uint32_t type, uint32_t cycle) const;
    // The next season once it started, else the current one.
    const CSeason* GetActiveSeason(uint32_t type) const;
    // The server's season: offsets from now (signed; sums saturate); no
    // definition empties the slot. Types and cycles are 0 or 1.
    void SetSeason(uint32_t type, uint32_t cycle, const void* def, int64_t startOffset, int64_t endOffset,
                   uint64_t lead);
    // Whether an account flag hides the type.
    static bool IsTypeHidden(uint32_t type);

private:
    void SetStart(CSeason* season, FileTime t, FileTime now);
    void SetEnd(CSeason* season, FileTime t, FileTime now);

    CSeason* m_seasons[SEASON_TYPES][SEASON_CYCLES] = {};
    TWorldListeners<IContextNotify> m_listeners;
};

// now + offset, kept inside 1 .. the largest file time.
FileTime SeasonAddOffset(FileTime now, int64_t offset);

}  // namespace SeasonClient

constexpr unsigned PROP_SLOT_SEASON_CLIENT = 69;
using CSeasonContextSlot = TWorldContextSlot<SeasonClient::CContext, PROP_SLOT_SEASON_CLIENT>;
namespace SeasonClient {
inline CContext* SeasonContext() { return CSeasonContextSlot::Get(); }
}  // namespace SeasonClient

// Message 943 on the game channel (module value 0), server only: {type:
// byte, cycle: byte, season record id: packed (0 empties the slot), start,
// end: 8 bytes each, relative to now; lead: 8 bytes}.
constexpr uint32_t SEASON_MSG_MODULE = 0;

#pragma pack(push, 1)
struct SeasonMsgSrv943 {
    uint16_t msgId;
    uint8_t type;
    uint8_t cycle;
    uint32_t defId;
    uint64_t startOffset;
    uint64_t endOffset;
    uint64_t lead;
};
#pragma pack(pop)
static_assert(sizeof(SeasonMsgSrv943) == 32);

void SeasonCliContextStartup();
void SeasonCliMsgStartup();
