// The account context: configuration flags, features, the login server's
// configuration bits and the notice deadline.

#include "Vara/World/Account/AcctContext.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Common/Random.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Event/Evt.h"
#include "Vara/Const/ConstMisc.h"
#include "Vara/Net/NetCli.h"
#include "Vara/World/Config/CfgContext.h"

namespace AccountClient {

// Merges the new words into the stored five and rebuilds the flags by number from the whole set,
// so flags of words not sent this time survive.
void CContext::StoreConfigWords(const uint32_t* words, unsigned count) {
    const unsigned taken = count < CONFIG_WORDS ? count : CONFIG_WORDS;
    if (taken && m_configWords.Count() != CONFIG_WORDS) {
        const unsigned before = m_configWords.Count();
        m_configWords.SetCount(CONFIG_WORDS);
        // Words the server has not sent yet start at zero, so their flags read false.
        for (unsigned i = before; i < CONFIG_WORDS; ++i)
            m_configWords[i] = 0;
    }
    for (unsigned i = 0; i < taken; ++i)
        m_configWords[i] = words[i];
    if (!taken)
        return;
    // The loop below only sets bits, so flags that were turned off must be cleared here. Flag 47,
    // for example, is read from word 1 bit 17 and written to m_flagBits[1] bit 15.
    std::memset(m_flagBits, 0, sizeof m_flagBits);
    for (uint32_t flag = 0; flag < CONFIG_FLAGS; ++flag) {
        const ConfigFlagBit bit = ConfigFlagPosition(flag);
        if (m_configWords[bit.word] & bit.mask)
            m_flagBits[flag >> 5] |= 1u << (flag & 31);
    }
}

void CContext::NotifyConfigFlagsChanged() { m_listeners.Notify(&IAccountFeatureNotify::OnConfigFlagsChanged); }

// The index of the first entry whose feature is not below the given one, which is also where a new
// entry belongs. It relies on m_features being sorted by feature and on the mask matching it
// exactly for ids below 256.
unsigned CContext::FeatureLowerBound(uint32_t feature) const {
    if (feature < FEATURE_MASK_IDS) {
        // Every entry below a marked id is marked too: the place is their count.
        const unsigned word = feature / 64;
        // With features 3, 70 and 200 stored, feature 200 lies in word 3 at bit 8: nothing is
        // marked below it there, and words 0 and 1 add one each, so its index is 2.
        unsigned below = static_cast<unsigned>(
            __builtin_popcountll(m_featureMask[word] & ((uint64_t{1} << (feature % 64)) - 1)));
        for (unsigned w = 0; w < word; ++w)
            below += static_cast<unsigned>(__builtin_popcountll(m_featureMask[w]));
        return below;
    }
    // Larger ids have no mask bit and are found by halving the range from low up to, but not
    // including, high.
    unsigned low = 0;
    unsigned high = m_features.Count();
    while (low < high) {
        const unsigned mid = low + (high - low) / 2;
        if (m_features[mid].feature < feature)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// Must accompany each insertion and removal of an entry, or the counts in FeatureLowerBound point
// to wrong places.
void CContext::MarkFeature(uint32_t feature, bool present) {
    if (feature >= FEATURE_MASK_IDS)
        return;
    const uint64_t bit = uint64_t{1} << (feature % 64);
    m_featureMask[feature / 64] = present ? (m_featureMask[feature / 64] | bit) : (m_featureMask[feature / 64] & ~bit);
}

// The result points into the table, so it must not be kept across a SetFeature or ClearFeatures
// call, which may move or remove the entry.
const AccountFeatureEntry* CContext::FindFeature(uint32_t feature) const {
    const unsigned at = FeatureLowerBound(feature);
    return at < m_features.Count() && m_features[at].feature == feature ? &m_features[at] : nullptr;
}

void CContext::SetFeature(uint32_t feature, uint32_t value, uint32_t value2) {
    unsigned at = FeatureLowerBound(feature);
    const bool present = at < m_features.Count() && m_features[at].feature == feature;
    const bool zero = value == 0 && value2 == 0;
    if (!present) {
        // Clearing a feature that is not stored changes nothing, so nobody is told.
        if (zero)
            return;
        // Inserting at the lower bound keeps the table sorted. The mask follows before the
        // listeners run, since they may look features up.
        m_features.InsertAt(at) = {feature, 0, 0};
        MarkFeature(feature, true);
    } else if (m_features[at].value == value && m_features[at].value2 == value2) {
        return;
    }
    // Stored before the listeners are told, so a lookup from inside a callback finds the new
    // values; for a cleared feature it finds an entry of two zeros.
    m_features[at].value = value;
    m_features[at].value2 = value2;
    // Listeners get their own copies: one of them may set features again.
    uint32_t told[3] = {feature, value, value2};
    m_listeners.Notify(&IAccountFeatureNotify::OnFeatureChanged, told[0], told[1], told[2]);
    if (feature < ACCOUNT_FEATURES && ConstAccountFeatureNeedsRefresh(feature))
        m_listeners.Notify(&IAccountFeatureNotify::OnFeaturesChanged);
    // The entry is looked up again because a listener may have moved it: if it stood at index 3
    // and a lower feature was added, it is now at 4. It is removed only if still zero, so values
    // set by a listener meanwhile are kept.
    if (zero) {
        at = FeatureLowerBound(feature);
        if (at < m_features.Count() && m_features[at].feature == feature &&
            m_features[at].value == 0 && m_features[at].value2 == 0) {
            m_features.RemoveAt(at);
            MarkFeature(feature, false);
        }
    }
}

void CContext::SetAuthConfig(uint32_t window, uint32_t bytes, const uint8_t* data, uint32_t now) {
    // The login server always sends two bytes; anything else is its fault,
    // and more than two would not fit.
    DATA_CHECK_OK(bytes == CLI2AUTH_CONFIG_BYTES, "account: %u configuration bytes from the login server", bytes);
    const uint32_t taken = bytes < CLI2AUTH_CONFIG_BYTES ? bytes : CLI2AUTH_CONFIG_BYTES;
    // Read before the bits are replaced, because only bit 6 going from off to on sets a deadline.
    // Repeated events with the bit on leave the running deadline alone.
    const bool noticeBefore = GetAuthBit(AUTH_BIT_NOTICE);
    // Bits that a short or null block does not supply read as off; with one byte, bits 8 to 15 are
    // all 0.
    std::memset(m_authBits, 0, sizeof m_authBits);
    if (data && taken)
        std::memcpy(m_authBits, data, taken);
    m_authConfigReceived = true;
    m_listeners.Notify(&IAccountFeatureNotify::OnAuthConfigChanged);
    if (!noticeBefore && GetAuthBit(AUTH_BIT_NOTICE)) {
        // Clients that get the bit together spread their notices over the window.
        const uint32_t delay = RandomRangeUnsigned(1, window ? window : 1);
        // The sum is held at the maximum instead of wrapping to a small time that would be due at
        // once: now 4294967290 with delay 10 gives 4294967295.
        m_noticeDeadline = now > UINT32_MAX - delay ? UINT32_MAX : now + delay;
    }
}

// The comparison is strict, so the notice is not yet due in the deadline's own second. Bit 7 never
// sets a deadline: if bit 6 has not come on, the deadline is still 0 and the notice is due as soon
// as value 48 and bit 7 agree.
bool CContext::IsAuthNoticeDue(uint32_t now, uint32_t serverValue44, uint32_t serverValue48) const {
    const bool wanted = (serverValue44 && GetAuthBit(AUTH_BIT_NOTICE)) || (serverValue48 && GetAuthBit(AUTH_BIT_7));
    return wanted && m_noticeDeadline < now;
}

bool CContext::IsAuthFlag7Active(uint32_t serverValue48) const {
    return GetAuthBit(AUTH_BIT_8) && GetAuthBit(AUTH_BIT_7) && serverValue48 != 0;
}

// A listener is held once however often it registers, so a change reaches it once and one
// unregistration is enough.
void CContext::RegisterFeatureNotify(IAccountFeatureNotify* notify) {
    if (notify && !m_listeners.IsRegistered(notify))
        m_listeners.Add(notify);
}

void CContext::UnregisterFeatureNotify(IAccountFeatureNotify* notify) {
    if (notify && m_listeners.IsRegistered(notify))
        m_listeners.Remove(notify);
}

}  // namespace AccountClient

namespace {

constexpr uint32_t ACCOUNT_SERVER_VALUE_NOTICE = 44;
constexpr uint32_t ACCOUNT_SERVER_VALUE_FLAG_7 = 48;

// Without an account context each bit reads as off.
bool AccountAuthBit(uint32_t bit) {
    const AccountClient::CContext* context = AccountClientContext();
    return context && context->GetAuthBit(bit);
}

}  // namespace

using CAccountContext = AccountClient::CContext;

void AcctCliContextStartup() { CAccountContextSlot::Register(); }

void AccountCliRegisterFeatureNotify(AccountClient::IAccountFeatureNotify* notify) {
    if (CAccountContext* context = AccountClientContext())
        context->RegisterFeatureNotify(notify);
}

void AccountCliUnregisterFeatureNotify(AccountClient::IAccountFeatureNotify* notify) {
    if (CAccountContext* context = AccountClientContext())
        context->UnregisterFeatureNotify(notify);
}

void AccountCliClearFeatures() {
    if (CAccountContext* context = AccountClientContext())
        context->ClearFeatures();
}

void AccountCliSetFeature(uint32_t feature, uint32_t value, uint32_t value2) {
    if (CAccountContext* context = AccountClientContext())
        context->SetFeature(feature, value, value2);
}

// The override is tested first and holds even when there is no account context.
bool AccountCliGetConfigFlag46OrOverride() {
    const ConfigClient::CContext* config = ConfigClientContext();
    if (config && (config->GetFlags() & ConfigClient::CContext::FLAG_OVERRIDE))
        return true;
    return AccountCliTestConfigFlag(46);
}

bool AccountCliGetAuthFlag3() { return AccountAuthBit(CAccountContext::AUTH_BIT_3); }
bool AccountCliGetAuthFlag4() { return AccountAuthBit(CAccountContext::AUTH_BIT_4); }
bool AccountCliGetAuthFlag5() { return AccountAuthBit(CAccountContext::AUTH_BIT_5); }

bool AccountCliIsAuthFlag7Active() {
    const CAccountContext* context = AccountClientContext();
    return context && context->IsAuthFlag7Active(NetVaraClientGetAccountValue(ACCOUNT_SERVER_VALUE_FLAG_7));
}

bool AccountCliIsAuthNoticeDue() {
    const CAccountContext* context = AccountClientContext();
    // Must be the same clock that AccountCliOnAuthConfig passes to SetAuthConfig, since the
    // deadline is compared with it.
    return context && context->IsAuthNoticeDue(TimeGetSecondsSince2001Utc(),
                                               NetVaraClientGetAccountValue(ACCOUNT_SERVER_VALUE_NOTICE),
                                               NetVaraClientGetAccountValue(ACCOUNT_SERVER_VALUE_FLAG_7));
}

void AccountCliOnAuthConfig(uint32_t subType, uint32_t bytes, const void* data) {
    if (subType != NET_EVENT_LOGIN_MESSAGE_15)
        return;
    CAccountContext* context = AccountClientContext();
    NetLoginMessage15 event;
    if (!context || !DATA_CHECK_OK(data && bytes >= sizeof event, "account: configuration event of %u bytes", bytes))
        return;
    // Copied out because the event bytes need not be aligned. Bytes beyond the structure are
    // ignored.
    std::memcpy(&event, data, sizeof event);
    // The bytes travel inside the event, which holds two: no more are taken.
    context->SetAuthConfig(event.value, event.blockBytes, event.block, TimeGetSecondsSince2001Utc());
}

namespace {

void OnAccountNetEvent(EvtArgs& args, const void* data) {
    EventNet net;
    // This test comes first so that the subtraction below cannot wrap around.
    if (args.bytes < sizeof net)
        return;
    std::memcpy(&net, data, sizeof net);
    // A record that claims more data than arrived is dropped whole, not shortened. Other sub-types
    // are left without touching the decline flag.
    if (net.subType != NET_EVENT_LOGIN_MESSAGE_15 || net.dataBytes > args.bytes - sizeof net)
        return;
    AccountCliOnAuthConfig(net.subType, net.dataBytes, static_cast<const uint8_t*>(data) + sizeof net);
}

}  // namespace

void AccountCliRegisterNetHandler() { EvtRegisterHandler(EVENT_NET, &OnAccountNetEvent, 0); }
void AccountCliUnregisterNetHandler() { EvtUnregisterHandler(EVENT_NET, &OnAccountNetEvent); }
