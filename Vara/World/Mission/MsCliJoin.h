#pragma once
// Getting onto a map: a game join asks the login server for a map (or for
// the character-creation session), its answer names a game server and the
// client connects to it. While playing, the game server redirects the
// client with a new address (message 812); a redirect that arrives while a
// connect is under way waits for that connect's result, then runs. Message
// 800 puts the client in instance mode, where the rejoin record is kept
// fresh every minute and the collision scene reports to the client.
//
// Everything here runs on the client context thread and works on that
// thread's mission context.

#include <cstdint>

#include "Core/Platform/Common/Address.h"
#include "Vara/World/Mission/MsCliRejoin.h"

// The join request the client last made.
struct MsVaraRedirect {
    uint32_t redirectType;  // MS_REDIRECT_TYPE_*
    uint32_t gameType;
    uint32_t zero;
    uint32_t mapId;
    uint32_t wordA;
    uint32_t extra;  // a join leaves it 0; the connect passes it on
    uint32_t wordB;
};
constexpr uint32_t MS_REDIRECT_TYPE_CHAR_CREATE = 0;
constexpr uint32_t MS_REDIRECT_TYPE_MAP = 1;

struct MsDeferredRedirect {
    uint32_t present;
    uint32_t data;
    uint32_t mapId;
    NetAddress address;
    uint32_t value;
    uint32_t extra;
};

// The preparation of a map's content before a redirect (its manifest
// brought into the archive). The program supplies helpers through the join
// hooks; their reports reach the listener on the client context thread.
class IMsManifestHelper;
class IMsManifestListener {
public:
    virtual void OnManifestReady(IMsManifestHelper* helper) = 0;
    // Files done and files in all.
    virtual void OnManifestProgress(IMsManifestHelper* helper, uint32_t done, uint32_t total) = 0;
    // The helper goes away: forget it.
    virtual void OnManifestDetach(IMsManifestHelper* helper) = 0;

protected:
    ~IMsManifestListener() = default;
};
class IMsManifestHelper {
public:
    // Once; the helper is gone after the call.
    virtual void Release() = 0;
    // The manifest's files are all in the archive.
    virtual bool IsPrepared() = 0;
    // Added once; a helper that is ready already tells the listener at once.
    virtual void AddListener(IMsManifestListener* listener) = 0;
    virtual void RemoveListener(IMsManifestListener* listener) = 0;
    // The download priority (0 first).
    virtual void RaisePriority(unsigned priority) = 0;

protected:
    ~IMsManifestHelper() = default;
};

// A redirect the server offers (818, pending) or has set (819, active).
struct MsRedirectRecord {
    uint32_t present;
    IMsManifestHelper* helper;  // owned; null for none
    uint32_t mapId;
    uint32_t flags;  // MS_REDIRECT_FLAG_* and the server's bits
    uint32_t value;
    uint32_t extra;  // 5 unless the server says otherwise
};
constexpr uint32_t MS_REDIRECT_FLAG_READY = 1u << 2;   // nothing (more) to prepare
constexpr uint32_t MS_REDIRECT_FLAG_ACTIVE = 1u << 3;  // the listeners decide
constexpr uint32_t MS_REDIRECT_FLAG_PREPARING = 1u << 4;

struct MsJoinState {
    MsVaraRedirect redirect;
    MsRejoinConnect connect;  // the current connection (its character unused)
    MsDeferredRedirect deferred;
    void* collideCallback;
    bool rejoinTimer;
    uint32_t mapLoadParams[4];
    MsRedirectRecord pendingRedirect;
    MsRedirectRecord activeRedirect;
};

// What the join flow tells the view and asks of the collision scene. Hooks
// may be null.
struct MsJoinHooks {
    // A join answer that failed, or a connect's result (0: connected).
    void (*onJoinResult)(uint32_t error);
    // A connect starts: kind non-zero tells the view the target map, kind 0
    // enters its game-load state.
    void (*onConnectStart)(uint32_t kind, uint32_t mapId);
    // A game join is still pending when the login server reports readiness.
    void (*onJoinPending)();
    // The game connection was left (the reason word).
    void (*onGameLeft)(uint32_t reason);
    // The collision scene's callback object of instance mode: created and
    // registered when instance mode starts, unregistered and freed when it ends.
    void* (*registerCollideCallback)();
    void (*releaseCollideCallback)(void* callback);
    // The view's map loader: the map file's name, its definition (or null),
    // the spawn position and heading (radians) and the two words of the
    // load message. It answers through MissionCliMapLoaded.
    void (*loadMap)(const char16_t* fileName, const void* mapDef, const float (&position)[3], float heading,
                    uint32_t word0, uint32_t word1);
    // A helper preparing the manifest of that name ("Map" and the map
    // definition's manifest name), or null when the build lists none.
    IMsManifestHelper* (*createManifestHelper)(const char16_t* manifestName);
    // Message 784: the server lets the player into the world once the
    // view's map loader is ready.
    void (*enterGameplay)();
    // Message 797: the same by the way back from a cinematic.
    void (*enterGameplayAfterCinematic)();
};
void MissionCliSetJoinHooks(const MsJoinHooks* hooks);
// A helper preparing the manifest of the map's definition (owned by the
// caller), or null when the map names none or no hook makes helpers.
IMsManifestHelper* MissionCliCreateMapManifestHelper(uint32_t mapId);

