// The per-type rules of the votes.

#include "Vara/World/Vote/VoteConst.h"

#include "Core/Basics/Assert.h"

namespace VoteConst {

namespace {

// Answers what each vote type permits and shows, mostly from one constant table indexed by type.
// Queries that need a row get it through Rules, which asserts and returns null for an unknown
// type, and they turn that null into a neutral result. ConstVoteIsValidType compares the range
// without asserting, so it suits values not yet checked.
struct VoteTypeRules {
    uint32_t selections;  // bit per valid selection
    uint32_t optionFlags;
    uint32_t durationMs;
    uint32_t titleTextId;
    uint32_t subtitleTextId;
};

// The row's position is the vote type. Mask 0x3 allows selections 0 and 1, 0x1 just 0; type 5
// alone has a duration, 15 seconds.
constexpr VoteTypeRules RULES[VOTE_TYPES] = {
    {0x3, 7, 0, 216745, 0},      {0x3, 0, 0, 171862, 216769}, {0x1, 0, 0, 171879, 216769},
    {0x3, 7, 0, 171815, 216769}, {0x1, 0, 0, 171815, 216769}, {0x3, 5, 15000, 0, 0},
};

const VoteTypeRules* Rules(uint32_t voteType) {
    if (voteType < VOTE_TYPES)
        return &RULES[voteType];
    ASSERTMSG(false, "No valid case for switch variable 'voteType'");
    return nullptr;
}

}  // namespace

bool ConstVoteIsValidType(uint32_t voteType) { return voteType < VOTE_TYPES; }

bool ConstVoteValidateSelection(uint32_t voteType, uint32_t selection) {
    const VoteTypeRules* rules = Rules(voteType);
    // The range test comes before the shift, which is undefined for 32 or more. Type 2, selection
    // 1: 0x1 >> 1 is 0, so refused.
    return rules && selection < 2 && (rules->selections >> selection & 1);
}

uint32_t ConstVoteGetVoteOptionFlags(uint32_t voteType) {
    const VoteTypeRules* rules = Rules(voteType);
    return rules ? rules->optionFlags : 0;
}

uint32_t ConstVoteGetDurationMs(uint32_t voteType) {
    const VoteTypeRules* rules = Rules(voteType);
    return rules ? rules->durationMs : 0;
}

uint32_t ConstVoteGetTitleTextId(uint32_t voteType) {
    const VoteTypeRules* rules = Rules(voteType);
    ASSERTMSG(voteType != 5, "Quest instance has no coded header");
    return rules ? rules->titleTextId : 0;
}

uint32_t ConstVoteGetSubtitleTextId(uint32_t voteType) {
    const VoteTypeRules* rules = Rules(voteType);
    return rules ? rules->subtitleTextId : 0;
}

uint32_t ConstVoteGetSelectionTextId(uint32_t voteType, uint32_t selection) {
    if (selection == 0)
        return voteType == 2 || voteType == 4 ? 171861 : 47921;
    if (selection == 1)
        return 49370;
    ASSERTMSG(false, "No valid case for switch variable 'voteSelection'");
    return 0;
}

bool ConstVoteGetSelectionIcon(uint32_t selection, char16_t (&outFilename)[3], uint32_t (&outDims)[2]) {
    static constexpr char16_t NAMES[3] = {0x02A4, 0x02A7, 0x02CF};
    static constexpr uint32_t SIZES[3] = {32, 32, 16};
    // Here 2 is valid: "no choice yet" has an icon too. On failure the outputs stay untouched.
    if (selection > 2) {
        ASSERTMSG(false, "No valid case for switch variable 'voteSelection'");
        return false;
    }
    outFilename[0] = NAMES[selection];
    outFilename[1] = 0x0103;
    outFilename[2] = 0;
    outDims[0] = outDims[1] = SIZES[selection];
    return true;
}

uint32_t ConstVoteNextSelection(uint32_t voteType, uint32_t* cursor) {
    const VoteTypeRules* rules = Rules(voteType);
    while (rules && *cursor < 2) {
        // The cursor moves on even past a selection that is not allowed. Type 2 gives 0, then
        // skips 1 and returns VOTE_SELECTION_NONE.
        const uint32_t selection = (*cursor)++;
        if (rules->selections >> selection & 1)
            return selection;
    }
    return VOTE_SELECTION_NONE;
}

}  // namespace VoteConst
