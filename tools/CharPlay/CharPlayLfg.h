#pragma once
// The group-finding steps of vl2-charplay: a search whose listings arrive as
// the portal's channel listing (packed by the portal's own packer and
// applied to the portal model), the pages the panels would show, a listing
// that moves to another reason, the player's party advertised, described
// and withdrawn, a join; what the group-finding context reports is printed
// as "lfg:" lines.
#include <cstdint>
#include <string>
#include <vector>

// Before the client context is made; the messages once the game channel stands.
void CharPlayLfgStartup();
void CharPlayLfgMessages();
// A group-finding step; false when the name is not one (*ok: whether it held).
bool CharPlayLfgCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the model empties.
void CharPlayLfgStop();
