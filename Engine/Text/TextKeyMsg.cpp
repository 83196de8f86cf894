// The string keys message and its handler.

#include "Engine/Text/TextKeyMsg.h"

#include "Engine/Text/TextDecode.h"
#include "Services/Msg/MsgChannel.h"

namespace {

constinit MsgFieldDef s_keyPair[] = {MsgField(MP_DWORD_PACKED), MsgField(MP_QWORD), MsgEnd()};
constinit MsgFieldDef s_stringKeys[] = {MsgId(TEXT_MSG_STRING_KEYS),
                                        MsgField(MP_ARRAY_VAR_SMALL, TEXT_STRING_KEYS_MAX, s_keyPair), MsgEnd()};

}  // namespace

MsgFieldDef* TextGetStringKeysDef() { return s_stringKeys; }

bool TextRecvStringKeys(void*, const void* record) {
    const auto* msg = static_cast<const TextMsgStringKeys*>(record);
    const TextStringKeyPair* keys = msg->keys;
    // The framework never unpacks more than the definition's limit, but the
    // record may come from elsewhere: files nothing past it.
    const unsigned count = msg->count <= TEXT_STRING_KEYS_MAX ? msg->count : 0;
    for (unsigned i = 0; i < count; ++i)
        TextSetStringKey(keys[i].textId, keys[i].key);
    return true;
}

void TextStringKeysStartup() {
    static const MsgRecvDef recv[] = {{s_stringKeys, TextRecvStringKeys}};
    MsgChannelRegisterRecv(MSG_PROTOCOL_GAME, 0, 1, recv, TEXT_MSG_MODULE_ID);
}
