// The XML form of the statistics records.

#include "Protocols/Srv2PvpStat/Srv2PvpStat.h"

#include "Services/Pvp/PvpUtil.h"
#include "Services/RapidXml/XBuilder.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsInetError/StsInetError.h"

#include <cstring>

namespace {

// Records the error and returns false, so a reader can fail in one return statement. The line
// argument is a number picked by hand, different at each call here, which tells the checks apart;
// keep it unique when adding one.
bool StatFail(uint32_t code, uint32_t line, const char* message) {
    StsErrorSetLast(StsError(code, 0, line, message), nullptr);
    return false;
}

// Compares raw bytes, so an id counts as zero just when each of its bytes is zero.
bool StatGuidIsZero(const Guid& guid) {
    static constexpr Guid zero{};
    return std::memcmp(&guid, &zero, sizeof zero) == 0;
}

// Leaves out zero by default, which loses nothing where the reader takes an absent element as 0.
// Pass false where a zero has to be visible, as for Elo, whose reader puts another default in
// place of a missing element.
void StatWriteU64(CXBuilderBase* out, const char* name, uint64_t value, bool onlyNonZero = true) {
    if (onlyNonZero && !value)
        return;
    // The largest 64-bit value has 20 digits, so 24 characters hold it with its terminator.
    char text[24];
    StrFromUnsigned(static_cast<unsigned long long>(value), text, sizeof text);
    out->Element(name, text);
}

void StatWriteInt(CXBuilderBase* out, const char* name, int32_t value, bool onlyNonZero = true) {
    if (onlyNonZero && !value)
        return;
    out->ElementInt(name, value);
}

// Field lookups walk an element's children once: a reply's records are many
// and small, and most of their fields are absent.
struct StatName {
    // An element name with its length worked out at compile time, so a lookup can reject most
    // names without comparing text.
    const char* text;
    unsigned length;
};
// N counts the terminating zero of the literal, hence N - 1: Name("Wins") has N = 5 and length 4.
template <unsigned N>
constexpr StatName Name(const char (&text)[N]) {
    return {text, N - 1};
}

// The first child of each name, or null.
template <size_t N>
void StatGather(const IXmlNode* element, const StatName (&names)[N], const IXmlNode* (&nodes)[N]) {
    // Cleared before the null test below, so callers may use every slot even when the element is
    // missing; each field then reads as absent.
    for (const IXmlNode*& node : nodes)
        node = nullptr;
    if (!element)
        return;
    for (const IXmlNode* child = element->FindChild(nullptr); child; child = child->NextSibling()) {
        const unsigned length = child->NameLength();
        const char* name = child->Name();
        for (size_t i = 0; i < N; ++i) {
            // Comparing lengths first keeps memcmp within both names. The test for an empty slot
            // makes the first of several equal children win; later ones match nothing and are
            // skipped.
            if (names[i].length == length && !nodes[i] && !std::memcmp(names[i].text, name, length)) {
                nodes[i] = child;
                break;
            }
        }
    }
}

// The child's text, or null when absent or empty.
const char* StatText(const IXmlNode* node) { return (node && node->ValueLength()) ? node->Value() : nullptr; }
// The numeric readers can't report bad input: an absent or empty child gives 0, and other text
// goes to the conversion with no check on what it consumed.
uint32_t StatU32(const IXmlNode* node) {
    const char* text = StatText(node);
    return text ? StrToUnsigned(text, nullptr, 10) : 0;
}
int32_t StatI32(const IXmlNode* node) {
    const char* text = StatText(node);
    return text ? StrToLong(text, nullptr, 10) : 0;
}
uint64_t StatU64(const IXmlNode* node) {
    const char* text = StatText(node);
    return text ? StrToUnsigned64(text, nullptr, 10) : 0;
}
// Unlike the integer readers, this has no early return for an absent or empty child: the parser
// gets the null text and the fallback argument 0.
uint32_t StatDuration(const IXmlNode* node) {
    uint32_t ms;
    PvpDurationParse(&ms, StatText(node), 0);
    return ms;
}
uint64_t StatDuration64(const IXmlNode* node) {
    uint64_t ms;
    PvpDurationParse64(&ms, StatText(node), 0);
    return ms;
}
double StatDouble(const IXmlNode* node) {
    const char* text = StatText(node);
    if (!text)
        return 0;
    const char* end = text;
    const double value = StrToDouble(text, &end);
    // If end has not moved, no number was found at the start of the text, and the result is 0.
    return end == text ? 0 : value;
}
// An absent or empty child is not an error: the id becomes all zero and the call succeeds. False
// means the text was there but did not parse. Callers that require an id must test StatGuidIsZero
// as well.
bool StatGuid(Guid* guid, const IXmlNode* node) {
    const char* text = StatText(node);
    if (!text) {
        std::memset(guid, 0, sizeof *guid);
        return true;
    }
    return GuidFromStr(text, guid);
}

// Takes the element that holds the counts, which may be the enclosing record itself. A null
// element sets each field to 0. The indexes into f follow the order of s_names, here and in the
// other readers, so change both together.
void StatAggregateRead(PvpStatAggregate* a, const IXmlNode* element) {
    static constexpr StatName s_names[] = {Name("Buys"),   Name("Desertions"), Name("Forfeits"),
                                           Name("Losses"), Name("Wins"),       Name("Timestamp")};
    const IXmlNode* f[6];
    StatGather(element, s_names, f);
    a->Buys = StatU32(f[0]);
    a->Desertions = StatU32(f[1]);
    a->Forfeits = StatU32(f[2]);
    a->Losses = StatU32(f[3]);
    a->Wins = StatU32(f[4]);
    a->Timestamp = StatU64(f[5]);
}

// Replaces the list's contents with one record per matching child. Each record is added before it
// is read, so after a failure the list still holds the earlier records and the half-read one;
// callers should not use it then.
template <class T, class F>
bool StatReadList(TArray<T>* list, const IXmlNode* node, const char* name, F read) {
    list->Clear();
    for (const IXmlNode* child = XmlChildIterFirst(node, name); child; child = XmlChildIterNext(child, name)) {
        if (!read(list->New(), child))
            return false;
    }
    return true;
}

}  // namespace

