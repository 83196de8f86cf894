#pragma once
// The game client's network client: its connections to the login server
// (protocol 3) and to the game server (protocol 0), the account login and
// the other login transactions, the game join, and the network events
// (event 35) through which their results reach the client context.
//
// Everything but the settings runs on the client context thread, the thread
// that called NetVaraClientInit.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Platform/Common/Address.h"
#include "Services/Msg/MsgConn.h"

// ---- Network event sub-types of subsystem 7 (event 35) ----

enum NetEventSubType : uint32_t {
    NET_EVENT_CONNECT_FAILED = 1,
    NET_EVENT_CONNECTED = 2,
    NET_EVENT_CLOSED = 3,
    NET_EVENT_REMOVE = 4,
    NET_EVENT_DATA = 5,
    NET_EVENT_PING = 6,
    NET_EVENT_AUTH_LOOKUP_DONE = 7,
    NET_EVENT_PORTAL_LOGIN = 11,
    NET_EVENT_ACCOUNT_LOGIN = 12,
    NET_EVENT_CONFIG_UPLOADED = 24,
    NET_EVENT_SETTINGS_REPLACED = 29,
    NET_EVENT_WORLD_CHANGED = 32,
    NET_EVENT_SERVER_REQUEST_DONE = 35,
    NET_EVENT_SERVER_REQUEST_READY = 36,
    NET_EVENT_GAME_JOINED = 37,
    NET_EVENT_GAME_LOST = 38,
    NET_EVENT_LOGIN_MESSAGE_15 = 40,
    NET_EVENT_CHARACTER_DELETED = 86,
    NET_EVENT_CHARACTER_SELECTED = 88,
    NET_EVENT_CHARACTER_RENAMED = 90,
    NET_EVENT_LOGIN_STATE = 91,
    NET_EVENT_CHARACTERS_REFRESHED = 96,
    NET_EVENT_NAME_CHANGE = 98,
};

constexpr uint16_t NET_PRODUCT_CLIENT = 11;
// Module numbers of the client's errors.
enum NetErrorModule : uint16_t {
    NET_MODULE_TRANSACTIONS = 1,
    NET_MODULE_LOGIN = 2,
    NET_MODULE_GAME = 3,
    NET_MODULE_PORTAL = 4,
    NET_MODULE_SERVER_CHOICE = 5,
};

constexpr uint32_t NET_DATACENTER_NONE = 10;
// The datacenters an account login chooses from: 7 and 9.
constexpr uint64_t AUTH_DATACENTER_MASK = 0x280;
constexpr uint32_t NET_DEFAULT_PORT = 6112;
constexpr unsigned NET_CHARACTER_NAME_CHARS = 20;
constexpr unsigned NET_LOGIN_NAME_CHARS = 64;
constexpr unsigned NET_SETTINGS_MAX = 50;
constexpr unsigned NET_CONFIG_MAX_BYTES = 4096;
constexpr unsigned NET_SYSINFO_BYTES = 96;
constexpr unsigned NET_CONTENT_KEY_BYTES = 32;

// ---- Payloads ----

// Sub-type 11: the result of the portal login, which starts the account login.
struct NetPortalLoginResult {
    NetErrorInfo error;
    Guid portalUser;
    uint8_t gameToken[16];
    uint32_t datacenter;
    uint32_t reserved;
    uint64_t triedMask;
    uint64_t unusableMask;
    char16_t loginName[NET_LOGIN_NAME_CHARS];
    char serverHost[128];
    char16_t provider[16];
    uint32_t silent;
    uint32_t retryCount;
};
static_assert(sizeof(NetPortalLoginResult) == 360);

// Sub-type 12: the account login's result.
struct NetAccountLoginResult {
    NetErrorInfo error;
    char16_t loginName[NET_LOGIN_NAME_CHARS];
    char16_t characterName[NET_CHARACTER_NAME_CHARS];
    char16_t provider[64];
    NetAddress serverAddress;
    uint32_t currentWorld;
    uint32_t homeWorld;
    uint32_t worldValue3;
    uint32_t reserved1;
    uint32_t userType;
    Guid account;
    Guid character;
    uint8_t reserved2[16];
    uint32_t optionByte;
    uint32_t serverBaseTime;
    uint32_t status[2];  // the two values of login message 7
    uint32_t value;
    uint8_t block1[32];
    uint8_t block2[32];
    uint32_t reserved3;
};
static_assert(sizeof(NetAccountLoginResult) == 488);

// Sub-type 91: the logged-in state changed.
struct NetLoginStateEvent {
    uint32_t state;
    NetErrorInfo reason;
};
static_assert(sizeof(NetLoginStateEvent) == 12);

// Sub-type 24: an upload of the account's configuration finished; answered
// is 1 when the login server's reply carries the error, 0 when the
// connection failed before one came.
struct NetConfigUploadResult {
    NetErrorInfo error;
    uint32_t answered;
};
static_assert(sizeof(NetConfigUploadResult) == 12);

