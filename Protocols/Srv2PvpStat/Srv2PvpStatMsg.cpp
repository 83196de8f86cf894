// The packed message forms of the statistics records. Their memory comes
// zeroed from the caller's temporary heap; lists are a count byte and a
// reference to the elements.

#include "Protocols/Srv2PvpStat/Srv2PvpStat.h"

#include "Core/Basics/DataCheck.h"
#include "Services/StsInetError/StsInetError.h"
#include "Services/TempHeap/TempHeap.h"

#include <cstring>

namespace {

// Guid fields of the packed messages are read as copies: a reference to one
// may be misaligned.
Guid StatMsgGuid(Guid guid) { return guid; }

bool StatMsgGuidIsZero(Guid guid) {
    static constexpr Guid zero{};
    return std::memcmp(&guid, &zero, sizeof zero) == 0;
}

template <class T>
T* StatMsgAlloc(CTempHeap* heap, unsigned count) {
    return count ? static_cast<T*>(heap->AllocZero(sizeof(T) * count)) : nullptr;
}

// The count a list form can carry; longer lists are cut.
unsigned StatMsgCount(unsigned count, const char* what) {
    if (count <= PVPSTAT_MSG_LIST_MAX)
        return count;
    DataCheckFailed(__FILE__, __LINE__, "statistics: %s list of %u cut to 255", what, count);
    return PVPSTAT_MSG_LIST_MAX;
}

template <class T, class M, class F>
void StatListToMsg(const TArray<T>& list, PvpStatListMsg<M>* msg, CTempHeap* heap, const char* what, F toMsg) {
    const unsigned count = StatMsgCount(list.Count(), what);
    msg->count = uint8_t(count);
    msg->items = StatMsgAlloc<M>(heap, count);
    for (unsigned i = 0; i < count; ++i)
        toMsg(list[i], &msg->items[i]);
}

template <class T, class M, class F>
bool StatListFromMsg(TArray<T>* list, const PvpStatListMsg<M>& msg, F fromMsg) {
    list->Clear();
    const unsigned count = msg.count;
    M* items = msg.items;
    DATA_CHECK(!count || items, false, "statistics: %u elements without a reference", count);
    for (unsigned i = 0; i < count; ++i) {
        M item;
        std::memcpy(&item, &items[i], sizeof item);
        if (!fromMsg(list->New(), item))
            return false;
    }
    return true;
}

}  // namespace

void PvpStatAggregate::ToMsg(PvpStatAggregateMsg* msg, CTempHeap*) const {
    *msg = {Buys, Desertions, Forfeits, Losses, Wins, Timestamp};
}

bool PvpStatAggregate::FromMsg(const PvpStatAggregateMsg& msg) {
    Buys = msg.Buys;
    Desertions = msg.Desertions;
    Forfeits = msg.Forfeits;
    Losses = msg.Losses;
    Wins = msg.Wins;
    Timestamp = msg.Timestamp;
    return true;
}

void PvpStatDishonor::ToMsg(PvpStatDishonorMsg* msg, CTempHeap*) const {
    *msg = {Stacks, DishonorDuration, TimeoutDuration, Timestamp};
}

bool PvpStatDishonor::FromMsg(const PvpStatDishonorMsg& msg) {
    Stacks = msg.Stacks;
    DishonorDuration = msg.DishonorDuration;
    TimeoutDuration = msg.TimeoutDuration;
    Timestamp = msg.Timestamp;
    return true;
}

void PvpStatDishonorConfig::ToMsg(PvpStatDishonorConfigMsg* msg, CTempHeap* heap) const {
    msg->Enabled = Enabled ? 1 : 0;
    msg->StackDuration = StackDuration;
    msg->TimeoutDuration = TimeoutDuration;
    msg->TimeoutExponent = float(TimeoutExponent);
    msg->TimeoutRound = TimeoutRound;
    StatListToMsg(Penalties, &msg->Penalties, heap, "penalty",
                  [](const PvpStatDishonorPenalty& p, PvpStatDishonorPenaltyMsg* m) {
                      *m = {uint8_t(p.Reason), p.Stacks};
                  });
}

bool PvpStatDishonorConfig::FromMsg(const PvpStatDishonorConfigMsg& msg) {
    Enabled = msg.Enabled != 0;
    StackDuration = msg.StackDuration;
    TimeoutDuration = msg.TimeoutDuration;
    TimeoutExponent = msg.TimeoutExponent;
    TimeoutRound = msg.TimeoutRound;
    return StatListFromMsg(&Penalties, msg.Penalties,
                           [](PvpStatDishonorPenalty& p, const PvpStatDishonorPenaltyMsg& m) {
                               p.Reason = m.Reason;
                               p.Stacks = m.Stacks;
                               return true;
                           });
}