// ---- Aggregate ----

bool PvpStatAggregate::Read(const IXmlNode* node) {
    // Can't fail: a missing element or field just reads as 0.
    StatAggregateRead(this, PvpRecordElement(node, "Aggregate"));
    return true;
}

void PvpStatAggregate::Write(CXBuilderBase* out) const {
    // One OR tests the five counts together. A record with only a Timestamp is still written; one
    // with nothing set leaves no element at all.
    if (!(Buys | Desertions | Forfeits | Losses | Wins) && !Timestamp)
        return;
    out->BeginElement("Aggregate");
    StatWriteU64(out, "Buys", Buys);
    StatWriteU64(out, "Desertions", Desertions);
    StatWriteU64(out, "Forfeits", Forfeits);
    StatWriteU64(out, "Losses", Losses);
    StatWriteU64(out, "Wins", Wins);
    StatWriteU64(out, "Timestamp", Timestamp);
    out->EndElement();
}

// ---- Dishonor ----

bool PvpStatDishonor::Read(const IXmlNode* node) {
    static constexpr StatName s_names[] = {Name("Stacks"), Name("DishonorDuration"), Name("TimeoutDuration"),
                                           Name("Timestamp")};
    const IXmlNode* f[4];
    StatGather(PvpRecordElement(node, "Dishonor"), s_names, f);
    Stacks = StatU32(f[0]);
    DishonorDuration = StatDuration64(f[1]);
    TimeoutDuration = StatDuration64(f[2]);
    Timestamp = StatU64(f[3]);
    return true;
}

void PvpStatDishonor::Write(CXBuilderBase* out) const {
    // Stacks or a timeout decide whether the record appears. A DishonorDuration or Timestamp alone
    // does not cause it to be written.
    if (!Stacks && !TimeoutDuration)
        return;
    out->BeginElement("Dishonor");
    StatWriteU64(out, "Stacks", Stacks);
    if (DishonorDuration)
        XmlWriteDuration64(out, "DishonorDuration", DishonorDuration);
    if (TimeoutDuration)
        XmlWriteDuration64(out, "TimeoutDuration", TimeoutDuration);
    StatWriteU64(out, "Timestamp", Timestamp);
    out->EndElement();
}