// Sub-type 37: the game join finished.
struct NetGameJoinResult {
    NetErrorInfo error;
    uint32_t value1;
    uint32_t value2;
    NetAddress address;
    uint32_t value3;
    uint32_t value4;
};
static_assert(sizeof(NetGameJoinResult) == 52);

// Sub-type 38: the game connection was lost after the join.
struct NetGameLost {
    NetErrorInfo status;
    char16_t text[128];  // the server's last disconnect explanation
    uint32_t msgId;
};
static_assert(sizeof(NetGameLost) == 268);

// Sub-types 86, 88, 90, 98: a character or name request finished.
struct NetCharacterResult {
    NetErrorInfo error;
    char16_t name[NET_CHARACTER_NAME_CHARS];
};
struct NetSelectResult {
    NetErrorInfo error;
    char16_t name[NET_CHARACTER_NAME_CHARS];
    Guid character;
    uint8_t reserved[32];
};
static_assert(sizeof(NetSelectResult) == 96);
struct NetRenameResult {
    NetErrorInfo error;
    char16_t newName[NET_CHARACTER_NAME_CHARS];
    char16_t oldName[NET_CHARACTER_NAME_CHARS];
};
static_assert(sizeof(NetRenameResult) == 88);
struct NetNameChangeResult {
    NetErrorInfo error;
    uint32_t value;
    char16_t name[32];
};
static_assert(sizeof(NetNameChangeResult) == 76);

// Sub-type 35: the game-server request finished.
struct NetServerRequestResult {
    NetErrorInfo error;
    uint32_t values[5];
    Guid character;
    NetAddress offered;      // the server the login server offered (message 20)
    uint32_t addressValue;   // the value that came with message 3
    uint32_t lastValue;      // message 20's last value
    uint8_t reserved[16];
};
static_assert(sizeof(NetServerRequestResult) == 96);

// Sub-type 36: a game-server request is ready.
struct NetServerRequestReady {
    NetErrorInfo error;
    uint32_t values[4];
    uint32_t addressValue;
    Guid character;
};
static_assert(sizeof(NetServerRequestReady) == 44);

// Sub-type 40: login message 15.
struct NetLoginMessage15 {
    uint32_t value;
    uint32_t blockBytes;  // 2
    uint8_t block[2];
    uint8_t reserved[2];
};
static_assert(sizeof(NetLoginMessage15) == 12);

// A 600-byte character summary.
struct NetCharacterSummary {
    uint32_t state;  // 3600 after a deletion request
    uint32_t dataBytes;
    Guid character;
    char16_t name[NET_CHARACTER_NAME_CHARS];
    uint8_t data[512];
    uint32_t value;
    uint32_t reserved;
    uint64_t value1;
    uint64_t value2;
};
static_assert(sizeof(NetCharacterSummary) == 600);

struct NetWorldEntry {
    uint32_t worldId;
    uint32_t value2;
    uint32_t value3;
    uint32_t hours;
};

// ---- Settings and the services of other modules ----

// What the network client needs of the layers above it and of the
// deployment. Hooks may be null.
struct NetVaraClientHooks {
    // Starts a portal login (the silent re-login and the datacenter retry);
    // it ends in sub-type 11 or a failed sub-type 12. Any thread.
    void (*portalRelogin)(uint32_t datacenter, bool silent, uint64_t triedMask, uint64_t unusableMask,
                          uint32_t retryCount);
    // Logs out of the platform service.
    void (*portalLogout)();
    // The interface context: the portal's server host, the login provider
    // and the datacenter of a successful account login.
    void (*uiSetServerHost)(const char* host);
    void (*uiSetLoginProvider)(const char16_t* provider);
    void (*uiSetDatacenter)(uint32_t datacenter);
    // Frames per second of the graphics device (0: unknown).
    uint32_t (*frameRate)();
    // The system-information block and its platform value.
    void (*systemInfo)(uint8_t block[NET_SYSINFO_BYTES], uint32_t* platformValue);
};

struct NetVaraClientSettings {
    uint32_t programId;
    uint32_t buildId;
    // The key-exchange parameter block of the deployment's servers (136
    // bytes); null keeps the block already set (MsgSetKeyParams).
    const uint8_t* keyParams;
    uint32_t keyParamBytes;
    // The portal address came from the command line (the host the portal
    // login reports is then not handed to the interface).
    bool portalAddressGiven;
    NetVaraClientHooks hooks;
};

// Registers the login and game message tables; before NetVaraClientInit.
void NetVaraClientStartup();
void NetVaraClientConfigure(const NetVaraClientSettings& settings);
// Reads the deployment's settings from the environment: VL_NET_KEY_PARAMS
// (the parameter block in hexadecimal).
void NetVaraClientReadSettings();

// ---- Life cycle ----

// port: the client's port setting (0 takes 6112); the portal argument is
// kept for the platform service glue.
void NetVaraClientInit(uint32_t port, const char* portalArgument);
void NetVaraClientShutdown();
// The command line's login server address ("host[:port]", default port 6112).
void NetVaraClientSetAuthServer(const char16_t* text);

// ---- Game connection ----

