// The account login transaction, its datacenter retries, and the account
// state it leaves behind.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Services/Crypt/CptCbc.h"
#include "Vara/Net/NetAuthMsg.h"
#include "Vara/Net/NetInt.h"

namespace {

// Logs the account in at an auth datacenter and keeps what the servers report about it for the
// accessors below. A portal result makes a CGcAccountLogin, which picks a datacenter, sends the
// request and gathers the replies in its own result. Message handlers find it by transaction id,
// and its completion copies the result into the shared AccountState, hands a failed login back to
// the portal, or gives up. Characters, worlds, settings and config arrive through separate
// handlers that write AccountState directly. GcAccountReset has to run first, since it draws the
// key for the stored login name and sets the login state to unknown.
constexpr uint32_t TYPE_ACCOUNT_LOGIN = NET_TRANSACTION_ACCOUNT_LOGIN;
constexpr unsigned LOGIN_NAME_WORDS = 32;  // the 128-byte scrambled buffer
constexpr unsigned PROVIDER_CHARS = 16;
// Neither 0 (logged out) nor 1 (logged in), so the first NetVaraClientUpdateLoginState after a
// reset sees a change and posts an event whichever state it finds.
constexpr uint32_t STATE_UNKNOWN = 3;

unsigned BitCount64(uint64_t value) { return static_cast<unsigned>(__builtin_popcountll(value)); }
// The range test keeps the shift defined: an id of 64 or more gives no bit, and so fails each mask
// test made with it.
uint64_t Bit(uint32_t datacenter) { return datacenter < 64 ? uint64_t{1} << datacenter : 0; }

// A join asked for before the account is logged in. There is room for one: a second request
// overwrites the first, and a successful login uses it up.
struct PendingJoin {
    bool pending = false;
    uint32_t values[4] = {};
    NetAddress address;
};

struct AccountState {
    Guid account = {};
    Guid character = {};
    Guid selected = {};
    char16_t characterName[NET_CHARACTER_NAME_CHARS] = {};
    uint32_t homeWorld = 0;
    uint32_t worldValue3 = 0;
    uint32_t currentWorld = 0;
    uint32_t userType = 0;
    uint32_t optionByte = 0;
    // The account's gem count as the portal last reported it (client
    // context thread).
    uint32_t gemCount = 0;
    // The login name is kept XORed with a key drawn for this run.
    uint32_t loginName[LOGIN_NAME_WORDS] = {};
    // Changing the key makes loginName unreadable, so a new key must be followed by
    // StoreLoginName.
    uint32_t loginNameKey = 0;
    char16_t provider[PROVIDER_CHARS] = {};
    uint32_t authBaseTime = 0;
    uint32_t localBaseTime = 0;
    uint32_t clockA = 0;
    uint32_t clockB = 0;
    uint32_t clockArrival = 0;
    uint32_t accountNumber = 0;
    TArray<uint8_t> config;
    // NET_PENDING until the account's config has arrived. While it is pending, uploads are refused
    // and NetVaraClientGetConfig asserts.
    uint16_t configError = NET_PENDING;
    // An upload of config failed: the server may hold older bytes than
    // config, so the next upload goes out even when it equals config.
    bool configUnsaved = false;
    TArray<GcAuthSettingsEntry> settings;
    TDictionary<uint32_t, uint32_t> values;
    TArray<NetCharacterSummary> characters;
    TArray<NetCharacterSummary> extra;
    TArray<NetWorldEntry> worlds;
    // The world list being received. It replaces worlds in one step at the end message, so readers
    // keep the former full list until then.
    TArray<NetWorldEntry> staging;
    PendingJoin join;
    // The logged-in state and the logout reason are also reached from the
    // portal glue's socket threads.
    CCriticalSection stateLock;
    NetErrorInfo logoutReason = {};
    bool hasLogoutReason = false;
    uint32_t loginState = STATE_UNKNOWN;
    Guid portalUser = {};
    // The content key of the login (the first block of the account data);
    // it deciphers the enciphered content packs and is wiped on logout.
    uint8_t contentKey[NET_CONTENT_KEY_BYTES] = {};
    bool hasContentKey = false;
};

// Made on first use and kept for the whole run, so references to it stay valid and no destructor
// runs on it at exit.
AccountState& State() {
    static AccountState* state = MemNew<AccountState>(MemCategoryGetVara());
    return *state;
}

bool IsZero(const Guid& guid) {
    static const Guid zero = {};
    return std::memcmp(&guid, &zero, sizeof guid) == 0;
}

// The whole 128-byte buffer is XORed, including the zeros after the name, and the same XOR
// restores it. For example, "ab" is the little-endian word 0x00620061, which the key 0x11111111
// turns into 0x11731170, and a second pass turns back.
void StoreLoginName(const char16_t* name) {
    AccountState& s = State();
    char16_t plain[LOGIN_NAME_WORDS * 2] = {};
    StrCopy(plain, name, NET_LOGIN_NAME_CHARS);
    std::memcpy(s.loginName, plain, sizeof s.loginName);
    for (uint32_t& word : s.loginName)
        word ^= s.loginNameKey;
    std::memset(plain, 0, sizeof plain);
}

NetCharacterSummary* FindByName(TArray<NetCharacterSummary>& list, const char16_t* name) {
    for (NetCharacterSummary& summary : list) {
        if (StrCmp(summary.name, name, NET_CHARACTER_NAME_CHARS) == 0)
            return &summary;
    }
    return nullptr;
}

// An unknown name gets a new entry with the name filled in, so callers that only mean to change a
// character can also add one.
NetCharacterSummary& FindOrAdd(const char16_t* name) {
    AccountState& s = State();
    if (NetCharacterSummary* found = FindByName(s.characters, name))
        return *found;
    NetCharacterSummary& added = s.characters.New();
    StrCopy(added.name, name, NET_CHARACTER_NAME_CHARS);
    return added;
}

// One login attempt. Replies collect in m_result and m_settings and reach AccountState only when
// the attempt completes without error, so a failed login leaves no half-filled account. The tried
// and unusable masks and the retry count come in with the portal's result, which lets a chain of
// attempts share them.
class CGcAccountLogin final : public GcTrans {
public:
    explicit CGcAccountLogin(const NetPortalLoginResult& portal)
        : GcTrans(GC_KIND_LOGIN | TYPE_ACCOUNT_LOGIN, MSG_PROTOCOL_LOGIN),
          m_silent(portal.silent != 0),
          m_datacenter(portal.datacenter),
          m_tried(portal.triedMask),
          m_unusable(portal.unusableMask),
          m_retries(portal.retryCount),
          m_portalUser(portal.portalUser) {
        std::memcpy(m_token, portal.gameToken, sizeof m_token);
        StrCopy(m_result.loginName, portal.loginName, NET_LOGIN_NAME_CHARS);
        StrCopy(m_result.provider, portal.provider, PROVIDER_CHARS);
        // Taken now because Send empties the stored name through GcAccountClear, while the request
        // and a later success still need it.
        StrCopy(m_result.characterName, State().characterName, NET_CHARACTER_NAME_CHARS);
    }

