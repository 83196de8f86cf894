#pragma once
// The client side of the platform's PvP statistics service: the query
// requests by character and by guild team, and the records of the replies
// (win and loss counts, ladders, ratings, seasons, professions, recent games,
// dishonor) with their XML form, their packed message form, the dishonor
// arithmetic and the finders.
//
// XML: a reader takes the node's child of its record's name, or the node
// itself; missing children give 0. Durations are in PvpDurationFormat text,
// times are 100-ns counts in plain decimal. Failures set the thread's last
// StsError (server 0, module 0) and return false; what was read stays.

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"

#include <cstdint>

class CInetMsgOut;
class CTempHeap;
class CXBuilderBase;
class IXmlNode;
struct GuildTeamId;

// ---- Requests ----

enum : uint32_t {
    SRV2PVPSTAT_PART_AGGREGATE = 0x0001,
    SRV2PVPSTAT_PART_CHARACTER = 0x0002,
    SRV2PVPSTAT_PART_DISHONOR = 0x0004,
    SRV2PVPSTAT_PART_DISHONOR_HISTORY = 0x0008,
    SRV2PVPSTAT_PART_DISHONOR_CONFIG = 0x0010,
    SRV2PVPSTAT_PART_VARA = 0x0020,
    SRV2PVPSTAT_PART_LADDER = 0x0040,
    SRV2PVPSTAT_PART_PROFESSION = 0x0080,
    SRV2PVPSTAT_PART_RATING = 0x0100,
    SRV2PVPSTAT_PART_TEAM_MEMBERS = 0x0200,
    SRV2PVPSTAT_PART_TEAM_NAME = 0x0400,
    SRV2PVPSTAT_PART_SEASON = 0x0800,
    SRV2PVPSTAT_PART_SEASON_CONFIG = 0x1000,
};

constexpr uint32_t SRV2PVPSTAT_COMMAND_QUERY = 5;
constexpr uint32_t SRV2PVPSTAT_COMMAND_TEAM_QUERY = 27;
constexpr uint32_t SRV2PVPSTAT_COMMANDS = 40;  // ids 1 to 39
constexpr uint32_t DATACENTER_FIRST = 1;
constexpr uint32_t DATACENTER_MAX = 63;

// The flag's element name, "Invalid" for anything but one flag.
const char* Srv2PvpStatPartName(uint32_t flag);
// The command's name, "Invalid" for an id without one.
const char* Srv2PvpStatCommandName(uint32_t command);
// Starts the request: "PvpStat" for datacenter 63, else "Vara.vl2cn.PvpStat.<dc>".
void Srv2PvpStatMsgBegin(CInetMsgOut* msg, uint32_t command, uint32_t datacenter);
// The header "t" with "$" and the text.
void Srv2PvpStatWriteTargetHeader(CInetMsgOut* msg, const char* text);
// Query: a "Request" body with one empty element per part; the message is finished.
void Srv2PvpStatRequestQuery(CInetMsgOut* msg, uint32_t parts, uint32_t datacenter);
// TeamQuery: the same body, the team as the target.
void Srv2PvpStatRequestTeamQuery(CInetMsgOut* msg, const GuildTeamId& team, uint32_t parts, uint32_t datacenter);

// ---- Message forms: packed little-endian, references as native pointers ----

