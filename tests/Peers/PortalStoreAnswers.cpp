/*
 * Registers three fixed XML answers, for limits, search and purchase. Request bodies are not read,
 * so the purchase answer does not depend on the item or price sent.
 */
#include "tests/Peers/PortalStoreAnswers.h"

#include <string>

void PortalPeerAnswerStore(CPortalPeer* portal) {
    portal->Answer("Vara.vl2cn.DodOrero/GetLimits", PORTAL_PEER_BODY, "<Reply><Limits/></Reply>");
    // One item with one listing of one for the price.
    const std::string item = std::string("<Item><TypeId>7</TypeId><DataId>") + std::to_string(PORTAL_STORE_DATA_ID) +
                             "</DataId><ContentGuid>" + PORTAL_STORE_CONTENT_GUID + "</ContentGuid><DodOreroGuid>" +
                             PORTAL_STORE_STORE_GUID +
                             "</DodOreroGuid><Quantities><Quantity><Count>1</Count><Listings><Listing><Price>" +
                             std::to_string(PORTAL_STORE_PRICE) + "</Price></Listing></Listings></Quantity>"
                             "</Quantities></Item>";
    // The search and the purchase answer with root elements of their own, not with the "<Reply>"
    // that the limits use.
    portal->Answer("Vara.vl2cn.ItemSearch/DodOreroSearch", PORTAL_PEER_BODY, "<Items>" + item + "</Items>");
    portal->Answer("Vara.vl2cn.DodOrero/Purchase", PORTAL_PEER_BODY, "<Receipt/>");
}
