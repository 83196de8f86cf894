// The store of asset decryption keys.

#include "Services/Asset/AssetKeys.h"

#include "Core/Basics/Bytes.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Crypt/CptCbc.h"
#include "Services/Crypt/CptRc4.h"

namespace {

constexpr uint32_t HASH_OF_ZERO = 0x3ade68b1;  // 0 marks an empty slot

}  // namespace

uint32_t AssetKeyHash::Hash(const AssetKeyId& id) {
    // Equal halves cancel out: {5, 5} gives 0, which is then replaced so that the entry does not
    // look like an empty slot. {1, 2} and {2, 1} share a hash and are told apart by Equal.
    const uint32_t hash = HashDword(id.low) ^ HashDword(id.high);
    return hash ? hash : HASH_OF_ZERO;
}

CAssetKeyStore::StoredKey::~StoredKey() { CryptWipe(&value, sizeof value); }

void CAssetKeyStore::SetKey(const AssetKeyId& id, const AssetKeyValue& value) { m_keys[id].value = value; }

bool CAssetKeyStore::HasKey(const AssetKeyId& id) const {
    if (id == ASSET_KEY_OPEN)
        return true;
    return m_keys.Count() && m_keys.Get(id);
}

unsigned CAssetKeyStore::Decrypt(const AssetKeyId& id, void* data, uint32_t bytes) const {
    if (id == ASSET_KEY_OPEN)
        return ASSET_KEY_READY;
    const StoredKey* stored = m_keys.Get(id);
    if (!stored)
        return ASSET_KEY_MISSING;
    // A zero value leaves the data as it is and still reports it ready.
    if (stored->value.low || stored->value.high)
        AssetDecryptWithKey(bytes, data, stored->value);
    return ASSET_KEY_READY;
}

// The key is built anew for each call, so the RC4 stream starts from its beginning each time: data
// encrypted as one piece must be decrypted in one call, not in parts.
void AssetDecryptWithKey(uint32_t bytes, void* data, const AssetKeyValue& value) {
    uint8_t raw[8];
    BytesStoreLe32(raw, value.low);
    BytesStoreLe32(raw + 4, value.high);
    TArray<uint8_t> derived;
    CryptDeriveRc4Key(sizeof raw, raw, &derived);
    TMemOwner<CKeyRc4> key(CryptCreateKeyRc4(derived.Count(), derived.Data()));
    key->Process(data, data, bytes);
    CryptWipe(raw, sizeof raw);
    CryptWipe(derived.Data(), derived.Count());
}
