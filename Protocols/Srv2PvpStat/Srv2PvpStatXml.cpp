// The XML form of the statistics records.

#include "Protocols/Srv2PvpStat/Srv2PvpStat.h"

#include "Services/Pvp/PvpUtil.h"
#include "Services/RapidXml/XBuilder.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsInetError/StsInetError.h"

#include <cstring>

namespace {

bool StatFail(uint32_t code, uint32_t line, const char* message) {
    StsErrorSetLast(StsError(code, 0, line, message), nullptr);
    return false;
}

bool StatGuidIsZero(const Guid& guid) {
    static constexpr Guid zero{};
    return std::memcmp(&guid, &zero, sizeof zero) == 0;
}

uint32_t StatU32(const IXmlNode* node, const char* name) {
    const char* text = XmlGetChildText(node, name);
    return text ? StrToUnsigned(text, nullptr, 10) : 0;
}

uint64_t StatU64(const IXmlNode* node, const char* name) {
    const char* text = XmlGetChildText(node, name);
    return text ? StrToUnsigned64(text, nullptr, 10) : 0;
}

void StatWriteU64(CXBuilderBase* out, const char* name, uint64_t value, bool onlyNonZero = true) {
    if (onlyNonZero && !value)
        return;
    char text[24];
    StrFromUnsigned(static_cast<unsigned long long>(value), text, sizeof text);
    out->Element(name, text);
}

void StatWriteInt(CXBuilderBase* out, const char* name, int32_t value, bool onlyNonZero = true) {
    if (onlyNonZero && !value)
        return;
    out->ElementInt(name, value);
}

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
    const IXmlNode* e = PvpRecordElement(node, "Aggregate");
    Buys = StatU32(e, "Buys");
    Desertions = StatU32(e, "Desertions");
    Forfeits = StatU32(e, "Forfeits");
    Losses = StatU32(e, "Losses");
    Wins = StatU32(e, "Wins");
    Timestamp = StatU64(e, "Timestamp");
    return true;
}

void PvpStatAggregate::Write(CXBuilderBase* out) const {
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
    const IXmlNode* e = PvpRecordElement(node, "Dishonor");
    Stacks = StatU32(e, "Stacks");
    DishonorDuration = XmlGetChildDuration64(e, "DishonorDuration", STR_ALL, 0);
    TimeoutDuration = XmlGetChildDuration64(e, "TimeoutDuration", STR_ALL, 0);
    Timestamp = StatU64(e, "Timestamp");
    return true;
}

void PvpStatDishonor::Write(CXBuilderBase* out) const {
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

bool PvpStatDishonorConfig::Read(const IXmlNode* node) {
    const IXmlNode* e = PvpRecordElement(node, "DishonorConfig");
    const bool penaltiesRead = StatReadList(&Penalties, e, "Penalty", [](PvpStatDishonorPenalty& p, const IXmlNode* c) {
        p.Reason = PvpDishonorReasonFromStr(XmlGetChildText(c, "Reason"), 0);
        if (!p.Reason)
            return StatFail(4, 1, "Srv2PvpStat: missing or invalid reason");
        p.Stacks = StatU32(c, "Stacks");
        return true;
    });
    if (!penaltiesRead)
        return false;
    Enabled = e && e->FindChild("Enabled");
    StackDuration = XmlGetChildDuration(e, "StackDuration", STR_ALL, 0);
    TimeoutDuration = XmlGetChildDuration(e, "TimeoutDuration", STR_ALL, 0);
    TimeoutExponent = XmlGetChildDouble(e, "TimeoutExponent", STR_ALL, 0);
    TimeoutRound = XmlGetChildDuration(e, "TimeoutRound", STR_ALL, 0);
    return true;
}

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
        StatWriteU64(out, "Stacks", penalty.Stacks, false);
        out->EndElement();
    }
    out->EndElement();
}

