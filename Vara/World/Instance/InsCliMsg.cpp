// The instance messages: the client's requests and the server's messages,
// each checked and handed to the instance context or its manager.

#include "Vara/World/Instance/InsCliMsg.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Mission/MsCliRequest.h"

namespace {

// Ties three things together for each message: a packed record, a field list describing the same
// layout, and either a handler or a send function. InsCliMsgStartup registers the lists and
// handlers as one module. A server message reaches its RecvNNN handler as an untyped record, which
// the handler casts, checks and copies out before it changes the instance context, a manager or
// the world and notifies listeners. Outgoing calls check that each narrowed value fits its field,
// build a record and pass it to MissionCliSend. The handlers keep no state of their own here, so
// what lasts between messages lives in the context, its managers and the world.
constexpr unsigned INS_MARKERS_MAX = 250;
constexpr unsigned INS_DECORATIONS_MAX = 20;
// A breakdown carries at most 6 events of at most 6 values each, so 36 values beside its five
// totals.
constexpr unsigned INS_BREAKDOWN_EVENTS_MAX = 6;
constexpr unsigned INS_BREAKDOWN_VALUES_MAX = 6;

#pragma pack(push, 1)
// Byte packing keeps the members in step with the field lists, with no padding between them.
// InsMsgPacked, for example, is 2 + 4 = 6 bytes here, where normal alignment would make it 8.
// Members may therefore sit at unaligned addresses.
struct InsMsgEmpty {
    uint16_t msgId;
};
// Shared by the server messages that carry a single byte: 679, 681, 684, 695 and 700. Changing it
// changes all of them.
struct InsMsgByte {
    uint16_t msgId;
    uint8_t value;
};
// The value is a full 32-bit word in memory; "packed" belongs to the field type MP_DWORD_PACKED.
// Request 222 and several server messages share this record.
struct InsMsgPacked {
    uint16_t msgId;
    uint32_t value;
};
struct InsMsgWord {
    uint16_t msgId;
    uint16_t value;
};
// The element type behind s_insPacked. It has no message id because it only occurs inside arrays:
// markers, densities and breakdown values.
struct InsMsgPackedWord {
    uint32_t value;
};
struct InsMsgSrv677 {
    uint16_t msgId;
    uint8_t groupIndex;
    uint8_t value;
    uint16_t entryIndex;
    const char16_t* name;
    uint32_t entryValue;
    uint8_t byteValue;
    Guid guid;
};
struct InsMsgSrv678 {
    uint16_t msgId;
    uint8_t groupIndex;
    uint32_t position[4];
    Guid owner;
    uint16_t value;
    uint8_t byteValue;
    const char16_t* name;
    const char16_t* description;
};
struct InsMsgSrv683 {
    uint16_t msgId;
    uint32_t position[4];
};
// One MP_ARRAY_VAR_SMALL field stands for two members, a count byte followed by a pointer to the
// elements. The count has to come directly before its pointer, here and in the other records with
// arrays.
struct InsMsgSrv685 {
    uint16_t msgId;
    uint8_t clear;
    uint8_t markerCount;
    const InsMsgPackedWord* markers;
};
struct InsMsgSrv690_decoration {
    uint32_t sourceId;
    uint32_t decorationKey;
    uint8_t sourceType;
    uint8_t densityCount;
    const InsMsgPackedWord* density;
};
struct InsMsgSrv690 {
    uint16_t msgId;
    uint8_t decorationCount;
    const InsMsgSrv690_decoration* decorations;
};
struct InsMsgSrv696 {
    uint16_t msgId;
    Guid guid;
    uint32_t value;
};
// An array nested in an array: each event has its own count and pointer, so a handler must check
// the pointer per event as well as the outer one.
struct InsMsgSrv698_event {
    uint32_t first;
    uint32_t second;
    uint8_t valueCount;
    const InsMsgPackedWord* values;
};
struct InsMsgSrv698 {
    uint16_t msgId;
    uint8_t eventCount;
    const InsMsgSrv698_event* events;
    uint32_t totals[5];
};
struct InsMsgSrv699 {
    uint16_t msgId;
    uint8_t a;
    uint32_t b, c, d;
};
struct InsMsgSrv701_point {
    uint32_t a, b;
};
struct InsMsgSrv701 {
    uint16_t msgId;
    uint8_t flags;
    uint8_t pointCount;
    const InsMsgSrv701_point* points;
    Guid owner;
};
struct InsMsgSrv703 {
    uint16_t msgId;
    uint32_t voteId;
    uint32_t entryKey;
    uint32_t value;
};
struct InsMsgCli224 {
    uint16_t msgId;
    uint32_t value;
    uint8_t byteValue;
    Guid guid;
    uint32_t recordValue;
};
struct InsMsgCli225 {
    uint16_t msgId;
    uint8_t group;
    uint16_t entry;
    uint32_t c, d;
    uint8_t e;
    Guid f;
    uint8_t g;
    Guid h;
    uint32_t i;
};
#pragma pack(pop)
// The sums assume 8-byte pointers: 677 is 2+1+1+2+8+4+1+16 = 35, 678 is 2+1+16+16+2+1+8+8 = 54,
// and 701 is 2+1+1+8+16 = 28. A member added, resized or padded by mistake stops the build here.
// Records not named in these two asserts have no such guard.
static_assert(sizeof(InsMsgSrv677) == 35 && sizeof(InsMsgSrv678) == 54 && sizeof(InsMsgSrv701) == 28);
static_assert(sizeof(InsMsgCli225) == 51 && sizeof(InsMsgSrv690_decoration) == 18);

// The lists are constant-initialised, so they are ready before any dynamic initialisation runs.
// They are not const, because INS_REQUESTS holds them through non-const pointers.
constinit MsgFieldDef s_insPacked[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};

constinit MsgFieldDef s_req220[] = {MsgId(220), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_req222[] = {MsgId(222), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_req224[] = {MsgId(224), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgField(MP_BYTE16),
                                    MsgField(MP_DWORD_PACKED), MsgEnd()};
// The order must follow InsMsgCli225 member by member: byte, word, two dwords, byte, guid, byte,
// guid, dword. Swapping two fields of equal size would still pass the size assert.
constinit MsgFieldDef s_req225[] = {MsgId(225),
                                    MsgField(MP_BYTE),
                                    MsgField(MP_WORD),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_BYTE),
                                    MsgField(MP_BYTE16),
                                    MsgField(MP_BYTE),
                                    MsgField(MP_BYTE16),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgEnd()};
constinit MsgFieldDef s_req226[] = {MsgId(226), MsgEnd()};
constinit MsgFieldDef s_req227[] = {MsgId(227), MsgEnd()};
// The outgoing lists handed over at registration. A new request needs an entry here in addition to
// its list and its send function.
MsgFieldDef* const INS_REQUESTS[] = {s_req220, s_req222, s_req224, s_req225, s_req226, s_req227};

constinit MsgFieldDef s_def674[] = {MsgId(674), MsgEnd()};
constinit MsgFieldDef s_def675[] = {MsgId(675), MsgEnd()};
constinit MsgFieldDef s_def676[] = {MsgId(676), MsgEnd()};
// The name limit is the same constant that bounds the copy in Recv677, so the field and the
// destination buffer stay in agreement.
constinit MsgFieldDef s_def677[] = {MsgId(677),
                                    MsgField(MP_BYTE),
                                    MsgField(MP_BYTE),
                                    MsgField(MP_WORD),
                                    MsgField(MP_STRING, InstanceClient::JOINABLE_NAME_CHARS),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_BYTE),
                                    MsgField(MP_BYTE16),
                                    MsgEnd()};
constinit MsgFieldDef s_def678[] = {MsgId(678),
                                    MsgField(MP_BYTE),
                                    MsgField(MP_DWORD4),
                                    MsgField(MP_BYTE16),
                                    MsgField(MP_WORD),
                                    MsgField(MP_BYTE),
                                    MsgField(MP_STRING, InstanceClient::JOINABLE_NAME_CHARS),
                                    MsgField(MP_STRING, InstanceClient::JOINABLE_DESCRIPTION_CHARS),
                                    MsgEnd()};
constinit MsgFieldDef s_def679[] = {MsgId(679), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_def680[] = {MsgId(680), MsgEnd()};
constinit MsgFieldDef s_def681[] = {MsgId(681), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_def682[] = {MsgId(682), MsgEnd()};
constinit MsgFieldDef s_def683[] = {MsgId(683), MsgField(MP_DWORD4), MsgEnd()};
constinit MsgFieldDef s_def684[] = {MsgId(684), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_def685[] = {MsgId(685), MsgField(MP_BYTE), MsgField(MP_ARRAY_VAR_SMALL, INS_MARKERS_MAX, s_insPacked),
                                    MsgEnd()};
constinit MsgFieldDef s_def686[] = {MsgId(686), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def687[] = {MsgId(687), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def688[] = {MsgId(688), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def689[] = {MsgId(689), MsgEnd()};
// The single array field at the end fills both densityCount and density. Its limit,
// DECORATION_CATEGORIES_MAX, is also the size of the local array in Recv690.
constinit MsgFieldDef s_def690_decoration[] = {
    MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE),
    MsgField(MP_ARRAY_VAR_SMALL, InstanceClient::DECORATION_CATEGORIES_MAX, s_insPacked), MsgEnd()};
constinit MsgFieldDef s_def690[] = {MsgId(690), MsgField(MP_ARRAY_VAR_SMALL, INS_DECORATIONS_MAX, s_def690_decoration),
                                    MsgEnd()};
constinit MsgFieldDef s_def691[] = {MsgId(691), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def692[] = {MsgId(692), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def693[] = {MsgId(693), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def694[] = {MsgId(694), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def695[] = {MsgId(695), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_def696[] = {MsgId(696), MsgField(MP_BYTE16), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def697[] = {MsgId(697), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def698_event[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED),
                                          MsgField(MP_ARRAY_VAR_SMALL, INS_BREAKDOWN_VALUES_MAX, s_insPacked), MsgEnd()};
// The five dwords after the array fill totals[5] of the record one by one, so their number has to
// match that array's length.
constinit MsgFieldDef s_def698[] = {MsgId(698),
                                    MsgField(MP_ARRAY_VAR_SMALL, INS_BREAKDOWN_EVENTS_MAX, s_def698_event),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgEnd()};
constinit MsgFieldDef s_def699[] = {MsgId(699), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def700[] = {MsgId(700), MsgField(MP_BYTE), MsgEnd()};
// MP_DWORD2 covers both words of a point with one field, which is why the list is shorter than the
// struct.
constinit MsgFieldDef s_def701_point[] = {MsgField(MP_DWORD2), MsgEnd()};
constinit MsgFieldDef s_def701[] = {MsgId(701), MsgField(MP_BYTE),
                                    MsgField(MP_ARRAY_VAR_SMALL, InstanceClient::MAP_POINTS_MAX, s_def701_point),
                                    MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_def702[] = {MsgId(702), MsgEnd()};
constinit MsgFieldDef s_def703[] = {MsgId(703), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def704[] = {MsgId(704), MsgEnd()};
constinit MsgFieldDef s_def705[] = {MsgId(705), MsgEnd()};

InstanceClient::CContext* InsContext() { return InstanceClientContext(); }

// The records are packed: their fields are copied out, never bound.
InstanceClient::InsPosition InsPositionOf(const void* position) {
    // The source may be unaligned, so the 16 bytes are copied before they are read as words. The
    // first three words are reinterpreted as floats, while the fourth stays an integer because it
    // is the section word.
    uint32_t words[4];
    std::memcpy(words, position, sizeof words);
    return {WldMsgFloat(words[0]), WldMsgFloat(words[1]), WldMsgFloat(words[2]), words[3]};
}

Guid InsGuidOf(const void* guid) {
    Guid out;
    std::memcpy(&out, guid, sizeof out);
    return out;
}

// NaN fails v == v, and the two bounds refuse both infinities. The limit lies just under the
// largest float (about 3.4028e38), so values in that last sliver are refused too. The section word
// is not tested, since any bit pattern is a valid integer.
bool InsFinite(const InstanceClient::InsPosition& at) {
    auto ok = [](float v) { return v == v && v <= 3.4e38f && v >= -3.4e38f; };
    return ok(at.x) && ok(at.y) && ok(at.z);
}

// Gives null, after logging under the caller's message id, when the context has no guild hall.
// Callers need only test the result and leave; they should not log again.
InstanceClient::CGuildHall* InsGuildHall(uint16_t msgId) {
    InstanceClient::CGuildHall* hall = InsContext()->GetGuildHall();
    return WLD_MSG_CHECK(hall, msgId, "guildHallManager") ? hall : nullptr;
}

// The same contract as InsGuildHall, for the infinite dungeon: null means the miss is already
// logged.
InstanceClient::CInfiniteDungeon* InsDungeon(uint16_t msgId) {
    InstanceClient::CInfiniteDungeon* dungeon = InsContext()->GetInfiniteDungeon();
    return WLD_MSG_CHECK(dungeon, msgId, "infiniteDungeonManager") ? dungeon : nullptr;
}

// Messages without fields have a record size of 0 in the table, so their handlers ignore the
// pointer. Mind the polarity: 674 clears and 675 sets flag 7, whereas 676 sets and 680 clears flag
// 4.
void Recv674(const void*) { InsContext()->SetFlag7(false); }
void Recv675(const void*) { InsContext()->SetFlag7(true); }
void Recv676(const void*) { InsContext()->SetFlag4(true); }
void Recv680(const void*) { InsContext()->SetFlag4(false); }
void Recv682(const void*) { InsContext()->OnInstanceClosing(); }
void Recv684(const void* record) { InsContext()->OnMessage684(static_cast<const InsMsgByte*>(record)->value); }

void Recv677(const void* record) {
    const auto* msg = static_cast<const InsMsgSrv677*>(record);
    InstanceClient::InstanceJoinableEntry entry;
    // A null name becomes an empty string before the copy, and the copy is bounded by the size of
    // the entry's name limit.
    StrCopy(entry.name, msg->name ? msg->name : u"", InstanceClient::JOINABLE_NAME_CHARS);
    entry.entryIndex = msg->entryIndex;
    entry.value = msg->entryValue;
    // The names cross over here: the record's value goes to byteA, its byteValue to byteB, and its
    // entryValue to the entry's value.
    entry.byteA = msg->value;
    entry.guid = InsGuidOf(&msg->guid);
    entry.byteB = msg->byteValue;
    const int group = msg->groupIndex;
    const bool taken = InsContext()->AddJoinableEntry(group, entry);
    // The context decides whether the group index matches the joinable it holds. A refusal is only
    // logged, as there is nothing to undo in this handler.
    WLD_MSG_CHECK(taken, msg->msgId, "m_instanceJoinable.instanceEntryGroupIndex == instanceEntryGroupIndex");
}

void Recv678(const void* record) {
    const auto* msg = static_cast<const InsMsgSrv678*>(record);
    const InstanceClient::InsPosition at = InsPositionOf(msg->position);
    // Tested before StartJoinable, so a NaN or infinite coordinate leaves the current joinable
    // state untouched.
    if (!WLD_MSG_CHECK(InsFinite(at), msg->msgId, "position"))
        return;
    const uint16_t value = msg->value;
    InsContext()->StartJoinable(msg->groupIndex, at, InsGuidOf(&msg->owner), value, msg->byteValue, msg->name,
                             msg->description);
}

void Recv679(const void* record) {
    const auto* msg = static_cast<const InsMsgByte*>(record);
    // Like 677, this applies only to the group the context currently holds; a false result is
    // logged and nothing else follows.
    const bool taken = InsContext()->CompleteJoinable(msg->value);
    WLD_MSG_CHECK(taken, msg->msgId, "m_instanceJoinable.instanceEntryGroupIndex == instanceEntryGroupIndex");
}

void Recv681(const void* record) { InsContext()->EndJoinable(static_cast<const InsMsgByte*>(record)->value); }

void Recv683(const void* record) {
    const auto* msg = static_cast<const InsMsgSrv683*>(record);
    const InstanceClient::InsPosition at = InsPositionOf(msg->position);
    // A position that is not finite is dropped here, so the entrance stays where it was.
    if (!WLD_MSG_CHECK(InsFinite(at), msg->msgId, "position"))
        return;
    InsContext()->GetEntrance().PlacePrimary(at);
}

void Recv685(const void* record) {
    const auto* msg = static_cast<const InsMsgSrv685*>(record);
    InstanceClient::CGuildHall* hall = InsGuildHall(msg->msgId);
    // A null pointer is accepted only with a count of zero. The test comes before the clearing
    // below, so a refused message leaves the existing markers in place.
    if (!hall || !WLD_MSG_CHECK(msg->markers || !msg->markerCount, msg->msgId, "markers"))
        return;
    // With clear set, the message replaces the markers; without it, they are added to those
    // present. Clear set and a count of 0 just empties the hall's markers.
    if (msg->clear)
        hall->ClearMarkers();
    for (unsigned i = 0; i < msg->markerCount; ++i)
        hall->AddMarker(msg->markers[i].value);
}

void Recv686(const void* record) {
    const auto* msg = static_cast<const InsMsgPacked*>(record);
    if (InstanceClient::CGuildHall* hall = InsGuildHall(msg->msgId))
        hall->AddMarker(msg->value);
}

void Recv687(const void* record) {
    const auto* msg = static_cast<const InsMsgPacked*>(record);
    if (InstanceClient::CGuildHall* hall = InsGuildHall(msg->msgId))
        hall->RemoveMarker(msg->value);
}

// Goes straight to the world's dialogs and, unlike the marker messages, does not require a guild
// hall.
void Recv688(const void* record) {
    InstanceClient::InstanceClientGetWorld()->OnDialog73(static_cast<const InsMsgPacked*>(record)->value);
}
void Recv689(const void*) { InstanceClient::InstanceClientGetWorld()->OnDialog74(); }

void Recv690(const void* record) {
    const auto* msg = static_cast<const InsMsgSrv690*>(record);
    InstanceClient::CGuildHall* hall = InsGuildHall(msg->msgId);
    if (!hall || !WLD_MSG_CHECK(msg->decorations || !msg->decorationCount, msg->msgId, "decorations"))
        return;
    for (unsigned i = 0; i < msg->decorationCount; ++i) {
        const InsMsgSrv690_decoration& d = msg->decorations[i];
        // One bad record is logged and skipped, and the rest are still applied. Recv698, by
        // contrast, gives up the whole message, because a breakdown is only useful complete.
        if (!WLD_MSG_CHECK(d.density || !d.densityCount, msg->msgId, "densityRecords"))
            continue;
        uint32_t density[InstanceClient::DECORATION_CATEGORIES_MAX];
        // The count is trimmed to the local array's size, so the loop below cannot write past it.
        // Entries beyond count stay unset, and OnDecorationRecord is told how many are filled.
        const unsigned count = d.densityCount < InstanceClient::DECORATION_CATEGORIES_MAX
                                   ? d.densityCount
                                   : InstanceClient::DECORATION_CATEGORIES_MAX;
        for (unsigned k = 0; k < count; ++k)
            density[k] = d.density[k].value;
        // The hall's own verdict on the record; a refusal is logged and the loop moves on to the
        // next decoration.
        WLD_MSG_CHECK(hall->OnDecorationRecord(d.sourceType, d.sourceId, d.decorationKey, density, count), msg->msgId,
                      "decorationInfo");
    }
}

void Recv691(const void* record) {
    const auto* msg = static_cast<const InsMsgPacked*>(record);
    // The hall is used only as a condition: the dialog call needs one to exist but does not touch
    // it.
    if (!InsGuildHall(msg->msgId))
        return;
    InstanceClient::IInstanceWorld* world = InstanceClient::InstanceClientGetWorld();
    // Key 0 skips the lookup and passes a null record to the dialog handler, which must therefore
    // accept null.
    world->OnDialogGuildHall(msg->value ? world->FindGuildHallRecord(msg->value) : nullptr);
}

void Recv692(const void* record) {
    const auto* msg = static_cast<const InsMsgPacked*>(record);
    InstanceClient::CGuildHall* hall = InsGuildHall(msg->msgId);
    if (!hall)
        return;
    // Key 0 is a legitimate way to select no decoration, so it gives null without a log line. A
    // nonzero key that is not found is logged, and null still goes on to SelectDecoration.
    const InstanceClient::DecorationDef* decoration =
        msg->value ? InstanceClient::InstanceClientGetWorld()->FindDecoration(msg->value) : nullptr;
    WLD_MSG_CHECK(decoration || !msg->value, msg->msgId, "decorationUpgrade");
    hall->SelectDecoration(decoration);
}

void Recv693(const void* record) {
    const auto* msg = static_cast<const InsMsgPacked*>(record);
    if (InstanceClient::CInfiniteDungeon* dungeon = InsDungeon(msg->msgId)) {
        // The flag and the value are both stored before the listeners run, so a listener that
        // reads the dungeon back sees the new state. Among these handlers, only this one marks its
        // value as known.
        dungeon->flags |= InstanceClient::CInfiniteDungeon::FLAG_VALUE_B_KNOWN;
        const uint32_t value = msg->value;
        dungeon->valueB = value;
        InsContext()->DungeonListeners().Notify(&InstanceClient::IInfiniteDungeonNotify::OnValueB, value);
    }
}

void Recv694(const void* record) {
    const auto* msg = static_cast<const InsMsgPacked*>(record);
    if (InstanceClient::CInfiniteDungeon* dungeon = InsDungeon(msg->msgId)) {
        // Copied to a local so that Notify gets an aligned variable rather than a member of the
        // packed record. The other handlers that notify with a value do the same.
        const uint32_t value = msg->value;
        dungeon->valueC = value;
        InsContext()->DungeonListeners().Notify(&InstanceClient::IInfiniteDungeonNotify::OnValueC, value);
    }
}

void Recv695(const void* record) {
    const auto* msg = static_cast<const InsMsgByte*>(record);
    if (InstanceClient::CInfiniteDungeon* dungeon = InsDungeon(msg->msgId)) {
        const uint8_t value = msg->value;
        dungeon->valueD = value;
        InsContext()->DungeonListeners().Notify(&InstanceClient::IInfiniteDungeonNotify::OnValueD, value);
    }
}

void Recv696(const void* record) {
    const auto* msg = static_cast<const InsMsgSrv696*>(record);
    if (InstanceClient::CInfiniteDungeon* dungeon = InsDungeon(msg->msgId)) {
        // The old owner has to be saved before the assignment. Listeners receive the previous
        // record as the argument and can read the new one from the dungeon.
        const InstanceClient::OwnerRecord previous = dungeon->owner;
        dungeon->owner = {InsGuidOf(&msg->guid), msg->value};
        InsContext()->DungeonListeners().Notify(&InstanceClient::IInfiniteDungeonNotify::OnOwnerRecordChanged, previous);
    }
}

void Recv697(const void* record) {
    const auto* msg = static_cast<const InsMsgPacked*>(record);
    if (InstanceClient::CInfiniteDungeon* dungeon = InsDungeon(msg->msgId)) {
        const uint32_t value = msg->value;
        // Message 699 writes this same field, so valueE holds whichever of the two arrived last.
        dungeon->valueE = value;
        InsContext()->DungeonListeners().Notify(&InstanceClient::IInfiniteDungeonNotify::OnValueE, value);
    }
}

void Recv698(const void* record) {
    const auto* msg = static_cast<const InsMsgSrv698*>(record);
    // Here too the dungeon is only a condition; the breakdown is passed to listeners and not
    // stored in it.
    if (!InsDungeon(msg->msgId) || !WLD_MSG_CHECK(msg->events || !msg->eventCount, msg->msgId, "eventData"))
        return;
    InstanceClient::InstanceBreakdown breakdown;
    for (unsigned i = 0; i < msg->eventCount; ++i) {
        const InsMsgSrv698_event& e = msg->events[i];
        // Returning here discards the partly built local breakdown, so neither the dialog nor the
        // listeners see incomplete scores.
        if (!WLD_MSG_CHECK(e.values || !e.valueCount, msg->msgId, "eventData.values"))
            return;
        InstanceClient::InstanceEventScore& score = breakdown.eventScores.New();
        score.first = e.first;
        score.second = e.second;
        for (unsigned k = 0; k < e.valueCount; ++k)
            score.values.Add(e.values[k].value);
    }
    // The length is taken from the destination, so both totals arrays must keep the same size and
    // element type.
    std::memcpy(breakdown.totals, msg->totals, sizeof breakdown.totals);
    // Compares what was actually built with what the message announced: 4 announced events must
    // have produced 4 scores, or nothing is delivered.
    if (!WLD_MSG_CHECK(breakdown.eventScores.Count() == msg->eventCount, msg->msgId,
                       "breakDown.eventScores.Count() == message.eventDataCount"))
        return;
    // The dialog is told first, then the listeners. The breakdown is a local of this call, so a
    // listener that needs the scores later must keep its own copy.
    InstanceClient::InstanceClientGetWorld()->OnDialog49();
    InsContext()->DungeonListeners().Notify(&InstanceClient::IInfiniteDungeonNotify::OnBreakdown,
                                         static_cast<const InstanceClient::InstanceBreakdown&>(breakdown));
}

void Recv699(const void* record) {
    const auto* msg = static_cast<const InsMsgSrv699*>(record);
    if (InstanceClient::CInfiniteDungeon* dungeon = InsDungeon(msg->msgId)) {
        const uint8_t a = msg->a;
        const uint32_t b = msg->b, c = msg->c;
        // Stores c as the dungeon's valueE but announces it through OnMessage699 rather than
        // OnValueE. A listener following that value has to handle both calls. Note the argument
        // order: a, c, b.
        dungeon->valueE = c;
        InsContext()->DungeonListeners().Notify(&InstanceClient::IInfiniteDungeonNotify::OnMessage699, a, c, b);
    }
}

void Recv700(const void* record) {
    const auto* msg = static_cast<const InsMsgByte*>(record);
    if (InstanceClient::CInfiniteDungeon* dungeon = InsDungeon(msg->msgId)) {
        const uint8_t value = msg->value;
        dungeon->valueA = value;
        InsContext()->DungeonListeners().Notify(&InstanceClient::IInfiniteDungeonNotify::OnValueA, value);
    }
}

void Recv701(const void* record) {
    const auto* msg = static_cast<const InsMsgSrv701*>(record);
    // Too many points refuse the whole message, where Recv690 trims its count. The limit protects
    // the fixed array below. A count of 0 with a null pointer passes, and OnInstanceInfo then gets
    // a count of 0 and must not read the points.
    if (!WLD_MSG_CHECK(msg->points || !msg->pointCount, msg->msgId, "mapPoints") ||
        !WLD_MSG_CHECK(msg->pointCount <= InstanceClient::MAP_POINTS_MAX, msg->msgId, "mapPointsCount"))
        return;
    InstanceClient::MapPoint points[InstanceClient::MAP_POINTS_MAX];
    for (unsigned i = 0; i < msg->pointCount; ++i)
        points[i] = {msg->points[i].a, msg->points[i].b};
    InsContext()->OnInstanceInfo(msg->flags, points, msg->pointCount, InsGuidOf(&msg->owner));
}

// 702 and 704 store nothing; they are pure signals to the Tumblewick listeners.
void Recv702(const void*) { InsContext()->TumblewickListeners().Notify(&InstanceClient::ITumblewickNotify::OnMessage702); }
void Recv704(const void*) { InsContext()->TumblewickListeners().Notify(&InstanceClient::ITumblewickNotify::OnMessage704); }

void Recv703(const void* record) {
    const auto* msg = static_cast<const InsMsgSrv703*>(record);
    InsContext()->OnVoteRequested(msg->voteId, msg->entryKey, msg->value);
}

void Recv705(const void*) { InsContext()->OnFlag3FromServer(); }

// Each row joins an id, its field list, its record size and its handler. The size must be that of
// the struct the handler casts to, because the handler takes a plain void pointer and the compiler
// cannot check the match. Size 0 marks the messages with no fields.
constexpr WldMsgEntry INSTANCE_MESSAGES[] = {
    {674, s_def674, 0, &Recv674},
    {675, s_def675, 0, &Recv675},
    {676, s_def676, 0, &Recv676},
    {677, s_def677, sizeof(InsMsgSrv677), &Recv677},
    {678, s_def678, sizeof(InsMsgSrv678), &Recv678},
    {679, s_def679, sizeof(InsMsgByte), &Recv679},
    {680, s_def680, 0, &Recv680},
    {681, s_def681, sizeof(InsMsgByte), &Recv681},
    {682, s_def682, 0, &Recv682},
    {683, s_def683, sizeof(InsMsgSrv683), &Recv683},
    {684, s_def684, sizeof(InsMsgByte), &Recv684},
    {685, s_def685, sizeof(InsMsgSrv685), &Recv685},
    {686, s_def686, sizeof(InsMsgPacked), &Recv686},
    {687, s_def687, sizeof(InsMsgPacked), &Recv687},
    {688, s_def688, sizeof(InsMsgPacked), &Recv688},
    {689, s_def689, 0, &Recv689},
    {690, s_def690, sizeof(InsMsgSrv690), &Recv690},
    {691, s_def691, sizeof(InsMsgPacked), &Recv691},
    {692, s_def692, sizeof(InsMsgPacked), &Recv692},
    {693, s_def693, sizeof(InsMsgPacked), &Recv693},
    {694, s_def694, sizeof(InsMsgPacked), &Recv694},
    {695, s_def695, sizeof(InsMsgByte), &Recv695},
    {696, s_def696, sizeof(InsMsgSrv696), &Recv696},
    {697, s_def697, sizeof(InsMsgPacked), &Recv697},
    {698, s_def698, sizeof(InsMsgSrv698), &Recv698},
    {699, s_def699, sizeof(InsMsgSrv699), &Recv699},
    {700, s_def700, sizeof(InsMsgByte), &Recv700},
    {701, s_def701, sizeof(InsMsgSrv701), &Recv701},
    {702, s_def702, 0, &Recv702},
    {703, s_def703, sizeof(InsMsgSrv703), &Recv703},
    {704, s_def704, 0, &Recv704},
    {705, s_def705, 0, &Recv705},
};

}  // namespace

bool InsSendEnterPartyInstance(uint32_t entry) {
    // Checked before the narrowing cast, which would otherwise wrap silently: 65541 (0x10005)
    // would be sent as entry 5.
    if (!DATA_CHECK_OK(entry <= 0xFFFF, "request 220 refused: entry %u past 16 bits", entry))
        return false;
    return MissionCliSend(InsMsgWord{220, static_cast<uint16_t>(entry)});
}

bool InsSendValue222(uint32_t value) { return MissionCliSend(InsMsgPacked{222, value}); }

bool InsSendHubAdjust(uint32_t value, uint32_t byteValue, const Guid& guid, uint32_t recordValue) {
    // The parameter is wider than its field so that an excessive value can be refused: 300 would
    // otherwise be sent as 44.
    if (!DATA_CHECK_OK(byteValue <= 0xFF, "request 224 refused: value %u past a byte", byteValue))
        return false;
    return MissionCliSend(InsMsgCli224{224, value, static_cast<uint8_t>(byteValue), guid, recordValue});
}

bool InsSendJoin(const InsJoinRequest& join) {
    // The group is signed, so both ends are tested; -1 would turn into 255 in the byte field. The
    // checks short-circuit, so a bad group is logged without the entry being looked at. The
    // remaining members already have the width of their fields.
    if (!DATA_CHECK_OK(join.group >= 0 && join.group <= 0xFF, "request 225 refused: group %d", join.group) ||
        !DATA_CHECK_OK(join.entry <= 0xFFFF, "request 225 refused: entry %u past 16 bits", join.entry))
        return false;
    return MissionCliSend(InsMsgCli225{225, static_cast<uint8_t>(join.group), static_cast<uint16_t>(join.entry), join.c, join.d,
                             join.e, join.f, join.g, join.h, join.i});
}

bool InsSendLeave() { return MissionCliSend(InsMsgEmpty{226}); }
bool InsSendExit() { return MissionCliSend(InsMsgEmpty{227}); }

// Until this has run, neither the handlers nor the request lists are registered. Both counts are
// computed from the arrays, so added rows are picked up without further changes.
void InsCliMsgStartup() {
    WldMsgRegister(INS_MSG_MODULE, INSTANCE_MESSAGES, sizeof INSTANCE_MESSAGES / sizeof *INSTANCE_MESSAGES, INS_REQUESTS,
                   sizeof INS_REQUESTS / sizeof *INS_REQUESTS);
}
