// The objective messages: each handler finds or makes the objective and
// hands the change to its kind, in the calling thread's objective context.

#include "Vara/World/Objective/ObjCliMsg.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Frame/WldContent.h"
#include "Vara/World/Objective/ObjCliContext.h"
#include "Vara/World/Objective/ObjCliKinds.h"

namespace ObjectiveClient {

namespace {

// ---- Records (the message service's packed layout) ----

using Text = const char16_t*;

#pragma pack(push, 1)
// Packing puts id at offset 2, right after msgId, for a record of 6 bytes. With natural alignment
// id would move to offset 4 and the size to 8, so neither the field reads nor the sizeof in the
// entry table would fit the packed data.
struct MsgI {  // 851, 873
    uint16_t msgId;
    uint32_t id;
};
// value is a raw 32-bit field whose meaning depends on the message. For 836 and 859 it holds a
// float and the handler passes it through WldMsgFloat; for the others it is used as an integer.
struct MsgIV {  // 834, 836 (f32), 846, 852, 854, 859 (f32), 863, 865, 869, 871, 876
    uint16_t msgId;
    uint32_t id;
    uint32_t value;
};
struct MsgIB {  // 829, 861
    uint16_t msgId;
    uint32_t id;
    uint8_t value;
};
// In 839, 844, 847, 857 and 864 the field b holds a float, so those handlers read it with
// WldMsgFloat. In the other messages both fields are plain integers.
struct MsgIVV {  // 838, 839, 841, 843, 844, 847, 856, 857, 864, 874
    uint16_t msgId;
    uint32_t id;
    uint32_t a;
    uint32_t b;
};
// The two messages use the fields differently: 831 has a float in a and team ids in b and c, while
// 875 has a definition id in a and two integers after it.
struct MsgIVVV {  // 831, 875
    uint16_t msgId;
    uint32_t id;
    uint32_t a;
    uint32_t b;
    uint32_t c;
};
// c is the float of the four values; a, b and d are integers.
struct MsgIVVVV {  // 832
    uint16_t msgId;
    uint32_t id;
    uint32_t a;
    uint32_t b;
    uint32_t c;
    uint32_t d;
};
// The size is 2 + 4 + 4 + 1 = 11 bytes with no tail padding; an unpacked struct would take 16.
struct MsgIVB {  // 849, 867
    uint16_t msgId;
    uint32_t id;
    uint32_t value;
    uint8_t byte;
};
struct MsgIVVB {  // 878
    uint16_t msgId;
    uint32_t id;
    uint32_t a;
    uint32_t b;
    uint8_t byte;
};
// The texts are pointers inside the record, not inline characters, so the offsets of the fields
// after them depend on the pointer size of the build.
struct MsgITTV {  // 828, 840, 860
    uint16_t msgId;
    uint32_t id;
    Text text;
    Text secondText;
    uint32_t flags;
};
struct MsgITTVV {  // 858, 872
    uint16_t msgId;
    uint32_t id;
    Text text;
    Text secondText;
    uint32_t a;
    uint32_t b;
};
struct MsgITTVVV {  // 848
    uint16_t msgId;
    uint32_t id;
    Text text;
    Text secondText;
    uint32_t a;
    uint32_t b;
    uint32_t c;
};
struct MsgITVV {  // 837, 842
    uint16_t msgId;
    uint32_t id;
    Text text;
    uint32_t a;
    uint32_t b;
};
struct MsgIVT {  // 855, 877
    uint16_t msgId;
    uint32_t id;
    uint32_t value;
    Text text;
};
struct MsgIVVT {  // 833, 868, 870
    uint16_t msgId;
    uint32_t id;
    uint32_t a;
    uint32_t b;
    Text text;
};
// a is a team id, which must resolve for the create to go on, and c holds a float.
struct MsgIVVVT {  // 830
    uint16_t msgId;
    uint32_t id;
    uint32_t a;
    uint32_t b;
    uint32_t c;
    Text text;
};
struct MsgIVVTT {  // 845
    uint16_t msgId;
    uint32_t id;
    uint32_t a;
    uint32_t b;
    Text text;
    Text secondText;
};
struct MsgIBT {  // 850
    uint16_t msgId;
    uint32_t id;
    uint8_t byte;
    Text text;
};
// guid is not read by the handler, but it has to stay in the struct: it keeps text at offset 22 (2
// + 4 + 16). Without it text would be read from offset 6, out of the guid bytes.
struct MsgIGT {  // 853
    uint16_t msgId;
    uint32_t id;
    uint8_t guid[16];
    Text text;
};
// value holds a float here, unlike the integer gadgetId before the text.
struct MsgIVTV {  // 862
    uint16_t msgId;
    uint32_t id;
    uint32_t gadgetId;
    Text text;
    uint32_t value;
};
struct MsgITB {  // 866
    uint16_t msgId;
    uint32_t id;
    Text text;
    uint8_t byte;
};
// The one record that carries text, five integers and a Guid. The order of the fields must follow
// definition 835 exactly; target, start and extra are all uint32_t, so a swap would still compile.
struct Msg835 {
    uint16_t msgId;
    uint32_t id;
    Text text;
    uint32_t flags;
    uint32_t target;
    uint32_t start;
    uint32_t extra;
    uint32_t leaderboardId;
    uint8_t guid[16];
};
// The two definition ids are resolved to content records before anything is made; the rest goes to
// the objective as sent.
struct Msg879 {
    uint16_t msgId;
    uint32_t id;
    uint32_t objectiveDefId;
    uint32_t upgradeLineId;
    uint32_t remaining;
    uint32_t durationMs;
    uint8_t tier;
    uint8_t flags;
};
#pragma pack(pop)

// ---- Definitions ----

#define OBJ_V MsgField(MP_DWORD_PACKED)
// Marks the 32-bit fields that hold a float. Each field defined with this macro is passed through
// WldMsgFloat by its handler, so changing a field between OBJ_V and OBJ_F means changing the
// handler too.
#define OBJ_F MsgField(MP_DWORD)
#define OBJ_B MsgField(MP_BYTE)
// OBJ_MSG_TEXT_CHARS is the one length limit shared by the texts of all these messages.
#define OBJ_T MsgField(MP_STRING, OBJ_MSG_TEXT_CHARS)
#define OBJ_G MsgField(MP_BYTE16)
// Builds the field list of one message. MsgId stands for the record's msgId, so the first OBJ_
// field is id, and the rest must match the record struct in order and width. constinit fixes the
// array at compile time, so it is ready before any dynamic initialisation, yet it stays writable
// because it is not const.
#define OBJ_DEF(id, ...) constinit MsgFieldDef s_def##id[] = {MsgId(id), __VA_ARGS__, MsgEnd()}

OBJ_DEF(828, OBJ_V, OBJ_T, OBJ_T, OBJ_V);
OBJ_DEF(829, OBJ_V, OBJ_B);
OBJ_DEF(830, OBJ_V, OBJ_V, OBJ_V, OBJ_F, OBJ_T);
OBJ_DEF(831, OBJ_V, OBJ_F, OBJ_V, OBJ_V);
// Read against MsgIVVVV: id, a, b, then the float c, then d. The fourth field is the float, which
// is why the handler converts c alone.
OBJ_DEF(832, OBJ_V, OBJ_V, OBJ_V, OBJ_F, OBJ_V);
OBJ_DEF(833, OBJ_V, OBJ_V, OBJ_V, OBJ_T);
OBJ_DEF(834, OBJ_V, OBJ_V);
// The five OBJ_V after the text are flags, target, start, extra and leaderboardId of Msg835, in
// that order, and OBJ_G fills guid.
OBJ_DEF(835, OBJ_V, OBJ_T, OBJ_V, OBJ_V, OBJ_V, OBJ_V, OBJ_V, OBJ_G);
OBJ_DEF(836, OBJ_V, OBJ_F);
OBJ_DEF(837, OBJ_V, OBJ_T, OBJ_V, OBJ_V);
OBJ_DEF(838, OBJ_V, OBJ_V, OBJ_V);
OBJ_DEF(839, OBJ_V, OBJ_V, OBJ_F);
OBJ_DEF(840, OBJ_V, OBJ_T, OBJ_T, OBJ_V);
OBJ_DEF(841, OBJ_V, OBJ_V, OBJ_V);
OBJ_DEF(842, OBJ_V, OBJ_T, OBJ_V, OBJ_V);
OBJ_DEF(843, OBJ_V, OBJ_V, OBJ_V);
OBJ_DEF(844, OBJ_V, OBJ_V, OBJ_F);
OBJ_DEF(845, OBJ_V, OBJ_V, OBJ_V, OBJ_T, OBJ_T);
OBJ_DEF(846, OBJ_V, OBJ_V);
OBJ_DEF(847, OBJ_V, OBJ_V, OBJ_F);
OBJ_DEF(848, OBJ_V, OBJ_T, OBJ_T, OBJ_V, OBJ_V, OBJ_V);
OBJ_DEF(849, OBJ_V, OBJ_V, OBJ_B);
OBJ_DEF(850, OBJ_V, OBJ_B, OBJ_T);
OBJ_DEF(851, OBJ_V);
OBJ_DEF(852, OBJ_V, OBJ_V);
OBJ_DEF(853, OBJ_V, OBJ_G, OBJ_T);
OBJ_DEF(854, OBJ_V, OBJ_V);
OBJ_DEF(855, OBJ_V, OBJ_V, OBJ_T);
OBJ_DEF(856, OBJ_V, OBJ_V, OBJ_V);
OBJ_DEF(857, OBJ_V, OBJ_V, OBJ_F);
OBJ_DEF(858, OBJ_V, OBJ_T, OBJ_T, OBJ_V, OBJ_V);
OBJ_DEF(859, OBJ_V, OBJ_F);
OBJ_DEF(860, OBJ_V, OBJ_T, OBJ_T, OBJ_V);
OBJ_DEF(861, OBJ_V, OBJ_B);
OBJ_DEF(862, OBJ_V, OBJ_V, OBJ_T, OBJ_F);
OBJ_DEF(863, OBJ_V, OBJ_V);
OBJ_DEF(864, OBJ_V, OBJ_V, OBJ_F);
OBJ_DEF(865, OBJ_V, OBJ_V);
OBJ_DEF(866, OBJ_V, OBJ_T, OBJ_B);
OBJ_DEF(867, OBJ_V, OBJ_V, OBJ_B);
OBJ_DEF(868, OBJ_V, OBJ_V, OBJ_V, OBJ_T);
OBJ_DEF(869, OBJ_V, OBJ_V);
OBJ_DEF(870, OBJ_V, OBJ_V, OBJ_V, OBJ_T);
OBJ_DEF(871, OBJ_V, OBJ_V);
OBJ_DEF(872, OBJ_V, OBJ_T, OBJ_T, OBJ_V, OBJ_V);
OBJ_DEF(873, OBJ_V);
OBJ_DEF(874, OBJ_V, OBJ_V, OBJ_V);
OBJ_DEF(875, OBJ_V, OBJ_V, OBJ_V, OBJ_V);
OBJ_DEF(876, OBJ_V, OBJ_V);
OBJ_DEF(877, OBJ_V, OBJ_V, OBJ_T);
OBJ_DEF(878, OBJ_V, OBJ_V, OBJ_V, OBJ_B);
// The two OBJ_B at the end are tier and flags, one byte each, matching the uint8_t members of
// Msg879.
OBJ_DEF(879, OBJ_V, OBJ_V, OBJ_V, OBJ_V, OBJ_V, OBJ_B, OBJ_B);

// ---- WvW records ----

class CContentWvwRecords final : public IObjectiveWvwRecords {
public:
    // Null means that content has no such record; the create handlers for 875 and 879 then drop
    // the message.
    const void* FindWvwObjectiveDef(uint32_t id) override {
        return ContentContext()->FindByDataId(OBJ_CONTENT_TYPE_WVW_OBJECTIVE, id);
    }
    const void* FindUpgradeLineDef(uint32_t id) override { return ContentContext()->GetDef67(id); }
};
CContentWvwRecords s_contentWvwRecords;
// Holds the source in use and is not null: it starts at the content-backed object, and
// ObjSetWvwRecords puts that object back when given null.
IObjectiveWvwRecords* s_wvwRecords = &s_contentWvwRecords;

// ---- Helpers ----

template <class M>
const M* As(const void* record) {
    // An unchecked cast. It is right only while the handler names the same struct as its row in
    // ENTRIES, since the row gives the size and the definition by which the record is described.
    return static_cast<const M*>(record);
}

// Asked for on each use rather than cached, because the context belongs to the calling thread.
CContext* Objectives() { return ObjectiveClientContext(); }

// A create: the id must be new and not 0; otherwise nothing is made. The
// fields come by value: the records are packed.
template <class K, class... A>
K* Create(uint16_t msgId, uint32_t id, A... args) {
    // Both checks run before the allocation, so a refused create leaves nothing to free. For a
    // repeated create, say id 7 while 7 is still listed, the second message is dropped and the
    // first objective stays as it was.
    CContext* objectives = Objectives();
    if (!WLD_MSG_CHECK(id, msgId, "objectiveUniqueId") ||
        !WLD_MSG_CHECK(!objectives->GetObjective(id), msgId, "!findResult"))
        return nullptr;
    // The arguments after the id go to the constructor of K in the order the handler lists them. A
    // has no reference, so each packed field is copied first; a reference could not bind to a
    // misaligned member.
    K* objective = MemNew<K>(WldMemCategory(), id, args...);
    // A refused insert also gives null, so a handler that goes on to use the new objective must
    // test the result, as RecvCreateCounter does.
    return objectives->Insert(objective) ? objective : nullptr;
}

// The listed objective of the id, or null (dropped).
CObjective* Require(uint16_t msgId, uint32_t id) {
    // Id 0 is refused before the lookup, so it is reported as a bad id and not as a missing
    // objective.
    if (!WLD_MSG_CHECK(id, msgId, "objectiveUniqueId"))
        return nullptr;
    CObjective* objective = Objectives()->GetObjective(id);
    return WLD_MSG_CHECK(objective, msgId, "objectiveData") ? objective : nullptr;
}

// The listed objective of the id as the kind, or null (dropped).
template <class K>
K* RequireKind(uint16_t msgId, uint32_t id, K* (CObjective::*accessor)(), const char* kindName) {
    // Two separate failures end in null: no objective of that id, already reported by Require, and
    // an objective of another kind, for which the accessor gives null. A kill count message for a
    // timer's id is therefore dropped instead of touching the timer.
    CObjective* objective = Require(msgId, id);
    if (!objective)
        return nullptr;
    K* kind = (objective->*accessor)();
    return WLD_MSG_CHECK(kind, msgId, kindName) ? kind : nullptr;
}

// Team id 0 gives null without a lookup, so a null result means either no team or an unknown one.
// RecvCreateCaptureLocation refuses null, while RecvCaptureProgress passes it on.
const void* FindTeam(uint32_t teamId) { return teamId ? ContentContext()->GetDef320(teamId) : nullptr; }

// The entry of the leaderboard whose Guid is the message's, or null.
const void* FindLeaderboardEntry(const void* leaderboard, const uint8_t guid[16]) {
    // Lets the caller pass the result of a failed or skipped leaderboard lookup straight in.
    if (!leaderboard)
        return nullptr;
    const void* found = nullptr;
    // The entries are visited as raw bytes, with their place, count and stride taken from the
    // schema.
    WldContentForEachEntry(leaderboard, ContentSchema::LEADERBOARD_DEF_ENTRIES,
                           ContentSchema::LEADERBOARD_DEF_ENTRY_COUNT, ContentSchema::LEADERBOARD_ENTRY_BYTES,
                           [&](const uint8_t* entry) {
                               // The callback returns nothing and so cannot end the walk; testing
                               // found first keeps the earliest match. If the second and fifth
                               // entries both matched, the second would be returned. The Guid is
                               // compared at the start of the entry, and the length is
                               // sizeof(Guid) because the guid parameter is really a pointer,
                               // whose own sizeof would be the pointer size.
                               if (!found && std::memcmp(entry, guid, sizeof(Guid)) == 0)
                                   found = entry;
                           });
    return found;
}

// ---- Progress and counter kinds ----

void RecvCreateBreakMorale(const void* record) {
    const auto* m = As<MsgITTV>(record);
    Create<CObjectiveBreakMorale>(m->msgId, m->id, m->text, m->secondText, m->flags);
}

void RecvBreakMoraleValue(const void* record) {
    const auto* m = As<MsgIB>(record);
    // The pattern of the update handlers: resolve the id to the kind, write the values, then
    // notify. The notification comes last so that whatever reads the objective in response finds
    // the new value.
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetBreakMorale, "objectiveBreakMorale")) {
        k->SetValue(m->value);
        k->NotifyUpdate();
    }
}

