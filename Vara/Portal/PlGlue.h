#pragma once
// The game layer's glue to the portal client: the portal's pushed events are
// packed into portal records on the portal client's threads and posted to
// the client context as network events (sub-type = record kind), and the
// portal model's requests go to the portal client with result objects whose
// answers come back as sub-type 75 {request tag, NetErrorInfo}.

#include <cstdint>

#include "Core/Basics/Str.h"

struct EvtContext;
class IPlCliRequestSender;

// Sub-type of a request's answer: PlGlueReply.
constexpr uint32_t NET_EVENT_PORTAL_REPLY = 75;
// The glue's own completion codes ("done" lines of module 4).
constexpr uint16_t PL_GLUE_DONE_USER = 1550;
constexpr uint16_t PL_GLUE_DONE_GROUP = 2195;

// Remembers target as the context that receives the events and registers
// the portal listener. Call after the portal client is initialised.
void PlGlueStart(EvtContext* target);
// Unregisters the listener; later results are dropped.
void PlGlueStop();
// The portal user id of the logged-in account (zero while logged out).
Guid PlGlueGetPortalUserId();
// The transaction manager's requests over the portal client.
IPlCliRequestSender* PlGlueRequestSender();
