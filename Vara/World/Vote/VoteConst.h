#pragma once
// The rules of the server's votes by type (0 to 5): which selections a
// voter may make, the options, how long a vote runs, and its texts and
// icons. Selections 0 and 1 are choices; 2 is "no choice yet" and ends the
// enumeration. An unknown type or selection is reported and answered with
// the neutral value (no selection valid, no options, no text).

#include <cstdint>

namespace VoteConst {

constexpr uint32_t VOTE_TYPES = 6;
constexpr uint32_t VOTE_SELECTION_NONE = 2;

// The owner may cancel the vote.
constexpr uint32_t VOTE_OPTION_FLAG_ALLOW_OWNER_CANCEL = 0x1;
// The owner counts as having chosen selection 0.
constexpr uint32_t VOTE_OPTION_FLAG_OWNER_SELECTS_FIRST = 0x2;

bool ConstVoteIsValidType(uint32_t voteType);
bool ConstVoteValidateSelection(uint32_t voteType, uint32_t selection);
uint32_t ConstVoteGetVoteOptionFlags(uint32_t voteType);
uint32_t ConstVoteGetDurationMs(uint32_t voteType);
// 0 where the type has none; a type-5 vote takes its title from the quest
// instance.
uint32_t ConstVoteGetTitleTextId(uint32_t voteType);
uint32_t ConstVoteGetSubtitleTextId(uint32_t voteType);
uint32_t ConstVoteGetSelectionTextId(uint32_t voteType, uint32_t selection);
// The icon's two-character file name and its size in pixels; false for an
// unknown selection.
bool ConstVoteGetSelectionIcon(uint32_t selection, char16_t (&outFilename)[3], uint32_t (&outDims)[2]);
// The valid selections of the type in turn, from a cursor that starts at
// 0; VOTE_SELECTION_NONE when none is left.
uint32_t ConstVoteNextSelection(uint32_t voteType, uint32_t* cursor);

}  // namespace VoteConst
