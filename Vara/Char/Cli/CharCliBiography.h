#pragma once
// The biography answers a player chose at character creation, as the server
// reports them: the answer to each question, found by question or by the
// question's local name, and the character's biography text composed of the
// sentences of the questions that apply to its race and profession.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Text/TextFormat.h"

namespace CharClient {

constexpr uint32_t BIOGRAPHY_TEXT_START = 49789;
constexpr uint32_t BIOGRAPHY_TEXT_JOIN = 49785;
constexpr uint32_t BIOGRAPHY_ANY_PROFESSION = 0x4000;

struct BiographyAnswer {
    uint8_t id;
    uint32_t shortTextId;
    uint32_t sentenceTextId;
};
struct BiographyQuestion {
    const char16_t* localName;
    uint32_t filter;  // race bits 0-4, profession bits, BIOGRAPHY_ANY_PROFESSION
    const BiographyAnswer* answers;
    uint32_t answerCount;
};
// The questions of the content's one biography definition, in order.
struct BiographyDef {
    const BiographyQuestion* questions;
    uint32_t questionCount;
};

// The biography definition of the content; the game's content installs it
// (none by default: the content database has no layout for it), tools and
// tests their own.
class IBiographyContent {
public:
    virtual const BiographyDef* GetBiography() = 0;

protected:
    ~IBiographyContent() = default;
};
void CharSetBiographyContent(IBiographyContent* content);

// Whether a question's filter word takes the race (0-4) and profession (1-9).
bool BiographyQuestionApplies(uint32_t filter, uint32_t race, uint32_t profession);

class CMadLibMgr {
public:
    const BiographyAnswer* GetAnswer(const BiographyQuestion* question) const;
    const BiographyAnswer* GetAnswerByName(const char16_t* questionLocalName) const;
    // Coded text: the start text, then per applying answered question its
    // sentence with the short text as parameter and the joining code.
    TextCoded GetBiographyText(uint32_t race, uint32_t profession, TArray<char16_t>* buffer) const;
    unsigned GetAnswerCount() const { return m_answers.Count(); }

    // Message 255: ids no question has are left out; false (logged,
    // nothing kept) without a biography definition.
    bool ReplaceAnswers(const uint8_t* answerIds, unsigned count);

private:
    struct Pair {
        const BiographyQuestion* question;
        const BiographyAnswer* answer;
    };
    TArray<Pair> m_answers{32};
    // Keyed by the question's own name text, which the content keeps.
    TDictionary<const char16_t*, const BiographyAnswer*> m_byName{8};
};

}  // namespace CharClient