// Reads the penalties first and gives up on the first bad one, in which case the other settings
// keep their previous values.
bool PvpStatDishonorConfig::Read(const IXmlNode* node) {
    const IXmlNode* e = PvpRecordElement(node, "DishonorConfig");
    const bool penaltiesRead = StatReadList(&Penalties, e, "Penalty", [](PvpStatDishonorPenalty& p, const IXmlNode* c) {
        static constexpr StatName s_names[] = {Name("Reason"), Name("Stacks")};
        const IXmlNode* f[2];
        StatGather(c, s_names, f);
        // 0 is the fallback for a missing or unknown name, so it doubles as the failure mark. A
        // penalty without a usable reason rejects the whole configuration.
        p.Reason = PvpDishonorReasonFromStr(StatText(f[0]), 0);
        if (!p.Reason)
            return StatFail(4, 1, "Srv2PvpStat: missing or invalid reason");
        p.Stacks = StatU32(f[1]);
        return true;
    });
    if (!penaltiesRead)
        return false;
    static constexpr StatName s_names[] = {Name("Enabled"), Name("StackDuration"), Name("TimeoutDuration"),
                                           Name("TimeoutExponent"), Name("TimeoutRound")};
    const IXmlNode* f[5];
    StatGather(e, s_names, f);
    // Presence alone switches this on; the element's text is never looked at. Write matches this
    // with an empty element, or none when disabled.
    Enabled = f[0] != nullptr;
    StackDuration = StatDuration(f[1]);
    TimeoutDuration = StatDuration(f[2]);
    TimeoutExponent = StatDouble(f[3]);
    TimeoutRound = StatDuration(f[4]);
    return true;
}

// Always writes the outer element, even when each setting is at its default, unlike the aggregate
// and dishonor records, which vanish when empty.
void PvpStatDishonorConfig::Write(CXBuilderBase* out) const {
    out->BeginElement("DishonorConfig");
    if (Enabled)
        out->EmptyElement("Enabled");
    if (StackDuration)
        XmlWriteDuration(out, "StackDuration", StackDuration);
    if (TimeoutDuration)
        XmlWriteDuration(out, "TimeoutDuration", TimeoutDuration);
    if (TimeoutExponent != 0.0)
        XmlWriteDouble(out, "TimeoutExponent", TimeoutExponent);
    if (TimeoutRound)
        XmlWriteDuration(out, "TimeoutRound", TimeoutRound);
    for (const PvpStatDishonorPenalty& penalty : Penalties) {
        out->BeginElement("Penalty");
        out->Element("Reason", PvpDishonorReasonToStr(penalty.Reason));
        // Zero is written out here, so a penalty of no stacks is stated and not just implied.
        StatWriteU64(out, "Stacks", penalty.Stacks, false);
        out->EndElement();
    }
    out->EndElement();
}

bool PvpStatDishonorHistory::Read(const IXmlNode* node) {
    static constexpr StatName s_names[] = {Name("MatchId"),         Name("Reason"),          Name("Stacks"),
                                           Name("DishonorDuration"), Name("TimeoutDuration"), Name("Timestamp")};
    const IXmlNode* f[6];
    StatGather(PvpRecordElement(node, "DishonorHistory"), s_names, f);
    // The match id may be absent and is then all zero; only text that does not parse fails. The
    // reason below, in contrast, is required.
    if (!StatGuid(&MatchId, f[0]))
        return StatFail(10, 2, "Srv2PvpStat: invalid match id");
    Reason = PvpDishonorReasonFromStr(StatText(f[1]), 0);
    if (!Reason)
        return StatFail(10, 3, "Srv2PvpStat: missing or invalid reason");
    Stacks = StatU32(f[2]);
    DishonorDuration = StatDuration64(f[3]);
    TimeoutDuration = StatDuration64(f[4]);
    Timestamp = StatU64(f[5]);
    return true;
}

// ---- Games ----