// A game join for the map; false (nothing asked) for a map whose type the
// content does not know or that no game type serves.
bool MissionCliRequestMapTravel(uint32_t mapId, uint32_t wordA, uint32_t wordB);
void MissionCliJoinCharacterCreate();
// Connects to the game server, replacing any older join or connect.
void MissionCliConnect(uint32_t kind, uint32_t data, uint32_t mapId, const NetAddress& address, uint32_t value,
                       uint32_t extra);
// Message 812: connects at once, or after the connect under way.
void MissionCliServerRedirect(uint32_t data, uint32_t mapId, const NetAddress& address, uint32_t value);
// Message 800; a second one keeps the one timer and collision callback.
void MissionCliEnterInstanceMode();
void MissionCliLeaveInstanceMode();
// Message 801: a join for the map's game type after the server refused a
// redirect; false (and a data-check line) for a map of no known game type.
bool MissionCliErrorRedirect(uint32_t mapId, uint32_t transactionValue);

// Message 807: the server's map-load parameters are kept and the view's map
// loader is started; false (a data-check line) for a spawn that is not finite.
struct MsMapLoad {
    float position[3];
    uint32_t params[4];  // the two pairs of the message
    uint8_t heading;     // 255 is a full turn
    uint32_t words[2];
};
bool MissionCliLoadMap(const MsMapLoad& load);
// The loader's answer: 284 with its flag set, else 282.
void MissionCliMapLoaded(bool flag);
// Message 784: the view enters gameplay (the hook decides whether its map
// is ready).
void MissionCliEnterGameplay();
// Message 797: answered with 278, then the view enters gameplay by the way
// back from a cinematic.
void MissionCliEnterGameplayAfterCinematic();
// The name of the map file a load without a map file name takes (file id 250381).
constexpr char16_t MS_DEFAULT_MAP_FILE_NAME[] = {0xD60C, 0x0103, 0};

// Message 818: the pending redirect. A map that is the active redirect's
// has nothing to prepare and the listeners decide; a map whose definition
// names a manifest has it prepared first; flags 0 for a map are answered
// with 1 at once, or once the preparation reports.
void MissionCliPendingRedirect(uint32_t mapId, uint32_t flags, uint32_t value, uint8_t extra);
// The player takes the pending redirect while its map is prepared: 299 is
// sent, the pending record becomes the active one and its preparation is
// raised to the front; true when it was taken. Nothing happens without a
// pending preparation.
bool MissionCliAcceptRedirect();
// Message 819: the active redirect; the listeners are told.
void MissionCliActiveRedirect(uint32_t mapId, uint8_t value, uint8_t second);
uint32_t MissionCliGetPendingMapId();
uint32_t MissionCliGetActiveMapId();
// Clears the pending redirect, and the active one when asked, releasing
// their preparations.
void MissionCliClearRedirects(bool withActive);
// Releases both records' preparations (the context's end).
void MissionCliReleaseRedirects(MsJoinState* join);

// Message 802, once per process: the client restarts itself (unless
// command-line flag 102 forbids it) and its context shuts down.
void MissionCliRestartClient();

// The network client's results (event 35); true when the sub-type was the
// join flow's.
bool MissionCliOnNetEvent(uint32_t subType, uint32_t bytes, const void* data);
// The handler of the network event on the calling thread's event context;
// unregistering deletes the rejoin record, resets a connected session and
// frees the collision callback.
void MissionCliRegisterNetHandler();
void MissionCliUnregisterNetHandler();
// The address of a sound rejoin record, else a cleared address.
NetAddress MissionCliReadRejoinAddress();

// Context flags of the flow.
constexpr uint32_t MS_FLAG_DISCONNECTED = 1u << 1;
constexpr uint32_t MS_FLAG_LEFT = 1u << 2;
constexpr uint32_t MS_FLAG_INSTANCE = 1u << 3;
constexpr uint32_t MS_FLAG_DEFERRED = 1u << 4;
constexpr uint32_t MS_FLAG_CONNECTING = 1u << 5;
constexpr uint32_t MS_FLAG_JOIN_PENDING = 1u << 8;
