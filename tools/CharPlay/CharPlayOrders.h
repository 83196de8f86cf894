#pragma once
// The order steps of vl2-charplay: the server's behaviours of a character
// (begin, completion, abort, instants) through that character's order
// manager, and the lines its orders print: each notification of the
// character's listeners and each operation handed to the agent.

#include <cstdint>
#include <string>
#include <vector>

// Where the lines go (each without its line end); stdout by default.
using CharPlayOrderPrint = void (*)(const char* line);
void CharPlayOrderSetPrint(CharPlayOrderPrint print);

// An order step; false when the name is not one (*ok: whether it held).
//   order-begin <agent> <command flags> <id> <byte>...   the behaviour begins
//   order-complete / order-abort / order-instant <agent> <command flags> <id> <byte>...
//   order-clock <ms>                                     the agent clock moves on
//   order-scene <agent>                                  the server's knock-back, emote and skill cast 99
// Bytes are the behaviour's data from its header on.
bool CharPlayOrderCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// After the model is empty: lets every order manager go.
void CharPlayOrderStop();

namespace CharClient {
struct AbilityAnimationData;
}
// The ability of the scene's skill 99 (animation token 99): a 300 ms wind-up,
// a 400 ms channel that loops, a 300 ms finish; null for other tokens.
const CharClient::AbilityAnimationData* CharPlayFindSceneAnimation(uint64_t token, uint64_t variant);
