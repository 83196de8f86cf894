// The join flow: join requests to the login server, connects to game
// servers, deferred redirects and instance mode, over the calling thread's
// mission context.

#include "Vara/World/Mission/MsCliJoin.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Event/Evt.h"
#include "Engine/Install/Install.h"
#include "Engine/Patch/Patch.h"
#include "Services/LaunchExe/LaunchExe.h"
#include "Vara/Param/Param.h"
#include "Vara/Content/Content.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Net/NetCli.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Mission/MsCliRequest.h"

namespace {

using MissionClient::CContext;

// One set of hooks serves the whole join flow. MissionCliSetJoinHooks copies the caller's struct
// into it, and each call site tests its own pointer first, so a tool without a view can run the
// flow with the missing steps skipped.
constinit MsJoinHooks s_joinHooks = {};
// Set once by MissionCliRestartClient and never cleared, so a repeated restart message in the same
// process does nothing.
constinit bool s_restarting = false;
constexpr uint32_t PARAM_FLAG_NO_RELAUNCH = 102;
constexpr float REJOIN_REFRESH_SECONDS = 60.0f;
// The one reason word of a lost game connection that keeps the rejoin record, and only in instance
// mode. OnGameLeft deletes the record for every other reason.
constexpr uint32_t GAME_LEFT_KEEP_REJOIN = 7;

// May be null once the context has shut down. The timer, the manifest listener and
// MissionCliLeaveInstanceMode test for that; the other entry points use the pointer directly and
// need a live context.
CContext* JoinContext() { return MissionClientContext(); }

// The game type that serves the map; VARA_TYPES (with a log line) when the
// content does not know the map or no game type serves its kind.
uint32_t VaraTypeOfMap(uint32_t mapId, const char* what) {
    const uint32_t mapType = ContentGetMapType(mapId);
    if (!DATA_CHECK_OK(mapType < MissionMap::MAP_TYPES, "%s: map %u has no map type", what, mapId))
        return MissionMap::VARA_TYPES;
    // Character creation is refused here as well as an out-of-range type, because that session has
    // its own entry, MissionCliJoinCharacterCreate, which names no map.
    const uint32_t varaType = MissionMapTypeToVaraType(mapType);
    if (!DATA_CHECK_OK(varaType < MissionMap::VARA_TYPES && varaType != MissionMap::VARA_TYPE_CHARCREATE,
                       "%s: map %u of type %u has no game type", what, mapId, mapType))
        return MissionMap::VARA_TYPES;
    return varaType;
}

// A join for a map carries the join bytes of the played character's record
// (zero without one); the join of character creation carries none.
void StartJoin(CContext* context, uint32_t gameType, uint32_t mapId, uint32_t wordA, uint32_t wordB) {
    // Raised before the request goes out, so that a readiness event from the login server finds it
    // and reaches the onJoinPending hook. OnJoinAnswered takes it down again, whether the join
    // succeeded or failed.
    context->AddContextFlags(MS_FLAG_JOIN_PENDING);
    const uint32_t values[5] = {gameType, 0, mapId, wordA, wordB};
    uint8_t joinData[MS_CHAR_RECORD_JOIN_BYTES] = {};
    const uint8_t* record = context->GetCharacterRecord();
    if (record && gameType != MissionMap::VARA_TYPE_CHARCREATE)
        std::memcpy(joinData, record + MS_CHAR_RECORD_JOIN_DATA, sizeof joinData);
    NetVaraClientRequestVaraServer(values, context->GetCharacterGuid(), context->GetCharacterName(), joinData);
}

// The stored connection leaves its character field unused, so the guid is filled into a copy each
// time a rejoin record is written.
MsRejoinConnect RejoinConnect(CContext* context) {
    MsRejoinConnect connect = context->Join().connect;
    connect.character = context->GetCharacterGuid();
    return connect;
}

// Each tick writes the record and then asks for the next tick itself. Returning early therefore
// ends the chain, which is what happens once instance mode is over or the context is gone.
void OnRejoinTimer(EvtArgs&, const void*) {
    CContext* context = JoinContext();
    if (!context || !(context->GetContextFlags() & MS_FLAG_INSTANCE) || !context->Join().rejoinTimer)
        return;
    MissionCliWriteRejoinRecord(RejoinConnect(context));
    EvtAddTimer(&OnRejoinTimer, 0, REJOIN_REFRESH_SECONDS);
}

// The pointer is cleared even when no release hook is set, so a second call, such as leaving
// instance mode and then unregistering the handler, cannot free the same callback twice.
void ReleaseCollideCallback(MsJoinState& join) {
    if (join.collideCallback && s_joinHooks.releaseCollideCallback)
        s_joinHooks.releaseCollideCallback(join.collideCallback);
    join.collideCallback = nullptr;
}

// The priority a redirect's preparation gets once the player takes it.
constexpr unsigned ACCEPTED_PRIORITY = 4;
constexpr unsigned MANIFEST_NAME_CHARS = 256;

// Declared ahead because the listener class calls it, while its body needs the listener object
// defined after the class.
void ReleaseHelper(MsRedirectRecord& record);

// The mission context's listener of its redirects' preparations: a report
// is the pending record's or the active record's, told apart by helper; one
// from a helper neither holds any more is stale and dropped.
class CRedirectManifestListener final : public IMsManifestListener {
public:
    // Pending is tested before active. After MissionCliAcceptRedirect has moved a helper from one
    // record to the other, the same helper's later report lands in ActiveReady without being
    // registered again.
    void OnManifestReady(IMsManifestHelper* helper) override {
        CContext* context = JoinContext();
        if (!context)
            return;
        MsJoinState& join = context->Join();
        if (helper && helper == join.pendingRedirect.helper)
            PendingReady(context, join);
        else if (helper && helper == join.activeRedirect.helper)
            ActiveReady(context, join);
        else
            LogPrintf(LOG_DEBUG, u"A redirect's manifest reported after it was released.");
    }
    // Only the active redirect's progress is passed on; a pending one prepares silently. The
    // listeners get a fraction, so 3 of 4 files gives 0.75, and a total of 0 gives 0 instead of a
    // division by zero.
    void OnManifestProgress(IMsManifestHelper* helper, uint32_t done, uint32_t total) override {
        CContext* context = JoinContext();
        if (!context || !helper || helper != context->Join().activeRedirect.helper)
            return;
        const float part = total ? static_cast<float>(done) / static_cast<float>(total) : 0.0f;
        context->Notify(&MissionClient::IMissionClientNotify::OnActiveRedirectProgress,
                        context->Join().activeRedirect.mapId, part);
    }
    // The pointer is only forgotten here, with neither Release nor RemoveListener called. A later
    // ReleaseHelper then finds null and does not touch a helper that has gone away.
    void OnManifestDetach(IMsManifestHelper* helper) override {
        CContext* context = JoinContext();
        if (!context || !helper)
            return;
        for (MsRedirectRecord* record : {&context->Join().pendingRedirect, &context->Join().activeRedirect})
            if (record->helper == helper)
                record->helper = nullptr;
    }

private:
    static void PendingReady(CContext* context, MsJoinState& join);
    static void ActiveReady(CContext* context, MsJoinState& join) {
        // Only the helper is dropped. The record keeps its map and extra value, which the
        // notification below still reads and MissionCliGetActiveMapId still returns.
        ReleaseHelper(join.activeRedirect);
        context->Notify(&MissionClient::IMissionClientNotify::OnActiveRedirectReady, join.activeRedirect.mapId,
                        join.activeRedirect.extra);
    }
};
// The listener holds no state of its own and tells its callers apart by helper pointer, so this
// one object can be registered with every helper.
constinit CRedirectManifestListener s_manifestListener;

void ReleaseHelper(MsRedirectRecord& record) {
    IMsManifestHelper* helper = record.helper;
    if (!helper)
        return;
    // Cleared before the calls below, so a detach report raised from inside them matches no
    // record. The listener is removed before Release because the helper is gone after that call.
    record.helper = nullptr;
    helper->RemoveListener(&s_manifestListener);
    helper->Release();
}

// Releasing comes before zeroing, since the record holds the owning pointer and clearing it first
// would lose the helper. Calling this on records that are already empty does nothing more.
void ClearRedirectsOf(MsJoinState& join, bool withActive) {
    ReleaseHelper(join.pendingRedirect);
    join.pendingRedirect = {};
    if (withActive) {
        ReleaseHelper(join.activeRedirect);
        join.activeRedirect = {};
    }
}

// The manifest name of a map's definition, or null for none.
const char16_t* MapManifestName(uint32_t mapId) {
    const void* mapDef = ContentContext()->GetMapDef(mapId);
    // A slot of 0 means the definition has no manifest name. An empty text counts as none too, so
    // callers have only null to test.
    const uint32_t slot = CharClient::ProgressContentU32(mapDef, MapLayoutSchema::MAP_DEF_MANIFEST_NAME);
    const char16_t* name = slot ? ContentArenaText(slot) : nullptr;
    return name && name[0] ? name : nullptr;
}

IMsManifestHelper* CreateMapManifestHelper(uint32_t mapId) {
    const char16_t* name = MapManifestName(mapId);
    if (!name || !s_joinHooks.createManifestHelper)
        return nullptr;
    char16_t manifest[MANIFEST_NAME_CHARS];
    // The 4 covers the three letters of "Map" and the terminator. A name of 252 characters just
    // fits in 256; one of 253 is refused instead of being cut to the name of some other manifest.
    if (!DATA_CHECK_OK(StrLen(name) + 4 <= MANIFEST_NAME_CHARS, "map %u: manifest name too long", mapId))
        return nullptr;
    StrPrintf(manifest, MANIFEST_NAME_CHARS, u"Map%s", name);
    return s_joinHooks.createManifestHelper(manifest);
}

// Bit 3 leaves the offer to the listeners; an offer of a map without flags
// is taken at once; any other waits for its preparation.
void AskOrAnswer(CContext* context, const MsRedirectRecord& pending) {
    // Tested first because an offer for the active redirect's map carries this bit whatever the
    // server sent, and such an offer must never be answered automatically.
    if (pending.flags & MS_REDIRECT_FLAG_ACTIVE)
        context->Notify(&MissionClient::IMissionClientNotify::OnPendingRedirect, pending.mapId, pending.flags);
    else if (!pending.flags && pending.mapId)
        (void)MissionCliAnswerRedirect(1);
}

void CRedirectManifestListener::PendingReady(CContext* context, MsJoinState& join) {
    MsRedirectRecord& pending = join.pendingRedirect;
    // With the preparing bit gone only the server's own bits are left. An offer sent with flags 0
    // was stored as 16 and is back to 0 here, which lets the last test answer it by itself.
    pending.flags &= ~MS_REDIRECT_FLAG_PREPARING;
    if (pending.helper->IsPrepared()) {
        // A prepared map needs its helper no longer. The earlier active redirect is dropped with
        // it, helper and record both.
        ReleaseHelper(pending);
        ReleaseHelper(join.activeRedirect);
        join.activeRedirect = {};
    } else {
        // The helper stays held in this branch, and MissionCliAcceptRedirect needs it. The added
        // bit also makes the flags non-zero, so the listeners are told and no automatic answer is
        // sent.
        pending.flags |= MS_REDIRECT_FLAG_READY;
    }
    if (pending.flags)
        context->Notify(&MissionClient::IMissionClientNotify::OnPendingRedirect, pending.mapId, pending.flags);
    else
        (void)MissionCliAnswerRedirect(1);
}

// The answer carries the server's address but not the kind of join. That comes from the redirect
// record stored when the request was made, so the record must be filled before StartJoin and left
// alone until the answer arrives.
void OnJoinAnswered(CContext* context, const NetServerRequestResult& result) {
    context->ClearContextFlags(MS_FLAG_LEFT | MS_FLAG_JOIN_PENDING);
    if (result.error.error) {
        if (s_joinHooks.onJoinResult)
            s_joinHooks.onJoinResult(result.error.error);
        return;
    }
    const MsVaraRedirect& redirect = context->Join().redirect;
    MissionCliConnect(redirect.redirectType, result.addressValue, result.values[2], result.offered, result.lastValue,
                      redirect.extra);
}

void OnConnected(CContext* context, const NetGameJoinResult& result) {
    // The connecting flag must fall before the deferred redirect is looked at, because
    // MissionCliConnect raises it again for the next connect.
    context->ClearContextFlags(MS_FLAG_DISCONNECTED | MS_FLAG_CONNECTING);
    // The network client reports one connect at a time, so a second success
    // without a game left between is its fault; it changes nothing here.
    if (!result.error.error)
        context->SetPlayerFlags(context->GetPlayerFlags() | CContext::PLAYER_FLAG_CONNECTED);
    if (s_joinHooks.onJoinResult)
        s_joinHooks.onJoinResult(result.error.error);
    MsDeferredRedirect& deferred = context->Join().deferred;
    // A waiting redirect runs whether this connect succeeded or failed. The join counts as done,
    // and the languages are sent, only when nothing is waiting.
    if (!(context->GetContextFlags() & MS_FLAG_DEFERRED)) {
        context->AddContextFlags(CContext::FLAG_JOIN_DONE);
        (void)MissionCliSendLanguages();
        return;
    }
    context->ClearContextFlags(MS_FLAG_DEFERRED);
    // Copied out before the slot is emptied, so the address passed by reference to
    // MissionCliConnect belongs to this copy and not to the cleared record.
    const MsDeferredRedirect next = deferred;
    deferred = {};
    MissionCliConnect(MS_REDIRECT_TYPE_MAP, next.data, next.mapId, next.address, next.value, next.extra);
}

void OnGameLeft(CContext* context, const NetGameLost& lost) {
    context->AddContextFlags(CContext::FLAG_JOIN_DONE);
    // Read before MissionCliLeaveInstanceMode clears the flag; read any later, it would be false
    // and the rejoin record would be deleted every time.
    const bool instance = context->GetContextFlags() & MS_FLAG_INSTANCE;
    if (lost.status.error == GAME_LEFT_KEEP_REJOIN && instance)
        MissionCliWriteRejoinRecord(RejoinConnect(context));
    else
        MissionCliDeleteRejoinRecord();
    MissionCliLeaveInstanceMode();
    if (s_joinHooks.onGameLeft)
        s_joinHooks.onGameLeft(lost.status.error);
    // The reset comes last because the steps above still use the context's connection and
    // character. A connection that was never established has no session to reset.
    if (context->GetPlayerFlags() & CContext::PLAYER_FLAG_CONNECTED)
        context->Reset();
}

void OnNetEvent(EvtArgs& args, const void* data) {
    EventNet net;
    // This check must come first: the next one subtracts the header size from the unsigned byte
    // count, which would wrap to a huge number for a short event.
    DATA_CHECK_VOID(args.bytes >= sizeof net, "network event of %u bytes", args.bytes);
    std::memcpy(&net, data, sizeof net);
    // The payload follows the header directly. Its stated length is checked against the bytes that
    // really arrived, so the handlers below can rely on it.
    DATA_CHECK_VOID(net.dataBytes <= args.bytes - sizeof net, "network event %u: %u bytes", net.subType, net.dataBytes);
    (void)MissionCliOnNetEvent(net.subType, net.dataBytes, static_cast<const uint8_t*>(data) + sizeof net);
}

// A payload longer than the struct is accepted and its tail ignored; a shorter one is logged and
// leaves the output untouched. Copying avoids reading a struct from an address that may not be
// aligned for it.
template <class T>
bool ReadEvent(uint32_t subType, uint32_t bytes, const void* data, T* out) {
    if (!DATA_CHECK_OK(bytes >= sizeof(T), "network event %u: %u bytes", subType, bytes))
        return false;
    std::memcpy(out, data, sizeof(T));
    return true;
}

}  // namespace