bool PvpStatVara::Read(const IXmlNode* node) {
    static constexpr StatName s_names[] = {
        Name("VaraId"),     Name("MapId"),     Name("SeasonId"), Name("PointBreakdown"), Name("Scores"),
        Name("Date"),       Name("Duration"),  Name("Ladder"),   Name("LadderType"),     Name("Prediction"),
        Name("Profession"), Name("Rating"),    Name("RatingType"), Name("Result"),       Name("TeamColor")};
    const IXmlNode* f[15];
    const IXmlNode* e = PvpRecordElement(node, "Vara");
    StatGather(e, s_names, f);
    // The game id is the only required one: StatGuid accepts an absent child, so the zero test is
    // what rejects it. Map and season ids may be absent and then read as all zero.
    if (!StatGuid(&VaraId, f[0]) || StatGuidIsZero(VaraId))
        return StatFail(4, 4, "Srv2PvpStat: missing or invalid game id");
    if (!StatGuid(&MapId, f[1]))
        return StatFail(4, 5, "Srv2PvpStat: invalid map id");
    if (!StatGuid(&SeasonId, f[2]))
        return StatFail(4, 6, "Srv2PvpStat: invalid season id");
    static constexpr StatName s_points[] = {Name("ComeBackBonus"), Name("Points"), Name("WinStreakBonus")};
    const IXmlNode* p[3];
    // The points may sit in their own PointBreakdown element or directly in the record. If the
    // wrapper is absent, a Points child of the Vara element itself is used. Once the wrapper
    // exists, values beside it are ignored.
    StatGather(f[3] ? f[3] : e, s_points, p);
    PointBreakdown.ComeBackBonus = StatU32(p[0]);
    PointBreakdown.Points = StatU32(p[1]);
    PointBreakdown.WinStreakBonus = StatU32(p[2]);
    static constexpr StatName s_scores[] = {Name("Red"), Name("Blue"), Name("MaxScore")};
    const IXmlNode* sc[3];
    // Same fallback as for the points: the Scores element if there is one, otherwise the record
    // itself.
    StatGather(f[4] ? f[4] : e, s_scores, sc);
    Scores.Red = StatU32(sc[0]);
    Scores.Blue = StatU32(sc[1]);
    Scores.MaxScore = StatU32(sc[2]);
    Date = StatU64(f[5]);
    Duration = StatDuration(f[6]);
    Ladder = StatI32(f[7]);
    // This and the other named values below become 0 when missing or unknown; none of them makes
    // the record fail.
    LadderType = PvpLadderTypeFromStr(StatText(f[8]), 0);
    Prediction = StatDouble(f[9]);
    Profession = PvpProfessionFromStr(StatText(f[10]), 0);
    Rating = StatI32(f[11]);
    RatingType = PvpRatingTypeFromStr(StatText(f[12]), 0);
    Result = PvpVaraResultFromStr(StatText(f[13]), 0);
    TeamColor = PvpTeamColorFromStr(StatText(f[14]), 0);
    return true;
}

// ---- Ladders and ratings ----

bool PvpStatLadder::Read(const IXmlNode* node) {
    static constexpr StatName s_names[] = {Name("Type"),           Name("Points"),          Name("Elo"),
                                           Name("EloDecay"),       Name("EloDecayTime"),    Name("ConsecutiveWins"),
                                           Name("ConsecutiveLosses"), Name("Aggregate")};
    const IXmlNode* f[8];
    const IXmlNode* e = PvpRecordElement(node, "Ladder");
    StatGather(e, s_names, f);
    // A missing or unknown type gives 0 without an error. Such a ladder stays in the list in
    // memory, but Write leaves it out.
    Type = PvpLadderTypeFromStr(StatText(f[0]), 0);
    Points = StatI32(f[1]);
    // The service leaves the rating out until it moves from its start.
    Elo = StatText(f[2]) ? StatU32(f[2]) : 1337;
    EloDecay = StatU32(f[3]);
    EloDecayTime = StatU64(f[4]);
    ConsecutiveWins = StatU32(f[5]);
    ConsecutiveLosses = StatU32(f[6]);
    // Without an Aggregate child the counts are looked up directly in the Ladder element. The same
    // fallback serves ratings, professions and seasons.
    StatAggregateRead(&Aggregate, f[7] ? f[7] : e);
    return true;
}

void PvpStatLadder::Write(CXBuilderBase* out) const {
    if (!Type)
        return;
    out->BeginElement("Ladder");
    out->Element("Type", PvpLadderTypeToStr(Type));
    StatWriteInt(out, "Points", Points);
    // Written even when 0, since Read turns a missing Elo into 1337 and a true 0 would otherwise
    // come back as 1337.
    StatWriteU64(out, "Elo", Elo, false);
    StatWriteU64(out, "EloDecay", EloDecay);
    StatWriteU64(out, "EloDecayTime", EloDecayTime);
    StatWriteU64(out, "ConsecutiveWins", ConsecutiveWins);
    StatWriteU64(out, "ConsecutiveLosses", ConsecutiveLosses);
    Aggregate.Write(out);
    out->EndElement();
}

