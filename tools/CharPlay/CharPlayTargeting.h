#pragma once
// The targeting steps of vl2-charplay: the agent selection over the
// script's agents and characters, seen from a scripted camera (a 90-degree
// view) with a scripted cursor; the targeting actions pressed and released,
// frames advanced, and every change the selection tells printed as
// "target:" lines. The locked target goes to the server as the client sends
// it.

#include <cstdint>
#include <string>
#include <vector>

// A targeting step; false when the name is not one (*ok: whether it held).
bool CharPlayTargetingCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the model empties.
void CharPlayTargetingStop();
