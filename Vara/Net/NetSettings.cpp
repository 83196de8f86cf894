// The deployment's settings of the network client.

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Log.h"
#include "Vara/Net/NetInt.h"

namespace {

constexpr char16_t KEY_PARAMS_VARIABLE[] = u"VL_NET_KEY_PARAMS";

}  // namespace

// An unset variable leaves the key parameters untouched. A set one must hold exactly two hex
// digits per byte; anything else is logged and has no other effect here.
void NetVaraClientReadSettings() {
    char16_t hex[2 * MSG_KEY_PARAMS_BYTES + 2] = {};
    const unsigned length = EnvGetVariable(KEY_PARAMS_VARIABLE, sizeof hex / sizeof hex[0], hex);
    if (!length)
        return;
    uint8_t params[MSG_KEY_PARAMS_BYTES];
    const char16_t* cursor = hex;
    // The order matters: params has no contents until the conversion succeeds, so MsgSetKeyParams
    // must come last.
    if (length != 2 * MSG_KEY_PARAMS_BYTES || !StrHexToBytes(&cursor, MSG_KEY_PARAMS_BYTES, params, u"") ||
        !MsgSetKeyParams(sizeof params, params))
        LogPrintfA(LOG_ERROR, "VL_NET_KEY_PARAMS is not a key-exchange parameter block of %u bytes",
                   MSG_KEY_PARAMS_BYTES);
}