void RecvCreateCaptureLocation(const void* record) {
    const auto* m = As<MsgIVVVT>(record);
    // The team is resolved before Create is called, so a message with team 0 or an unknown team
    // makes no objective, even when its id is good.
    const void* team = FindTeam(m->a);
    if (!WLD_MSG_CHECK(team, m->msgId, "m_targetTeam"))
        return;
    Create<CObjectiveCaptureLocation>(m->msgId, m->id, team, m->b, WldMsgFloat(m->c), m->text);
}

void RecvCaptureProgress(const void* record) {
    const auto* m = As<MsgIVVV>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetCaptureLocation, "objectiveCapture")) {
        // Either team may be null here: id 0 is turned into null by FindTeam and the progress is
        // still applied.
        k->SetProgress(WldMsgFloat(m->a), FindTeam(m->b), FindTeam(m->c));
        k->NotifyUpdate();
    }
}

void RecvCollectItemsProgress(const void* record) {
    const auto* m = As<MsgIVVVV>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetCollectItems, "objectiveCollectItems")) {
        k->SetProgress(m->a, m->b, WldMsgFloat(m->c), m->d);
        k->NotifyUpdate();
    }
}

void RecvCreateCollectItems(const void* record) {
    const auto* m = As<MsgIVVT>(record);
    Content::CContext* content = ContentContext();
    // The ids are resolved here, so the objective is given definitions rather than ids. Neither
    // lookup result is a condition for the create.
    Create<CObjectiveCollectItems>(m->msgId, m->id, content->GetItemDef(m->a), content->GetSpeciesDef(m->b),
                                   m->text);
}

