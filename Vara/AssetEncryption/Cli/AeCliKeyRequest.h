#pragma once
// Asks the game server for the key of an enciphered asset that this client
// does not hold. The reply and the use of the key belong to the asset
// decryption client; this is only the request.

#include <cstdint>

#include "Services/Msg/MsgDef.h"

constexpr uint16_t ASSET_ENCRYPTION_MSG_KEY_REQUEST = 320;

#pragma pack(push, 1)
struct AssetEncryptionKeyRequestMsg {
    uint16_t msgId;
    uint32_t assetType;
    uint32_t contentId;
};
#pragma pack(pop)
static_assert(sizeof(AssetEncryptionKeyRequestMsg) == 10);

// The request's definition, for the client's message table on the game
// server channel.
extern MsgFieldDef g_assetEncryptionKeyRequestDef[];

AssetEncryptionKeyRequestMsg AssetEncryptionMakeKeyRequest(uint32_t assetType, uint32_t contentId);
// Sends the request on the game-server connection; nothing without one.
void AssetEncryptionRequestKey(uint32_t assetType, uint32_t contentId);