void PvpStatDishonorHistoryToMsg(const PvpStatDishonorHistoryList& list,
                                 PvpStatListMsg<PvpStatDishonorHistoryMsg>* msg, CTempHeap* heap) {
    StatListToMsg(list, msg, heap, "dishonor history",
                  [](const PvpStatDishonorHistory& h, PvpStatDishonorHistoryMsg* m) {
                      *m = {h.MatchId, uint8_t(h.Reason), h.Stacks, h.DishonorDuration, h.TimeoutDuration,
                            h.Timestamp};
                  });
}

bool PvpStatDishonorHistoryFromMsg(PvpStatDishonorHistoryList* list,
                                   const PvpStatListMsg<PvpStatDishonorHistoryMsg>& msg) {
    return StatListFromMsg(list, msg, [](PvpStatDishonorHistory& h, const PvpStatDishonorHistoryMsg& m) {
        h.MatchId = StatMsgGuid(m.MatchId);
        h.Reason = m.Reason;
        h.Stacks = m.Stacks;
        h.DishonorDuration = m.DishonorDuration;
        h.TimeoutDuration = m.TimeoutDuration;
        h.Timestamp = m.Timestamp;
        return true;
    });
}

void PvpStatVara::ToMsg(PvpStatVaraMsg* msg, CTempHeap* heap) const {
    std::memset(msg, 0, sizeof *msg);
    // A game without id stays all zero: the reader refuses it.
    if (StatMsgGuidIsZero(VaraId))
        return;
    msg->VaraId = VaraId;
    msg->Date = Date;
    msg->Duration = Duration;
    msg->Ladder = Ladder;
    msg->MapId = MapId;
    msg->Prediction = float(Prediction);
    msg->Profession = uint8_t(Profession);
    msg->RatingType = uint8_t(RatingType);
    msg->Result = uint8_t(Result);
    PvpStatPointsMsg* points = StatMsgAlloc<PvpStatPointsMsg>(heap, 1);
    *points = {PointBreakdown.ComeBackBonus, PointBreakdown.Points};
    msg->Points = points;
    msg->SeasonId = SeasonId;
    msg->TeamColor = uint8_t(TeamColor);
}

bool PvpStatVara::FromMsg(const PvpStatVaraMsg& msg) {
    if (StatMsgGuidIsZero(msg.VaraId)) {
        StsErrorSetLast(StsError(4, 0, 20, "Srv2PvpStat: missing or invalid game id"), nullptr);
        return false;
    }
    VaraId = StatMsgGuid(msg.VaraId);
    Date = msg.Date;
    Duration = msg.Duration;
    Ladder = msg.Ladder;
    MapId = StatMsgGuid(msg.MapId);
    Prediction = msg.Prediction;
    Profession = msg.Profession;
    RatingType = msg.RatingType;
    Result = msg.Result;
    if (const PvpStatPointsMsg* points = msg.Points) {
        PointBreakdown.ComeBackBonus = points->ComeBackBonus;
        PointBreakdown.Points = points->Points;
    }
    SeasonId = StatMsgGuid(msg.SeasonId);
    TeamColor = msg.TeamColor;
    return true;
}

void PvpStatVaraListToMsg(const PvpStatVaraList& list, PvpStatListMsg<PvpStatVaraMsg>* msg, CTempHeap* heap) {
    StatListToMsg(list, msg, heap, "game",
                  [heap](const PvpStatVara& v, PvpStatVaraMsg* m) { v.ToMsg(m, heap); });
}

bool PvpStatVaraListFromMsg(PvpStatVaraList* list, const PvpStatListMsg<PvpStatVaraMsg>& msg) {
    return StatListFromMsg(list, msg, [](PvpStatVara& v, const PvpStatVaraMsg& m) { return v.FromMsg(m); });
}

void PvpStatLadder::ToMsg(PvpStatLadderMsg* msg, CTempHeap* heap) const {
    Aggregate.ToMsg(&msg->Aggregate, heap);
    msg->Type = uint8_t(Type);
    msg->Points = Points;
    msg->Elo = Elo;
    msg->EloDecay = EloDecay;
    msg->EloDecayTime = EloDecayTime;
    msg->ConsecutiveWins = ConsecutiveWins;
    msg->ConsecutiveLosses = ConsecutiveLosses;
}

bool PvpStatLadder::FromMsg(const PvpStatLadderMsg& msg) {
    Aggregate.FromMsg(msg.Aggregate);
    Type = msg.Type;
    Points = msg.Points;
    Elo = msg.Elo;
    EloDecay = msg.EloDecay;
    EloDecayTime = msg.EloDecayTime;
    ConsecutiveWins = msg.ConsecutiveWins;
    ConsecutiveLosses = msg.ConsecutiveLosses;
    return true;
}