void RecvCounterCount(const void* record) {
    const auto* m = As<MsgIV>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetCounter, "objectiveCounter")) {
        // A scaling counter has no start and target to count between: 837 makes it with both at 0.
        // A count for it is dropped before anything is written, and no update is sent.
        if (!WLD_MSG_CHECK(!k->IsScaling(), m->msgId, "!IsScaling()"))
            return;
        // Kept as sent: the progress reads as its nearest bound.
        DATA_CHECK_OK(k->SetCount(m->value), "objective %u: count %u outside its start and target", uint32_t{m->id},
                      uint32_t{m->value});
        // Reached for a count outside the bounds as well, since the check above reports without
        // leaving the handler.
        k->NotifyUpdate();
    }
}

// A counter runs from its start to its target; a counter flagged as a
// fraction only is made by 837.
void RecvCreateCounter(const void* record) {
    const auto* m = As<Msg835>(record);
    // The masked bit becomes a bool, so the two checks below can be read as "down" and "not down".
    const bool down = m->flags & CObjectiveCounter::FLAG_COUNTING_DOWN;
    if (!WLD_MSG_CHECK(!(m->flags & CObjectiveCounter::FLAG_SCALING), m->msgId, "!IsScaling()"))
        return;
    // An upward counter needs a target and a downward one needs a start. Up from 0 to 10 passes
    // both checks, and so does down from 10 to 0; up with target 0 fails this one. Unlike the
    // scaling check above, these have no branch that drops the create.
    DATA_CHECK_OK(down || m->target, "objective %u: IsCountingDown() || m_targetCount != 0", uint32_t{m->id});
    DATA_CHECK_OK(!down || m->start, "objective %u: !IsCountingDown() || m_startValue != 0", uint32_t{m->id});
    // The leaderboard is looked up only once the objective exists, so a refused create does no
    // content work.
    if (auto* made = Create<CObjectiveCounter>(m->msgId, m->id, m->text, m->flags, m->target, m->start, m->extra)) {
        const void* leaderboard =
            m->leaderboardId ? ContentContext()->FindByDataId(ContentSchema::CONTENT_TYPE_LEADERBOARD, m->leaderboardId)
                             : nullptr;
        // With leaderboardId 0 or an unknown leaderboard both arguments are null. A known
        // leaderboard without a matching Guid gives the leaderboard and a null entry.
        made->SetContent(leaderboard, FindLeaderboardEntry(leaderboard, m->guid));
    }
}

