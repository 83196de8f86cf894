#pragma once
// The bug-report step of vl2-charplay: a report with a screenshot goes to a
// loopback screenshot upload server, whose requests are printed as "bug:"
// lines, and then to the game server in pieces of message 317, which the
// script expects.

#include <cstdint>
#include <string>
#include <vector>

// A bug-report step; false when the name is not one (*ok: whether it held).
bool CharPlayQaCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
