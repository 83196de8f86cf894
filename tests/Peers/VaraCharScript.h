#pragma once
// Scripts for the game-server peer's character messages: a text form of the
// server's messages with their fields, of the steps a harness plays in the
// client's agent world, and of the requests the peer expects from
// the client, byte for byte.
//
// One step per line; '#' starts a comment. Fields are written type:value:
//   var:N  byte:N  u16:N  u32:N  u64:N  f32:X  guid:<32 hex digits>
//   wstr:"text" (\xNN and \" inside)  hex:<bytes>  count:N (an 8-bit count)
//   count16:N  opt:0|1 (a presence byte)
// Steps:
//   send <id> <fields...>        the server sends the message
//   expect <id> <fields...>      the client's next request must be exactly this
//   agent <id> player <playerId> | agent <id> monster <speciesId> | agent <id> other
//   remove-agent <id>
//   event <agentId> <flags> <hex bytes>
//   call <name> <numbers...>     the harness calls a request sender
//   disconnect                   the server drops the link
//
// Field lists of the character requests the peer reads, written from the
// protocol's tables.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/Peers/MsgPeer.h"

struct VaraCharStep {
    enum Kind { SEND, EXPECT, AGENT, REMOVE_AGENT, EVENT, CALL, DISCONNECT };
    Kind kind = SEND;
    int line = 0;
    uint16_t id = 0;
    std::string bytes;               // SEND and EXPECT: the whole message with its id
    std::vector<std::string> words;  // the other steps' words after the step name
};

// False with the line and what was wrong in *error.
bool VaraCharScriptParse(const std::string& text, std::vector<VaraCharStep>* steps, std::string* error);

// The game peer's schema with the character requests added.
const MsgPeerSchema& VaraCharPeerSchema();

// The wire bytes of a message the peer read, by its schema.
std::string VaraCharEncode(const MsgPeerSchema& schema, const MsgPeerMessage& message);

std::string VaraCharHex(const std::string& bytes);