void RecvCounterPercent(const void* record) {
    const auto* m = As<MsgIV>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetCounter, "objectiveCounter")) {
        // The value is a fraction, so half way is 0.5 and not 50. A value out of range is reported
        // and the update is still sent.
        DATA_CHECK_OK(k->SetCountPercent(WldMsgFloat(m->value)), "objective %u: percent outside 0 to 1", uint32_t{m->id});
        k->NotifyUpdate();
    }
}

void RecvCreateScalingCounter(const void* record) {
    const auto* m = As<MsgITVV>(record);
    // The mirror of the check in RecvCreateCounter: between them, a counter with the scaling flag
    // comes from 837 alone and one without it from 835 alone.
    if (!WLD_MSG_CHECK(m->a & CObjectiveCounter::FLAG_SCALING, m->msgId, "IsScaling()"))
        return;
    // Here a is the flags and b the extra value. Target and start are written 0u so that they are
    // deduced as unsigned, like the fields 835 passes in the same places.
    Create<CObjectiveCounter>(m->msgId, m->id, m->text, m->a, 0u, 0u, m->b);
}

void RecvKillCount(const void* record) {
    const auto* m = As<MsgIVV>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetKillCount, "objectiveKillCount")) {
        // In the record the count comes first and the extra value second. Both are written before
        // the single notification, so no update shows one without the other.
        k->SetExtra(m->b);
        k->SetCount(m->a);
        k->NotifyUpdate();
    }
}