    // Settles which datacenter to use: the portal's choice, else the one of the current attempt or
    // connection, else a random one. A silent login keeps a known datacenter even if it was tried
    // before; any other login moves on from a tried one. With no candidate left, the value stays
    // as it is.
    bool OnStart() override {
        NetState& net = Net();
        uint32_t datacenter = m_datacenter;
        {
            // Covers the auth attempt, the connection's datacenter and the random generator, all
            // of which belong to the shared net state.
            CCriticalSectionScope scope(net.lock);
            if (!datacenter) {
                datacenter = net.authAttempt ? net.authAttempt->datacenter : net.datacenter;
                if (datacenter == NET_DATACENTER_NONE)
                    datacenter = 0;
            }
            // From here on 0 means that no usable datacenter is known.
            if (!(Bit(datacenter) & AUTH_DATACENTER_MASK))
                datacenter = 0;
            const bool needed = !datacenter || (!m_silent && (m_tried & Bit(datacenter)));
            // With mask bits 1, 2 and 3, bit 1 unusable and bit 2 tried, only bit 3 is left.
            const uint64_t candidates = AUTH_DATACENTER_MASK & ~m_unusable & ~m_tried;
            if (needed && BitCount64(m_unusable) < BitCount64(AUTH_DATACENTER_MASK) && candidates) {
                const uint64_t m_triedDatacenterBits = m_tried;
                ASSERT(BitCount64(m_triedDatacenterBits) < BitCount64(AUTH_DATACENTER_MASK));
                // Draws until a candidate comes up, which gives each candidate the same chance. It
                // ends only if a candidate lies in 0 to 9, so the datacenter mask must stay within
                // those bits.
                do
                    datacenter = net.random.Next() % 10;
                while (!(Bit(datacenter) & candidates));
            }
        }
        m_datacenter = datacenter;
        // Marked before the outcome is known; Retry takes the mark off again for errors after
        // which the same datacenter may be used once more.
        m_tried |= Bit(datacenter);
        GcAuthForgetActive(datacenter);
        return true;
    }

