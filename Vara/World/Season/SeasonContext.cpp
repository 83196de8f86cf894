// The season context and message 943.

#include "Vara/World/Season/SeasonContext.h"

#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Const/ConstTime.h"
#include "Vara/Content/Content.h"
#include "Vara/World/Account/AcctContext.h"

namespace SeasonClient {

// Keeps the announced seasons and tells listeners when one changes, starts, nears its end or ends.
// Message 943 is checked and its record looked up, then SetSeason turns the relative offsets into
// absolute times through this saturating sum. Crossings are found in two places: SetStart and
// SetEnd catch those caused by a moved time, AdvanceSeasons those caused by the clock. In the sum,
// a negative offset is negated as -(offset + 1) + 1, because negating the smallest int64 directly
// would overflow.
FileTime SeasonAddOffset(FileTime now, int64_t offset) {
    if (offset >= 0) {
        const uint64_t up = static_cast<uint64_t>(offset);
        return now > UINT64_MAX - up ? UINT64_MAX : now + up;
    }
    const uint64_t down = static_cast<uint64_t>(-(offset + 1)) + 1;
    // A time before the clock's beginning is its first moment: 0 means "unset".
    return now > down ? now - down : 1;
}

// The tests run in time order, so each may assume the earlier ones failed. With start 1000, end
// 5000 and lead 500 the threshold is 4500: 900 gives the start text, 3000 the end text, 4600 the
// ending text and 5000 the ended text.
SeasonStateText CSeason::GetState() const {
    const FileTime now = TimeGetFileTimeUtc();
    if (now < m_start)
        return {TEXT_SEASON_STARTS, m_start};
    if (now < Threshold(m_end))
        return {TEXT_SEASON_ENDS, m_end};
    if (now < m_end)
        return {TEXT_SEASON_ENDING, 0};
    return {TEXT_SEASON_ENDED, 0};
}

TextCoded CSeason::GetStateText() const {
    const SeasonStateText state = GetState();
    // Time 0 marks the states whose text names no time, so they are encoded without a parameter.
    if (!state.time)
        return TextEncodeStr(state.textId);
    const TextCoded when =
        TextAppendCoded(ConstTimeFormatDate(state.time), ConstTimeFormatTimeOfDay(state.time, CONST_TIME_SHOW_AM_PM));
    return TextEncodeStrWithParams(state.textId, {TextParam::Coded(13, when)});
}

// The start instant counts as active and the end instant does not.
bool CSeason::IsActive() const {
    const FileTime now = TimeGetFileTimeUtc();
    return m_start <= now && now < m_end;
}

bool CSeason::IsEnding() const {
    const FileTime now = TimeGetFileTimeUtc();
    return Threshold(m_end) <= now && now < m_end;
}

// The context owns the season objects, so pointers handed out by GetSeason and GetActiveSeason end
// with it.
CContext::~CContext() {
    for (auto& type : m_seasons)
        for (CSeason*& season : type) {
            MemDelete(season);
            season = nullptr;
        }
}

// A null or already registered listener is ignored, so adding twice still gives one call per event
// and needs one removal.
void CContext::AddNotify(IContextNotify* notify) {
    if (notify && !m_listeners.IsRegistered(notify))
        m_listeners.Add(notify);
}

void CContext::RemoveNotify(IContextNotify* notify) {
    if (notify && m_listeners.IsRegistered(notify))
        m_listeners.Remove(notify);
}

bool CContext::IsTypeHidden(uint32_t type) {
    ASSERTMSG(type < SEASON_TYPES, "Unsupported type");
    if (type == 0)
        return AccountCliTestConfigFlag(ACCOUNT_FLAG_HIDE_SEASON_0);
    if (type == 1)
        return AccountCliTestConfigFlag(ACCOUNT_FLAG_HIDE_SEASON_1);
    // Types without a flag of their own count as hidden.
    return true;
}

const CSeason* CContext::GetSeason(uint32_t type, uint32_t cycle) const {
    if (type >= SEASON_TYPES || cycle >= SEASON_CYCLES || IsTypeHidden(type))
        return nullptr;
    return m_seasons[type][cycle];
}

const CSeason* CContext::GetActiveSeason(uint32_t type) const {
    if (type >= SEASON_TYPES || IsTypeHidden(type))
        return nullptr;
    const CSeason* next = m_seasons[type][1];
    // The next season takes over by its start alone, even if the current one has not ended.
    // Otherwise cycle 0 is returned as it is, which may be null or a season already over.
    if (next && next->m_start < TimeGetFileTimeUtc())
        return next;
    return m_seasons[type][0];
}

void CContext::AdvanceSeasons() {
    const FileTime now = TimeGetFileTimeUtc();
    for (auto& type : m_seasons)
        for (CSeason* season : type) {
            if (!season)
                continue;
            const FileTime last = season->m_lastCheck;
            // Because the last check moves up to now after each pass, a time falls inside one
            // interval only. With a last check of 100, now 116 and a start of 110 the start is
            // told; the next pass begins at 116 and skips it.
            const auto crossed = [&](FileTime t) { return last < t && t < now; };
            if (crossed(season->m_start))
                m_listeners.Notify(&IContextNotify::OnSeasonStarted, season);
            if (crossed(season->m_end))
                m_listeners.Notify(&IContextNotify::OnSeasonEnded, season);
            if (crossed(season->Threshold(season->m_end)))
                m_listeners.Notify(&IContextNotify::OnSeasonEnding, season);
            season->m_lastCheck = now;
        }
}

// Tells of a start only when a known future start moves into the past. A new season has start 0,
// so its first start time is stored silently.
void CContext::SetStart(CSeason* season, FileTime t, FileTime now) {
    if (season->m_start && season->m_start > now && t < now)
        m_listeners.Notify(&IContextNotify::OnSeasonStarted, static_cast<const CSeason*>(season));
    season->m_start = t;
}

// At most one event is told, and the end wins over the final period. With lead 300, moving the end
// from now + 1000 to now + 200 moves the threshold from now + 700 to now - 100, so the final
// period is told. A new season has end 0 and tells neither.
void CContext::SetEnd(CSeason* season, FileTime t, FileTime now) {
    const FileTime oldThreshold = season->m_end ? season->Threshold(season->m_end) : 0;
    if (season->m_end && season->m_end > now && t < now)
        m_listeners.Notify(&IContextNotify::OnSeasonEnded, static_cast<const CSeason*>(season));
    else if (oldThreshold && oldThreshold > now && season->Threshold(t) <= now)
        m_listeners.Notify(&IContextNotify::OnSeasonEnding, static_cast<const CSeason*>(season));
    season->m_end = t;
}

void CContext::SetSeason(uint32_t type, uint32_t cycle, const void* def, int64_t startOffset, int64_t endOffset,
                         uint64_t lead) {
    ASSERTMSG(type < SEASON_TYPES, "unsigned(type) < SEASON_TYPES");
    ASSERTMSG(cycle < SEASON_CYCLES, "unsigned(cycle) < SEASON_CYCLES");
    if (type >= SEASON_TYPES || cycle >= SEASON_CYCLES)
        return;
    CSeason*& slot = m_seasons[type][cycle];
    const FileTime now = TimeGetFileTimeUtc();
    // Emptying a slot frees its season and tells no listener.
    if (!def) {
        MemDelete(slot);
        slot = nullptr;
        return;
    }
    // An existing season is updated in place, so its address stays the same. A new one takes now
    // as its last check, so AdvanceSeasons does not report times that were already past.
    if (!slot)
        slot = MemNew<CSeason>(WldMemCategory(), type, cycle, now);
    // The lead must be set before SetEnd, which computes its thresholds from it.
    slot->m_lead = lead;
    slot->m_def = def;
    SetStart(slot, SeasonAddOffset(now, startOffset), now);
    SetEnd(slot, SeasonAddOffset(now, endOffset), now);
    m_listeners.Notify(&IContextNotify::OnSeasonChanged, static_cast<const CSeason*>(slot));
}

}  // namespace SeasonClient