void RecvKillCountTracked(const void* record) {
    const auto* m = As<MsgIVV>(record);
    // This handler itself sends no update after SetTracked; 844, 847 and 857 follow the same form.
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetKillCount, "objectiveKillCount"))
        k->SetTracked(m->a, WldMsgFloat(m->b));
}

void RecvCreateKillCount(const void* record) {
    const auto* m = As<MsgITTV>(record);
    Create<CObjectiveKillCount>(m->msgId, m->id, m->text, m->secondText, m->flags);
}

void RecvCullCount(const void* record) {
    const auto* m = As<MsgIVV>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetCull, "objectiveCull")) {
        // The two values go in through one call and are announced by one update.
        k->SetCount(m->a, m->b);
        k->NotifyUpdate();
    }
}

void RecvCreateCull(const void* record) {
    const auto* m = As<MsgITVV>(record);
    Create<CObjectiveCull>(m->msgId, m->id, m->text, m->a, m->b);
}

void RecvEscortCount(const void* record) {
    const auto* m = As<MsgIV>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetEscort, "objectiveEscort")) {
        k->SetCount(m->value);
        k->NotifyUpdate();
    }
}

void RecvEscortTracked(const void* record) {
    const auto* m = As<MsgIVV>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetEscort, "objectiveEscort"))
        k->SetTracked(m->a, WldMsgFloat(m->b));
}

void RecvCreateEscort(const void* record) {
    const auto* m = As<MsgITTVVV>(record);
    // The three integers are passed on in record order; they share one type, so the compiler would
    // not notice a swap.
    Create<CObjectiveEscort>(m->msgId, m->id, m->text, m->secondText, m->a, m->b, m->c);
}

void RecvInteractCount(const void* record) {
    const auto* m = As<MsgIV>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetInteractWithGadget, "objectiveInteractWithGadget")) {
        k->SetCount(m->value);
        k->NotifyUpdate();
    }
}

void RecvCreateInteract(const void* record) {
    const auto* m = As<MsgIVT>(record);
    Create<CObjectiveInteractWithGadget>(m->msgId, m->id, m->value, m->text);
}

void RecvIntimidateCount(const void* record) {
    const auto* m = As<MsgIVV>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetIntimidate, "objectiveIntimidate")) {
        // The count is a and the extra value is b, the same record layout as the kill count
        // message.
        k->SetCount(m->a);
        k->SetExtra(m->b);
        k->NotifyUpdate();
    }
}

void RecvIntimidateTracked(const void* record) {
    const auto* m = As<MsgIVV>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetIntimidate, "objectiveIntimidate"))
        k->SetTracked(m->a, WldMsgFloat(m->b));
}

