/*
 * Builds the fixed-size key request and sends it on the connection to the game server.
 */
#include "Vara/AssetEncryption/Cli/AeCliKeyRequest.h"

#include "Services/Msg/MsgConn.h"
#include "Vara/Net/NetCli.h"

// Lists the fields in the order of the packed struct, the id and then two 32-bit values; both have
// to change together.
constinit MsgFieldDef g_assetEncryptionKeyRequestDef[] = {MsgId(ASSET_ENCRYPTION_MSG_KEY_REQUEST),
                                                          MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};

AssetEncryptionKeyRequestMsg AssetEncryptionMakeKeyRequest(uint32_t assetType, uint32_t contentId) {
    return AssetEncryptionKeyRequestMsg{ASSET_ENCRYPTION_MSG_KEY_REQUEST, assetType, contentId};
}

void AssetEncryptionRequestKey(uint32_t assetType, uint32_t contentId) {
    const AssetEncryptionKeyRequestMsg msg = AssetEncryptionMakeKeyRequest(assetType, contentId);
    MsgConnSend(NetVaraClientGetVaraConn(), sizeof msg, &msg);
}
