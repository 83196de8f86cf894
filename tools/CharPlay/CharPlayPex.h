#pragma once
// The competitive-play steps of vl2-charplay: the context's property slot,
// what its listeners hear (the server's notices) printed as "account:"
// lines, and joining a queue by number (request 247). Over the network
// portal the context starts as the view starts it (the PvP service's
// answers waited for, "pvp:" lines) and takes the player's roster channel.

#include <cstdint>
#include <string>
#include <vector>

// Before the first property context.
void CharPlayPexStartup();
// A competitive-play step; false when the name is not one (*ok: whether it held).
bool CharPlayPexCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the contexts go: the printer leaves.
void CharPlayPexStop();