#pragma pack(push, 1)
template <class T>
struct PvpStatListMsg {
    uint8_t count;
    T* items;  // count elements back to back; null when count is 0
};
struct PvpStatAggregateMsg {
    uint32_t Buys, Desertions, Forfeits, Losses, Wins;
    uint64_t Timestamp;
};
struct PvpStatDishonorMsg {
    uint32_t Stacks;
    uint64_t DishonorDuration, TimeoutDuration, Timestamp;
};
struct PvpStatDishonorPenaltyMsg {
    uint8_t Reason;
    uint32_t Stacks;
};
struct PvpStatDishonorConfigMsg {
    uint8_t Enabled;
    uint32_t StackDuration, TimeoutDuration;
    float TimeoutExponent;
    uint32_t TimeoutRound;
    PvpStatListMsg<PvpStatDishonorPenaltyMsg> Penalties;
};
struct PvpStatDishonorHistoryMsg {
    Guid MatchId;
    uint8_t Reason;
    uint32_t Stacks;
    uint64_t DishonorDuration, TimeoutDuration, Timestamp;
};
struct PvpStatPointsMsg {
    uint32_t ComeBackBonus, Points;
};
struct PvpStatVaraMsg {
    Guid VaraId;
    uint64_t Date;
    uint32_t Duration;
    int32_t Ladder;
    Guid MapId;
    float Prediction;
    uint8_t Profession, RatingType, Result;
    PvpStatPointsMsg* Points;
    Guid SeasonId;
    uint8_t TeamColor;
};
struct PvpStatLadderMsg {
    PvpStatAggregateMsg Aggregate;
    uint8_t Type;
    int32_t Points;
    uint32_t Elo, EloDecay;
    uint64_t EloDecayTime;
    uint32_t ConsecutiveWins, ConsecutiveLosses;
};
struct PvpStatRatingMsg {
    PvpStatAggregateMsg Aggregate;
    uint32_t Deviation;
    uint8_t Type;
    uint32_t Value;
    float Volatility;
};
struct PvpStatProfessionMsg {
    PvpStatAggregateMsg Aggregate;
    uint8_t Type;
    PvpStatListMsg<PvpStatRatingMsg>* Ratings;  // null when there are none
};
struct PvpStatSeasonMsg {
    PvpStatAggregateMsg Aggregate;
    Guid SeasonId;
    PvpStatLadderMsg* Ladder;  // the first ladder; null when none
};
#pragma pack(pop)
static_assert(sizeof(PvpStatAggregateMsg) == 28 && sizeof(PvpStatDishonorMsg) == 28);
static_assert(sizeof(PvpStatDishonorPenaltyMsg) == 5 && sizeof(PvpStatDishonorHistoryMsg) == 45);
static_assert(sizeof(PvpStatLadderMsg) == 57 && sizeof(PvpStatRatingMsg) == 41);
static_assert(sizeof(PvpStatDishonorConfigMsg) == 18 + sizeof(void*));
static_assert(sizeof(PvpStatVaraMsg) == 72 + sizeof(void*));
static_assert(sizeof(PvpStatProfessionMsg) == 29 + sizeof(void*));
static_assert(sizeof(PvpStatSeasonMsg) == 44 + sizeof(void*));

// The message forms carry at most this many list elements.
constexpr unsigned PVPSTAT_MSG_LIST_MAX = 255;

// ---- Records ----

struct PvpStatAggregate {
    uint32_t Buys = 0, Desertions = 0, Forfeits = 0, Losses = 0, Wins = 0;
    uint64_t Timestamp = 0;

    bool Read(const IXmlNode* node);
    void Write(CXBuilderBase* out) const;  // nothing when all zero
    void ToMsg(PvpStatAggregateMsg* msg, CTempHeap* heap) const;
    bool FromMsg(const PvpStatAggregateMsg& msg);
    uint32_t VaraCount() const { return Buys + Desertions + Forfeits + Losses + Wins; }
    uint32_t LossCount() const { return Desertions + Forfeits + Losses; }
    uint32_t WinCount() const { return Buys + Wins; }
};

struct PvpStatDishonorPenalty {
    uint32_t Reason = 0;
    uint32_t Stacks = 0;
};

struct PvpStatDishonorConfig {
    bool Enabled = false;
    uint32_t StackDuration = 0;    // ms
    uint32_t TimeoutDuration = 0;  // ms
    double TimeoutExponent = 0;
    uint32_t TimeoutRound = 0;     // ms
    TArray<PvpStatDishonorPenalty> Penalties;

