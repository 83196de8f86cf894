#pragma once
// What the client knows of a character's AI: the decision it runs now and,
// while a debug feed runs, the entries it weighs (each a decision with its
// score, weight and the sub-scores that made it). The character holds the
// state and passes each entry to its listeners; nothing here keeps entries.

#include <cstdint>

#include "Core/Collections/Array.h"

namespace CharClient {

// One sub-score of an entry: its name (may be empty) and its value (below 0:
// not considered).
struct AiSubItem {
    TArray<char16_t> name;
    float value = 0;
};

// One decision the AI weighs. The id is the decision's name token or, with
// a key other than 0, the content id of the skill (content type 47) it uses.
struct AiEntry {
    TArray<char16_t> label;
    uint32_t id = 0;
    uint32_t key = 0;
    float score = 0;  // below 0: not considered
    float weight = 0;
    uint32_t targetAgentId = 0;  // 0: none
    TArray<AiSubItem> subItems;
};

// The AI's current decision (name and key), its target (0: none) and
// whether the AI controls the character.
struct AiState {
    TArray<char16_t> decision;
    uint32_t key = 0;
    uint32_t targetAgentId = 0;
    bool inControl = true;
};

}  // namespace CharClient
