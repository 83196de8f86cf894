#pragma once
// The guild steps of vl2-charplay: the portal's guild group as the portal
// sends it (ranks, the player as a member, rank app data, the guild's app
// data, a refresh, every history list, the group removed), packed by the
// guild's own packers and applied to the portal model; what the guild
// context and its guild report (printed as "guild:" lines); and the checks
// and requests of the guild panels.
#include <cstdint>
#include <string>
#include <vector>

// Before the client context is made.
void CharPlayGuildStartup();
// A guild step; false when the name is not one (*ok: whether it held).
bool CharPlayGuildCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// A portal event of the guild group with this body (members, app data).
void CharPlayGuildEvent(const std::string& body);
// On the client context, before the model empties.
void CharPlayGuildStop();
