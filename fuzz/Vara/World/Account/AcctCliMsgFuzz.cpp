// Arbitrary runs of the account's messages (11, 13) and the content keys'
// message (955) through the world dispatcher, then the input's last twelve
// bytes as the login server's configuration event. After each run the
// configuration words are none or five, the feature table is sorted without
// an all-zero entry, and the key store holds no more ids than it was sent.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Vara/Net/NetCli.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/AssetEncryption/GaeCliContext.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

WldFuzz::CFamily s_family;

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    // Five words, then three; a feature set, repeated and cleared.
    seeds.Add(WldFuzz::Concat({Step(f.Selector(11), {5, 0, 1, 0x0C, 0, 0, 1}), Step(f.Selector(11), {3, 0, 0, 0, 0}),
                               Step(f.Selector(13), {3, 1, 0}), Step(f.Selector(13), {3, 1, 0}),
                               Step(f.Selector(13), {3, 0, 0})}));
    // Two keys, one of them zero; a login event with bit 6 and window 600.
    seeds.Add(WldFuzz::Concat({Step(f.Selector(955), {2, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0, 0, 0}),
                               FuzzBytes{0x58, 0x02, 0, 0, 2, 0, 0, 0, 0x40, 0, 0, 0}}));
}

uint32_t s_keysSent = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartFamily(&s_family, 11, 13);
    if (WldMsgGetDef(955))
        s_family.ids[s_family.count++] = 955;
    else
        std::abort();
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WldFuzz::RunFamily(s_family, data, size);
    if (size >= sizeof(NetLoginMessage15))
        AccountCliOnAuthConfig(NET_EVENT_LOGIN_MESSAGE_15, sizeof(NetLoginMessage15),
                               data + size - sizeof(NetLoginMessage15));
    AccountClient::CContext* account = AccountClientContext();
    AssetEncryptionClient::CContext* keys = AssetEncryptionClientContext();
    if (!account || !keys)
        std::abort();
    const unsigned words = account->GetConfigWordCount();
    if (words != 0 && words != AccountClient::CONFIG_WORDS)
        std::abort();
    // Every flag answers; none past the table's.
    for (uint32_t flag = 0; flag < AccountClient::CONFIG_FLAGS; ++flag)
        (void)account->TestConfigFlag(flag);
    uint32_t previous = 0;
    unsigned seen = 0;
    for (uint32_t feature = 0; feature < 256; ++feature) {
        const AccountClient::AccountFeatureEntry* entry = account->FindFeature(feature);
        if (!entry)
            continue;
        if (entry->feature != feature || (entry->value == 0 && entry->value2 == 0) || (seen && feature <= previous))
            std::abort();
        previous = feature;
        ++seen;
    }
    if (seen != account->GetFeatureCount())
        std::abort();
    // One message carries at most 64 keys, each a byte or more of id.
    s_keysSent += static_cast<uint32_t>(size);
    if (keys->GetKeyCount() > s_keysSent)
        std::abort();
    return 0;
}