    // A silent login stops after sending and keeps the characters and account data already held.
    // Any other login empties them, so that the server's replies fill them afresh.
    void Send() override {
        GcAuthMsgAccountLogin msg = {AUTH_CLI_ACCOUNT_LOGIN, m_transId, {}, {}, m_result.characterName};
        std::memcpy(msg.portalUser, &m_portalUser, sizeof msg.portalUser);
        std::memcpy(msg.gameToken, m_token, sizeof msg.gameToken);
        GcAuthSend(sizeof msg, &msg);
        if (m_silent)
            return;
        GcAccountClearCharacters();
        State().extra.Clear();
        GcAccountClear();
        m_kind |= GC_KIND_UPDATE_LOGIN;
    }

    void OnServerAddress(uint32_t, const NetAddress& address) override { m_result.serverAddress = address; }

    void OnComplete() override;

    void TakeStatus(uint32_t value1, uint32_t value2) {
        m_result.status[0] = value1;
        m_result.status[1] = value2;
    }
    // Only fills this attempt's result. GcAccountOnStatus finishes the transaction, so the data
    // has to arrive before the status for OnComplete to have something to store.
    void TakeData(const GcAuthSrvAccountData& msg) {
        // Copies: the message's Guid fields are packed at odd offsets.
        const Guid account = msg.account;
        const Guid character = msg.character;
        m_result.account = account;
        m_result.character = character;
        m_result.userType = msg.userType;
        m_result.optionByte = msg.optionByte & 0xFF;
        m_result.serverBaseTime = msg.serverBaseTime;
        m_result.homeWorld = msg.homeWorld;
        m_result.currentWorld = msg.currentWorld;
        m_result.worldValue3 = msg.worldValue3;
        m_result.value = msg.value;
        std::memcpy(m_result.block1, msg.block1, sizeof m_result.block1);
        std::memcpy(m_result.block2, msg.block2, sizeof m_result.block2);
        // The count comes from the message, so it is capped before that many entries are copied.
        const unsigned count = msg.settingsCount < NET_SETTINGS_MAX ? msg.settingsCount : NET_SETTINGS_MAX;
        m_settings.Assign(msg.settings, count);
    }

private:
    bool Retry();