// The inner function uses the content context without testing it, so callers that may run before
// content is loaded should come through here. Map 0 gives null.
IMsManifestHelper* MissionCliCreateMapManifestHelper(uint32_t mapId) {
    return ContentContext() && mapId ? CreateMapManifestHelper(mapId) : nullptr;
}

void MissionCliSetJoinHooks(const MsJoinHooks* hooks) { s_joinHooks = hooks ? *hooks : MsJoinHooks{}; }

bool MissionCliRequestMapTravel(uint32_t mapId, uint32_t wordA, uint32_t wordB) {
    // The map is judged before anything is stored, so a refused request leaves the previous
    // redirect record and the context flags as they were.
    const uint32_t varaType = VaraTypeOfMap(mapId, "MissionCliRequestMapTravel");
    if (varaType == MissionMap::VARA_TYPES)
        return false;
    CContext* context = JoinContext();
    // The extra field sits between the two words in the struct, so the 0 before wordB is its
    // value. OnJoinAnswered later hands it to the connect.
    context->Join().redirect = {MS_REDIRECT_TYPE_MAP, varaType, 0, mapId, wordA, 0, wordB};
    StartJoin(context, varaType, mapId, wordA, wordB);
    return true;
}

void MissionCliJoinCharacterCreate() {
    CContext* context = JoinContext();
    // An empty record has redirect type 0, which is MS_REDIRECT_TYPE_CHAR_CREATE. The answer
    // therefore connects with kind 0 without this function naming it.
    context->Join().redirect = {};
    StartJoin(context, MissionMap::VARA_TYPE_CHARCREATE, 0, 0, 0);
}