bool PvpStatRating::Read(const IXmlNode* node) {
    static constexpr StatName s_names[] = {Name("Type"), Name("Deviation"), Name("Value"), Name("Volatility"),
                                           Name("Aggregate")};
    const IXmlNode* f[5];
    const IXmlNode* e = PvpRecordElement(node, "Rating");
    StatGather(e, s_names, f);
    Type = PvpRatingTypeFromStr(StatText(f[0]), 0);
    Deviation = StatU32(f[1]);
    Value = StatU32(f[2]);
    Volatility = StatDouble(f[3]);
    StatAggregateRead(&Aggregate, f[4] ? f[4] : e);
    return true;
}

// The type and aggregate are written in every case; withValues only controls the three rating
// numbers. Those go out together or not at all, decided by Value: with Value 0 a nonzero Deviation
// is dropped, while with Value set a Deviation of 0 is still written.
void PvpStatRating::Write(CXBuilderBase* out, bool withValues) const {
    out->BeginElement("Rating");
    out->Element("Type", PvpRatingTypeToStr(Type));
    if (withValues && Value) {
        StatWriteU64(out, "Value", Value, false);
        StatWriteU64(out, "Deviation", Deviation, false);
        XmlWriteDouble(out, "Volatility", Volatility);
    }
    Aggregate.Write(out);
    out->EndElement();
}

// ---- Professions and seasons ----

bool PvpStatProfession::Read(const IXmlNode* node) {
    static constexpr StatName s_names[] = {Name("Type"), Name("Aggregate")};
    const IXmlNode* f[2];
    const IXmlNode* e = PvpRecordElement(node, "Profession");
    StatGather(e, s_names, f);
    Type = PvpProfessionFromStr(StatText(f[0]), 0);
    // Stricter than ladders and ratings, which accept type 0: an unknown profession fails the
    // record, and with it the list being read.
    if (!Type)
        return StatFail(4, 7, "Srv2PvpStat: invalid profession");
    StatAggregateRead(&Aggregate, f[1] ? f[1] : e);
    // Ratings and ladders are children of the profession element. The ladders are not read if the
    // ratings fail.
    return PvpStatRatingReadList(&Ratings, e) && PvpStatLadderReadList(&Ladders, e);
}

// A profession of type 0 is skipped with everything below it. withValues is handed down to the
// ratings and affects nothing else.
void PvpStatProfession::Write(CXBuilderBase* out, bool withValues) const {
    if (!Type)
        return;
    out->BeginElement("Profession");
    out->Element("Type", PvpProfessionToStr(Type));
    Aggregate.Write(out);
    PvpStatRatingWriteList(Ratings, out, withValues);
    PvpStatLadderWriteList(Ladders, out);
    out->EndElement();
}

// Fields are stored as they are read, so a false return leaves the season partly filled.
bool PvpStatSeason::Read(const IXmlNode* node) {
    static constexpr StatName s_names[] = {Name("Date"), Name("SeasonId"), Name("Aggregate")};
    const IXmlNode* f[3];
    const IXmlNode* e = PvpRecordElement(node, "Season");
    StatGather(e, s_names, f);
    Date = StatU64(f[0]);
    if (!PvpStatLadderReadList(&Ladders, e))
        return false;
    // The id is required because PvpStatSeasons uses it as the key of its dictionary.
    if (!StatGuid(&SeasonId, f[1]) || StatGuidIsZero(SeasonId))
        return StatFail(4, 8, "Srv2PvpStat: missing or invalid season id");
    if (!PvpStatProfessionReadList(&Professions, e))
        return false;
    StatAggregateRead(&Aggregate, f[2] ? f[2] : e);
    return true;
}

void PvpStatSeason::Write(CXBuilderBase* out) const {
    out->BeginElement("Season");
    StatWriteU64(out, "Date", Date);
    PvpStatLadderWriteList(Ladders, out);
    PvpStatProfessionWriteList(Professions, out);
    if (!StatGuidIsZero(SeasonId))
        out->ElementGuid("SeasonId", SeasonId);
    Aggregate.Write(out);
    out->EndElement();
}