    bool m_silent;
    uint32_t m_datacenter;
    uint64_t m_tried;
    uint64_t m_unusable;
    uint32_t m_retries;
    Guid m_portalUser;
    uint8_t m_token[16];
    NetAccountLoginResult m_result = {};
    TArray<GcAuthSettingsEntry> m_settings;
};

// Hands the login back to the portal with updated masks and count, and returns true when it did.
// False means that the attempts are used up and the caller must report the failure.
bool CGcAccountLogin::Retry() {
    const uint16_t error = m_errInfo.error;
    if (m_silent)
        GcAuthForgetAddresses();
    // Three attempts for a silent login, otherwise three for each datacenter: a mask of two
    // datacenters allows 6.
    const uint32_t limit = m_silent ? 3 : 3 * BitCount64(AUTH_DATACENTER_MASK);
    // Tested before the masks change, so once as many datacenters are marked tried as the mask
    // holds, even an error that would clear a mark ends the retries.
    if (BitCount64(m_tried) >= BitCount64(AUTH_DATACENTER_MASK) || m_retries >= limit)
        return false;
    // Error 26 rules the datacenter out for the rest of the chain. Errors 7 and 42 make it a
    // candidate again, and error 21 leaves it merely tried.
    if (error == 26)
        m_unusable |= Bit(m_datacenter);
    else if (error == 7 || error == 42)
        m_tried &= ~Bit(m_datacenter);
    // Takes back the flag that Send set for a login that isn't silent.
    m_kind &= ~GC_KIND_UPDATE_LOGIN;
    m_link.Unlink();
    ++m_retries;
    LogPrintfA(LOG_DEBUG, "Auth retry (%u)", m_retries);
    if (const auto relogin = Net().settings.hooks.portalRelogin)
        relogin(m_datacenter, m_silent, m_tried, m_unusable, m_retries);
    return true;
}

// Success stores the result, errors 1 and 1032 log out at once, and errors 7, 21, 26 and 42 may be
// retried. Other errors change no account state here and are only reported. A silent login posts
// no event, whatever the outcome.
void CGcAccountLogin::OnComplete() {
    AccountState& s = State();
    const uint16_t error = m_errInfo.error;
    LogPrintfA(LOG_DEBUG, "Account login transaction result %u", static_cast<unsigned>(error));
    m_result.error = m_errInfo;
    if (!error) {
        if (const auto hook = Net().settings.hooks.uiSetDatacenter)
            hook(m_datacenter);
        s.homeWorld = m_result.homeWorld;
        s.currentWorld = m_result.currentWorld;
        s.worldValue3 = m_result.worldValue3;
        s.userType = m_result.userType;
        s.account = m_result.account;
        s.character = m_result.character;
        s.optionByte = m_result.optionByte;
        s.authBaseTime = m_result.serverBaseTime;
        // Taken together with the server's time, so that NetVaraClientGetServerTime can add the
        // seconds passed since.
        s.localBaseTime = TimeFileTimeToSecondsSince2001(TimeGetFileTimeUtc());
        s.settings = m_settings;
        std::memcpy(s.contentKey, m_result.block1, sizeof s.contentKey);
        s.hasContentKey = true;
        StoreLoginName(m_result.loginName);
        StrCopy(s.provider, m_result.provider, PROVIDER_CHARS);
        if (const auto hook = Net().settings.hooks.uiSetLoginProvider)
            hook(s.provider);
        // The character named in the request wins. Without one, the first character the server
        // listed becomes the current one.
        if (m_result.characterName[0])
            StrCopy(s.characterName, m_result.characterName, NET_CHARACTER_NAME_CHARS);
        else if (s.characters.Count())
            StrCopy(s.characterName, s.characters[0].name, NET_CHARACTER_NAME_CHARS);
        if (s.join.pending) {
            // Cleared before the join is made, so that one request leads to one join.
            s.join.pending = false;
            GcVaraCreateJoin(s.join.values[0], s.join.values[1], s.join.address, s.join.values[2], s.join.values[3]);
        }
    } else if (error == 1 || error == 1032) {
        GcAuthSendLogout(0);
        if (const auto logout = Net().settings.hooks.portalLogout)
            logout();
    } else if (error == 7 || error == 21 || error == 26 || error == 42) {
        // No event is posted while the portal is trying again, since the login has not ended yet.
        if (Retry())
            return;
        // Stored before the state update, which moves the reason into the logged-out event.
        GcAccountStoreLogoutReason({58, NET_PRODUCT_CLIENT, NET_MODULE_TRANSACTIONS, 799});
        s.join.pending = false;
        NetVaraClientUpdateLoginState();
    }
    if (!m_silent)
        GcPostNetEvent(NET_EVENT_ACCOUNT_LOGIN, 0, &m_result, sizeof m_result);
}

// The waiting account login with that id, or null.
CGcAccountLogin* WaitingLogin(uint32_t transId) {
    GcTrans* trans = GcTransFindWaiting(transId);
    // The type has to match before the cast, because other kinds of transaction wait under ids
    // too.
    return trans && trans->Type() == TYPE_ACCOUNT_LOGIN ? static_cast<CGcAccountLogin*>(trans) : nullptr;
}

}  // namespace

// The empty name is stored right after the new key is drawn, so that buffer and key agree and the
// name reads back as empty.
void GcAccountReset() {
    AccountState& s = State();
    s.gemCount = 0;
    s.loginNameKey = 0;
    RandomDword(&s.loginNameKey);
    StoreLoginName(u"");
    CCriticalSectionScope scope(s.stateLock);
    s.loginState = STATE_UNKNOWN;
    s.hasLogoutReason = false;
    s.portalUser = Guid();
}