void MissionCliConnect(uint32_t kind, uint32_t data, uint32_t mapId, const NetAddress& address, uint32_t value,
                       uint32_t extra) {
    CContext* context = JoinContext();
    // From here until OnConnected, MissionCliServerRedirect parks new redirects instead of
    // connecting. The details are stored before the hook and the network call because rejoin
    // records are built from them.
    context->AddContextFlags(MS_FLAG_CONNECTING);
    MsRejoinConnect& connect = context->Join().connect;
    connect.kind = kind;
    connect.data = data;
    connect.mapId = mapId;
    connect.address = address;
    connect.value = value;
    connect.extra = extra;
    if (s_joinHooks.onConnectStart)
        s_joinHooks.onConnectStart(kind, mapId);
    NetVaraClientJoinVara(data, mapId, address, value, extra);
}

void MissionCliServerRedirect(uint32_t data, uint32_t mapId, const NetAddress& address, uint32_t value) {
    CContext* context = JoinContext();
    if (!(context->GetContextFlags() & MS_FLAG_CONNECTING)) {
        MissionCliConnect(MS_REDIRECT_TYPE_MAP, data, mapId, address, value, 0);
        return;
    }
    // Never dropped: a later redirect replaces an earlier one still waiting.
    context->Join().deferred = {1, data, mapId, address, value, 0};
    // This flag, not the record's present field, is what OnConnected tests to decide whether a
    // redirect is waiting.
    context->AddContextFlags(MS_FLAG_DEFERRED);
}