void PvpStatRatingListToMsg(const PvpStatRatingList& list, PvpStatListMsg<PvpStatRatingMsg>* msg, CTempHeap* heap) {
    StatListToMsg(list, msg, heap, "rating", [heap](const PvpStatRating& r, PvpStatRatingMsg* m) {
        r.Aggregate.ToMsg(&m->Aggregate, heap);
        m->Deviation = r.Deviation;
        m->Type = uint8_t(r.Type);
        m->Value = r.Value;
        m->Volatility = float(r.Volatility);
    });
}

bool PvpStatRatingListFromMsg(PvpStatRatingList* list, const PvpStatListMsg<PvpStatRatingMsg>& msg) {
    return StatListFromMsg(list, msg, [](PvpStatRating& r, const PvpStatRatingMsg& m) {
        r.Aggregate.FromMsg(m.Aggregate);
        r.Deviation = m.Deviation;
        r.Type = m.Type;
        r.Value = m.Value;
        r.Volatility = m.Volatility;
        return true;
    });
}

void PvpStatProfession::ToMsg(PvpStatProfessionMsg* msg, CTempHeap* heap) const {
    Aggregate.ToMsg(&msg->Aggregate, heap);
    msg->Type = uint8_t(Type);
    msg->Ratings = nullptr;
    if (Ratings.Count()) {
        auto* head = StatMsgAlloc<PvpStatListMsg<PvpStatRatingMsg>>(heap, 1);
        PvpStatRatingListToMsg(Ratings, head, heap);
        msg->Ratings = head;
    }
}

bool PvpStatProfession::FromMsg(const PvpStatProfessionMsg& msg) {
    Aggregate.FromMsg(msg.Aggregate);
    Type = msg.Type;
    Ladders.Clear();
    if (const PvpStatListMsg<PvpStatRatingMsg>* head = msg.Ratings) {
        PvpStatListMsg<PvpStatRatingMsg> copy;
        std::memcpy(&copy, head, sizeof copy);
        return PvpStatRatingListFromMsg(&Ratings, copy);
    }
    Ratings.Clear();
    return true;
}

void PvpStatProfessionListToMsg(const PvpStatProfessionList& list, PvpStatListMsg<PvpStatProfessionMsg>* msg,
                                CTempHeap* heap) {
    StatListToMsg(list, msg, heap, "profession",
                  [heap](const PvpStatProfession& p, PvpStatProfessionMsg* m) { p.ToMsg(m, heap); });
}

bool PvpStatProfessionListFromMsg(PvpStatProfessionList* list, const PvpStatListMsg<PvpStatProfessionMsg>& msg) {
    return StatListFromMsg(list, msg,
                           [](PvpStatProfession& p, const PvpStatProfessionMsg& m) { return p.FromMsg(m); });
}

void PvpStatSeason::ToMsg(PvpStatSeasonMsg* msg, CTempHeap* heap) const {
    Aggregate.ToMsg(&msg->Aggregate, heap);
    msg->SeasonId = SeasonId;
    msg->Ladder = nullptr;
    if (Ladders.Count()) {
        PvpStatLadderMsg* ladder = StatMsgAlloc<PvpStatLadderMsg>(heap, 1);
        Ladders[0].ToMsg(ladder, heap);
        msg->Ladder = ladder;
    }
}

bool PvpStatSeason::FromMsg(const PvpStatSeasonMsg& msg) {
    Aggregate.FromMsg(msg.Aggregate);
    SeasonId = StatMsgGuid(msg.SeasonId);
    Ladders.Clear();
    Professions.Clear();
    Date = 0;
    if (const PvpStatLadderMsg* ladder = msg.Ladder) {
        PvpStatLadderMsg copy;
        std::memcpy(&copy, ladder, sizeof copy);
        return Ladders.New().FromMsg(copy);
    }
    return true;
}

void PvpStatSeasons::ToMsg(PvpStatListMsg<PvpStatSeasonMsg>* msg, CTempHeap* heap) const {
    auto& table = const_cast<TDictionary<Guid, PvpStatSeason>&>(seasons);
    const unsigned count = StatMsgCount(table.Count(), "season");
    msg->count = uint8_t(count);
    msg->items = StatMsgAlloc<PvpStatSeasonMsg>(heap, count);
    unsigned i = 0;
    for (const auto& entry : table) {
        if (i == count)
            break;
        entry.value.ToMsg(&msg->items[i++], heap);
    }
}

bool PvpStatSeasons::FromMsg(const PvpStatListMsg<PvpStatSeasonMsg>& msg) {
    seasons.Clear();
    const unsigned count = msg.count;
    PvpStatSeasonMsg* items = msg.items;
    DATA_CHECK(!count || items, false, "statistics: %u seasons without a reference", count);
    for (unsigned i = 0; i < count; ++i) {
        PvpStatSeasonMsg item;
        std::memcpy(&item, &items[i], sizeof item);
        PvpStatSeason season;
        if (!season.FromMsg(item))
            return false;
        const Guid id = season.SeasonId;
        seasons.Add(id, static_cast<PvpStatSeason&&>(season));
    }
    return true;
}