void GcAccountLoginCreate(const NetPortalLoginResult& result) {
    const NetVaraClientSettings& settings = Net().settings;
    if (result.serverHost[0] && !settings.portalAddressGiven && settings.hooks.uiSetServerHost) {
        // One byte longer than the field and zeroed, so the host is terminated even when it fills
        // the whole field.
        char host[sizeof result.serverHost + 1] = {};
        std::memcpy(host, result.serverHost, sizeof result.serverHost);
        settings.hooks.uiSetServerHost(host);
    }
    NetVaraClientSetPortalUser(result.portalUser);
    // The pointer isn't kept; later messages reach the login by its transaction id.
    MemNew<CGcAccountLogin>(MemCategoryGetVara(), result);
    GcTransPump();
}

void GcAccountClearIds() {
    State().account = Guid();
    State().character = Guid();
}

// Runs before a login that isn't silent and on logout. It keeps the portal user, login name,
// worlds, pending join and config bytes, but marks the config pending, so nothing can be uploaded
// until a config is stored again.
void GcAccountClear() {
    AccountState& s = State();
    GcAccountClearIds();
    s.characterName[0] = 0;
    s.settings.Clear();
    s.values.Clear();
    s.optionByte = 0;
    s.userType = 0;
    s.configError = NET_PENDING;
    CryptWipe(s.contentKey, sizeof s.contentKey);
    s.hasContentKey = false;
}

void GcAccountSetPendingJoin(uint32_t value1, uint32_t value2, const NetAddress& address, uint32_t value3,
                             uint32_t value4) {
    PendingJoin& join = State().join;
    join.pending = true;
    join.values[0] = value1;
    join.values[1] = value2;
    join.values[2] = value3;
    join.values[3] = value4;
    join.address = address;
}

void GcAccountClearPendingJoin() { State().join.pending = false; }

// The last reason stored wins, and it stays until a logged-out event carries it off.
void GcAccountStoreLogoutReason(const NetErrorInfo& reason) {
    AccountState& s = State();
    CCriticalSectionScope scope(s.stateLock);
    s.logoutReason = reason;
    s.hasLogoutReason = true;
}

// Despite its name it only looks: the reason stays stored for the next logged-out event.
bool GcAccountTakeLogoutReasonIs1032() {
    AccountState& s = State();
    CCriticalSectionScope scope(s.stateLock);
    return s.hasLogoutReason && s.logoutReason.error == 1032;
}

void GcAccountOnStatus(uint32_t transId, uint32_t value1, uint32_t value2, const NetErrorInfo& err) {
    if (CGcAccountLogin* login = WaitingLogin(transId)) {
        // Comes before the finish, so that the status values are in the result that OnComplete
        // posts.
        login->TakeStatus(value1, value2);
        GcTransFinish(transId, err);
    }
}

void GcAccountOnData(const void* record) {
    const auto& msg = *static_cast<const GcAuthSrvAccountData*>(record);
    // An id that no transaction waits on is ignored, so a late reply can't overwrite the account.
    if (CGcAccountLogin* login = WaitingLogin(msg.transId)) {
        login->TakeData(msg);
        GcAuthSendSystemInfoOnce();
        GcAuthMarkLoggedIn();
    } else if (GcTransFindWaiting(msg.transId)) {
        // A character selection keeps the character's identifier only.
        const Guid character = msg.character;
        State().selected = character;
    }
}

void GcAccountOnConfig(uint32_t, uint32_t bytes, const uint8_t* data) {
    AccountState& s = State();
    s.config.Assign(data, bytes);
    s.configError = 0;
    s.configUnsaved = false;
}

void GcAccountOnSettings(uint8_t count, const void* entries) {
    State().settings.Assign(static_cast<const GcAuthSettingsEntry*>(entries), count);
    GcPostNetEvent(NET_EVENT_SETTINGS_REPLACED, 0, nullptr, 0);
}

void GcAccountOnClock(uint32_t, uint32_t valueA, uint32_t valueB) {
    AccountState& s = State();
    s.clockA = valueA;
    s.clockB = valueB;
    // The moment clock B was received, from which NetVaraClientGetAccountClockB counts on.
    s.clockArrival = TimeGetSecondsSince2001Utc();
}