void MissionCliEnterInstanceMode() {
    CContext* context = JoinContext();
    MsJoinState& join = context->Join();
    // The timer handler stops without this flag, so it is raised before the timer is added. The
    // record is written at once as well, since the first tick comes only 60 seconds later.
    context->AddContextFlags(MS_FLAG_INSTANCE);
    MissionCliWriteRejoinRecord(RejoinConnect(context));
    // A repeated message 800 refreshes the record and keeps what is there.
    if (!join.rejoinTimer && EvtContextGet()) {
        EvtAddTimer(&OnRejoinTimer, 0, REJOIN_REFRESH_SECONDS);
        // Set only when a timer was really added. Without an event context it stays false, so a
        // later message can still start the timer.
        join.rejoinTimer = true;
    }
    if (!join.collideCallback && s_joinHooks.registerCollideCallback)
        join.collideCallback = s_joinHooks.registerCollideCallback();
}

// Each part is undone only if it is there, so OnGameLeft can call this for any lost connection, in
// instance mode or not. The rejoin record is left to the caller, which decides whether it
// survives.
void MissionCliLeaveInstanceMode() {
    CContext* context = JoinContext();
    if (!context)  // the context has shut down
        return;
    MsJoinState& join = context->Join();
    context->ClearContextFlags(MS_FLAG_INSTANCE);
    if (join.rejoinTimer) {
        EvtRemoveTimer(&OnRejoinTimer, 0);
        join.rejoinTimer = false;
    }
    ReleaseCollideCallback(join);
}