MsgConn* NetVaraClientGetVaraConn();
// Once per frame: the queued sends leave.
void NetVaraClientFlushSends();
void NetVaraClientJoinVara(uint32_t value1, uint32_t value2, const NetAddress& address, uint32_t value3,
                           uint32_t value4);
void NetVaraClientLeaveVara();
void NetVaraClientGetPing(uint32_t* latest, uint32_t* average);
float NetVaraClientGetServerCpu();
// The 16 bytes that name this computer to the game servers.
const uint8_t* NetVaraClientGetMachineId();
uint32_t NetVaraClientGetServerValue();
float NetVaraClientGetServerFloat2();

// ---- Login transactions ----

bool NetVaraClientUploadConfig(uint32_t bytes, const void* data);
void NetVaraClientSetHomeWorld(uint32_t worldId, uint8_t visit);
void NetVaraClientChangeWorld(uint32_t worldId);
void NetVaraClientDeleteCharacter(const char16_t* name);
void NetVaraClientSelectCharacter(const char16_t* name);
void NetVaraClientRenameCharacter(const char16_t* oldName, const char16_t* newName);
void NetVaraClientRefreshCharacters();
void NetVaraClientRequestNameChange(uint32_t value, const char16_t* name);
// A game server for the played character: the five request values, the
// character, and the 16 join bytes of its record, which the login server
// hands the game server.
constexpr unsigned NET_JOIN_DATA_BYTES = 16;
void NetVaraClientRequestVaraServer(const uint32_t (&values)[5], const Guid& character, const char16_t* name,
                                    const uint8_t (&joinData)[NET_JOIN_DATA_BYTES]);
// Cancels the transactions of the type (the account login is type 7).
constexpr uint32_t NET_TRANSACTION_ACCOUNT_LOGIN = 7;
void NetVaraClientCancelType(uint32_t type);
void NetVaraClientSendNotice30();
void NetVaraClientSendNotice35();
void NetVaraClientSetAccountOption(uint8_t option);
void NetVaraClientSetLanguage(uint32_t languageId);
void NetVaraClientLogout();

// ---- Account state ----

uint32_t NetVaraClientAccountGetHomeShardId();
// The world the client is in: the account login's, then each world
// change's (0 until the first login).
uint32_t NetVaraClientAccountGetCurrentWorldId();
// The account's gem count that the portal reports (0 until it does; a new
// login starts again from 0). Client context thread.
void NetVaraClientAccountSetGemCount(uint32_t count);
uint32_t NetVaraClientAccountGetGemCount();
uint32_t NetVaraClientAccountGetHomeRegion();
uint32_t NetVaraClientAccountGetWorldValue3();
uint32_t NetVaraClientAccountGetUserType();
uint32_t NetVaraClientAccountGetOptionByte();
bool NetVaraClientAccountIsLoggedIn();
uint32_t NetVaraClientGetServerTime();
uint32_t NetVaraClientGetAccountClockA();
uint32_t NetVaraClientGetAccountClockB();
uint32_t NetVaraClientGetAccountNumber();
uint32_t NetVaraClientGetAccountSetting(uint16_t key);
uint32_t NetVaraClientGetAccountValue(uint32_t key);
void NetVaraClientGetConfig(TArray<uint8_t>* data);
unsigned NetVaraClientGetCharacterCount();
bool NetVaraClientGetCharacter(unsigned index, NetCharacterSummary* out);
bool NetVaraClientGetExtraCharacter(unsigned index, NetCharacterSummary* out);
// The summary of that name, or of the current character without one;
// zeroed when none matches.
void NetVaraClientFindCharacter(const char16_t* name, NetCharacterSummary* out);
const char16_t* NetVaraClientGetLoginProvider();
void NetVaraClientGetLoginName(char16_t* buffer, unsigned chars);
unsigned NetVaraClientGetWorldCount();
bool NetVaraClientGetWorld(unsigned index, NetWorldEntry* out);
uint32_t NetVaraClientGetWorldValue2(uint32_t worldId);
uint32_t NetVaraClientGetWorldHours(uint32_t worldId);
uint32_t NetVaraClientGetWorldSeconds(uint32_t worldId);
void NetVaraClientSetCurrentWorld(uint32_t worldId);
void NetVaraClientSetAccountClockA(uint32_t value);
void NetVaraClientStoreCharacter(const char16_t* name, const Guid& character, uint32_t value, uint64_t value1,
                                 uint64_t value2, uint32_t dataBytes, const void* data);
const Guid& NetVaraClientGetAccountId();
const Guid& NetVaraClientGetCharacterId();
const char16_t* NetVaraClientGetCharacterName();
// The content key of the current login, which the view hands to the content
// database's LoadCommon: 0 bytes and null until a login succeeded and again
// after the account state is cleared.
unsigned NetVaraClientGetContentKeyBytes();
const uint8_t* NetVaraClientGetContentKey();
// The platform service's user of this login; the glue sets it.
void NetVaraClientSetPortalUser(const Guid& user);
// Stores the reason the next logged-out change reports (the portal glue's
// listener calls it on its own thread).
void NetVaraClientSetLogoutReason(const NetErrorInfo& reason);
void NetVaraClientUpdateLoginState();