// Regular characters are merged by name, so a repeated record updates its entry. Extra ones are
// appended without looking for duplicates.
void GcAccountOnCharacter(const void* record, bool extra) {
    const auto& msg = *static_cast<const GcAuthSrvCharacter*>(record);
    GcTrans* trans = GcTransFindWaiting(msg.transId);
    if (!trans)
        return;
    NetCharacterSummary* summary;
    if (extra) {
        summary = &State().extra.New();
    } else {
        if (trans->Type() != TYPE_ACCOUNT_LOGIN && trans->Type() != 24)
            return;
        summary = &FindOrAdd(msg.name);
    }
    summary->state = 0;
    // Longer data is cut to the size of the summary's buffer, and dataBytes holds the length
    // actually kept.
    summary->dataBytes = msg.dataBytes < sizeof summary->data ? msg.dataBytes : sizeof summary->data;
    const Guid character = msg.character;
    summary->character = character;
    StrCopy(summary->name, msg.name, NET_CHARACTER_NAME_CHARS);
    std::memcpy(summary->data, msg.data, summary->dataBytes);
    summary->value = msg.value;
    summary->value1 = msg.value1;
    summary->value2 = msg.value2;
}

void GcAccountOnValues(uint8_t count, const void* pairs) {
    const auto* pair = static_cast<const GcAuthValuePair*>(pairs);
    // Pairs past NET_SETTINGS_MAX are dropped.
    for (unsigned i = 0; i < count && i < NET_SETTINGS_MAX; ++i)
        State().values.Add(pair[i].key, pair[i].value);
}

void GcAccountOnWorldStart() { State().staging.Clear(); }

void GcAccountOnWorld(const uint32_t (&values)[4]) {
    State().staging.Add({values[0], values[1], values[2], values[3]});
}

void GcAccountOnWorldEnd() { State().worlds = State().staging; }

void GcAccountOnNumber(uint32_t value) { State().accountNumber = value; }

uint32_t GcAccountWorldValue2(uint32_t worldId) { return NetVaraClientGetWorldValue2(worldId); }

void GcAccountSetWorlds(uint32_t worldId, bool home) {
    State().currentWorld = worldId;
    if (home)
        State().homeWorld = worldId;
}

void GcAccountCharacterDeleted(const char16_t* name) { FindOrAdd(name).state = 3600; }

void GcAccountCharacterSelected(const char16_t* name, const Guid& character) {
    GcAccountSetCharacter(name, character);
}

// Only the list entry changes; the current character's name is left alone. An unknown old name
// ends up as a new entry under the new name.
void GcAccountCharacterRenamed(const char16_t* oldName, const char16_t* newName) {
    NetCharacterSummary& summary = FindOrAdd(oldName);
    StrCopy(summary.name, newName, NET_CHARACTER_NAME_CHARS);
    summary.value = 0;
}

void GcAccountClearCharacterIf(const char16_t* name) {
    AccountState& s = State();
    if (StrCmp(s.characterName, name, NET_CHARACTER_NAME_CHARS) == 0) {
        s.characterName[0] = 0;
        s.character = Guid();
    }
}

void GcAccountSetCharacter(const char16_t* name, const Guid& character) {
    StrCopy(State().characterName, name ? name : u"", NET_CHARACTER_NAME_CHARS);
    State().character = character;
}

void GcAccountClearCharacters() { State().characters.Clear(); }

const Guid& GcAccountSelectedGuid() { return State().selected; }
const Guid& GcAccountPortalUser() { return State().portalUser; }
void GcAccountSetSelectedGuid(const Guid& guid) { State().selected = guid; }

// Also ends the pending state, so config can be read and uploaded from here on.
void GcAccountStoreConfig(uint32_t bytes, const void* data) {
    State().config.Assign(static_cast<const uint8_t*>(data), bytes);
    State().configError = 0;
    State().configUnsaved = false;
}

void GcAccountConfigUnsaved() { State().configUnsaved = true; }

// ---- Public accessors ----

void NetVaraClientUpdateLoginState() {
    AccountState& s = State();
    NetLoginStateEvent event = {};
    {
        CCriticalSectionScope scope(s.stateLock);
        event.state = !IsZero(s.portalUser) && GcAuthIsLoggedIn() ? 1 : 0;
        if (event.state == s.loginState)
            return;
        // The reason goes out with one logged-out event only, so a later logout doesn't repeat it.
        if (!event.state && s.hasLogoutReason) {
            event.reason = s.logoutReason;
            s.hasLogoutReason = false;
        }
        s.loginState = event.state;
        // Posted under the lock, so that each change is posted once and in order.
        GcPostNetEvent(NET_EVENT_LOGIN_STATE, 0, &event, sizeof event);
    }
}

