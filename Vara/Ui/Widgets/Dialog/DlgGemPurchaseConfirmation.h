#pragma once
// The gem purchase confirmation: a small dialog that asks the player to
// confirm spending gems on a described purchase. It shows the price, red
// while the player's gem wallet holds less, and tells the panel that opened
// it the player's choice: notification 3 with a pointer to the price when
// the player confirms, 4 when the player cancels. Only its two buttons close
// it; the opener carries out the purchase. Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

namespace CharClient {
class CCurrencyMgr;
}

// The create parameter. A price of GEM_PRICE_ASK is not offered by this
// build's callers (they always know the price): the confirm button then
// stays disabled.
constexpr uint32_t GEM_PRICE_ASK = 0xFFFFFFFFu;
struct GemPurchaseParams {
    uint32_t product;
    uint32_t price;
    const char16_t* description;  // plain words (copied)
};

enum DlgGemPurchaseChild : uint32_t {
    DLG_GEM_IMAGE = 0,
    DLG_GEM_DESCRIPTION = 1,
    DLG_GEM_PRICE_LABEL = 2,
    DLG_GEM_PRICE = 3,
    DLG_GEM_CONFIRM = 4,
    DLG_GEM_CANCEL = 5,
};
constexpr uint32_t DLG_GEM_NOTIFY_CONFIRM = 3, DLG_GEM_NOTIFY_CANCEL = 4;
constexpr uint32_t DLG_GEM_PRICE_RED = 0xFFFF0000;
constexpr float DLG_GEM_MIN_WIDTH = 330, DLG_GEM_MIN_HEIGHT = 64;

// The wallet the dialog watches: the controlled player's unless set (null
// restores it).
void DlgGemPurchaseSetWallet(CharClient::CCurrencyMgr* wallet);

void DlgGemPurchaseConfirmationProc(const FrameMsgHeader* hdr, void* in, void* out);
// The game dialog around it (frame style 0x96) as the parent's child.
uint32_t GemPurchaseConfirmCreate(uint32_t parentId, uint32_t childCode, uint32_t price, const char16_t* description);
// What it shows (tests and tools): the price and whether it is red.
struct DlgGemPurchaseState {
    uint32_t price;
    bool red;
    bool confirmEnabled;
};
bool DlgGemPurchaseGetState(uint32_t page, DlgGemPurchaseState* out);
