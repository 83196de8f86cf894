#pragma once
// The vendor messages of the game connection (module 54). The server's:
//   990 a service, 991 one of its tabs, 992 an offer, 993 a buy-back offer,
//   994 an item type the vendor takes, 995 the vendor is ready, 996 (not
//   read), 997 the current tab is complete, 998 the vendor opens, 999 the
//   current tab, 1000 the vendor closes, 1001 a request answered.
// The client's: 357 buy, 358 buy back, 359 sell, 360 the sell tab, 361
// select a tab, 362 the window closed.
// A message for another vendor than the open one, or with none open, is
// dropped silently; one that breaks the server's order (an unknown service
// or tab, an offer before the tab is set, a cost whose definition is
// missing) is dropped with a data-check line.

#include <cstdint>

#include "Vara/World/Frame/WldMsg.h"

constexpr uint32_t VEND_MSG_MODULE = 54;

// The requests; false when there is no game connection.
bool VendSendBuy(uint32_t vendorId, uint32_t requestId, uint32_t itemDefId, uint8_t listingValue, uint8_t quantity,
                 uint32_t count);                                                                     // 357
bool VendSendBuyBack(uint32_t vendorId, uint32_t requestId, uint32_t itemId);                        // 358
bool VendSendSell(uint32_t vendorId, uint32_t requestId, uint32_t itemId, uint32_t count, uint32_t total);  // 359
bool VendSendSellTab(uint32_t vendorId, uint32_t requestId);                                         // 360
bool VendSendSelectTab(uint32_t vendorId, uint32_t serviceType, uint32_t tabIndex);                  // 361
bool VendSendClose(uint32_t vendorId);                                                               // 362

void VendCliMsgStartup();