void NetVaraClientSetPortalUser(const Guid& user) {
    AccountState& s = State();
    CCriticalSectionScope scope(s.stateLock);
    s.portalUser = user;
}

void NetVaraClientSetLogoutReason(const NetErrorInfo& reason) { GcAccountStoreLogoutReason(reason); }

uint32_t NetVaraClientAccountGetHomeShardId() { return State().homeWorld; }
uint32_t NetVaraClientAccountGetCurrentWorldId() { return State().currentWorld; }

void NetVaraClientAccountSetGemCount(uint32_t count) { State().gemCount = count; }

uint32_t NetVaraClientAccountGetGemCount() { return State().gemCount; }

// The region is the thousands part of the home world's id: 2005 gives 2, while 999 and 10001 fall
// outside 1 to 9 and give 0.
uint32_t NetVaraClientAccountGetHomeRegion() {
    const uint32_t region = State().homeWorld / 1000;
    return region >= 1 && region <= 9 ? region : 0;
}

uint32_t NetVaraClientAccountGetWorldValue3() { return State().worldValue3; }
uint32_t NetVaraClientAccountGetUserType() { return State().userType; }
uint32_t NetVaraClientAccountGetOptionByte() { return State().optionByte; }

bool NetVaraClientAccountIsLoggedIn() {
    AccountState& s = State();
    CCriticalSectionScope scope(s.stateLock);
    return s.loginState == 1;
}

// Needs a successful login, which sets both bases. With a local base of 1000, a server base of
// 5000 and a local time of 1060, the result is 5060. Unsigned arithmetic also gives the right
// result when the local clock has stepped back a little.
uint32_t NetVaraClientGetServerTime() {
    const AccountState& s = State();
    ASSERT(s.localBaseTime);
    ASSERT(s.authBaseTime);
    return TimeGetSecondsSince2001Utc() - s.localBaseTime + s.authBaseTime;
}

uint32_t NetVaraClientGetAccountClockA() { return State().clockA; }
// Runs on from the value received, unlike clock A: 300 received at 1000 reads 340 at 1040.
uint32_t NetVaraClientGetAccountClockB() {
    return TimeGetSecondsSince2001Utc() - State().clockArrival + State().clockB;
}
uint32_t NetVaraClientGetAccountNumber() { return State().accountNumber; }
void NetVaraClientSetAccountClockA(uint32_t value) { State().clockA = value; }

// A missing key also gives 0, so callers can't tell it from a setting stored as 0.
uint32_t NetVaraClientGetAccountSetting(uint16_t key) {
    for (const GcAuthSettingsEntry& entry : State().settings) {
        if (entry.key == key)
            return entry.value;
    }
    return 0;
}

uint32_t NetVaraClientGetAccountValue(uint32_t key) {
    const uint32_t* value = State().values.Get(key);
    return value ? *value : 0;
}

void NetVaraClientGetConfig(TArray<uint8_t>* data) {
    ASSERT(data);
    const AccountState& s = State();
    const uint16_t s_configDataError = s.configError;
    ASSERT(s_configDataError != NET_PENDING);
    data->Assign(s.config.Data(), s.config.Count());
}

// True means that the config is stored or already matches, not that the server has it. False means
// that no config has arrived yet to compare with.
bool NetVaraClientUploadConfig(uint32_t bytes, const void* data) {
    AccountState& s = State();
    if (s.configError == NET_PENDING)
        return false;
    // The size test lets an empty config match without touching data. After a failed upload even
    // equal bytes are sent again.
    if (!s.configUnsaved && bytes == s.config.Count() && (!bytes || std::memcmp(s.config.Data(), data, bytes) == 0))
        return true;
    ASSERT(bytes <= NET_CONFIG_MAX_BYTES);
    // Clears the unsaved mark before the upload starts, so that a failure of this upload can set
    // it again.
    GcAccountStoreConfig(bytes, data);
    GcTransCreateUpload(bytes, data);
    return true;
}

unsigned NetVaraClientGetCharacterCount() { return State().characters.Count(); }

bool NetVaraClientGetCharacter(unsigned index, NetCharacterSummary* out) {
    *out = {};
    if (index >= State().characters.Count())
        return false;
    *out = State().characters[index];
    return true;
}