    bool Read(const IXmlNode* node);
    void Write(CXBuilderBase* out) const;
    void ToMsg(PvpStatDishonorConfigMsg* msg, CTempHeap* heap) const;
    bool FromMsg(const PvpStatDishonorConfigMsg& msg);
};

struct PvpStatDishonorHistory {
    Guid MatchId{};
    uint32_t Reason = 0;
    uint32_t Stacks = 0;
    uint64_t DishonorDuration = 0;  // ms
    uint64_t TimeoutDuration = 0;   // ms
    uint64_t Timestamp = 0;

    bool Read(const IXmlNode* node);
};
using PvpStatDishonorHistoryList = TArray<PvpStatDishonorHistory>;

struct PvpStatDishonor {
    uint32_t Stacks = 0;
    uint64_t DishonorDuration = 0;  // ms
    uint64_t TimeoutDuration = 0;   // ms
    uint64_t Timestamp = 0;

    bool Read(const IXmlNode* node);
    void Write(CXBuilderBase* out) const;  // nothing when Stacks and TimeoutDuration are 0
    void ToMsg(PvpStatDishonorMsg* msg, CTempHeap* heap) const;
    bool FromMsg(const PvpStatDishonorMsg& msg);
    // Lets the time since Timestamp run off both durations (now 0: the clock).
    void Decay(const PvpStatDishonorConfig& config, uint64_t now);
    // Adds one penalty of the reason, filling the history entry; nothing
    // (entry untouched) when the reason has no penalty or it has no stacks.
    void Add(PvpStatDishonorHistory* entry, const PvpStatDishonorConfig& config, const Guid& matchId,
             uint32_t reason, uint64_t now);
};

struct PvpStatVara {
    Guid VaraId{};
    uint64_t Date = 0;
    uint32_t Duration = 0;  // ms
    int32_t Ladder = 0;
    uint32_t LadderType = 0;
    Guid MapId{};
    uint32_t Profession = 0;
    double Prediction = 0;
    int32_t Rating = 0;
    uint32_t RatingType = 0;
    uint32_t Result = 0;
    Guid SeasonId{};
    struct {
        uint32_t ComeBackBonus = 0, Points = 0, WinStreakBonus = 0;
    } PointBreakdown;
    uint32_t TeamColor = 0;
    struct {
        uint32_t Red = 0, Blue = 0, MaxScore = 0;
    } Scores;

    bool Read(const IXmlNode* node);
    void ToMsg(PvpStatVaraMsg* msg, CTempHeap* heap) const;
    bool FromMsg(const PvpStatVaraMsg& msg);
};
using PvpStatVaraList = TArray<PvpStatVara>;

struct PvpStatLadder {
    PvpStatAggregate Aggregate;
    uint32_t Type = 0;
    int32_t Points = 0;
    uint32_t Elo = 1337;
    uint32_t EloDecay = 0;
    uint64_t EloDecayTime = 0;
    uint32_t ConsecutiveWins = 0;
    uint32_t ConsecutiveLosses = 0;

    bool Read(const IXmlNode* node);
    void Write(CXBuilderBase* out) const;  // nothing when Type is 0
    void ToMsg(PvpStatLadderMsg* msg, CTempHeap* heap) const;
    bool FromMsg(const PvpStatLadderMsg& msg);
};
using PvpStatLadderList = TArray<PvpStatLadder>;

struct PvpStatRating {
    PvpStatAggregate Aggregate;
    uint32_t Type = 0;
    uint32_t Deviation = 0;
    uint32_t Value = 0;
    double Volatility = 0;

    bool Read(const IXmlNode* node);
    void Write(CXBuilderBase* out, bool withValues) const;
};
using PvpStatRatingList = TArray<PvpStatRating>;

struct PvpStatProfession {
    PvpStatAggregate Aggregate;
    uint32_t Type = 0;
    PvpStatRatingList Ratings;
    PvpStatLadderList Ladders;

