#pragma once
// The unlock set of an account collection (skins, outfits, gliders, dyes,
// minipets, PvP heroes, known recipes): one bit per data id of the content
// type, in 32-bit words as the game server sends them. A whole set arrives
// as its words and replaces the set as sent; a single unlock sets one bit and
// grows the set, but never past the content's largest data id of the type,
// so a stray id cannot make the set huge. Ids beyond the words are locked.

#include <cstdint>

#include "Core/Collections/Array.h"

namespace CharClient {

// The answer of Next and First when no set bit follows.
constexpr uint32_t UNLOCK_NONE = 0xFFFFFFFF;

class CUnlockBits {
public:
    explicit CUnlockBits(uint32_t contentType) : m_contentType(contentType) {}

    uint32_t GetContentType() const { return m_contentType; }
    bool Test(uint32_t id) const { return id / 32 < m_words.Count() && (m_words.Data()[id / 32] >> (id % 32) & 1u); }
    // False (logged, set unchanged) for an id above the content's largest
    // data id of the type.
    bool Set(uint32_t id);
    // Nothing for an id beyond the words.
    void Clear(uint32_t id);
    // The words exactly as sent; a set of no words is empty.
    void Replace(const uint32_t* words, unsigned count);
    // Words after the held ones; false (logged, set unchanged) when they
    // would reach past the content's largest data id of the type.
    bool Append(const uint32_t* words, unsigned count);
    // The first set bit after id (UNLOCK_NONE: none); First starts at 0.
    uint32_t Next(uint32_t id) const;
    uint32_t First() const { return Find(0); }
    bool Any() const { return First() != UNLOCK_NONE; }
    unsigned GetWordCount() const { return m_words.Count(); }
    const uint32_t* GetWords() const { return m_words.Data(); }

private:
    uint32_t Find(uint32_t from) const;

    uint32_t m_contentType;
    uint32_t m_maxId = 0;
    bool m_maxIdKnown = false;
    TArray<uint32_t> m_words{64};
};

// The largest data id of a content type, from the content database (0 when
// it holds no record of the type); tools and tests install their own
// source (null restores the default).
using CharUnlockLimitSource = uint32_t (*)(uint32_t contentType);
uint32_t CharUnlockMaxDataId(uint32_t contentType);
void CharUnlockSetLimitSource(CharUnlockLimitSource source);

}  // namespace CharClient
