#pragma once
// The account context: what the servers say about the logged-in account as
// a whole, apart from any character. The login server's 16 configuration
// bits (and the notice deadline bit 6 starts), the game server's account
// configuration flags (97 flags in 5 words) and account features. One per
// client context thread, in property slot 12; panels ask it small yes/no
// questions and listeners hear of every change.
//
//   AccountCliTestConfigFlag(32);   // squads: false before message 11
//   AccountCliRegisterFeatureNotify(&listener);
//
// Everything runs on the client context thread.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/World/Frame/WldContext.h"

namespace AccountClient {

constexpr uint32_t CONFIG_FLAGS = 97;
constexpr uint32_t CONFIG_WORDS = 5;
// The configuration bytes the login server hands over.
constexpr uint32_t CLI2AUTH_CONFIG_BYTES = 2;

// The word and mask of a configuration flag: flags 0-29 are word 0, 30-58
// word 1, 59 alone is word 2, 60-65 word 3 and 66-96 word 4, each from bit 0.
struct ConfigFlagBit {
    uint32_t word;
    uint32_t mask;
};
constexpr ConfigFlagBit ConfigFlagPosition(uint32_t flag) {
    if (flag < 30)
        return {0, 1u << flag};
    if (flag < 59)
        return {1, 1u << (flag - 30)};
    if (flag == 59)
        return {2, 1u};
    if (flag < 66)
        return {3, 1u << (flag - 60)};
    return {4, 1u << (flag - 66)};
}

struct AccountFeatureEntry {
    uint32_t feature;
    uint32_t value;
    uint32_t value2;
};

class IAccountFeatureNotify {
public:
    virtual ~IAccountFeatureNotify() = default;
    // An account feature got new values (features 8 and 9 are of no panel's
    // concern: ConstAccountFeatureIs8Or9).
    virtual void OnFeatureChanged(const uint32_t& feature, const uint32_t& value, const uint32_t& value2) {
        (void)feature, (void)value, (void)value2;
    }
    // After OnFeatureChanged of a feature that refreshes the panels.
    virtual void OnFeaturesChanged() {}
    // After every configuration event of the login server.
    virtual void OnAuthConfigChanged() {}
    // After every configuration flags message.
    virtual void OnConfigFlagsChanged() {}
};

class CContext {
public:
    // Configuration bits of the login server read here.
    static constexpr uint32_t AUTH_BIT_3 = 3;
    static constexpr uint32_t AUTH_BIT_4 = 4;
    static constexpr uint32_t AUTH_BIT_5 = 5;
    static constexpr uint32_t AUTH_BIT_NOTICE = 6;
    static constexpr uint32_t AUTH_BIT_7 = 7;
    static constexpr uint32_t AUTH_BIT_8 = 8;

    CContext() = default;
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // ---- Configuration flags ----
    // Flag n (below CONFIG_FLAGS); false while the server sent no words.
    bool TestConfigFlag(uint32_t flag) const {
        ASSERTMSG(flag < CONFIG_FLAGS, "flag < (unsigned)CONFIG_FLAGS");
        return flag < CONFIG_FLAGS && ((m_flagBits[flag >> 5] >> (flag & 31)) & 1) != 0;
    }
    // Takes the first min(count, 5) words; later words keep their values and
    // no words change nothing (the message still tells the listeners after).
    void StoreConfigWords(const uint32_t* words, unsigned count);
    void NotifyConfigFlagsChanged();
    unsigned GetConfigWordCount() const { return m_configWords.Count(); }

    // ---- Features ----
    // Stores a feature's values: (0, 0) removes the entry after telling the
    // listeners; the same values again tell nobody.
    void SetFeature(uint32_t feature, uint32_t value, uint32_t value2);
    // The feature's entry, or null.
    const AccountFeatureEntry* FindFeature(uint32_t feature) const;
    unsigned GetFeatureCount() const { return m_features.Count(); }
    // Empties the table without telling anyone.
    void ClearFeatures() {
        m_features.Clear();
        for (uint64_t& word : m_featureMask)
            word = 0;
    }