bool MissionCliErrorRedirect(uint32_t mapId, uint32_t transactionValue) {
    const uint32_t varaType = VaraTypeOfMap(mapId, "OnErrorRedirect");
    if (varaType == MissionMap::VARA_TYPES)
        return false;
    (void)transactionValue;  // the network client has no error-redirect transaction
    CContext* context = JoinContext();
    // Same path as MissionCliRequestMapTravel but with both words 0. The stored redirect is
    // replaced, so the answer connects for this map.
    context->Join().redirect = {MS_REDIRECT_TYPE_MAP, varaType, 0, mapId, 0, 0, 0};
    StartJoin(context, varaType, mapId, 0, 0);
    return true;
}

bool MissionCliLoadMap(const MsMapLoad& load) {
    // All three coordinates are checked before anything is stored, so a NaN or an infinity leaves
    // the earlier load parameters in place and never reaches the loader.
    for (float coordinate : load.position)
        if (!DATA_CHECK_OK(std::isfinite(coordinate), "map load: spawn position not finite"))
            return false;
    CContext* context = JoinContext();
    std::memcpy(context->Join().mapLoadParams, load.params, sizeof load.params);
    // Map definitions carry no file name of their own in this content, so
    // every load takes the default map file.
    const float heading = static_cast<float>(load.heading * (2.0 * std::numbers::pi / 255.0));
    if (s_joinHooks.loadMap)
        s_joinHooks.loadMap(MS_DEFAULT_MAP_FILE_NAME, context->GetMapDef(), load.position, heading, load.words[0],
                            load.words[1]);
    return true;
}

