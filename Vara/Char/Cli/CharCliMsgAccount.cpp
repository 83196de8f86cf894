// Handlers of the account, player and context messages: the controlled
// player's account manager, the player records, the context's relays, and
// the messages that other game contexts take through the character channel.

#include <cstring>

#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliMsgInt.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRewardTrack.h"

using namespace CharClient;

namespace {

// Marks a stopped timer when both fields of message 100 hold it; Recv100 then passes it on
// undivided.
constexpr uint32_t COMBAT_TIMER_STOP = 0xffffffff;
// Sizes the point buffer of Recv259, so it has to be at least the largest count that message's
// definition lets through.
constexpr unsigned MAP_POINTS_MAX = 255;

// For a handler that serves several ids and so cannot name its own as a constant. The id is copied
// from the record's first two bytes.
uint16_t MessageId(const void* record) {
    uint16_t id;
    std::memcpy(&id, record, sizeof id);
    return id;
}

// The account manager of the controlled player; reported: a missing player
// is logged.
CAccountMgr* ControlledAccount(uint32_t msgId, bool reported) {
    // The manager is reached by reference through the player, so null here means only that there
    // is no controlled player. That miss is already counted, and callers just return.
    CPlayer* player = CharMsgControlledPlayer(msgId, reported);
    return player ? &player->GetAccountMgr() : nullptr;
}

// Declares m and account in the handler's own scope and returns true from the handler when there
// is no controlled player. It therefore fits once per handler, before any use of either name, and
// needs the parameter to be called record. The last statement has no semicolon because the place
// of use supplies it.
#define ACCOUNT_TARGET(Type, id, reported)                   \
    const auto& m = CharMsgRecord<Type>(record);             \
    CAccountMgr* account = ControlledAccount(id, reported); \
    if (!account)                                            \
        return true

// The same pattern for messages that name their player: Type must have a playerId field. An
// unknown player is always logged, as CharMsgPlayer has no quiet form.
#define PLAYER_TARGET(Type, id)                           \
    const auto& m = CharMsgRecord<Type>(record);          \
    CPlayer* player = CharMsgPlayer(id, m.playerId);      \
    if (!player)                                          \
        return true

bool Recv75(void*, const void* record) {
    ACCOUNT_TARGET(CharMsgSrv75, 75, true);
    // The manager checks the range and refuses by returning false; the handler only turns the
    // refusal into a counted log line. The other handlers with a check text work the same way.
    if (!account->SetStorageTabCount(m.count))
        return CharMsgDrop(75, "storage tabs <= 14");
    return true;
}

bool Recv76(void*, const void* record) {
    ACCOUNT_TARGET(CharMsgSrv76, 76, true);
    account->SetServerValueA(m.value, m.flag != 0);
    return true;
}

bool Recv77(void*, const void* record) {
    ACCOUNT_TARGET(CharMsgSrv77, 77, true);
    account->SetPlainByte(m.value);
    return true;
}

bool Recv78(void*, const void* record) {
    // Reaches the account manager through the player named in the message, which need not be the
    // controlled one.
    PLAYER_TARGET(CharMsgSrv78, 78);
    player->GetAccountMgr().SetServerValueB(m.value);
    return true;
}

bool Recv79(void*, const void* record) {
    ACCOUNT_TARGET(CharMsgSrv79, 79, true);
    account->SetCollectionValue(m.value);
    return true;
}

bool Recv80(void*, const void* record) {
    ACCOUNT_TARGET(CharMsgSrv80, 80, true);
    account->SetAccountTimes(m.time1, m.value1, m.time2, m.value2);
    return true;
}

bool Recv82(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv82>(record);
    // Looks the player up directly instead of through CharMsgPlayer, so an unknown id is ignored
    // without a log line and without raising the drop count.
    if (CPlayer* player = CharClientContext()->PlayerFind(m.playerId))
        player->GetAccountMgr().SetAccountTriplet(m.a, m.b);
    return true;
}

bool Recv83(void*, const void* record) {
    // With false a missing controlled player is counted as a drop but not logged. The handlers
    // here that pass true log it as well.
    ACCOUNT_TARGET(CharMsgSrv83, 83, false);
    account->SetPlainValue(m.value);
    return true;
}

bool Recv84(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv84>(record);
    // Like message 82, an unknown player is passed over with neither a log line nor a count.
    if (CPlayer* player = CharClientContext()->PlayerFind(m.playerId))
        player->GetAccountMgr().SetVipState(m.points, m.seconds);
    return true;
}

bool Recv85(void*, const void* record) {
    ACCOUNT_TARGET(CharMsgSrv85, 85, true);
    if (!account->SetAccountSharedSlots(m.count))
        return CharMsgDrop(85, "shared slots <= CHAR_INVENTORY_SHARED_SLOTS_MAX");
    return true;
}

bool Recv86(void*, const void* record) {
    ACCOUNT_TARGET(CharMsgSrv86, 86, false);
    account->SetRestrictionStart(m.minutes);
    return true;
}

bool Recv87(void*, const void* record) {
    ACCOUNT_TARGET(CharMsgSrv87, 87, false);
    account->SetVipPoints(m.points);
    return true;
}

bool Recv88(void*, const void* record) {
    ACCOUNT_TARGET(CharMsgSrv88, 88, false);
    // Two different outcomes: no controlled player is a quiet drop, while a refused skill is
    // logged.
    if (!account->OnVipSkillUsed(m.skill))
        return CharMsgDrop(88, "vipSkill < VIP_SKILLS");
    return true;
}

bool Recv89(void*, const void* record) {
    ACCOUNT_TARGET(CharMsgSrv89, 89, false);
    // Gathers the seconds field of each entry into a plain array, in skill order, because
    // SetVipCooldowns takes one value per skill. The loop fills all VIP_SKILLS places, so none is
    // left unset.
    uint32_t seconds[VIP_SKILLS];
    for (unsigned i = 0; i < VIP_SKILLS; ++i)
        seconds[i] = m.vipCooldowns[i].seconds;
    account->SetVipCooldowns(seconds);
    return true;
}

bool Recv90(void*, const void* record) {
    ACCOUNT_TARGET(CharMsgSrv90, 90, false);
    account->SetVipCountdown(m.seconds);
    return true;
}

bool Recv91(void*, const void* record) {
    ACCOUNT_TARGET(CharMsgSrv91, 91, true);
    if (!account->SetVipProgress(m.type, m.count))
        return CharMsgDrop(91, "vipAchType < VIP_PROGRESS_COUNT");
    return true;
}

bool Recv92(void*, const void* record) {
    ACCOUNT_TARGET(CharMsgSrv92, 92, true);
    if (!account->OnVipAchievementMessage(m.type, m.achievementId))
        return CharMsgDrop(92, "vipAchievementMessageType < VIP_ACHIEVEMENT_MESSAGE_TYPES");
    return true;
}

// The VIP state changed: the inventory of the player's controlled character
// recomputes its bag slot types.
bool Recv93(void*, const void*) {
    CPlayer* player = CharMsgControlledPlayer(93, false);
    if (!player)
        return true;
    CCharacter* character = player->GetCharControlled();
    // A missing character and a character without an inventory both end as null and share the one
    // drop below. Only a missing player was handled before, and quietly.
    CInventory* inventory = character ? character->GetInventory() : nullptr;
    if (!inventory)
        return CharMsgDrop(93, "inventory");
    // Hands the inventory its own present slot count, since the message brings no new one.
    inventory->UpdateBagSlotTypes(inventory->GetBagSlotCount());
    return true;
}

bool Recv94(void*, const void* record) {
    ACCOUNT_TARGET(CharMsgSrv94, 94, false);
    account->SetCoinsThisWeek(m.coins);
    return true;
}

bool Recv100(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv100>(record);
    CPlayer* player = CharMsgControlledPlayer(100, false);
    if (!player)
        return true;
    // Both fields have to hold the marker. If only one does, the values are taken as ordinary
    // ones, and a marker in milliseconds would become 4294967 seconds.
    if (m.value == COMBAT_TIMER_STOP && m.milliseconds == COMBAT_TIMER_STOP)
        player->GetPlayTime().SetPlayTime(COMBAT_TIMER_STOP, COMBAT_TIMER_STOP);
    else
        player->GetPlayTime().SetPlayTime(m.value, m.milliseconds / 1000);
    // Comes after either branch so that the refresh sees the time just stored.
    CharClientContext()->RefreshPlayTime(player);
    return true;
}

bool Recv192(void*, const void* record) {
    ACCOUNT_TARGET(CharMsgSrv192, 192, false);
    // A zero flag or a zero id ends the message quietly as handled. Only an id that SetFirstSetBit
    // refuses is a drop; by the check text the largest valid id is 4194303, one less than 2^22.
    if (m.flag && m.achievementId && !account->SetFirstSetBit(m.achievementId))
        return CharMsgDrop(192, "achievement id below 2^22");
    return true;
}

bool Recv195(void*, const void* record) {
    ACCOUNT_TARGET(CharMsgSrv195, 195, false);
    // The ids are copied out of the message's entries because SetFirstSetBits takes a plain array.
    // With a count of zero nothing is copied and the manager is still called, with an empty list.
    uint32_t ids[255];
    for (unsigned i = 0; i < m.firstSetBitsCount; ++i)
        ids[i] = m.firstSetBits[i].word;
    if (!account->SetFirstSetBits(ids, m.firstSetBitsCount))
        CharMsgDrop(195, "ids below 2^22");
    return true;
}

bool Recv196(void*, const void* record) {
    (void)record;
    // The message carries nothing the handler needs, so the account is looked up without the
    // macro, which would also declare a record view.
    if (CAccountMgr* account = ControlledAccount(196, false))
        account->ClearFirstSet();
    return true;
}

bool Recv262(void*, const void* record) {
    ACCOUNT_TARGET(CharMsgSrv262, 262, true);
    account->StartChatCooldownSeconds(m.seconds);
    return true;
}

bool Recv487(void*, const void* record) {
    ACCOUNT_TARGET(CharMsgSrv487, 487, true);
    // Unlike message 192 there is no flag and no test for zero: each id, 0 included, goes to
    // SetSecondSetBit, and its result decides.
    if (!account->SetSecondSetBit(m.id))
        return CharMsgDrop(487, "id below 2^22");
    return true;
}

bool Recv488(void*, const void* record) {
    ACCOUNT_TARGET(CharMsgSrv488, 488, true);
    // Same path as message 195 for the second set. A refusal is logged, and the handler returns
    // true either way.
    uint32_t ids[255];
    for (unsigned i = 0; i < m.secondSetBitsCount; ++i)
        ids[i] = m.secondSetBits[i].word;
    if (!account->SetSecondSetBits(ids, m.secondSetBitsCount))
        CharMsgDrop(488, "ids below 2^22");
    return true;
}

// ---- Player records and the context ----

bool Recv301(void*, const void* record) {
    PLAYER_TARGET(CharMsgSrv301, 301);
    player->SetStatus(m.status, m.flag != 0);
    return true;
}

bool Recv303(void*, const void* record) {
    // Relays of this kind give Notify the member of IContextNotify to call, followed by its
    // arguments. They keep no state here and need no player.
    CharClientContext()->Notify(&IContextNotify::OnServerByte, CharMsgRecord<CharMsgSrv303>(record).value);
    return true;
}

bool Recv304(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv304>(record);
    // The text is checked before anyone is told, so listeners of this record do not receive a null
    // or invalid literal.
    if (!CharMsgLiteralOk(304, m.text, "text"))
        return true;
    // The key is for the asset-encryption context alone: the character model
    // neither keeps nor passes it, and listeners get only its id.
    CharClientContext()->Notify(&IContextNotify::OnServerRecord, m.a, m.b, m.text, m.keyId);
    return true;
}

bool Recv305(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv305>(record);
    // Cleared to null first, so places past the last text hold null when the array is handed over.
    const char16_t* texts[CContext::TEXT_LIST_MAX] = {};
    for (unsigned i = 0; i < m.textsCount; ++i) {
        // One bad text drops the whole list: nothing is relayed until the loop has passed them
        // all. If the third of five fails, the first two are not delivered either.
        if (!CharMsgLiteralOk(305, m.texts[i].text, "text"))
            return true;
        texts[i] = m.texts[i].text;
    }
    CharClientContext()->RelayTextList(m.textId, texts, m.textsCount);
    return true;
}

bool Recv306(void*, const void*) {
    CharClientContext()->Notify(&IContextNotify::OnServerSignal306);
    return true;
}

bool Recv307(void*, const void*) {
    CharClientContext()->Notify(&IContextNotify::OnServerSignal307);
    return true;
}

bool Recv311(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv311>(record);
    // The message names no player; its flag is for the controlled one, and a missing player is
    // logged.
    if (CPlayer* player = CharMsgControlledPlayer(311, true))
        player->SetFlag2(m.flag != 0);
    return true;
}

bool Recv313(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv313>(record);
    CContext* context = CharClientContext();
    // A player id must be new. For a repeated id the record already held stays as it is and the
    // message is dropped before its name is looked at.
    if (context->PlayerFind(m.playerId))
        return CharMsgDrop(313, "!context->PlayerFind(message.playerId)");
    // CharMsgLiteralOk has already counted and logged a bad name, so the handler returns without a
    // second drop.
    if (!CharMsgLiteralOk(313, m.name, "name"))
        return true;
    // Creation can still fail after both checks; that is the third separate reason for which this
    // message is dropped.
    if (!context->PlayerCreate(m.playerId, m.name, m.accountKey.Get(), m.userId))
        return CharMsgDrop(313, "player");
    return true;
}

bool Recv314(void*, const void* record) {
    PLAYER_TARGET(CharMsgSrv314, 314);
    player->SetServerValues(m.a, m.b, m.c);
    return true;
}

bool Recv315(void*, const void* record) {
    PLAYER_TARGET(CharMsgSrv315, 315);
    // The last use of the pointer: nothing may touch the player here once it has been removed.
    CharClientContext()->PlayerRemove(player);
    return true;
}

bool Recv316(void*, const void*) {
    CharClientContext()->OnPlayerDataReady();
    return true;
}

bool Recv318(void*, const void* record) {
    PLAYER_TARGET(CharMsgSrv318, 318);
    player->SetSecondId(m.id.Get());
    return true;
}

bool Recv319(void*, const void* record) {
    PLAYER_TARGET(CharMsgSrv319, 319);
    // One false result stands for both conditions in the text: no owned character before the call,
    // and one after it.
    if (!player->SetCharOwned(m.agentId))
        return CharMsgDrop(319, "!m_charOwned && m_charOwned");
    return true;
}

bool Recv320(void*, const void* record) {
    PLAYER_TARGET(CharMsgSrv320, 320);
    if (!player->SetCharControlled(m.agentId))
        return CharMsgDrop(320, "m_charControlled");
    return true;
}

bool Recv321(void*, const void* record) {
    PLAYER_TARGET(CharMsgSrv321, 321);
    player->SetCountdown(m.duration);
    return true;
}

bool Recv324(void*, const void* record) {
    PLAYER_TARGET(CharMsgSrv324, 324);
    // No literal check is made here; SetName's result alone decides whether the name is dropped.
    if (!player->SetName(m.name))
        return CharMsgDrop(324, "name");
    return true;
}

bool Recv325(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv325>(record);
    // Quiet when there is no controlled player, unlike message 311, which sets another flag of the
    // same player and logs the miss.
    if (CPlayer* player = CharMsgControlledPlayer(325, false))
        player->SetFlag0(m.flag != 0);
    return true;
}

bool Recv326(void*, const void* record) {
    PLAYER_TARGET(CharMsgSrv326, 326);
    player->SetRecordValue(m.value);
    return true;
}

bool Recv327(void*, const void* record) {
    PLAYER_TARGET(CharMsgSrv327, 327);
    player->SetFlag7(m.flag != 0);
    return true;
}

bool Recv328(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv328>(record);
    // Looked up directly, so a value for a player not known here is ignored without being counted
    // or logged.
    if (CPlayer* player = CharClientContext()->PlayerFind(m.playerId))
        player->SetMemberByte(m.value);
    return true;
}

bool Recv329(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv329>(record);
    // The location goes to the controlled player; agent, map and state are passed in one call.
    // Message 330 clears it again.
    if (CPlayer* player = CharMsgControlledPlayer(329, false))
        player->SetLocation(m.agentId, m.mapId, m.state);
    return true;
}

bool Recv330(void*, const void*) {
    if (CPlayer* player = CharMsgControlledPlayer(330, false))
        player->ClearLocation();
    return true;
}

bool Recv332(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv332>(record);
    // The player id in the message is passed on as data. It does not choose the player, who is
    // always the controlled one.
    if (CPlayer* player = CharMsgControlledPlayer(332, false))
        player->SetTargetAgent(m.playerId2, m.agentId);
    return true;
}

bool Recv333(void*, const void* record) {
    PLAYER_TARGET(CharMsgSrv333, 333);
    player->SetFlag1(m.flag != 0);
    return true;
}

bool Recv334(void*, const void*) {
    CharClientContext()->ToggleFlag();
    return true;
}

bool Recv336(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv336>(record);
    // The braces widen the byte count and would refuse to compile if a wider field ever made the
    // conversion narrowing.
    CharClientContext()->ServerData(m.data, uint32_t{m.dataBytes});
    return true;
}

bool Recv409(void*, const void* record) {
    CharClientContext()->Notify(&IContextNotify::OnServerByte2, CharMsgRecord<CharMsgSrv409>(record).value);
    return true;
}

bool Recv423(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv423>(record);
    // Id 0 means no credits and is dropped, so listeners get only non-zero ids.
    if (!m.creditsId)
        return CharMsgDrop(423, "creditsDef");
    CharClientContext()->Notify(&IContextNotify::OnCreditsReceived, m.creditsId);
    return true;
}

bool Recv509(void*, const void*) {
    CharClientContext()->Notify(&IContextNotify::OnServerSignal509);
    return true;
}

bool Recv510(void*, const void*) {
    CharClientContext()->Notify(&IContextNotify::OnShowLetter);
    return true;
}

bool Recv512(void*, const void*) {
    CharClientContext()->Notify(&IContextNotify::OnServerSignal512);
    return true;
}

bool Recv513(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv513>(record);
    // Splits m.b into two flags: bit 0 is the first, bit 1 the second. A value of 2 gives false
    // and true, 3 gives both, and higher bits are ignored.
    CharClientContext()->Notify(&IContextNotify::OnServerFlags, m.a, (m.b & 1) != 0, (m.b & 2) != 0);
    return true;
}

bool Recv258(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv258>(record);
    MapPoint points[10];
    for (unsigned i = 0; i < m.pointsCount; ++i)
        points[i] = {m.points[i].point.x, m.points[i].point.y};
    // Shares its callback with message 260; the final false tells this list from that message's
    // single point.
    CharClientContext()->Notify(&IContextNotify::OnMapPoints, static_cast<const MapPoint*>(points),
                                unsigned{m.pointsCount}, m.value, false);
    return true;
}

bool Recv259(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv259>(record);
    MapPoint points[MAP_POINTS_MAX];
    for (unsigned i = 0; i < m.pointsCount; ++i)
        points[i] = {m.points[i].point.x, m.points[i].point.y};
    // The points live on this handler's stack, so a listener that needs them later has to copy
    // them during the call.
    CharClientContext()->Notify(&IContextNotify::OnMapPointsEx, m.a, uint32_t{m.b},
                                static_cast<const MapPoint*>(points), unsigned{m.pointsCount}, m.c);
    return true;
}

bool Recv260(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv260>(record);
    const MapPoint point = {m.point.x, m.point.y};
    // Presents one point as a list of length 1, with true as the last argument, so that listeners
    // need just one callback for both messages.
    CharClientContext()->Notify(&IContextNotify::OnMapPoints, &point, 1u, m.value, true);
    return true;
}

bool Recv261(void*, const void* record) {
    CharClientContext()->Notify(&IContextNotify::OnServerValue, CharMsgRecord<CharMsgSrv261>(record).value);
    return true;
}

bool Recv312(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv312>(record);
    // Without a controlled character there is nobody to tell. The combo
    // comes second on the wire, the agent first.
    if (CCharacter* character = CharClientContext()->GetControlledCharacter())
        character->NotifyCombo(m.b, m.a);
    return true;
}

bool Recv322(void*, const void* record) {
    PLAYER_TARGET(CharMsgSrv322, 322);
    player->SetThirdId(m.key.Get());
    return true;
}

bool Recv335(void*, const void* record) {
    PLAYER_TARGET(CharMsgSrv335, 335);
    // The message names no waypoint type: it places the server's own,
    // type 0, which clearing the player's markers leaves in place.
    player->SetWaypoint(m.value.x, m.value.y, 0);
    return true;
}

bool Recv424(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv424>(record);
    if (CPlayer* player = CharMsgControlledPlayer(424, true))
        player->SetInteraction(m.value, m.agentId, 0, 0);
    return true;
}

bool Recv425(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv425>(record);
    if (CPlayer* player = CharMsgControlledPlayer(425, true))
        player->SetInteraction(m.c, 0, m.a, m.b);
    return true;
}

bool Recv426(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv426>(record);
    if (CPlayer* player = CharMsgControlledPlayer(426, true))
        player->ClearInteraction(m.value);
    return true;
}

// Messages whose target is a player's progression state or another game
// context (audio, hints, world map, views, agent views, cinematics, dialogs,
// the web interface): those modules are not built yet, so the message is
// read and dropped with a log line.
bool RecvOtherModule(void*, const void* record) { return CharMsgDrop(MessageId(record), "target module not built"); }

// Null until a module installs its function. While it is null, message 257 is dropped and logged;
// message 337 depends on the next one in the same way.
ShowAgentSink s_showAgentSink = nullptr;
PreloadCinematicSink s_preloadCinematicSink = nullptr;

// Message 337: the cinematic context keeps a cinematic's scene for a later play.
bool Recv337(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv337>(record);
    if (!s_preloadCinematicSink)
        return CharMsgDrop(337, "target module not built");
    s_preloadCinematicSink(m.a, m.b);  // definition id, play flags
    return true;
}

// Message 257: the world map shows an agent (a) for b milliseconds.
bool Recv257(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv257>(record);
    if (!s_showAgentSink)
        return CharMsgDrop(257, "target module not built");
    s_showAgentSink(m.a, m.b);
    return true;
}


#undef ACCOUNT_TARGET
#undef PLAYER_TARGET

}  // namespace