    bool Read(const IXmlNode* node);
    void Write(CXBuilderBase* out, bool withValues) const;  // nothing when Type is 0
    void ToMsg(PvpStatProfessionMsg* msg, CTempHeap* heap) const;
    bool FromMsg(const PvpStatProfessionMsg& msg);
};
using PvpStatProfessionList = TArray<PvpStatProfession>;

struct PvpStatSeason {
    PvpStatAggregate Aggregate;
    uint64_t Date = 0;
    PvpStatLadderList Ladders;
    Guid SeasonId{};
    PvpStatProfessionList Professions;

    bool Read(const IXmlNode* node);
    void Write(CXBuilderBase* out) const;
    void ToMsg(PvpStatSeasonMsg* msg, CTempHeap* heap) const;
    bool FromMsg(const PvpStatSeasonMsg& msg);
};

// Seasons by id; a later season with the same id replaces the earlier one.
struct PvpStatSeasons {
    TDictionary<Guid, PvpStatSeason> seasons;

    bool Read(const IXmlNode* node);  // every "Season" child
    void Write(CXBuilderBase* out) const;
    void ToMsg(PvpStatListMsg<PvpStatSeasonMsg>* msg, CTempHeap* heap) const;
    bool FromMsg(const PvpStatListMsg<PvpStatSeasonMsg>& msg);
};

// List readers: empty the list, then one element per child of the record's
// name, in order; false at the first element that fails.
bool PvpStatDishonorHistoryReadList(PvpStatDishonorHistoryList* list, const IXmlNode* node);
bool PvpStatVaraReadList(PvpStatVaraList* list, const IXmlNode* node);
bool PvpStatLadderReadList(PvpStatLadderList* list, const IXmlNode* node);
bool PvpStatRatingReadList(PvpStatRatingList* list, const IXmlNode* node);
bool PvpStatProfessionReadList(PvpStatProfessionList* list, const IXmlNode* node);
void PvpStatRatingWriteList(const PvpStatRatingList& list, CXBuilderBase* out, bool withValues);
void PvpStatProfessionWriteList(const PvpStatProfessionList& list, CXBuilderBase* out);
void PvpStatLadderWriteList(const PvpStatLadderList& list, CXBuilderBase* out);

// List forms; lists past 255 elements are cut (and logged). FromMsg refuses
// a count whose reference is null.
void PvpStatDishonorHistoryToMsg(const PvpStatDishonorHistoryList& list,
                                 PvpStatListMsg<PvpStatDishonorHistoryMsg>* msg, CTempHeap* heap);
bool PvpStatDishonorHistoryFromMsg(PvpStatDishonorHistoryList* list,
                                   const PvpStatListMsg<PvpStatDishonorHistoryMsg>& msg);
void PvpStatVaraListToMsg(const PvpStatVaraList& list, PvpStatListMsg<PvpStatVaraMsg>* msg, CTempHeap* heap);
bool PvpStatVaraListFromMsg(PvpStatVaraList* list, const PvpStatListMsg<PvpStatVaraMsg>& msg);
void PvpStatRatingListToMsg(const PvpStatRatingList& list, PvpStatListMsg<PvpStatRatingMsg>* msg, CTempHeap* heap);
bool PvpStatRatingListFromMsg(PvpStatRatingList* list, const PvpStatListMsg<PvpStatRatingMsg>& msg);
void PvpStatProfessionListToMsg(const PvpStatProfessionList& list, PvpStatListMsg<PvpStatProfessionMsg>* msg,
                                CTempHeap* heap);
bool PvpStatProfessionListFromMsg(PvpStatProfessionList* list, const PvpStatListMsg<PvpStatProfessionMsg>& msg);

// Finders: the first match, or null.
const PvpStatDishonorHistory* PvpStatDishonorHistoryFind(const PvpStatDishonorHistoryList& list, const Guid& matchId,
                                                         uint32_t reason);
const PvpStatLadder* PvpStatLadderFind(const PvpStatLadderList& ladders, uint32_t type);
const PvpStatRating* PvpStatRatingFind(const PvpStatRatingList& ratings, uint32_t type);
