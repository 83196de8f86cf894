#pragma once
// Decryption keys of asset files. Some data files are stored encrypted
// under a 64-bit key id and can be read only once the game server has sent
// the key for that id. The store belongs to the game-side context that
// receives the keys (one thread); the map loader decrypts with a key value
// it holds itself.

#include <cstdint>

#include "Core/Collections/Dictionary.h"

struct AssetKeyId {
    uint32_t low;
    uint32_t high;
    bool operator==(const AssetKeyId& other) const { return low == other.low && high == other.high; }
};

// Data under the open id is not encrypted: every store has its key.
constexpr AssetKeyId ASSET_KEY_OPEN = {1, 0};

// A key value of 0: the data under that id is stored in the clear.
struct AssetKeyValue {
    uint32_t low;
    uint32_t high;
};

// Decrypt's results.
constexpr unsigned ASSET_KEY_READY = 0;
constexpr unsigned ASSET_KEY_MISSING = 1;

struct AssetKeyHash {
    static uint32_t Hash(const AssetKeyId& id);
    static bool Equal(const AssetKeyId& a, const AssetKeyId& b) { return a == b; }
};

class CAssetKeyStore {
public:
    CAssetKeyStore() : m_keys(INITIAL_SLOTS) {}
    virtual ~CAssetKeyStore() = default;

    // Inserts the id or overwrites its value.
    void SetKey(const AssetKeyId& id, const AssetKeyValue& value);
    bool HasKey(const AssetKeyId& id) const;
    // Decrypts in place: ASSET_KEY_READY when done (or nothing to do),
    // ASSET_KEY_MISSING when the store lacks the id (the data is untouched).
    unsigned Decrypt(const AssetKeyId& id, void* data, uint32_t bytes) const;
    // Forgets every key; their bytes are overwritten first.
    void Clear() { m_keys.Free(); }
    unsigned Count() const { return m_keys.Count(); }
    unsigned Capacity() const { return m_keys.Capacity(); }

private:
    // A key as the store holds it: its bytes are wiped wherever a copy dies
    // (replaced, removed, moved when the table grows, or freed with the store).
    struct StoredKey {
        AssetKeyValue value{};
        StoredKey() = default;
        StoredKey(const StoredKey&) = default;
        StoredKey& operator=(const StoredKey&) = default;
        ~StoredKey();
    };
    static constexpr unsigned INITIAL_SLOTS = 8;
    TDictionary<AssetKeyId, StoredKey, AssetKeyHash> m_keys;
};

// RC4 with the key derived from the value's 8 bytes (low half first,
// little-endian); the derived key is wiped afterwards.
void AssetDecryptWithKey(uint32_t bytes, void* data, const AssetKeyValue& value);
