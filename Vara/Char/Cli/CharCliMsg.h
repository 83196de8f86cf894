#pragma once
// The character message module: registers the character messages of the
// game connection (all 434 of the server with their handlers, all 131
// requests of the client) on channel 0 under module value 7.
//
// Handlers run on the client context thread inside the game connection's
// dispatch. Each finds its target in the character context and hands the
// fields on; a missing target, a value that fails a check, or a message whose
// owning module is not built yet is dropped with a log line. Every handler
// returns true, so a dropped message never fails the connection.

#include <cstdint>

#include "Services/Msg/MsgChannel.h"

// Registers the tables; after the message service's start-up and before
// the game connection opens.
void CharCliMsgStartup();

// The handler each server message id is registered with (null for ids that
// are not character messages); for tests and tools.
MsgHandler CharCliMsgGetHandler(uint32_t msgId);
// Whether the id's handler is the placeholder that drops the message until
// its owning module lands.
bool CharCliMsgIsPlaceholder(uint32_t msgId);

// Messages the character handlers dropped since start-up (any reason).
uint32_t CharCliMsgGetDropped();
// Messages the character handlers took (applied or dropped) since start-up.
uint32_t CharCliMsgGetHandled();
