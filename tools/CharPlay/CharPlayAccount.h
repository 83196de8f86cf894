#pragma once
// The account steps of vl2-charplay: the account, content key, server
// statistics, leaderboard, reward and season contexts' property slots, and
// what they hear printed as "account:" lines (configuration flags, features,
// the login server's bits, boards received, reward progress and results,
// seasons), the answers to flag questions, deciphering with the server's
// keys (a miss asks the server: request 320), the server's counts, and the
// account's content (boards, a reward coordinator, seasons) with the licence
// agreement read back from its file.

#include <cstdint>
#include <string>
#include <vector>

// Before the first property context.
void CharPlayAccountStartup();
// An account step; false when the name is not one (*ok: whether it held).
bool CharPlayAccountCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the contexts go: the printer leaves.
void CharPlayAccountStop();
// After the client context: the account's content archive goes.
void CharPlayAccountRelease();
