// The game-session messages: field lists and the handlers that update the
// calling thread's mission context.

#include "Vara/World/Mission/MsCliMsg.h"

#include <bit>
#include <cstring>

#include "Engine/Text/TextApi.h"
#include "Vara/Net/NetCli.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliJoin.h"
#include "Vara/World/Mission/MsCliRequest.h"

namespace {

using MissionClient::CContext;

// ---- Field lists ----
constinit MsgFieldDef s_defByte[] = {MsgField(MP_BYTE), MsgEnd()};
// Lists that don't start with MsgId describe one element of an array field; those that do describe
// a whole message. The handlers cast the record to the struct named in the message table, so a
// list and its struct have to change together. Being constinit, the lists are ready before any
// start-up code runs.
constinit MsgFieldDef s_defPacked[] = {MsgField(MP_DWORD_PACKED), MsgEnd()};
// A float travels as its 32-bit pattern in a plain dword and is turned back by FloatOf. The
// integer element below uses a packed dword instead.
constinit MsgFieldDef s_defFloatValue[] = {MsgField(MP_CSTRING, MS_VALUE_KEY_BYTES), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_defStringValue[] = {MsgField(MP_CSTRING, MS_VALUE_KEY_BYTES), MsgField(MP_CSTRING, 256),
                                            MsgEnd()};
constinit MsgFieldDef s_defIntegerValue[] = {MsgField(MP_CSTRING, MS_VALUE_KEY_BYTES), MsgField(MP_DWORD_PACKED),
                                             MsgEnd()};

constinit MsgFieldDef s_def783[] = {MsgId(783), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_def784[] = {MsgId(784), MsgEnd()};
constinit MsgFieldDef s_def785[] = {MsgId(785), MsgField(MP_BYTE), MsgField(MP_BYTE), MsgField(MP_BYTE),
                                    MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_def786[] = {MsgId(786), MsgField(MP_STRING, 20), MsgEnd()};
constinit MsgFieldDef s_def787[] = {MsgId(787), MsgEnd()};
// The single-value messages repeat the fields of the element lists above behind their own id; the
// message after each carries an array of those elements.
constinit MsgFieldDef s_def788[] = {MsgId(788), MsgField(MP_CSTRING, MS_VALUE_KEY_BYTES), MsgField(MP_DWORD),
                                    MsgEnd()};
constinit MsgFieldDef s_def789[] = {MsgId(789), MsgField(MP_ARRAY_VAR_SMALL, 106, s_defFloatValue), MsgEnd()};
constinit MsgFieldDef s_def790[] = {MsgId(790), MsgField(MP_CSTRING, MS_VALUE_KEY_BYTES), MsgField(MP_CSTRING, 256),
                                    MsgEnd()};
constinit MsgFieldDef s_def791[] = {MsgId(791), MsgField(MP_ARRAY_VAR_SMALL, 24, s_defStringValue), MsgEnd()};
constinit MsgFieldDef s_def792[] = {MsgId(792), MsgField(MP_CSTRING, MS_VALUE_KEY_BYTES), MsgField(MP_DWORD_PACKED),
                                    MsgEnd()};
constinit MsgFieldDef s_def793[] = {MsgId(793), MsgField(MP_ARRAY_VAR_SMALL, 106, s_defIntegerValue), MsgEnd()};
constinit MsgFieldDef s_def794[] = {MsgId(794), MsgEnd()};
constinit MsgFieldDef s_def795[] = {MsgId(795),           MsgField(MP_BYTE16),  MsgField(MP_BYTE16),
                                    MsgField(MP_STRING, 20), MsgField(MP_WORD), MsgField(MP_DWORD2),
                                    MsgField(MP_DWORD2),  MsgField(MP_ARRAY_VAR_LARGE, 1024, s_defByte), MsgEnd()};
constinit MsgFieldDef s_def796[] = {MsgId(796), MsgEnd()};
constinit MsgFieldDef s_def797[] = {MsgId(797), MsgEnd()};
constinit MsgFieldDef s_def798[] = {MsgId(798), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def799[] = {MsgId(799), MsgField(MP_BYTE), MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def800[] = {MsgId(800), MsgEnd()};
constinit MsgFieldDef s_def801[] = {MsgId(801), MsgField(MP_WORD), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def802[] = {MsgId(802), MsgEnd()};
constinit MsgFieldDef s_def803[] = {MsgId(803), MsgField(MP_ARRAY_VAR_SMALL, 2, s_defPacked),
                                    MsgField(MP_ARRAY_VAR_SMALL, 2, s_defPacked), MsgEnd()};
constinit MsgFieldDef s_def804[] = {MsgId(804), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_def805[] = {MsgId(805), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_def806[] = {MsgId(806), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_def807[] = {MsgId(807),         MsgField(MP_DWORD3), MsgField(MP_DWORD2), MsgField(MP_DWORD2),
                                    MsgField(MP_WORD),  MsgField(MP_BYTE),   MsgField(MP_DWORD2), MsgEnd()};
constinit MsgFieldDef s_def808[] = {MsgId(808), MsgEnd()};
constinit MsgFieldDef s_def809[] = {MsgId(809), MsgEnd()};
constinit MsgFieldDef s_def810[] = {MsgId(810),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_BYTE),
                                    MsgField(MP_BYTE),
                                    MsgEnd()};
constinit MsgFieldDef s_def811[] = {MsgId(811), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def812[] = {MsgId(812),         MsgField(MP_BYTE28),       MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED), MsgField(MP_WORD), MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def813[] = {MsgId(813), MsgField(MP_DWORD3), MsgEnd()};
constinit MsgFieldDef s_def814[] = {MsgId(814), MsgField(MP_STRING, 122), MsgEnd()};
constinit MsgFieldDef s_def815[] = {MsgId(815), MsgField(MP_DWORD2), MsgEnd()};
constinit MsgFieldDef s_def816[] = {MsgId(816), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_def817[] = {MsgId(817), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def818[] = {MsgId(818), MsgField(MP_WORD), MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_def819[] = {MsgId(819), MsgField(MP_WORD), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE),
                                    MsgField(MP_BYTE), MsgEnd()};
// This list and the next have the same fields, and both messages are read through MsMsgSrvMapByte;
// only the handler tells them apart.
constinit MsgFieldDef s_def820[] = {MsgId(820), MsgField(MP_WORD), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_def821[] = {MsgId(821), MsgField(MP_WORD), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_def822[] = {MsgId(822), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_def823[] = {MsgId(823), MsgField(MP_WORD), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE),
                                    MsgEnd()};
constinit MsgFieldDef s_def824[] = {MsgId(824), MsgField(MP_WORD), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def825[] = {MsgId(825), MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED),
                                    MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_def826[] = {MsgId(826), MsgEnd()};
constinit MsgFieldDef s_def827[] = {MsgId(827), MsgEnd()};

// The result is used without a null test throughout the handlers, so messages may be dispatched
// only on a thread that has a mission context.
CContext* Context() { return MissionClientContext(); }

// Records are packed: their words are read by value before use, never
// bound to references at odd addresses.
float FloatOf(uint32_t bits) { return std::bit_cast<float>(bits); }

// A key the framework has bounded; an empty one names nothing.
bool KeyOk(uint16_t msgId, const char* key) { return WLD_MSG_CHECK(key && *key, msgId, "key"); }

// ---- Handlers ----

// The join, map-load, redirect and queue flow is not built yet.
void RecvNotYet(const void* record) {
    // The id is the first two bytes of the record. Copying them out needs neither alignment nor
    // knowledge of the message's other fields.
    uint16_t id = 0;
    std::memcpy(&id, record, sizeof id);
    (void)WLD_MSG_CHECK(false, id, "no handler module yet");
}

void RecvPlayerFlags(const void* record) {
    const auto* msg = static_cast<const MsMsgSrv783*>(record);
    // The three bits are cleared first so that the message replaces them, while other player flags
    // survive. Message bits don't line up with stored ones: bit 0 becomes PLAYER_FLAG_2 and bit 1
    // PLAYER_FLAG_GAME_MASTER. A message value of 2 therefore sets the game-master flag and leaves
    // PLAYER_FLAG_2 clear. Stored bit 0 is cleared here and not set again.
    uint32_t flags = Context()->GetPlayerFlags() & ~(1u | CContext::PLAYER_FLAG_2 | CContext::PLAYER_FLAG_GAME_MASTER);
    flags |= (msg->flags & 1 ? CContext::PLAYER_FLAG_2 : 0) | (msg->flags & 2 ? CContext::PLAYER_FLAG_GAME_MASTER : 0);
    Context()->SetPlayerFlags(flags);
}

void RecvValues785(const void* record) { Context()->SetValues785(static_cast<const MsMsgSrv785*>(record)->values); }

void RecvName(const void* record) {
    const auto* msg = static_cast<const MsMsgSrv786*>(record);
    // The null test has to come before the text validation. A name that fails either is dropped
    // and the context keeps the one it had.
    if (WLD_MSG_CHECK(msg->name && TextValidateLiteral(msg->name), msg->msgId, "name"))
        Context()->SetCharacterName(msg->name);
}

// The change is reported after the values are cleared, so whatever reacts to it finds them already
// gone.
void RecvClearValues(const void*) {
    Context()->ClearValues();
    Context()->OnValuesChanged();
}

// A single value is stored and reported at once; a bad key ends the handler with neither done.
void RecvFloatValue(const void* record) {
    const auto* msg = static_cast<const MsMsgSrv788*>(record);
    if (!KeyOk(msg->msgId, msg->key))
        return;
    Context()->SetFloatValue(msg->key, FloatOf(uint32_t{msg->valueBits}));
    Context()->OnValuesChanged();
}

// The batch handlers store without reporting a change. Message 794 does that through
// RecvValuesDone, so several batches can arrive and be announced once. A bad key skips only its
// own element, and the rest of the batch is still stored.
void RecvFloatValues(const void* record) {
    const auto* msg = static_cast<const MsMsgSrv789*>(record);
    for (unsigned i = 0; i < msg->valuesCount; ++i)
        if (KeyOk(msg->msgId, msg->values[i].key))
            Context()->SetFloatValue(msg->values[i].key, FloatOf(uint32_t{msg->values[i].valueBits}));
}

void RecvStringValue(const void* record) {
    const auto* msg = static_cast<const MsMsgSrv790*>(record);
    if (!KeyOk(msg->msgId, msg->key))
        return;
    // A missing value is stored as an empty string, so the context is never handed a null pointer
    // here.
    Context()->SetStringValue(msg->key, msg->value ? msg->value : "");
    Context()->OnValuesChanged();
}

void RecvStringValues(const void* record) {
    const auto* msg = static_cast<const MsMsgSrv791*>(record);
    // The same rules as for the float batch: a bad key costs one element, missing text becomes an
    // empty string, and no change is reported.
    for (unsigned i = 0; i < msg->valuesCount; ++i)
        if (KeyOk(msg->msgId, msg->values[i].key))
            Context()->SetStringValue(msg->values[i].key, msg->values[i].value ? msg->values[i].value : "");
}

void RecvIntegerValue(const void* record) {
    const auto* msg = static_cast<const MsMsgSrv792*>(record);
    if (!KeyOk(msg->msgId, msg->key))
        return;
    // The integer is passed on as it arrives, with no bit conversion like the one floats need.
    Context()->SetIntegerValue(msg->key, msg->value);
    Context()->OnValuesChanged();
}

void RecvIntegerValues(const void* record) {
    const auto* msg = static_cast<const MsMsgSrv793*>(record);
    for (unsigned i = 0; i < msg->valuesCount; ++i)
        if (KeyOk(msg->msgId, msg->values[i].key))
            Context()->SetIntegerValue(msg->values[i].key, msg->values[i].value);
}

// Ends a run of batch messages with the one change report that they leave out.
void RecvValuesDone(const void*) { Context()->OnValuesChanged(); }

void RecvCharacter(const void* record) {
    const auto* msg = static_cast<const MsMsgSrv795*>(record);
    // Both checks run before anything is stored, so a rejected message leaves the stored character
    // data as it was. A null record pointer is accepted only with a count of zero.
    if (!WLD_MSG_CHECK(msg->name && TextValidateLiteral(msg->name), msg->msgId, "name") ||
        !WLD_MSG_CHECK(msg->record || !msg->recordCount, msg->msgId, "record"))
        return;
    // The record count is a number of elements and is passed on as the length of the data, which
    // is right only while an element is one byte.
    static_assert(sizeof(MsMsgByte) == 1);
    // The low word comes first: {1, 2} gives 0x200000001. The high word must be widened before the
    // shift, since shifting a 32-bit value by 32 is undefined.
    const uint64_t pairA = msg->pairA[0] | uint64_t{msg->pairA[1]} << 32;
    const uint64_t pairB = msg->pairB[0] | uint64_t{msg->pairB[1]} << 32;
    Guid character;
    // Copied byte by byte because the field may sit at an odd address in the packed record, where
    // a Guid reference would be misaligned.
    std::memcpy(&character, &msg->character, sizeof character);
    // An empty record comes without bytes; the store copies from somewhere.
    static const MsMsgByte s_none = {};
    NetVaraClientStoreCharacter(msg->name, character, msg->value, pairA, pairB, msg->recordCount,
                                msg->record ? msg->record : &s_none);
}

void RecvDeadline(const void* record) {
    const auto* msg = static_cast<const MsMsgSrv799*>(record);
    // Only the value 1 means on; a 2 would be passed as false. The delay and both other values go
    // along in either case.
    Context()->SetDeadline799(msg->on == 1, msg->delay, msg->a, msg->b);
}

// This value isn't stored in the context here, only passed to the listeners, so one that registers
// later misses it. Message 805 has the same record but sets a context value instead.
void RecvValue804(const void* record) {
    Context()->Notify(&MissionClient::IMissionClientNotify::OnMessage804, static_cast<const MsMsgSrvWord*>(record)->value);
}

void RecvValue805(const void* record) { Context()->SetValue805(static_cast<const MsMsgSrvWord*>(record)->value); }

// Messages 806 and 808 end here: they are registered with their field lists but change nothing,
// and unlike RecvNotYet this handler raises no message check.
void RecvIgnored(const void*) {}

// The record isn't touched: the arrival of the message is the whole signal, and the state change
// happens in the called function. The same goes for the two gameplay handlers below.
void RecvInstanceMode(const void*) { MissionCliEnterInstanceMode(); }

void RecvEnterGameplay(const void*) { MissionCliEnterGameplay(); }
void RecvEnterGameplayAfterCinematic(const void*) { MissionCliEnterGameplayAfterCinematic(); }

// Gathers the packed fields into an aligned MsMapLoad before handing it over. The load itself runs
// inside the message check in the last statement, so removing that check would also remove the
// load; a false result is reported as a bad spawn position.
void RecvMapLoad(const void* record) {
    const auto* msg = static_cast<const MsMsgSrv807*>(record);
    MsMapLoad load;
    for (unsigned i = 0; i < 3; ++i)
        load.position[i] = FloatOf(uint32_t{msg->position[i]});
    // The two pairs become one run of four words, A before B, so params[2] is the first word of
    // paramsB.
    const uint32_t params[4] = {msg->paramsA[0], msg->paramsA[1], msg->paramsB[0], msg->paramsB[1]};
    std::memcpy(load.params, params, sizeof params);
    load.heading = msg->heading;
    load.words[0] = msg->words[0];
    load.words[1] = msg->words[1];
    (void)WLD_MSG_CHECK(MissionCliLoadMap(load), msg->msgId, "spawn position");
}

// Passes the fields on without testing them here. The flags go before the value in the call, which
// is easy to swap when editing.
void RecvPendingRedirect(const void* record) {
    const auto* msg = static_cast<const MsMsgSrv818*>(record);
    MissionCliPendingRedirect(msg->mapId, msg->flags, msg->value, msg->extra);
}

void RecvActiveRedirect(const void* record) {
    const auto* msg = static_cast<const MsMsgSrv819*>(record);
    MissionCliActiveRedirect(msg->mapId, msg->value, msg->second);
}

// Needs nothing from the record; the message alone triggers the restart.
void RecvRestart(const void*) { MissionCliRestartClient(); }

// The redirect is started inside the message check, so the call must stay even if the check is
// changed. When it returns false, the message is reported with "map" as the reason.
void RecvErrorRedirect(const void* record) {
    const auto* msg = static_cast<const MsMsgSrv801*>(record);
    (void)WLD_MSG_CHECK(MissionCliErrorRedirect(msg->mapId, msg->transactionValue), msg->msgId, "map");
}

void RecvServerRedirect(const void* record) {
    const auto* msg = static_cast<const MsMsgSrv812*>(record);
    NetAddress address;
    // The address arrives as raw bytes and is copied whole into NetAddress, so the two sizes must
    // agree. If either changes, this stops the build instead of letting the copy run short or too
    // far.
    static_assert(sizeof address == sizeof msg->address);
    std::memcpy(&address, msg->address, sizeof address);
    MissionCliServerRedirect(msg->connectData, msg->mapId, address, msg->connectValue);
}

// The context takes the new map first, then the language report is tried, and last the network
// client learns the world id. The result of the report is dropped, so a failure there doesn't keep
// the world from being set. Any non-zero flag byte counts as true.
void RecvMapEntered(const void* record) {
    const auto* msg = static_cast<const MsMsgSrv810*>(record);
    Context()->EnterMap(msg->playerId, msg->mapWord, msg->worldId, msg->mapInstance, msg->flagA != 0, msg->flagB != 0);
    (void)MissionCliSendLanguages();
    NetVaraClientSetCurrentWorld(msg->worldId);
}

void RecvNoLanguageReport(const void*) {
    // Both flags are added before the call below, so the language code runs with them already in
    // place. Message 810 makes the same call after entering the map.
    Context()->AddContextFlags(CContext::FLAG_NO_LANGUAGE_REPORT | CContext::FLAG_MAP_SENT);
    (void)MissionCliSendLanguages();
}

void RecvValues811(const void* record) {
    const auto* msg = static_cast<const MsMsgSrv811*>(record);
    Context()->SetValues811(msg->a, msg->b);
}

void RecvWords813(const void* record) {
    // An aligned local copy is needed because the context takes the words as an array, and the
    // packed record may hold them at an odd address.
    uint32_t words[3];
    std::memcpy(words, static_cast<const MsMsgSrv813*>(record)->words, sizeof words);
    Context()->SetWords813(words);
}

void RecvText814(const void* record) {
    const auto* msg = static_cast<const MsMsgSrv814*>(record);
    // Each valid piece is appended rather than set. A rejected piece is skipped and leaves the
    // text gathered so far alone.
    if (WLD_MSG_CHECK(msg->text && TextValidateLiteral(msg->text), msg->msgId, "text"))
        Context()->AppendText814(msg->text);
}

void RecvServerTime(const void* record) {
    const auto* msg = static_cast<const MsMsgSrv815*>(record);
    // Joins two 32-bit halves, low half first: {0, 1} gives 0x100000000. As with the pairs in
    // message 795, the high half is widened before it is shifted.
    Context()->SetServerFileTime(msg->fileTime[0] | uint64_t{msg->fileTime[1]} << 32);
}

void RecvScale(const void* record) {
    // The braces make a plain copy of the packed word before its bits are read as a float; no
    // range test is applied to the scale here.
    Context()->SetScale(FloatOf(uint32_t{static_cast<const MsMsgSrv816*>(record)->scaleBits}));
}

void RecvMapInstance(const void* record) {
    // Message 810 also carries a map instance as part of entering a map; this one changes the
    // instance alone.
    Context()->SetMapInstance(static_cast<const MsMsgSrv817*>(record)->mapInstance);
}

// The queue handlers all name their entry by map id and leave it to the context to find it. This
// one and the next read the same record, so only the context method called separates queuing a map
// from updating one.
void RecvQueuedMap(const void* record) {
    const auto* msg = static_cast<const MsMsgSrvMapByte*>(record);
    Context()->SetQueuedMap(msg->mapId, msg->value);
}
void RecvQueueUpdate(const void* record) {
    const auto* msg = static_cast<const MsMsgSrvMapByte*>(record);
    Context()->QueueUpdate(msg->mapId, msg->value);
}
// Removal needs only the map id, which is why its record has no value byte.
void RecvQueueRemove(const void* record) { Context()->QueueRemove(static_cast<const MsMsgSrv822*>(record)->mapId); }
void RecvQueueActive(const void* record) {
    const auto* msg = static_cast<const MsMsgSrv823*>(record);
    // The duration is in milliseconds and is passed on unconverted.
    Context()->QueueActivate(msg->mapId, msg->durationMs, msg->value);
}
void RecvQueueStatus(const void* record) {
    const auto* msg = static_cast<const MsMsgSrv824*>(record);
    Context()->QueueSetStatus(msg->mapId, msg->status);
}

void RecvValues825(const void* record) {
    const auto* msg = static_cast<const MsMsgSrv825*>(record);
    // Each value is cut to its low 16 bits, so 65537 arrives as 1. The array lives only for the
    // length of this call, and a listener that wants the values later must copy them.
    const uint16_t values[4] = {static_cast<uint16_t>(msg->values[0]), static_cast<uint16_t>(msg->values[1]),
                                static_cast<uint16_t>(msg->values[2]), static_cast<uint16_t>(msg->values[3])};
    Context()->Notify(&MissionClient::IMissionClientNotify::OnMessage825, values);
}

// Messages 826 and 827 have no fields; each is passed to the listeners as a bare event and leaves
// no state here.
void Recv826(const void*) { Context()->Notify(&MissionClient::IMissionClientNotify::OnMessage826); }
void Recv827(const void*) { Context()->Notify(&MissionClient::IMissionClientNotify::OnMessage827); }

// Each row ties a message id to its field list, record size and handler. The id must equal the one
// that opens the field list, and the size must belong to the struct the handler casts to, since
// the cast itself is unchecked. Rows with size 0 go to handlers that read no message field. The
// ids run from 783 to 827 without a gap.
constexpr WldMsgEntry MISSION_MESSAGES[] = {
    {783, s_def783, sizeof(MsMsgSrv783), &RecvPlayerFlags},
    {784, s_def784, 0, &RecvEnterGameplay},
    {785, s_def785, sizeof(MsMsgSrv785), &RecvValues785},
    {786, s_def786, sizeof(MsMsgSrv786), &RecvName},
    {787, s_def787, 0, &RecvClearValues},
    {788, s_def788, sizeof(MsMsgSrv788), &RecvFloatValue},
    {789, s_def789, sizeof(MsMsgSrv789), &RecvFloatValues},
    {790, s_def790, sizeof(MsMsgSrv790), &RecvStringValue},
    {791, s_def791, sizeof(MsMsgSrv791), &RecvStringValues},
    {792, s_def792, sizeof(MsMsgSrv792), &RecvIntegerValue},
    {793, s_def793, sizeof(MsMsgSrv793), &RecvIntegerValues},
    {794, s_def794, 0, &RecvValuesDone},
    {795, s_def795, sizeof(MsMsgSrv795), &RecvCharacter},
    {796, s_def796, 0, &RecvNoLanguageReport},
    {797, s_def797, 0, &RecvEnterGameplayAfterCinematic},
    {798, s_def798, 0, &RecvNotYet},
    {799, s_def799, sizeof(MsMsgSrv799), &RecvDeadline},
    {800, s_def800, 0, &RecvInstanceMode},
    {801, s_def801, sizeof(MsMsgSrv801), &RecvErrorRedirect},
    {802, s_def802, 0, &RecvRestart},
    {803, s_def803, 0, &RecvNotYet},
    {804, s_def804, sizeof(MsMsgSrvWord), &RecvValue804},
    {805, s_def805, sizeof(MsMsgSrvWord), &RecvValue805},
    {806, s_def806, 0, &RecvIgnored},
    {807, s_def807, sizeof(MsMsgSrv807), &RecvMapLoad},
    {808, s_def808, 0, &RecvIgnored},
    {809, s_def809, 0, &RecvNotYet},
    {810, s_def810, sizeof(MsMsgSrv810), &RecvMapEntered},
    {811, s_def811, sizeof(MsMsgSrv811), &RecvValues811},
    {812, s_def812, sizeof(MsMsgSrv812), &RecvServerRedirect},
    {813, s_def813, sizeof(MsMsgSrv813), &RecvWords813},
    {814, s_def814, sizeof(MsMsgSrv814), &RecvText814},
    {815, s_def815, sizeof(MsMsgSrv815), &RecvServerTime},
    {816, s_def816, sizeof(MsMsgSrv816), &RecvScale},
    {817, s_def817, sizeof(MsMsgSrv817), &RecvMapInstance},
    {818, s_def818, sizeof(MsMsgSrv818), &RecvPendingRedirect},
    {819, s_def819, sizeof(MsMsgSrv819), &RecvActiveRedirect},
    {820, s_def820, sizeof(MsMsgSrvMapByte), &RecvQueuedMap},
    {821, s_def821, sizeof(MsMsgSrvMapByte), &RecvQueueUpdate},
    {822, s_def822, sizeof(MsMsgSrv822), &RecvQueueRemove},
    {823, s_def823, sizeof(MsMsgSrv823), &RecvQueueActive},
    {824, s_def824, sizeof(MsMsgSrv824), &RecvQueueStatus},
    {825, s_def825, sizeof(MsMsgSrv825), &RecvValues825},
    {826, s_def826, 0, &Recv826},
    {827, s_def827, 0, &Recv827},
};

}  // namespace

// Registers both directions of the module in one call: the received messages above and the request
// lists from the request code.
void MsCliMsgStartup() {
    unsigned requests = 0;
    // This call also writes the number of lists into requests, so it has to finish before the
    // registration reads that count.
    MsgFieldDef* const* defs = MissionCliRequestDefs(&requests);
    // The row count is worked out from the table's size, so a new row is registered without
    // changing this line.
    WldMsgRegister(MS_MSG_MODULE, MISSION_MESSAGES, sizeof MISSION_MESSAGES / sizeof *MISSION_MESSAGES, defs,
                   requests);
}
