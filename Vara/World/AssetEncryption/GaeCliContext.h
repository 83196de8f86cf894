#pragma once
// The content keys the game server hands out at run time, by (asset type,
// content id), and the deciphering of content stored under them. One per
// client context thread, in property slot 15. The keys arrive in messages
// (955 here, and other modules' messages through AddKey) and live only in
// memory: no log line, file or chat line ever shows one, and their bytes are
// wiped when the store lets them go.
//
//   context->AddKey(1, contentId, low, high);
//   context->Decrypt(1, contentId, data, bytes, callerValue, &completion);
//
// A missing key asks the server (message 320) on every Decrypt that misses.
//
// The context also opens the text engine's enciphered string records: the
// start-up's creator makes it the decipherer of its thread's text context,
// and a record without a key of its own is deciphered under (1, text id).

#include <cstdint>

#include "Engine/Text/TextDecode.h"
#include "Services/Asset/AssetKeys.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Frame/WldMsg.h"

namespace AssetEncryptionClient {

// The asset type of the keys the game server's messages carry.
constexpr uint32_t ASSET_TYPE_CONTENT = 1;

class IDecryptCompletion {
public:
    virtual void OnDecrypted(uint32_t assetType, uint32_t contentId, void* data, uint32_t bytes, uint32_t callerValue,
                             bool success) = 0;

protected:
    ~IDecryptCompletion() = default;
};

class CContext final : public ITextDecipherer {
public:
    CContext() = default;
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // Stores or replaces the key; a key of 0 marks content stored in clear.
    void AddKey(uint32_t assetType, uint32_t contentId, uint32_t keyLow, uint32_t keyHigh);
    // True for (1, 0), which is never enciphered, and for every stored pair.
    bool HasKey(uint32_t assetType, uint32_t contentId) const;
    // Deciphers the bytes in place, then calls the completion (when given)
    // with the result: a missing key asks the server and fails, a zero key
    // leaves the data as it is.
    bool Decrypt(uint32_t assetType, uint32_t contentId, void* data, uint32_t bytes, uint32_t callerValue,
                 IDecryptCompletion* completion);
    // Asks the game server for the key (nothing without a game connection);
    // with debug logging on, says so in the chat (the ids, never a key).
    void OnMissingKey(uint32_t assetType, uint32_t contentId);
    // Flips debug logging and says which way in the chat.
    void ToggleDebugLogging();
    bool IsDebugLogging() const { return m_debugLogging; }
    unsigned GetKeyCount() const { return m_keys.Count(); }
    // Forgets every key (wiped).
    void ClearKeys() { m_keys.Clear(); }

    // The text engine's records under the text id, as content (type 1):
    // Decrypt without a completion, so a missing key asks the server.
    bool DecipherText(uint32_t textId, uint8_t* data, uint32_t bytes) override;

private:
    bool m_debugLogging = false;
    CAssetKeyStore m_keys;
};

}  // namespace AssetEncryptionClient

constexpr unsigned PROP_SLOT_ASSET_ENCRYPTION_CLIENT = 15;
using CAssetEncryptionContextSlot =
    TWorldContextSlot<AssetEncryptionClient::CContext, PROP_SLOT_ASSET_ENCRYPTION_CLIENT>;

inline AssetEncryptionClient::CContext* AssetEncryptionClientContext() { return CAssetEncryptionContextSlot::Get(); }

// The game channel's module of the content keys (module value 50): server
// message 955 {keys: at most 64 of {content id: packed, key: two words}}, and
// the client's request 320.
constexpr uint32_t ASSET_ENCRYPTION_MSG_MODULE = 50;
constexpr unsigned ASSET_ENCRYPTION_KEYS_MAX = 64;

#pragma pack(push, 1)
struct GaeMsgSrv955_key {
    uint32_t contentId;
    uint32_t key[2];  // low word, high word
};
struct GaeMsgSrv955 {
    uint16_t msgId;
    uint8_t keysCount;
    const GaeMsgSrv955_key* keys;
};
#pragma pack(pop)
static_assert(sizeof(GaeMsgSrv955_key) == 12 && sizeof(GaeMsgSrv955) == 11);

void GaeCliContextStartup();
void GaeCliMsgStartup();