bool PvpStatDishonorHistory::Read(const IXmlNode* node) {
    const IXmlNode* e = PvpRecordElement(node, "DishonorHistory");
    if (!XmlGetChildGuid(&MatchId, e, "MatchId"))
        return StatFail(10, 2, "Srv2PvpStat: invalid match id");
    Reason = PvpDishonorReasonFromStr(XmlGetChildText(e, "Reason"), 0);
    if (!Reason)
        return StatFail(10, 3, "Srv2PvpStat: missing or invalid reason");
    Stacks = StatU32(e, "Stacks");
    DishonorDuration = XmlGetChildDuration64(e, "DishonorDuration", STR_ALL, 0);
    TimeoutDuration = XmlGetChildDuration64(e, "TimeoutDuration", STR_ALL, 0);
    Timestamp = StatU64(e, "Timestamp");
    return true;
}

// ---- Games ----

bool PvpStatVara::Read(const IXmlNode* node) {
    const IXmlNode* e = PvpRecordElement(node, "Vara");
    if (!XmlGetChildGuid(&VaraId, e, "VaraId") || StatGuidIsZero(VaraId))
        return StatFail(4, 4, "Srv2PvpStat: missing or invalid game id");
    if (!XmlGetChildGuid(&MapId, e, "MapId"))
        return StatFail(4, 5, "Srv2PvpStat: invalid map id");
    if (!XmlGetChildGuid(&SeasonId, e, "SeasonId"))
        return StatFail(4, 6, "Srv2PvpStat: invalid season id");
    const IXmlNode* points = PvpRecordElement(e, "PointBreakdown");
    PointBreakdown.ComeBackBonus = StatU32(points, "ComeBackBonus");
    PointBreakdown.Points = StatU32(points, "Points");
    PointBreakdown.WinStreakBonus = StatU32(points, "WinStreakBonus");
    const IXmlNode* scores = PvpRecordElement(e, "Scores");
    Scores.Red = StatU32(scores, "Red");
    Scores.Blue = StatU32(scores, "Blue");
    Scores.MaxScore = StatU32(scores, "MaxScore");
    Date = StatU64(e, "Date");
    Duration = XmlGetChildDuration(e, "Duration", STR_ALL, 0);
    Ladder = XmlGetChildInt(e, "Ladder");
    LadderType = PvpLadderTypeFromStr(XmlGetChildText(e, "LadderType"), 0);
    Prediction = XmlGetChildDouble(e, "Prediction", STR_ALL, 0);
    Profession = PvpProfessionFromStr(XmlGetChildText(e, "Profession"), 0);
    Rating = XmlGetChildInt(e, "Rating");
    RatingType = PvpRatingTypeFromStr(XmlGetChildText(e, "RatingType"), 0);
    Result = PvpVaraResultFromStr(XmlGetChildText(e, "Result"), 0);
    TeamColor = PvpTeamColorFromStr(XmlGetChildText(e, "TeamColor"), 0);
    return true;
}

// ---- Ladders and ratings ----

bool PvpStatLadder::Read(const IXmlNode* node) {
    const IXmlNode* e = PvpRecordElement(node, "Ladder");
    Type = PvpLadderTypeFromStr(XmlGetChildText(e, "Type"), 0);
    Points = XmlGetChildInt(e, "Points");
    const char* elo = XmlGetChildText(e, "Elo");
    // The service leaves the rating out until it moves from its start.
    Elo = elo ? StrToUnsigned(elo, nullptr, 10) : 1337;
    EloDecay = StatU32(e, "EloDecay");
    EloDecayTime = StatU64(e, "EloDecayTime");
    ConsecutiveWins = StatU32(e, "ConsecutiveWins");
    ConsecutiveLosses = StatU32(e, "ConsecutiveLosses");
    return Aggregate.Read(e);
}

