// Guild history entries, the accumulating currency and collection records.
#include "Vara/Guild/GldHistory.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"

namespace GuildClient {

using namespace Guild;

namespace {

// Reads the text forms of guild history entries, the accumulating currency and the collection
// record, and works out values from them. A history entry picks one reader by its list type when
// it is built, and its getters then hand out that one payload. The text readers of roster events,
// currency and collections reset their output first and fill a local copy, so text that does not
// read leaves defaults and no half-read record. The currency keeps what was written and computes
// its amount anew from the time and clock offset at each call.
constexpr unsigned ROSTER_TOKEN_BYTES = 256;
constexpr unsigned ROLE_NAME_BYTES = 47;  // 46 bytes of UTF-8 and the terminator
constexpr unsigned ROLE_NAME_CHARS = 16;
constexpr uint32_t INFLUENCE_KIND_NONE = 11;
constexpr uint32_t UPGRADE_EVENT_TYPE_KEPT = 4;

// The text up to the next ';' into out; false when it does not fit.
bool NextToken(const char** cursor, char* out, unsigned bytes) {
    // The cursor stops on the ';' and does not pass it, so a caller must Skip before the next
    // token. At the end of the text the token is empty and still succeeds.
    const char* end = std::strchr(*cursor, ';');
    const unsigned length = end ? static_cast<unsigned>(end - *cursor) : StrLen(*cursor);
    // Equal lengths are refused too, since the terminator needs a byte. On refusal neither the
    // cursor nor out has changed.
    if (length >= bytes)
        return false;
    std::memcpy(out, *cursor, length);
    out[length] = '\0';
    *cursor += length;
    return true;
}

bool Skip(const char** cursor) {
    if (**cursor != ';')
        return false;
    ++*cursor;
    return true;
}

// The token must fit in 46 bytes; a longer name makes the whole roster event fail to read.
bool ReadRole(const char** cursor, TString<char16_t>* out) {
    char utf8[ROLE_NAME_BYTES];
    if (!NextToken(cursor, utf8, sizeof utf8))
        return false;
    char16_t wide[ROLE_NAME_CHARS];
    StrConvertUtf8ToWide(wide, utf8, ROLE_NAME_CHARS);
    *out = wide;
    return true;
}

bool ReadUser(const char** cursor, Guid* out) {
    char text[40];
    return NextToken(cursor, text, sizeof text) && GuidFromStr(text, out);
}

}  // namespace

void GldParseRosterEvent(const char* text, RosterEvent* out) {
    *out = RosterEvent{};
    // A null text acts as an empty one: its first token is empty, so the event stays at type 1.
    const char* cursor = text ? text : "";
    char token[ROSTER_TOKEN_BYTES];
    DATA_CHECK_VOID(NextToken(&cursor, token, sizeof token), "guild roster event: a first token past %u bytes",
                    ROSTER_TOKEN_BYTES);
    if (StrCmp(token, "setRole") != 0)
        return;
    // Fields go into a local event, because the chain below stops at its first failure and may
    // have filled some of them by then.
    RosterEvent read;
    read.eventType = 0;
    const bool ok = Skip(&cursor) && ReadUser(&cursor, &read.firstUser) && Skip(&cursor) &&
                    ReadRole(&cursor, &read.firstRole) && Skip(&cursor) && ReadRole(&cursor, &read.secondRole) &&
                    Skip(&cursor) && ReadUser(&cursor, &read.secondUser);
    DATA_CHECK_VOID(ok, "guild roster event '%.80s' does not read", text);
    *out = std::move(read);
}

// A list type of 7 or more is stored as 0, so the switch below reads its text as list 0's
// influence entries.
CHistoryEvent::CHistoryEvent(uint32_t listType, const HistoryEventRecord& record)
    : m_type(static_cast<EGuildHistoryListType>(listType < GUILD_HISTORY_LIST_TYPES ? listType : 0)),
      m_time(record.time),
      m_changeId(record.changeId) {
    ASSERTMSG(listType < GUILD_HISTORY_LIST_TYPES, "No valid case for switch variable 'm_type'");
    const char* text = record.text ? record.text : "";
    switch (m_type) {
        case GUILD_HISTORY_LIST_TYPE_INFLUENCE_COMBINED:
            GldParseInfluenceEventList(text, &m_combined);
            break;
        case GUILD_HISTORY_LIST_TYPE_INFLUENCE_SINGLE:
            GldParseInfluenceIdList(text, &m_influence);
            break;
        case GUILD_HISTORY_LIST_TYPE_MOTD:
            GldParseMotd(text, &m_motd);
            // The event keeps the parsed message and drops the raw text it came from.
            m_motd.raw.Clear();
            break;
        case GUILD_HISTORY_LIST_TYPE_MISSION:
            break;
        case GUILD_HISTORY_LIST_TYPE_ROSTER:
            GldParseRosterEvent(text, &m_roster);
            break;
        case GUILD_HISTORY_LIST_TYPE_UPGRADES:
            GldParseUpgradeEvent(text, &m_upgrade);
            break;
        case GUILD_HISTORY_LIST_TYPE_ESCROW:
        case GUILD_HISTORY_LIST_TYPES:
            GldParseEscrowEvent(text, &m_escrow);
            break;
    }
}

// Every entry carries all the payload members, with those of other lists left at their defaults.
// The type test in these getters keeps a default from passing for real data. The pointer leads
// into the entry and lives no longer than it does.
const EscrowEventRecord* CHistoryEvent::GetEscrowEvent() const {
    return m_type == GUILD_HISTORY_LIST_TYPE_ESCROW ? &m_escrow : nullptr;
}
const TArray<InfluenceEntry>* CHistoryEvent::GetInfluenceCombinedEvent() const {
    return m_type == GUILD_HISTORY_LIST_TYPE_INFLUENCE_COMBINED ? &m_combined : nullptr;
}
const InfluenceIdList* CHistoryEvent::GetInfluenceEvent() const {
    return m_type == GUILD_HISTORY_LIST_TYPE_INFLUENCE_SINGLE ? &m_influence : nullptr;
}
const MotdRecord* CHistoryEvent::GetMotdEvent() const {
    return m_type == GUILD_HISTORY_LIST_TYPE_MOTD ? &m_motd : nullptr;
}
const RosterEvent* CHistoryEvent::GetRosterEvent() const {
    return m_type == GUILD_HISTORY_LIST_TYPE_ROSTER ? &m_roster : nullptr;
}
const UpgradeEventRecord* CHistoryEvent::GetUpgradeEvent() const {
    return m_type == GUILD_HISTORY_LIST_TYPE_UPGRADES ? &m_upgrade : nullptr;
}

// Adding as unsigned makes an overflow wrap, where signed addition would be undefined. Entries of
// other lists have no combined entries and give 0.
int32_t CHistoryEvent::GetInfluenceDelta() const {
    uint32_t sum = 0;
    for (const InfluenceEntry& entry : m_combined)
        sum += static_cast<uint32_t>(entry.value);
    return static_cast<int32_t>(sum);
}

uint32_t CHistoryEvent::GetEventCount() const {
    uint32_t sum = 0;
    for (const InfluenceEntry& entry : m_combined)
        sum += entry.amount;
    return sum;
}

bool CHistoryEvent::IsValid(bool (*upgradeKnown)(uint32_t upgradeId)) const {
    switch (m_type) {
        case GUILD_HISTORY_LIST_TYPE_INFLUENCE_SINGLE:
            return m_influence.kind < INFLUENCE_KIND_NONE;
        case GUILD_HISTORY_LIST_TYPE_MISSION:
            return false;
        case GUILD_HISTORY_LIST_TYPE_UPGRADES:
            // Event type 4 is kept without looking at its upgrade id. Any other type needs a
            // nonzero id and a callback that knows it, so a null callback drops them.
            return m_upgrade.eventType == UPGRADE_EVENT_TYPE_KEPT ||
                   (m_upgrade.upgradeId && upgradeKnown && upgradeKnown(m_upgrade.upgradeId));
        default:
            return true;
    }
}

bool GldHistoryEventIsNewer(const CHistoryEvent* a, const CHistoryEvent* b) {
    if (!a || !b)
        return true;
    if (a->GetTime() != b->GetTime())
        return a->GetTime() > b->GetTime();
    // The signed difference keeps the order when change ids wrap: id 2 against 0xFFFFFFFF gives 3,
    // so 2 is newer. With equal times and ids neither entry is newer.
    return static_cast<int32_t>(a->GetChangeId() - b->GetChangeId()) > 0;
}

}  // namespace GuildClient