// Adds to the seasons already held and does not clear them first, unlike the list readers. On
// failure, the seasons read before the bad one stay in.
bool PvpStatSeasons::Read(const IXmlNode* node) {
    for (const IXmlNode* child = XmlChildIterFirst(node, "Season"); child; child = XmlChildIterNext(child, "Season")) {
        PvpStatSeason season;
        if (!season.Read(child))
            return false;
        // Copied out before the move: the key must not refer to a member of the object being moved
        // from in the same call.
        const Guid id = season.SeasonId;
        seasons.Add(id, static_cast<PvpStatSeason&&>(season));
    }
    return true;
}

void PvpStatSeasons::Write(CXBuilderBase* out) const {
    // The cast only serves to iterate over the dictionary. Nothing is changed, as the loop calls
    // just the const Write; keep it that way.
    for (const auto& entry : const_cast<TDictionary<Guid, PvpStatSeason>&>(seasons))
        entry.value.Write(out);
}

// ---- Lists ----

bool PvpStatDishonorHistoryReadList(PvpStatDishonorHistoryList* list, const IXmlNode* node) {
    // The list readers here only choose the element name and record type. Clearing the list and
    // stopping at the first bad record come from StatReadList.
    return StatReadList(list, node, "DishonorHistory",
                        [](PvpStatDishonorHistory& h, const IXmlNode* c) { return h.Read(c); });
}
bool PvpStatVaraReadList(PvpStatVaraList* list, const IXmlNode* node) {
    return StatReadList(list, node, "Vara", [](PvpStatVara& v, const IXmlNode* c) { return v.Read(c); });
}
bool PvpStatLadderReadList(PvpStatLadderList* list, const IXmlNode* node) {
    return StatReadList(list, node, "Ladder", [](PvpStatLadder& l, const IXmlNode* c) { return l.Read(c); });
}
bool PvpStatRatingReadList(PvpStatRatingList* list, const IXmlNode* node) {
    return StatReadList(list, node, "Rating", [](PvpStatRating& r, const IXmlNode* c) { return r.Read(c); });
}
bool PvpStatProfessionReadList(PvpStatProfessionList* list, const IXmlNode* node) {
    return StatReadList(list, node, "Profession", [](PvpStatProfession& p, const IXmlNode* c) { return p.Read(c); });
}

void PvpStatRatingWriteList(const PvpStatRatingList& list, CXBuilderBase* out, bool withValues) {
    for (const PvpStatRating& rating : list)
        rating.Write(out, withValues);
}
// Always includes the rating numbers. A caller that wants them left out has to call Write on each
// profession with false.
void PvpStatProfessionWriteList(const PvpStatProfessionList& list, CXBuilderBase* out) {
    for (const PvpStatProfession& profession : list)
        profession.Write(out, true);
}
// Ladders of type 0 write nothing, so the output can hold fewer elements than the list.
void PvpStatLadderWriteList(const PvpStatLadderList& list, CXBuilderBase* out) {
    for (const PvpStatLadder& ladder : list)
        ladder.Write(out);
}

// ---- Finders ----

const PvpStatDishonorHistory* PvpStatDishonorHistoryFind(const PvpStatDishonorHistoryList& list, const Guid& matchId,
                                                         uint32_t reason) {
    // Both keys must match, so entries for one game with different reasons stay distinct. The
    // first match wins.
    for (const PvpStatDishonorHistory& entry : list) {
        if (entry.Reason == reason && !std::memcmp(&entry.MatchId, &matchId, sizeof matchId))
            return &entry;
    }
    return nullptr;
}

// Returns a pointer into the caller's list, not a copy, so it must not be kept once the list
// changes or goes away. Null means no ladder of that type.
const PvpStatLadder* PvpStatLadderFind(const PvpStatLadderList& ladders, uint32_t type) {
    for (const PvpStatLadder& ladder : ladders) {
        if (ladder.Type == type)
            return &ladder;
    }
    return nullptr;
}

// Same rules as the ladder finder: first match, null when there is none, and the result lives only
// as long as the list entry.
const PvpStatRating* PvpStatRatingFind(const PvpStatRatingList& ratings, uint32_t type) {
    for (const PvpStatRating& rating : ratings) {
        if (rating.Type == type)
            return &rating;
    }
    return nullptr;
}