void MissionCliMapLoaded(bool flag) { (void)MissionCliSendMapLoaded(flag); }

void MissionCliEnterGameplay() {
    if (s_joinHooks.enterGameplay)
        s_joinHooks.enterGameplay();
}

void MissionCliEnterGameplayAfterCinematic() {
    (void)MissionCliSend278();
    if (s_joinHooks.enterGameplayAfterCinematic)
        s_joinHooks.enterGameplayAfterCinematic();
}

void MissionCliPendingRedirect(uint32_t mapId, uint32_t flags, uint32_t value, uint8_t extra) {
    CContext* context = JoinContext();
    MsJoinState& join = context->Join();
    // A newer offer replaces the older one. Its helper must be released before the record is
    // overwritten, as the record holds the pointer that owns it.
    ReleaseHelper(join.pendingRedirect);
    join.pendingRedirect = {1, nullptr, mapId, flags, value, extra};
    // An empty active record has map 0, so a map 0 offer matches it.
    if (mapId == join.activeRedirect.mapId) {
        // Flags of 0 from the server become 4 + 8 = 12 here, so AskOrAnswer goes to the listeners
        // and does not answer by itself.
        join.pendingRedirect.flags |= MS_REDIRECT_FLAG_READY | MS_REDIRECT_FLAG_ACTIVE;
    } else if (IMsManifestHelper* helper = CreateMapManifestHelper(mapId)) {
        // Helper and preparing bit are stored before AddListener, which may report at once. The
        // listener recognises a report by this pointer, and PendingReady clears the bit, which is
        // how the test below notices it.
        join.pendingRedirect.helper = helper;
        join.pendingRedirect.flags |= MS_REDIRECT_FLAG_PREPARING;
        helper->AddListener(&s_manifestListener);
        // A helper that was ready already has reported (and the offer may
        // be answered): nothing more to do for this offer.
        if (!(join.pendingRedirect.flags & MS_REDIRECT_FLAG_PREPARING) || join.pendingRedirect.mapId != mapId)
            return;
    }
    AskOrAnswer(context, join.pendingRedirect);
}

bool MissionCliAcceptRedirect() {
    CContext* context = JoinContext();
    MsJoinState& join = context->Join();
    if (!join.pendingRedirect.helper)
        return false;
    (void)MissionCliSendAcceptRedirect();
    ReleaseHelper(join.activeRedirect);
    // Ownership of the helper moves with the copy, so the pending record is cleared without a
    // release. The old active helper had to go first, or its pointer would be overwritten.
    join.activeRedirect = join.pendingRedirect;
    join.pendingRedirect = {};
    join.activeRedirect.helper->RaisePriority(ACCEPTED_PRIORITY);
    context->Notify(&MissionClient::IMissionClientNotify::OnRedirectAccepted, join.activeRedirect.mapId,
                    join.activeRedirect.value);
    return true;
}

