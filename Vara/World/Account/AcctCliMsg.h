#pragma once
// The account messages of the game connection (module 4, server only):
// 11 replaces the first of the account's configuration words {words: at
// most 5 packed}, 13 sets an account feature {feature: byte, value, value2:
// packed}.

#include <cstdint>

#include "Vara/World/Frame/WldMsg.h"

constexpr uint32_t ACCOUNT_MSG_MODULE = 4;

#pragma pack(push, 1)
struct AcctMsgSrv11_word {
    uint32_t word;
};
struct AcctMsgSrv11 {
    uint16_t msgId;
    uint16_t wordsCount;
    const AcctMsgSrv11_word* words;
};
struct AcctMsgSrv13 {
    uint16_t msgId;
    uint8_t feature;
    uint32_t value;
    uint32_t value2;
};
#pragma pack(pop)
static_assert(sizeof(AcctMsgSrv11) == 12 && sizeof(AcctMsgSrv13) == 11);

void AcctCliMsgStartup();
