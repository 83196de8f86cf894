#pragma once
// The portal model of vl2-charplay: the player's portal user, the events of
// the portal (XML bodies packed by the portal's own packers and applied to
// the model), and the model's channel and listing requests printed as
// "portal:" lines. A script may play the portal over the network instead:
// the real portal client connected to the loopback portal peer, the glue
// posting the peer's events to the client context, the model's requests
// going to the peer, which the script expects by their command.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Core/Basics/StrGuid.h"

// The player's portal user id.
constexpr char CHARPLAY_PLAYER_ID[] = "11111111-1111-1111-1111-111111111111";
Guid CharPlayGuid(const char* text);

struct EvtContext;
class CPortalPeer;

// Before CharPlayPortalStartup: the portal is played over the network.
void CharPlayPortalUseNetwork();
// The same on a peer the portal client is already connected to (a tool's):
// the session neither starts nor stops that client.
void CharPlayPortalUsePeer(CPortalPeer* peer);
// Before the client context is made.
void CharPlayPortalStartup();
// Over the network, once the client's event context stands (with its
// property context current): the portal client connects to the peer and the
// glue posts to the context, whose frame is run by CharPlayPortalPump.
// False when it did not connect; true at once in process.
bool CharPlayPortalConnect(EvtContext* context, void (*frame)());
// Before the client context goes.
void CharPlayPortalDisconnect();
// The loopback portal peer (null in process).
CPortalPeer* CharPlayPortalPeer();
// Runs the client's frames (and the model's update) until the condition
// holds; false when it did not within 10 s.
bool CharPlayPortalPump(const std::function<bool()>& condition);
// An event the peer sends: the protocol, the command, then "from:<id>;<name>"
// (its sender, which the peer checks), "channel:<name>" (with a sender: a
// channel's talk) and the body in double quotes (\" and \\ inside), each
// optional; printed. False when the words are wrong or the peer refuses
// the sender.
bool CharPlayPortalEvent(const std::vector<std::string>& words);
// The next request of the command ("Invite", "SetStatus", ...) the peer got,
// printed with its body; false when none came.
bool CharPlayPortalExpect(const std::string& command);
// A group role request reaches the role printer (the guild steps print it).
using CharPlayRoleRequestPrinter = void (*)(const char16_t* roleName, uint32_t rank, uint32_t serviceFlags);
void CharPlayPortalSetRolePrinter(CharPlayRoleRequestPrinter printer);

// Portal events of an XML body applied to the model: a group, a channel, a
// user (with its channels, contacts and groups), a channel listing.
void CharPlayPortalGroup(const std::string& xml);
void CharPlayPortalChannel(const std::string& xml);
// The portal's answer to the last board query: one window of that many guilds.
void CharPlayPortalLadderAnswer(unsigned leaders);
void CharPlayPortalUser(const std::string& xml);
void CharPlayPortalListing(const std::string& xml);