void RecvCreateIntimidate(const void* record) {
    const auto* m = As<MsgITTVV>(record);
    Create<CObjectiveIntimidate>(m->msgId, m->id, m->text, m->secondText, m->a, m->b);
}

void RecvIntimidateScaledPercent(const void* record) {
    const auto* m = As<MsgIV>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetIntimidateScaled, "objectiveIntimidateScaled")) {
        // The float is converted here, so the objective takes a real fraction type and not the raw
        // 32 bits of the record.
        k->SetPercent(WldMsgFloat(m->value));
        k->NotifyUpdate();
    }
}

void RecvCreateIntimidateScaled(const void* record) {
    const auto* m = As<MsgITTV>(record);
    Create<CObjectiveIntimidateScaled>(m->msgId, m->id, m->text, m->secondText, m->flags);
}

// ---- Gadget, event-status, timer and WvW kinds ----

void RecvDefendValues(const void* record) {
    const auto* m = As<MsgIVV>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetDefendGadget, "objectiveDefendGadget")) {
        // Both values are integers here; the float variant of this record belongs to the tracked
        // message 844.
        k->SetValues(m->a, m->b);
        k->NotifyUpdate();
    }
}

void RecvDefendTracked(const void* record) {
    const auto* m = As<MsgIVV>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetDefendGadget, "objectiveDefendGadget"))
        k->SetTracked(m->a, WldMsgFloat(m->b));
}

void RecvCreateDefendGadget(const void* record) {
    const auto* m = As<MsgIVVTT>(record);
    Create<CObjectiveDefendGadget>(m->msgId, m->id, m->a, m->b, m->text, m->secondText);
}

void RecvEventStatusEntry(const void* record) {
    const auto* m = As<MsgIVB>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetEventStatus, "objectiveEventStatus"))
        if (k->SetStatus(m->value, m->byte))
            k->NotifyUpdate();
}

void RecvCreateEventStatus(const void* record) {
    const auto* m = As<MsgIBT>(record);
    Create<CObjectiveEventStatus>(m->msgId, m->id, m->byte, m->text);
}

void RecvFinalizeEventStatus(const void* record) {
    const auto* m = As<MsgI>(record);
    // The call to Finalize is the work itself and sits inside the check, so the line cannot be
    // removed as a mere test. A false result is reported as an event status that was finalized
    // already, and no update is sent from here in either case.
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetEventStatus, "objectiveEventStatus"))
        WLD_MSG_CHECK(k->Finalize(), m->msgId, "!m_eventStatusFlags.TestBit(BIT_FINALIZED)");
}

void RecvUpgradeTimer(const void* record) {
    const auto* m = As<MsgIV>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetUpgrade, "objectiveUpgrade")) {
        k->Start(m->value);
        k->NotifyUpdate();
    }
}

// The claimable definition the server names is not kept.
void RecvCreateUpgrade(const void* record) {
    const auto* m = As<MsgIGT>(record);
    Create<CObjectiveUpgrade>(m->msgId, m->id, m->text);
}

void RecvAddRepairGadget(const void* record) {
    const auto* m = As<MsgIVTV>(record);
    // Add decides whether there is anything to announce: on false no update is sent, and unlike
    // the remove and value messages nothing is reported.
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetRepairGadgets, "objectiveRepairGadgets"))
        if (k->Add(m->gadgetId, m->text, WldMsgFloat(m->value)))
            k->NotifyUpdate();
}

void RecvRemoveRepairGadget(const void* record) {
    const auto* m = As<MsgIV>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetRepairGadgets, "objectiveRepairGadgets")) {
        // Remove both takes the gadget out and tells whether it was found. An unknown gadget id is
        // reported and leaves without an update.
        if (!WLD_MSG_CHECK(k->Remove(m->value), m->msgId, "currRepairGadget != termRepairGadget"))
            return;
        k->NotifyUpdate();
    }
}

void RecvRepairGadgetValue(const void* record) {
    const auto* m = As<MsgIVV>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetRepairGadgets, "objectiveRepairGadgets")) {
        // The value is set only for a gadget already in the objective, so 862 has to add it before
        // 864 can change it. For an unknown gadget the message is reported and no update is sent.
        if (!WLD_MSG_CHECK(k->SetValue(m->a, WldMsgFloat(m->b)), m->msgId, "currRepairGadget != termRepairGadget"))
            return;
        k->NotifyUpdate();
    }
}

void RecvCreateRepairGadgets(const void* record) {
    const auto* m = As<MsgIV>(record);
    Create<CObjectiveRepairGadgets>(m->msgId, m->id, m->value);
}

void RecvCreateLink(const void* record) {
    const auto* m = As<MsgITB>(record);
    Create<CObjectiveLink>(m->msgId, m->id, m->text, m->byte);
}

void RecvTimerStartOrPause(const void* record) {
    const auto* m = As<MsgIVB>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetTimer, "objectiveTimer")) {
        // Any byte other than 0 counts as true, so 1 and 2 do the same.
        k->StartOrPause(m->value, m->byte != 0);
        k->NotifyUpdate();
    }
}