// AddFamily files entries by id, so their order here is free, but an id must appear once across
// all the family tables. The RecvOtherModule entries claim their slots, and so
// CharCliMsgIsPlaceholder answers false for them.
const CharMsgHandlerEntry g_charMsgAccountHandlers[] = {
    {75, &Recv75},   {76, &Recv76},   {77, &Recv77},   {78, &Recv78},   {79, &Recv79},   {80, &Recv80},
    {82, &Recv82},   {83, &Recv83},   {84, &Recv84},   {85, &Recv85},   {86, &Recv86},   {87, &Recv87},
    {88, &Recv88},   {89, &Recv89},   {90, &Recv90},   {91, &Recv91},   {92, &Recv92},   {93, &Recv93},
    {94, &Recv94},   {100, &Recv100}, {192, &Recv192}, {195, &Recv195}, {196, &Recv196}, {262, &Recv262},
    {487, &Recv487}, {488, &Recv488}, {301, &Recv301}, {303, &Recv303}, {304, &Recv304}, {305, &Recv305},
    {306, &Recv306}, {307, &Recv307}, {311, &Recv311}, {313, &Recv313}, {314, &Recv314}, {315, &Recv315},
    {316, &Recv316}, {318, &Recv318}, {319, &Recv319}, {320, &Recv320}, {321, &Recv321}, {324, &Recv324},
    {325, &Recv325}, {326, &Recv326}, {327, &Recv327}, {328, &Recv328}, {329, &Recv329}, {330, &Recv330},
    {332, &Recv332}, {333, &Recv333}, {334, &Recv334}, {336, &Recv336}, {409, &Recv409}, {423, &Recv423},
    {509, &Recv509}, {510, &Recv510}, {512, &Recv512}, {513, &Recv513}, {258, &Recv258}, {259, &Recv259},
    {260, &Recv260}, {261, &Recv261}, {312, &Recv312}, {322, &Recv322}, {335, &Recv335}, {424, &Recv424},
    {425, &Recv425}, {426, &Recv426},
    // Progression states of the player (content direction, rewards) and
    // other contexts; achievements are the progression family's.
    {142, &RecvOtherModule}, {122, &RecvOtherModule},
    {123, &RecvOtherModule}, {124, &RecvOtherModule}, {193, &RecvOtherModule}, {194, &RecvOtherModule},
    {197, &RecvOtherModule}, {198, &RecvOtherModule}, {257, &Recv257}, {308, &RecvOtherModule},
    {309, &RecvOtherModule}, {310, &RecvOtherModule}, {317, &RecvOtherModule}, {323, &RecvOtherModule},
    {337, &Recv337}, {439, &RecvOtherModule}, {485, &RecvOtherModule}, {486, &RecvOtherModule},
};
// Replaces the earlier sink; passing null makes message 257 drop again.
void CharClient::CharCliSetShowAgentSink(ShowAgentSink sink) { s_showAgentSink = sink; }
void CharClient::CharCliSetPreloadCinematicSink(PreloadCinematicSink sink) { s_preloadCinematicSink = sink; }

// Derived from the array, so a new entry is registered without a number to update by hand.
const unsigned g_charMsgAccountHandlerCount = sizeof g_charMsgAccountHandlers / sizeof g_charMsgAccountHandlers[0];