namespace {

// The order must match the members of the packed record.
constinit MsgFieldDef s_seasonSrv943[] = {MsgId(943),        MsgField(MP_BYTE),  MsgField(MP_BYTE),
                                          MsgField(MP_DWORD_PACKED), MsgField(MP_QWORD), MsgField(MP_QWORD),
                                          MsgField(MP_QWORD), MsgEnd()};

void RecvSeason(const void* record) {
    const auto* msg = static_cast<const SeasonMsgSrv943*>(record);
    SeasonClient::CContext* context = SeasonClient::SeasonContext();
    // The indexes and the context are checked before use; a failed check drops the message.
    if (!WLD_MSG_CHECK(msg->type < SeasonClient::SEASON_TYPES, msg->msgId, "unsigned(type) < SEASON_TYPES") ||
        !WLD_MSG_CHECK(msg->cycle < SeasonClient::SEASON_CYCLES, msg->msgId, "unsigned(cycle) < SEASON_CYCLES") ||
        !WLD_MSG_CHECK(context, msg->msgId, "SeasonContext"))
        return;
    const Content::CContext* content = ContentContext();
    // An id the content does not name empties the slot, as id 0 does.
    const void* def =
        content && msg->defId ? content->FindByDataId(SeasonClient::CONTENT_TYPE_SEASON, msg->defId) : nullptr;
    // The offsets arrive as unsigned words; the casts restore their sign, so a season already
    // running has a negative start offset.
    context->SetSeason(msg->type, msg->cycle, def, static_cast<int64_t>(msg->startOffset),
                       static_cast<int64_t>(msg->endOffset), msg->lead);
}

constexpr WldMsgEntry SEASON_MESSAGES[] = {{943, s_seasonSrv943, sizeof(SeasonMsgSrv943), &RecvSeason}};

}  // namespace

void SeasonCliContextStartup() { CSeasonContextSlot::Register(); }

void SeasonCliMsgStartup() { WldMsgRegister(SEASON_MSG_MODULE, SEASON_MESSAGES, 1); }
