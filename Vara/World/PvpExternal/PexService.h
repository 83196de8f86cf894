#pragma once
// The PvP service's queries and replies for the competitive-play context.
// A request goes over the portal client; its reply arrives on the portal
// thread, where it is converted from XML into the local record of its code
// (PexCliMsg.h), packed, and posted to the client thread as network event
// NET_EVENT_PVP_SERVICE (the packed bytes; their first word is the code).
// The client thread's handler unpacks the record and hands it to the
// context. A reply that fails (or has no body) still makes its record: the
// values stay zero and the status says why. The conversion touches nothing
// but the reply and its own 4096-byte temporary heap.
//
// Service values that a record carries in one byte and that do not fit in
// one (or are negative) drop their entry with a data-check line.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Services/StsInetError/StsInetError.h"

class IXmlNode;

namespace PvpExternalClient {
struct StatsKey;
}

constexpr uint32_t NET_EVENT_PVP_SERVICE = 130;

// What a request asks, which the conversion of its reply needs.
struct PexSvcRequest {
    uint16_t code = 0;
    Guid id{};      // the queue (100) or match (103, 104); the team key (106)
    Guid second{};  // the server (103)
    uint32_t number = 0;  // the team key's number (106)
    uint32_t mask = 0;    // the stats mask (106)
};

// The reply body (null: none) as the request's packed record (the first
// *packedBytes of the buffer); false when the code is not a service code or
// packing fails.
bool PexSvcConvert(const PexSvcRequest& request, const IXmlNode* body, const StsErrorPacked& status,
                   TArray<uint8_t>* buffer, uint32_t* packedBytes);
// Unpacks a packed record and hands it to the calling thread's context;
// false for an unknown code or bytes that do not unpack.
bool PexSvcDeliver(const void* packed, uint32_t bytes);

// Requests; each sends nothing (and is false) without a region of 1 to 63
// or a portal link.
bool PexSvcRequestTolms();
bool PexSvcRequestWaitTimes(const Guid& tolm);
// Sends a queue-list request first.
bool PexSvcRequestVaraModes();
bool PexSvcRequestMatchServer(const Guid& match, const Guid& server);
bool PexSvcRequestMatchStart(const Guid& match);
// key null: the local player's.
bool PexSvcRequestStats(uint32_t mask, const PvpExternalClient::StatsKey* key);

// The client thread's handler of the posted replies.
void PexSvcRegisterHandler();
void PexSvcUnregisterHandler();
