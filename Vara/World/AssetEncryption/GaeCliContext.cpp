// The content keys: the store, deciphering, key requests and message 955.

#include "Vara/World/AssetEncryption/GaeCliContext.h"

#include "Core/Basics/Str.h"
#include "Vara/AssetEncryption/Cli/AeCliKeyRequest.h"
#include "Vara/Net/NetCli.h"
#include "Vara/World/Frame/WldChat.h"

namespace AssetEncryptionClient {

namespace {

// Keeps content keys in the context's store and deciphers data in place under them. Keys come in
// through message 955, whose handler feeds the entries to AddKey, and are used by Decrypt, which
// the text engine reaches through DecipherText. When Decrypt finds no ready key, OnMissingKey asks
// the server for it; the call fails without waiting, so the caller has to try again once the key
// is there. The slot's creator ties the context to its thread's text context, and the destroyer
// undoes that before freeing the object.
constexpr uint32_t ASSET_KEY_CHAT_KIND = 6;

// A system line of plain ASCII.
void AssetKeyChatLine(const char* text) {
    char16_t wide[192];
    // The limit is counted in characters: the buffer has 192 of them, though sizeof wide alone is
    // 384.
    StrConvertAsciiToWide(wide, text, sizeof wide / sizeof *wide);
    WldChatAddLiteral(WLD_CHAT_CHANNEL_SYSTEM, ASSET_KEY_CHAT_KIND, wide);
}

}  // namespace

void CContext::AddKey(uint32_t assetType, uint32_t contentId, uint32_t keyLow, uint32_t keyHigh) {
    m_keys.SetKey({assetType, contentId}, {keyLow, keyHigh});
}

bool CContext::HasKey(uint32_t assetType, uint32_t contentId) const { return m_keys.HasKey({assetType, contentId}); }

bool CContext::Decrypt(uint32_t assetType, uint32_t contentId, void* data, uint32_t bytes, uint32_t callerValue,
                       IDecryptCompletion* completion) {
    const bool success = m_keys.Decrypt({assetType, contentId}, data, bytes) == ASSET_KEY_READY;
    if (!success)
        OnMissingKey(assetType, contentId);
    // The completion runs inside this call, for success and failure alike; it is not called later
    // when a missing key arrives.
    if (completion)
        completion->OnDecrypted(assetType, contentId, data, bytes, callerValue, success);
    return success;
}

void CContext::OnMissingKey(uint32_t assetType, uint32_t contentId) {
    // Without a connection the request is skipped, but the debug line below is still printed.
    if (NetVaraClientGetVaraConn())
        AssetEncryptionRequestKey(assetType, contentId);
    if (m_debugLogging) {
        // With both ids at ten digits the text has 99 characters, so it fits here and in the wide
        // buffer of AssetKeyChatLine.
        char line[128];
        StrPrintf(line, sizeof line, "Asset encryption warning: Missing decryption key for content id %u of asset type %u",
                  contentId, assetType);
        AssetKeyChatLine(line);
    }
}

bool CContext::DecipherText(uint32_t textId, uint8_t* data, uint32_t bytes) {
    return Decrypt(ASSET_TYPE_CONTENT, textId, data, bytes, 0, nullptr);
}

void CContext::ToggleDebugLogging() {
    m_debugLogging = !m_debugLogging;
    AssetKeyChatLine(m_debugLogging ? "Asset encryption debug logging enabled." : "Asset encryption debug logging disabled.");
}

}  // namespace AssetEncryptionClient

namespace {

// The fields follow the order of GaeMsgSrv955_key; a change to one needs the same change to the
// other.
constinit MsgFieldDef s_assetKeySrv955_key[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD2), MsgEnd()};
constinit MsgFieldDef s_assetKeySrv955[] = {
    MsgId(955), MsgField(MP_ARRAY_VAR_SMALL, ASSET_ENCRYPTION_KEYS_MAX, s_assetKeySrv955_key), MsgEnd()};

void RecvContentKeys(const void* record) {
    const auto* msg = static_cast<const GaeMsgSrv955*>(record);
    const unsigned count = msg->keysCount;
    // A null array passes with a count of 0. Both checks come before the loop, so a message with
    // 65 entries stores none of them.
    if (!WLD_MSG_CHECK(msg->keys || !count, msg->msgId, "message.keys") ||
        !WLD_MSG_CHECK(count <= ASSET_ENCRYPTION_KEYS_MAX, msg->msgId, "keysCount"))
        return;
    AssetEncryptionClient::CContext* context = AssetEncryptionClientContext();
    if (!WLD_MSG_CHECK(context, msg->msgId, "AssetEncryptionClientContext"))
        return;
    for (unsigned i = 0; i < count; ++i) {
        const GaeMsgSrv955_key& entry = msg->keys[i];
        context->AddKey(AssetEncryptionClient::ASSET_TYPE_CONTENT, entry.contentId, entry.key[0], entry.key[1]);
    }
}

constexpr WldMsgEntry ASSET_ENCRYPTION_MESSAGES[] = {
    {955, s_assetKeySrv955, sizeof(GaeMsgSrv955), &RecvContentKeys},
};
MsgFieldDef* const ASSET_ENCRYPTION_SENDS[] = {g_assetEncryptionKeyRequestDef};

// The slot's creator and destroyer: each thread's context is the decipherer
// of the same thread's text context (a lower slot, made first and destroyed
// after it) for as long as it lives.
void* CreateKeyContext() {
    auto* context = MemNew<AssetEncryptionClient::CContext>(WldMemCategory());
    TextSetAssetDecipherer(context);
    return context;
}

void DestroyKeyContext(void* object) {
    auto* context = static_cast<AssetEncryptionClient::CContext*>(object);
    // Clears the decipherer only if it is still this context, so another one set since then stays
    // in place.
    if (TextGetAssetDecipherer() == context)
        TextSetAssetDecipherer(nullptr);
    PropSet(PROP_SLOT_ASSET_ENCRYPTION_CLIENT, nullptr);
    MemDelete(context);
}

}  // namespace

void GaeCliContextStartup() {
    PropRegisterCreator(PROP_SLOT_ASSET_ENCRYPTION_CLIENT, &CreateKeyContext);
    PropRegisterDestroyer(PROP_SLOT_ASSET_ENCRYPTION_CLIENT, &DestroyKeyContext);
}

void GaeCliMsgStartup() {
    // Both 1s are table lengths and have to grow with the tables.
    WldMsgRegister(ASSET_ENCRYPTION_MSG_MODULE, ASSET_ENCRYPTION_MESSAGES, 1, ASSET_ENCRYPTION_SENDS, 1);
}