// No preparation belongs to an active redirect set this way, so it produces no progress or ready
// reports. The second value goes to the listeners only and is not kept in the record.
void MissionCliActiveRedirect(uint32_t mapId, uint8_t value, uint8_t second) {
    CContext* context = JoinContext();
    ReleaseHelper(context->Join().activeRedirect);
    context->Join().activeRedirect = {1, nullptr, mapId, 0, value, 5};
    context->Notify(&MissionClient::IMissionClientNotify::OnActiveRedirectSet, mapId, value, second);
}

uint32_t MissionCliGetPendingMapId() { return JoinContext()->Join().pendingRedirect.mapId; }
uint32_t MissionCliGetActiveMapId() { return JoinContext()->Join().activeRedirect.mapId; }

void MissionCliClearRedirects(bool withActive) { ClearRedirectsOf(JoinContext()->Join(), withActive); }

// Takes the state as an argument and does not look up the thread's context, so it can work while
// that context is being taken down.
void MissionCliReleaseRedirects(MsJoinState* join) { ClearRedirectsOf(*join, true); }

void MissionCliRestartClient() {
    // Only a client context can be shut down and restarted; a tool that
    // reads the messages without one has nothing to restart.
    EvtContext* events = EvtContextGet();
    if (s_restarting || !events || !(EvtContextGetFlags(events) & EVT_CONTEXT_STARTED))
        return;
    // The game server asks for it within its session; once that session is
    // over (a late or a repeated message) the client goes on.
    const CContext* context = JoinContext();
    DATA_CHECK_VOID(context && (context->GetPlayerFlags() & CContext::PLAYER_FLAG_CONNECTED),
                    "message 802 outside a game session: no restart");
    // Marked only after the session check has passed, so a message that arrives outside a session
    // does not use up the one restart.
    s_restarting = true;
    // The new process reads the password from its private file as any
    // start does, so no secret goes onto its command line; the relaunch
    // arguments drop every secret switch and add the relaunch switch.
    if (InstallIsInitialised())
        PatchMutexAcquire();
    // The command-line flag stops only the relaunch. The quit event below is posted either way, so
    // the client still shuts down.
    if (!ParamGetFlag(PARAM_FLAG_NO_RELAUNCH))
        RelaunchOnExit(true);
    EvtPostQuitEvent();
}

// The return value says whose event it was, not whether it was handled: a join event with too
// short a payload is logged and dropped but still gives true.
bool MissionCliOnNetEvent(uint32_t subType, uint32_t bytes, const void* data) {
    CContext* context = JoinContext();
    switch (subType) {
    case NET_EVENT_SERVER_REQUEST_DONE: {
        NetServerRequestResult result;
        if (ReadEvent(subType, bytes, data, &result))
            OnJoinAnswered(context, result);
        return true;
    }
    case NET_EVENT_SERVER_REQUEST_READY:
        // Readiness is passed on only while a join request is unanswered; at other times the event
        // is consumed without effect.
        if ((context->GetContextFlags() & MS_FLAG_JOIN_PENDING) && s_joinHooks.onJoinPending)
            s_joinHooks.onJoinPending();
        return true;
    case NET_EVENT_GAME_JOINED: {
        NetGameJoinResult result;
        if (ReadEvent(subType, bytes, data, &result))
            OnConnected(context, result);
        return true;
    }
    case NET_EVENT_GAME_LOST: {
        NetGameLost lost;
        if (ReadEvent(subType, bytes, data, &lost))
            OnGameLeft(context, lost);
        return true;
    }
    default:
        return false;
    }
}

void MissionCliRegisterNetHandler() { EvtRegisterHandler(EVENT_NET, &OnNetEvent, 0); }

void MissionCliUnregisterNetHandler() {
    // The handler goes first, so no network event can start a new connect or write a fresh rejoin
    // record during the steps below. The context must still exist when this runs.
    EvtUnregisterHandler(EVENT_NET, &OnNetEvent);
    MissionCliDeleteRejoinRecord();
    CContext* context = JoinContext();
    if (context->GetPlayerFlags() & CContext::PLAYER_FLAG_CONNECTED)
        context->Reset();
    ReleaseCollideCallback(context->Join());
}

NetAddress MissionCliReadRejoinAddress() {
    MsRejoinConnect connect = {};
    return MissionCliReadRejoinRecord(&connect) ? connect.address : NetAddress{};
}