namespace Guild {

namespace {

constexpr uint64_t MILLIONTHS = 1000000;
constexpr uint64_t PERIOD_SCALE = 1000000000;
constexpr uint32_t COLLECTION_COUNT_MAX = 65535;

// The sum is taken in 64 bits and held to the 32-bit range, so a large offset gives 0 or the
// maximum and does not wrap.
uint32_t ServerToClient(uint32_t serverTime, int64_t offset) {
    const int64_t time = int64_t{serverTime} + offset;
    return time < 0 ? 0 : time > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(time);
}

// Millionths added over seconds at the period; nothing for a period that
// does not accumulate (-1, 0 or negative).
uint64_t Accumulated(uint64_t seconds, int64_t period) {
    if (period <= 0 || !seconds)
        return 0;
    // The period is in milliseconds per unit: 60 seconds at 30000 give 60 * 1000000000 / 30000 =
    // 2000000 millionths, which is 2 units. The division rounds down.
    return static_cast<uint64_t>((static_cast<unsigned __int128>(seconds) * PERIOD_SCALE) /
                                 static_cast<uint64_t>(period));
}

uint32_t ClampCount(int64_t count) {
    return count < 0 ? 0 : count > COLLECTION_COUNT_MAX ? COLLECTION_COUNT_MAX : static_cast<uint32_t>(count);
}

}  // namespace

void CAccumulatingCurrency::Parse(const char* text) {
    *this = CAccumulatingCurrency{};
    if (!text || !*text)
        return;
    // Example: "1;5000000;1000;30000;10" starts with 5 units at second 1000, gains one each 30
    // seconds and stops at 10.
    CAccumulatingCurrency read;
    const char* at = text;
    const char* end = nullptr;
    bool ok = true;
    // Each field must begin with its ';'. The first one missing clears ok, and the later fields
    // then do nothing, so the readers need no checks of their own.
    auto field = [&](auto reader) {
        if (!ok)
            return;
        if (*at != ';') {
            ok = false;
            return;
        }
        ++at;
        reader();
    };
    const uint32_t version = StrToUnsigned(at, &end, 10);
    ok = end && end != at;
    at = ok ? end : at;
    // Each version adds fields after those of the one before, so the tests build up. Version 0
    // leaves the defaults, and a version above 3 is read as 3 with the rest of its text ignored.
    if (ok && version >= 1) {
        field([&] { read.m_baseAmount = StrToUnsigned64(at, &end, 10), at = end; });
        field([&] { read.m_startTime = StrToUnsigned(at, &end, 10), at = end; });
        field([&] { read.m_period = StrToInt64(at, &end, 10), at = end; });
        field([&] { read.m_cap = StrToUnsigned(at, &end, 10), at = end; });
    }
    if (ok && version >= 2) {
        field([&] {
            // The number is copied out up to its ';' because StrToFloat is given no end pointer
            // here; the cursor moves by the measured length.
            char number[32];
            const char* stop = std::strchr(at, ';');
            const unsigned length = stop ? static_cast<unsigned>(stop - at) : StrLen(at);
            if (length >= sizeof number) {
                ok = false;
                return;
            }
            std::memcpy(number, at, length);
            number[length] = '\0';
            read.m_boostMultiplier = StrToFloat(number, nullptr);
            at += length;
        });
        for (uint32_t& counter : read.m_counters)
            field([&] { counter = StrToUnsigned(at, &end, 10), at = end; });
    }
    if (ok && version >= 3)
        field([&] { read.m_boostEnd = StrToUnsigned(at, &end, 10), at = end; });
    DATA_CHECK_VOID(ok, "guild accumulating currency '%.80s' does not read", text);
    *this = read;
}

// Time is split at the boost's end. With period 30000, multiplier 2, start 1000, boost end 1060
// and now 1120, the first 60 seconds run at 15000 and give 4 units, the next 60 give 2, and the
// base is added to these 6.
uint64_t CAccumulatingCurrency::ComputeValue(uint32_t now, int64_t offset) const {
    uint32_t t = ServerToClient(m_startTime, offset);
    uint64_t amount = 0;
    const int64_t boostEndTime = int64_t{m_boostEnd} + offset;
    if (boostEndTime > int64_t{t}) {
        const uint32_t boostEnd = ServerToClient(m_boostEnd, offset);
        // The boosted stretch ends at now while the boost still runs; otherwise the time after now
        // would be counted.
        const uint32_t stretchEnd = now < boostEnd ? now : boostEnd;
        int64_t period = m_period;
        if (m_boostMultiplier > 1.0f && period > 0)
            period = static_cast<int64_t>(static_cast<double>(period) / m_boostMultiplier);
        // The subtraction is unsigned, so a now before the start must be kept out. Moving t on
        // afterwards stops the plain stretch from counting the same seconds again.
        if (stretchEnd > t) {
            amount += Accumulated(stretchEnd - t, period);
            t = stretchEnd;
        }
    }
    if (now > t)
        amount += Accumulated(now - t, m_period);
    const uint64_t total = amount + m_baseAmount;
    // The cap is in whole units and is scaled to millionths in 64 bits. It also limits the base,
    // so a cap of 0 gives 0 whatever was written.
    const uint64_t cap = uint64_t{m_cap} * MILLIONTHS;
    return total < cap ? total : cap;
}

float CAccumulatingCurrency::GetRate(uint32_t now, int64_t offset) const {
    if (m_period <= 0)
        return 0.0f;
    // 1000 over milliseconds per unit gives units per second. The cap plays no part, so a full
    // currency still reports its rate.
    const float rate = 1000.0f / static_cast<float>(m_period);
    return IsBoosted(now, offset) ? rate * m_boostMultiplier : rate;
}

bool CAccumulatingCurrency::IsBoosted(uint32_t now, int64_t offset) const {
    // The second at which the boost ends no longer counts as boosted. Comparing in 64 bits keeps a
    // negative offset from wrapping.
    return int64_t{now} < int64_t{m_boostEnd} + offset;
}

void GldParseCollection(const char* text, CollectionRecord* out) {
    *out = CollectionRecord{};
    if (!text || !*text)
        return;
    if (*text != 'v') {
        out->count = ClampCount(StrToInt64(text, nullptr, 0));
        return;
    }
    const char* at = text + 1;
    const char* end = nullptr;
    const int32_t version = static_cast<int32_t>(StrToInt64(at, &end, 0));
    at = end;
    if (version < 0 || version > 1)
        return;
    CollectionRecord read;
    // Steps over a comma and gives the place after it, or null when there is none. The cursor then
    // stays put, so the remaining fields keep 0: "v1,70000,5,1" reads as count 65535, first time
    // 5, first value 1 and zeros for the second pair.
    auto next = [&]() -> const char* {
        if (!at || *at != ',')
            return nullptr;
        return ++at;
    };
    if (next())
        read.count = ClampCount(static_cast<int32_t>(StrToInt64(at, &end, 0))), at = end;
    if (version == 1) {
        uint32_t* fields[4] = {&read.firstTime, &read.firstValue, &read.secondTime, &read.secondValue};
        for (uint32_t* field : fields)
            if (next())
                *field = StrToUnsigned(at, &end, 0), at = end;
    }
    *out = read;
}

void GldWriteCollection(const CollectionRecord& record, int32_t pending, TString<char>* out) {
    // The sum is taken in 64 bits before clamping, so a pending loss larger than the count gives
    // 0: 10 with -15 pending is written as 0.
    char text[96];
    StrPrintf(text, sizeof text, "v%u,%u,%u,%u,%u,%u", 1u, ClampCount(int64_t{record.count} + pending),
              record.firstTime, record.firstValue, record.secondTime, record.secondValue);
    *out = text;
}

}  // namespace Guild
