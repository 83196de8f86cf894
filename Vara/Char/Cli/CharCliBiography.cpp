// The biography answers of a player and the biography text they compose.

#include "Vara/Char/Cli/CharCliBiography.h"

#include "Core/Basics/DataCheck.h"
#include "Engine/Text/TextApi.h"

namespace CharClient {

namespace {

// Borrowed, not owned: nothing here deletes it, so whoever installs it must keep it alive until
// another pointer, or null, takes its place.
IBiographyContent* s_biographyContent = nullptr;

// The filter bit of professions 1 to 9.
constexpr uint32_t PROFESSION_BITS[10] = {0, 7, 12, 5, 10, 11, 6, 8, 9, 13};
constexpr uint32_t RACES = 5;

const BiographyDef* Biography() { return s_biographyContent ? s_biographyContent->GetBiography() : nullptr; }

}  // namespace

void CharSetBiographyContent(IBiographyContent* content) { s_biographyContent = content; }

bool BiographyQuestionApplies(uint32_t filter, uint32_t race, uint32_t profession) {
    // Must come before the bit tests: PROFESSION_BITS has ten entries, entry 0 is only a filler,
    // and a larger profession would read past its end.
    if (race >= RACES || profession == 0 || profession > 9)
        return false;
    // Race bit and profession bit must both be set. Race 2 with profession 1 needs bits 2 and 7,
    // so filter 0x84 passes and 0x80 does not; 0x4004 takes race 2 with each profession from 1 to
    // 9.
    return (filter >> race & 1) && ((filter >> PROFESSION_BITS[profession] & 1) || (filter & BIOGRAPHY_ANY_PROFESSION));
}

// Questions are matched by address, so the pointer must come from the same definition that
// ReplaceAnswers read.
const BiographyAnswer* CMadLibMgr::GetAnswer(const BiographyQuestion* question) const {
    for (const Pair& pair : m_answers)
        if (pair.question == question)
            return pair.answer;
    return nullptr;
}

const BiographyAnswer* CMadLibMgr::GetAnswerByName(const char16_t* questionLocalName) const {
    if (!questionLocalName)
        return nullptr;
    const BiographyAnswer* const* answer = m_byName.Get(questionLocalName);
    return answer ? *answer : nullptr;
}

TextCoded CMadLibMgr::GetBiographyText(uint32_t race, uint32_t profession, TArray<char16_t>* buffer) const {
    TextCoded text = TextSetBufferStrWithParamArray(buffer, BIOGRAPHY_TEXT_START, nullptr, 0);
    const BiographyDef* biography = Biography();
    for (uint32_t q = 0; biography && q < biography->questionCount; ++q) {
        const BiographyQuestion& question = biography->questions[q];
        const BiographyAnswer* answer = GetAnswer(&question);
        if (!answer || !BiographyQuestionApplies(question.filter, race, profession))
            continue;
        TArray<char16_t> shortText;
        const TextCoded shortCoded = TextSetBufferStrWithParamArray(&shortText, answer->shortTextId, nullptr, 0);
        TArray<char16_t> sentence;
        const TextParam param = TextParam::Coded(TEXT_PARAM_CODED_FIRST, shortCoded);
        const TextCoded sentenceCoded = TextSetBufferStrWithParamArray(&sentence, answer->sentenceTextId, &param, 1);
        TArray<char16_t> joined;
        const TextCoded withSentence = TextAppendCoded(text, sentenceCoded);
        const TextCoded withJoin = TextAppendStr(withSentence, BIOGRAPHY_TEXT_JOIN);
        // The text so far refers to the buffer's own storage, so the longer text is copied out,
        // with its terminating zero, before the buffer is overwritten; then text is pointed at the
        // new contents.
        joined.Assign(withJoin.words, StrLen(withJoin.words) + 1);
        buffer->Assign(joined.Data(), joined.Count());
        text = TextCoded(buffer->Data());
    }
    return text;
}

bool CMadLibMgr::ReplaceAnswers(const uint8_t* answerIds, unsigned count) {
    const BiographyDef* biography = Biography();
    DATA_CHECK(biography, false, "madLib");
    // Reached only with a definition, so a failed call leaves the former answers in place.
    m_answers.Clear();
    m_byName.Clear();
    for (unsigned i = 0; i < count; ++i) {
        // The first question in content order that has the id takes it, and the break keeps one id
        // from making two pairs. If two ids answer the same question, GetAnswer returns the
        // earlier one.
        for (uint32_t q = 0; q < biography->questionCount; ++q) {
            const BiographyQuestion& question = biography->questions[q];
            const BiographyAnswer* found = nullptr;
            for (uint32_t a = 0; a < question.answerCount && !found; ++a)
                if (question.answers[a].id == answerIds[i])
                    found = &question.answers[a];
            if (!found)
                continue;
            if (question.localName)
                m_byName.Add(question.localName, found);
            m_answers.Add({&question, found});
            break;
        }
    }
    return true;
}

}  // namespace CharClient