bool NetVaraClientGetExtraCharacter(unsigned index, NetCharacterSummary* out) {
    *out = {};
    if (index >= State().extra.Count())
        return false;
    *out = State().extra[index];
    return true;
}

// A null name looks up the current character. When nothing matches, out stays zeroed.
void NetVaraClientFindCharacter(const char16_t* name, NetCharacterSummary* out) {
    *out = {};
    if (const NetCharacterSummary* found = FindByName(State().characters, name ? name : State().characterName))
        *out = *found;
}

const char16_t* NetVaraClientGetLoginProvider() { return State().provider; }

void NetVaraClientGetLoginName(char16_t* buffer, unsigned chars) {
    ASSERT(buffer);
    uint32_t words[LOGIN_NAME_WORDS];
    for (unsigned i = 0; i < LOGIN_NAME_WORDS; ++i)
        words[i] = State().loginName[i] ^ State().loginNameKey;
    // One character more than the 64 the words hold, so the text is terminated even if they are
    // all used.
    char16_t plain[LOGIN_NAME_WORDS * 2 + 1] = {};
    std::memcpy(plain, words, sizeof words);
    StrCopy(buffer, plain, chars);
    std::memset(words, 0, sizeof words);
    std::memset(plain, 0, sizeof plain);
}

unsigned NetVaraClientGetWorldCount() { return State().worlds.Count(); }

bool NetVaraClientGetWorld(unsigned index, NetWorldEntry* out) {
    *out = {};
    if (index >= State().worlds.Count())
        return false;
    *out = State().worlds[index];
    return true;
}

namespace {

// The pointer leads into worlds, so it must not be kept past the next world list.
const NetWorldEntry* FindWorld(uint32_t worldId) {
    for (const NetWorldEntry& world : State().worlds) {
        if (world.worldId == worldId)
            return &world;
    }
    return nullptr;
}

}  // namespace

uint32_t NetVaraClientGetWorldValue2(uint32_t worldId) {
    const NetWorldEntry* world = FindWorld(worldId);
    return world ? world->value2 : 0;
}

uint32_t NetVaraClientGetWorldHours(uint32_t worldId) {
    const NetWorldEntry* world = FindWorld(worldId);
    return world ? world->hours : 0;
}

// An unknown world gives 0, and 2 hours give 7200.
uint32_t NetVaraClientGetWorldSeconds(uint32_t worldId) { return NetVaraClientGetWorldHours(worldId) * 3600; }

void NetVaraClientSetCurrentWorld(uint32_t worldId) { State().currentWorld = worldId; }

// Adds or updates by name, as the server's records do, but leaves the entry's state as it was.
void NetVaraClientStoreCharacter(const char16_t* name, const Guid& character, uint32_t value, uint64_t value1,
                                 uint64_t value2, uint32_t dataBytes, const void* data) {
    NetCharacterSummary& summary = FindOrAdd(name);
    summary.character = character;
    summary.value = value;
    summary.value1 = value1;
    summary.value2 = value2;
    // Null data gives 0 bytes, data that fits keeps its size, and longer data is cut to the
    // buffer.
    summary.dataBytes = data && dataBytes < sizeof summary.data ? dataBytes : data ? sizeof summary.data : 0;
    if (summary.dataBytes)
        std::memcpy(summary.data, data, summary.dataBytes);
}

const Guid& NetVaraClientGetAccountId() { return State().account; }
const Guid& NetVaraClientGetCharacterId() { return State().character; }
const char16_t* NetVaraClientGetCharacterName() { return State().characterName; }
unsigned NetVaraClientGetContentKeyBytes() { return State().hasContentKey ? NET_CONTENT_KEY_BYTES : 0; }
// Null without a login. The bytes are the account state's own and are wiped in place on logout, so
// callers should fetch the pointer anew rather than keep it.
const uint8_t* NetVaraClientGetContentKey() { return State().hasContentKey ? State().contentKey : nullptr; }

// Transactions are cancelled and pumped before the account is cleared, because a login completing
// afterwards would write its result back. The portal hook runs once the ids and the content key
// are gone.
void NetVaraClientLogout() {
    GcTransCancel(0xFFFFFFFFu);
    GcTransPump();
    GcAuthSendLogout(0);
    GcAccountClear();
    if (const auto logout = Net().settings.hooks.portalLogout)
        logout();
    State().characters.Free();
    State().extra.Free();
}
