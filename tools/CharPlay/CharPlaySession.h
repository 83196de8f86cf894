#pragma once
// The game session of vl2-charplay, for the tools that play a character
// script: a client logged in to a loopback login peer and joined to a
// loopback game peer that sends and expects what the script says.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/Peers/VaraCharScript.h"

// What a tool adds to the session. Both run on the client's property
// context: call before the session's own calls (true when it took the name;
// *ok: whether the step held), stop first when the session stops.
struct CharPlayHooks {
    bool (*call)(const std::string& name, const std::vector<uint32_t>& n, bool* ok) = nullptr;
    void (*stop)() = nullptr;
    // A portal peer the tool's portal client already speaks to: the session
    // plays the portal over the network through it (its client and peer
    // stay the tool's when the session ends).
    class CPortalPeer* portal = nullptr;
};

// Reads and parses a script file (false with *error on failure).
bool CharPlayReadScript(const char* path, std::vector<VaraCharStep>* steps, std::string* error);

// Plays the steps (the platform started); true when every step held.
bool CharPlayRun(const std::vector<VaraCharStep>& steps, const CharPlayHooks& hooks = {});