void RecvCreateTimer(const void* record) {
    const auto* m = As<MsgIVVT>(record);
    Create<CObjectiveTimer>(m->msgId, m->id, m->a, m->b, m->text);
}

void RecvTimeRotationStart(const void* record) {
    const auto* m = As<MsgIV>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetTimeRotation, "timeRotation")) {
        k->Start(m->value);
        k->NotifyUpdate();
    }
}

void RecvCreateTimeRotation(const void* record) {
    const auto* m = As<MsgIVVT>(record);
    Create<CObjectiveTimeRotation>(m->msgId, m->id, m->a, m->b, m->text);
}

void RecvTripwireValue(const void* record) {
    const auto* m = As<MsgIV>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetTripwire, "tripwire")) {
        k->SetValue(m->value);
        k->NotifyUpdate();
    }
}

void RecvCreateTripwire(const void* record) {
    const auto* m = As<MsgITTVV>(record);
    Create<CObjectiveTripwire>(m->msgId, m->id, m->text, m->secondText, m->a, m->b);
}

void RecvSetHidden(const void* record) {
    const auto* m = As<MsgIB>(record);
    // Works on an objective of any kind, which is why it uses Require and not RequireKind.
    if (CObjective* objective = Require(m->msgId, m->id))
        objective->SetHidden(m->value);
}

void RecvRemove(const void* record) {
    const auto* m = As<MsgI>(record);
    // The pointer from Require is only tested. Removal goes by id, so the handler holds no pointer
    // to the objective afterwards, and an unknown id or 0 is reported and does not reach Remove.
    if (Require(m->msgId, m->id))
        Objectives()->Remove(m->id);
}

void RecvWvwHoldValues(const void* record) {
    const auto* m = As<MsgIVV>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetWvwHold, "objectiveWvwHold")) {
        k->SetValues(m->a, m->b);
        k->NotifyUpdate();
    }
}

void RecvCreateWvwHold(const void* record) {
    const auto* m = As<MsgIVVV>(record);
    // Goes through s_wvwRecords and not straight to content, so a source set by ObjSetWvwRecords
    // is used here as well.
    const void* def = s_wvwRecords->FindWvwObjectiveDef(m->a);
    if (!WLD_MSG_CHECK(def, m->msgId, "m_wvwObjectiveDef"))
        return;
    Create<CObjectiveWvwHold>(m->msgId, m->id, def, m->b, m->c);
}

void RecvWvwOrbResetValue(const void* record) {
    const auto* m = As<MsgIV>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetWvwOrbResetTimer, "objectiveWvwOrbResetTimer")) {
        k->SetValue(m->value);
        k->NotifyUpdate();
    }
}

void RecvCreateWvwOrbReset(const void* record) {
    const auto* m = As<MsgIVT>(record);
    Create<CObjectiveWvwOrbResetTimer>(m->msgId, m->id, m->value, m->text);
}

void RecvWvwUpgradeState(const void* record) {
    const auto* m = As<MsgIVVB>(record);
    if (auto* k = RequireKind(m->msgId, m->id, &CObjective::GetWvwUpgrade, "objectiveWvwUpgrade")) {
        // The three parts of the state are handed over in one call, so the update that follows
        // covers them together.
        k->SetState(m->a, m->b, m->byte);
        k->NotifyUpdate();
    }
}

void RecvCreateWvwUpgrade(const void* record) {
    const auto* m = As<Msg879>(record);
    const void* def = s_wvwRecords->FindWvwObjectiveDef(m->objectiveDefId);
    const void* line = s_wvwRecords->FindUpgradeLineDef(m->upgradeLineId);
    // Both definitions must exist. The second check is skipped when the first fails, so if both
    // are missing only the objective definition is reported.
    if (!WLD_MSG_CHECK(def, m->msgId, "m_wvwObjectiveDef") || !WLD_MSG_CHECK(line, m->msgId, "m_upgradeLineDef"))
        return;
    Create<CObjectiveWvwUpgrade>(m->msgId, m->id, def, line, m->remaining, m->durationMs, m->tier, m->flags);
}

// Ties together what must agree for one message: its id, its field definition, the size of its
// record and its handler. The compiler does not see whether Record is the struct the handler casts
// to, so the two have to be changed together.
#define OBJ_ENTRY(id, Record, handler) {id, s_def##id, sizeof(Record), &handler}

