#pragma once
// The portal's store as the loopback account service offers it: the
// account's purchase limits (none), a store search that finds one item,
// whatever it was asked for, and purchases that succeed.

#include "tests/Peers/PortalPeer.h"

// The one item's content and store GUIDs, data id and price.
constexpr char PORTAL_STORE_CONTENT_GUID[] = "5107e000-0000-4000-8000-000000000001";
constexpr char PORTAL_STORE_STORE_GUID[] = "5107e000-0000-4000-8000-000000000002";
constexpr unsigned PORTAL_STORE_DATA_ID = 901, PORTAL_STORE_PRICE = 50;

void PortalPeerAnswerStore(CPortalPeer* portal);