void PvpStatLadder::Write(CXBuilderBase* out) const {
    if (!Type)
        return;
    out->BeginElement("Ladder");
    out->Element("Type", PvpLadderTypeToStr(Type));
    StatWriteInt(out, "Points", Points);
    StatWriteU64(out, "Elo", Elo, false);
    StatWriteU64(out, "EloDecay", EloDecay);
    StatWriteU64(out, "EloDecayTime", EloDecayTime);
    StatWriteU64(out, "ConsecutiveWins", ConsecutiveWins);
    StatWriteU64(out, "ConsecutiveLosses", ConsecutiveLosses);
    Aggregate.Write(out);
    out->EndElement();
}

bool PvpStatRating::Read(const IXmlNode* node) {
    const IXmlNode* e = PvpRecordElement(node, "Rating");
    Type = PvpRatingTypeFromStr(XmlGetChildText(e, "Type"), 0);
    Deviation = StatU32(e, "Deviation");
    Value = StatU32(e, "Value");
    Volatility = XmlGetChildDouble(e, "Volatility", STR_ALL, 0);
    return Aggregate.Read(e);
}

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
    const IXmlNode* e = PvpRecordElement(node, "Profession");
    Type = PvpProfessionFromStr(XmlGetChildText(e, "Type"), 0);
    if (!Type)
        return StatFail(4, 7, "Srv2PvpStat: invalid profession");
    return Aggregate.Read(e) && PvpStatRatingReadList(&Ratings, e) && PvpStatLadderReadList(&Ladders, e);
}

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

bool PvpStatSeason::Read(const IXmlNode* node) {
    const IXmlNode* e = PvpRecordElement(node, "Season");
    Date = StatU64(e, "Date");
    if (!PvpStatLadderReadList(&Ladders, e))
        return false;
    if (!XmlGetChildGuid(&SeasonId, e, "SeasonId") || StatGuidIsZero(SeasonId))
        return StatFail(4, 8, "Srv2PvpStat: missing or invalid season id");
    return PvpStatProfessionReadList(&Professions, e) && Aggregate.Read(e);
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

bool PvpStatSeasons::Read(const IXmlNode* node) {
    for (const IXmlNode* child = XmlChildIterFirst(node, "Season"); child; child = XmlChildIterNext(child, "Season")) {
        PvpStatSeason season;
        if (!season.Read(child))
            return false;
        const Guid id = season.SeasonId;
        seasons.Add(id, static_cast<PvpStatSeason&&>(season));
    }
    return true;
}

void PvpStatSeasons::Write(CXBuilderBase* out) const {
    for (const auto& entry : const_cast<TDictionary<Guid, PvpStatSeason>&>(seasons))
        entry.value.Write(out);
}

// ---- Lists ----

bool PvpStatDishonorHistoryReadList(PvpStatDishonorHistoryList* list, const IXmlNode* node) {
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
void PvpStatProfessionWriteList(const PvpStatProfessionList& list, CXBuilderBase* out) {
    for (const PvpStatProfession& profession : list)
        profession.Write(out, true);
}
void PvpStatLadderWriteList(const PvpStatLadderList& list, CXBuilderBase* out) {
    for (const PvpStatLadder& ladder : list)
        ladder.Write(out);
}

// ---- Finders ----

const PvpStatDishonorHistory* PvpStatDishonorHistoryFind(const PvpStatDishonorHistoryList& list, const Guid& matchId,
                                                         uint32_t reason) {
    for (const PvpStatDishonorHistory& entry : list) {
        if (entry.Reason == reason && !std::memcmp(&entry.MatchId, &matchId, sizeof matchId))
            return &entry;
    }
    return nullptr;
}

const PvpStatLadder* PvpStatLadderFind(const PvpStatLadderList& ladders, uint32_t type) {
    for (const PvpStatLadder& ladder : ladders) {
        if (ladder.Type == type)
            return &ladder;
    }
    return nullptr;
}

const PvpStatRating* PvpStatRatingFind(const PvpStatRatingList& ratings, uint32_t type) {
    for (const PvpStatRating& rating : ratings) {
        if (rating.Type == type)
            return &rating;
    }
    return nullptr;
}
