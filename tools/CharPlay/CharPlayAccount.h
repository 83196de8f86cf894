#pragma once
// The account steps of vl2-charplay: the account, content key and server
// statistics contexts' property slots, and what they hear printed as
// "account:" lines (configuration flags, features, the login server's
// bits), the answers to flag questions, deciphering with the server's keys
// (a miss asks the server: request 320) and the server's counts.

#include <cstdint>
#include <string>
#include <vector>

// Before the first property context.
void CharPlayAccountStartup();
// An account step; false when the name is not one (*ok: whether it held).
bool CharPlayAccountCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the contexts go: the printer leaves.
void CharPlayAccountStop();