    // ---- Login server configuration ----
    // The event's bytes (at most CLI2AUTH_CONFIG_BYTES are taken; another
    // count is a data error) and delay window in seconds at time now (seconds
    // since 2001). Bit 6 turning on sets the notice deadline to now plus 1 to
    // window seconds (a window of 0 counts as 1).
    void SetAuthConfig(uint32_t window, uint32_t bytes, const uint8_t* data, uint32_t now);
    bool GetAuthBit(uint32_t bit) const { return bit < 16 && ((m_authBits[bit / 8] >> (bit % 8)) & 1) != 0; }
    uint32_t GetNoticeDeadline() const { return m_noticeDeadline; }
    // Whether a configuration event arrived since the context was made.
    bool HasAuthConfig() const { return m_authConfigReceived; }
    // Server values 44 and 48 come from the login reply.
    bool IsAuthNoticeDue(uint32_t now, uint32_t serverValue44, uint32_t serverValue48) const;
    bool IsAuthFlag7Active(uint32_t serverValue48) const;

    // ---- Listeners ----
    void RegisterFeatureNotify(IAccountFeatureNotify* notify);
    void UnregisterFeatureNotify(IAccountFeatureNotify* notify);

private:
    unsigned FeatureLowerBound(uint32_t feature) const;
    void MarkFeature(uint32_t feature, bool present);

    uint8_t m_authBits[CLI2AUTH_CONFIG_BYTES] = {};
    TArray<AccountFeatureEntry> m_features;
    TArray<uint32_t> m_configWords;
    // The flags by number (flag n is bit n % 32 of word n / 32), made from
    // the words as they arrive: a question is one bit test.
    uint32_t m_flagBits[(CONFIG_FLAGS + 31) / 32] = {};
    // The features below 256 the table holds (bit f % 64 of word f / 64): an
    // entry's place is the count of those below it, without a search.
    static constexpr uint32_t FEATURE_MASK_IDS = 256;
    uint64_t m_featureMask[FEATURE_MASK_IDS / 64] = {};
    TWorldListeners<IAccountFeatureNotify> m_listeners;
    uint32_t m_noticeDeadline = 0;
    bool m_authConfigReceived = false;
};

}  // namespace AccountClient

constexpr unsigned PROP_SLOT_ACCOUNT_CLIENT = 12;
using CAccountContextSlot = TWorldContextSlot<AccountClient::CContext, PROP_SLOT_ACCOUNT_CLIENT>;

inline AccountClient::CContext* AccountClientContext() { return CAccountContextSlot::Get(); }

// Registers the slot (in the world contexts' start-up).
void AcctCliContextStartup();
// The login server's configuration event on the calling thread's event
// context: registered when the client context starts, taken back when it ends.
void AccountCliRegisterNetHandler();
void AccountCliUnregisterNetHandler();

// ---- The calling thread's account (neutral answers without a context) ----
inline bool AccountCliTestConfigFlag(uint32_t flag) {
    const AccountClient::CContext* context = AccountClientContext();
    return context && context->TestConfigFlag(flag);
}
void AccountCliRegisterFeatureNotify(AccountClient::IAccountFeatureNotify* notify);
void AccountCliUnregisterFeatureNotify(AccountClient::IAccountFeatureNotify* notify);
void AccountCliClearFeatures();
void AccountCliSetFeature(uint32_t feature, uint32_t value, uint32_t value2);
// Flag 46, or the configuration context's override bit.
bool AccountCliGetConfigFlag46OrOverride();
bool AccountCliGetAuthFlag3();
bool AccountCliGetAuthFlag4();
bool AccountCliGetAuthFlag5();
// Bits 7 and 8 with server value 48.
bool AccountCliIsAuthFlag7Active();
// The staggered notice: (value 44 and bit 6) or (value 48 and bit 7), once
// the deadline passed.
bool AccountCliIsAuthNoticeDue();

// The login server's configuration event (event 35, sub-type 40): the
// handler the context registers, for tests and tools.
void AccountCliOnAuthConfig(uint32_t subType, uint32_t bytes, const void* data);
