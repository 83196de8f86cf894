#pragma once
// The iterator over a list of sound files: weighted random, sequential and
// three shuffles. Owned by the audio scripts and the music playlists; audio
// thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Audio/AuRecords.h"

// Asked whether an entry may play now (its condition token).
class IAuFileCondition {
public:
    virtual bool IsTrue(Token64 condition) = 0;

protected:
    ~IAuFileCondition() = default;
};

enum AuFileIterateMode : uint8_t {
    AU_ITERATE_WEIGHTED = 0,
    AU_ITERATE_SEQUENTIAL = 1,
    AU_ITERATE_SHUFFLE = 2,        // reshuffle everything each pass
    AU_ITERATE_SHUFFLE_FIRST = 3,  // entry 0 first, then shuffles of all entries
    AU_ITERATE_SHUFFLE_ONCE = 4,   // entry 0 once, then shuffles of the others
};

// The file-list data record the list copies.
struct AuFileListData {
    Token64 name;
    const FileNameData* fileNameData;
    uint32_t fileNameDataCount;
    uint8_t fileIterateMode;
    IAuFileCondition* condition;
};

class AuFileList {
public:
    // Asserts that the data is named.
    static AuFileList* Create(const AuFileListData& data);
    static void Free(AuFileList* list);

    void Init(const AuFileListData& data);
    // True when an entry is ready (the condition, when there is one, agrees).
    bool Next();
    // The current entry, or null.
    const FileNameData* Current() const;
    int CurrentIndex() const { return m_index; }
    void Rewind() {
        m_index = -1;
        m_position = 0;
    }
    uint32_t Hash() const { return m_hash; }
    // Whether the list was made from this description (name, files, mode).
    bool Matches(const AuFileListData& data) const {
        return m_data.name == data.name && m_data.fileNameData == data.fileNameData &&
               m_data.fileNameDataCount == data.fileNameDataCount && m_data.fileIterateMode == data.fileIterateMode;
    }

private:
    void PickWeighted();
    void NextShuffled();
    void Shuffle(unsigned from, unsigned to, int last);
    uint8_t Mode() const;

    AuFileListData m_data{};
    uint32_t m_hash = 0;
    TArray<uint32_t> m_order;
    unsigned m_position = 0;
    int m_index = -1;
    float m_totalWeight = 0.0f;
};