// One row for each id from 828 to 879, in rising order: 879 - 828 + 1 = 52 rows. A new message
// needs a record, a definition, a handler and a row here, and OBJ_MSG_COUNT has to grow with it.
const WldMsgEntry ENTRIES[] = {
    OBJ_ENTRY(828, MsgITTV, RecvCreateBreakMorale),
    OBJ_ENTRY(829, MsgIB, RecvBreakMoraleValue),
    OBJ_ENTRY(830, MsgIVVVT, RecvCreateCaptureLocation),
    OBJ_ENTRY(831, MsgIVVV, RecvCaptureProgress),
    OBJ_ENTRY(832, MsgIVVVV, RecvCollectItemsProgress),
    OBJ_ENTRY(833, MsgIVVT, RecvCreateCollectItems),
    OBJ_ENTRY(834, MsgIV, RecvCounterCount),
    OBJ_ENTRY(835, Msg835, RecvCreateCounter),
    OBJ_ENTRY(836, MsgIV, RecvCounterPercent),
    OBJ_ENTRY(837, MsgITVV, RecvCreateScalingCounter),
    OBJ_ENTRY(838, MsgIVV, RecvKillCount),
    OBJ_ENTRY(839, MsgIVV, RecvKillCountTracked),
    OBJ_ENTRY(840, MsgITTV, RecvCreateKillCount),
    OBJ_ENTRY(841, MsgIVV, RecvCullCount),
    OBJ_ENTRY(842, MsgITVV, RecvCreateCull),
    OBJ_ENTRY(843, MsgIVV, RecvDefendValues),
    OBJ_ENTRY(844, MsgIVV, RecvDefendTracked),
    OBJ_ENTRY(845, MsgIVVTT, RecvCreateDefendGadget),
    OBJ_ENTRY(846, MsgIV, RecvEscortCount),
    OBJ_ENTRY(847, MsgIVV, RecvEscortTracked),
    OBJ_ENTRY(848, MsgITTVVV, RecvCreateEscort),
    OBJ_ENTRY(849, MsgIVB, RecvEventStatusEntry),
    OBJ_ENTRY(850, MsgIBT, RecvCreateEventStatus),
    OBJ_ENTRY(851, MsgI, RecvFinalizeEventStatus),
    OBJ_ENTRY(852, MsgIV, RecvUpgradeTimer),
    OBJ_ENTRY(853, MsgIGT, RecvCreateUpgrade),
    OBJ_ENTRY(854, MsgIV, RecvInteractCount),
    OBJ_ENTRY(855, MsgIVT, RecvCreateInteract),
    OBJ_ENTRY(856, MsgIVV, RecvIntimidateCount),
    OBJ_ENTRY(857, MsgIVV, RecvIntimidateTracked),
    OBJ_ENTRY(858, MsgITTVV, RecvCreateIntimidate),
    OBJ_ENTRY(859, MsgIV, RecvIntimidateScaledPercent),
    OBJ_ENTRY(860, MsgITTV, RecvCreateIntimidateScaled),
    OBJ_ENTRY(861, MsgIB, RecvSetHidden),
    OBJ_ENTRY(862, MsgIVTV, RecvAddRepairGadget),
    OBJ_ENTRY(863, MsgIV, RecvRemoveRepairGadget),
    OBJ_ENTRY(864, MsgIVV, RecvRepairGadgetValue),
    OBJ_ENTRY(865, MsgIV, RecvCreateRepairGadgets),
    OBJ_ENTRY(866, MsgITB, RecvCreateLink),
    OBJ_ENTRY(867, MsgIVB, RecvTimerStartOrPause),
    OBJ_ENTRY(868, MsgIVVT, RecvCreateTimer),
    OBJ_ENTRY(869, MsgIV, RecvTimeRotationStart),
    OBJ_ENTRY(870, MsgIVVT, RecvCreateTimeRotation),
    OBJ_ENTRY(871, MsgIV, RecvTripwireValue),
    OBJ_ENTRY(872, MsgITTVV, RecvCreateTripwire),
    OBJ_ENTRY(873, MsgI, RecvRemove),
    OBJ_ENTRY(874, MsgIVV, RecvWvwHoldValues),
    OBJ_ENTRY(875, MsgIVVV, RecvCreateWvwHold),
    OBJ_ENTRY(876, MsgIV, RecvWvwOrbResetValue),
    OBJ_ENTRY(877, MsgIVT, RecvCreateWvwOrbReset),
    OBJ_ENTRY(878, MsgIVVB, RecvWvwUpgradeState),
    OBJ_ENTRY(879, Msg879, RecvCreateWvwUpgrade),
};
// Registration passes OBJ_MSG_COUNT and not the array's own size, so a constant too large would
// let the table be read past its end and one too small would leave out the last messages. This
// compares the number of rows only, not their order or contents.
static_assert(sizeof ENTRIES / sizeof ENTRIES[0] == OBJ_MSG_COUNT);

}  // namespace

// The pointer is kept and not owned, so the caller's object must outlive its use by the handlers;
// null goes back to the content lookup. It is one setting shared by all threads, unlike the
// objective context.
void ObjSetWvwRecords(IObjectiveWvwRecords* records) { s_wvwRecords = records ? records : &s_contentWvwRecords; }

}  // namespace ObjectiveClient

void ObjCliMsgStartup() {
    // Must run before objective messages can reach these handlers. ENTRIES and the field
    // definitions have static storage, so pointers to them stay valid after this returns.
    WldMsgRegister(OBJ_MSG_MODULE, ObjectiveClient::ENTRIES, OBJ_MSG_COUNT);
}
