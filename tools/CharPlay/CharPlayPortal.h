#pragma once
// The portal model of vl2-charplay: the player's portal user, the events of
// the portal (XML bodies packed by the portal's own packers and applied to
// the model), and the model's channel and listing requests printed as
// "portal:" lines.
#include <cstdint>
#include <string>

#include "Core/Basics/StrGuid.h"

// The player's portal user id.
constexpr char CHARPLAY_PLAYER_ID[] = "11111111-1111-1111-1111-111111111111";
Guid CharPlayGuid(const char* text);

// Before the client context is made.
void CharPlayPortalStartup();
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
// A packed portal event (the glue's record of the kind) applied to the model.
void CharPlayPortalPost(uint32_t kind, const uint8_t* bytes, uint32_t count);
