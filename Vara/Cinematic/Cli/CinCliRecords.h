#pragma once
// The cinematic and dialogue-scene records of the content database (types
// 6 and 27), their byte layout (shared with the tools that write them) and
// the table the cinematic context finds them in.
//
// Field offsets are from the start of the record; a "slot" is a 32-bit
// content offset (a text, or an array whose count follows it).

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Vara/Cinematic/Cli/CinCliContext.h"
#include "Vara/Cinematic/Cli/CinCliLimited.h"
#include "Vara/Content/ContentSchema.h"

namespace CinematicRecord {

using ContentSchema::RECORD_HEADER_BYTES;

// Cinematic (type 6).
constexpr uint32_t CINEMATIC_FILE = RECORD_HEADER_BYTES;             // slot: scene file text
constexpr uint32_t CINEMATIC_PLAY_FLAGS = RECORD_HEADER_BYTES + 4;
constexpr uint32_t CINEMATIC_DIALOG = RECORD_HEADER_BYTES + 8;
constexpr uint32_t CINEMATIC_TEXTS = RECORD_HEADER_BYTES + 12;       // slot: u32 text ids
constexpr uint32_t CINEMATIC_TEXT_COUNT = RECORD_HEADER_BYTES + 16;
constexpr uint32_t CINEMATIC_BYTES = RECORD_HEADER_BYTES + 20;

// Dialogue scene (type 27).
constexpr uint32_t LIMITED_FILE = RECORD_HEADER_BYTES;               // slot: scene file text
constexpr uint32_t LIMITED_LINES = RECORD_HEADER_BYTES + 4;          // slot: LINE_* records
constexpr uint32_t LIMITED_LINE_COUNT = RECORD_HEADER_BYTES + 8;
constexpr uint32_t LIMITED_ROLES = RECORD_HEADER_BYTES + 12;         // slot: ROLE_* records
constexpr uint32_t LIMITED_ROLE_COUNT = RECORD_HEADER_BYTES + 16;
constexpr uint32_t LIMITED_PROXIES = RECORD_HEADER_BYTES + 20;       // slot: PROXY_* records
constexpr uint32_t LIMITED_PROXY_COUNT = RECORD_HEADER_BYTES + 24;
constexpr uint32_t LIMITED_CONDITIONS = RECORD_HEADER_BYTES + 28;    // slot: CONDITION_* records
constexpr uint32_t LIMITED_CONDITION_COUNT = RECORD_HEADER_BYTES + 32;
constexpr uint32_t LIMITED_USE_PROXIES = RECORD_HEADER_BYTES + 36;
constexpr uint32_t LIMITED_BYTES = RECORD_HEADER_BYTES + 40;

// A line: words 0 to 4, five 64-bit sequence names (the default, then the
// cinema variants 2, 3, 1, 5), then the flags, sub-scene, mood, condition.
constexpr uint32_t LINE_LEFT = 0, LINE_RIGHT = 4, LINE_SPEAKER = 8, LINE_TEXT = 12, LINE_DURATION = 16;
constexpr uint32_t LINE_SEQUENCES = 20;  // 5 x u64
constexpr uint32_t LINE_NO_ACTOR_ACTIONS = 60, LINE_SUB_SCENE = 64, LINE_MOOD = 68, LINE_CONDITION = 72;
constexpr uint32_t LINE_BYTES = 76;

constexpr uint32_t ROLE_ID = 0, ROLE_CONDITION = 4, ROLE_RACE = 8, ROLE_SEX = 12, ROLE_SPECIES = 16,
                   ROLE_NAME_TEXT = 20, ROLE_KIND = 24, ROLE_SELECTOR = 28;
constexpr uint32_t ROLE_BYTES = 56;

constexpr uint32_t PROXY_CANDIDATES = 8, PROXY_CANDIDATE_COUNT = 12;  // slot: ROLE_* records
constexpr uint32_t PROXY_BYTES = 16;

constexpr uint32_t CONDITION_TARGET = 8, CONDITION_CHECKS = 12, CONDITION_CHECK_COUNT = 16;
constexpr uint32_t CONDITION_BYTES = 20;

constexpr uint32_t CHECK_RACES = 0, CHECK_PROFESSIONS = 4, CHECK_SEXES = 8, CHECK_BIOGRAPHY = 12,
                   CHECK_BIOGRAPHY_COUNT = 16, CHECK_PROGRESS = 20, CHECK_PROGRESS_COUNT = 24;
constexpr uint32_t CHECK_BYTES = 28;

constexpr uint32_t BIOGRAPHY_QUESTION = 0, BIOGRAPHY_QUESTION_NUMBER = 4, BIOGRAPHY_ANSWER = 8,
                   BIOGRAPHY_ANSWER_NUMBER = 12;
constexpr uint32_t BIOGRAPHY_BYTES = 16;

constexpr uint32_t PROGRESS_ID = 0, PROGRESS_WANTED = 4, PROGRESS_STEP = 8;
constexpr uint32_t PROGRESS_BYTES = 12;

// What one record may hold at most.
constexpr uint32_t LINES_MAX = 256, ROLES_MAX = 64, CANDIDATES_MAX = 16, CHECKS_MAX = 16, TEXTS_MAX = 15;

}  // namespace CinematicRecord

namespace CinematicClient {

// The cinematic and dialogue-scene records, read once from the content.
class CRecordTable {
public:
    CRecordTable() = default;
    ~CRecordTable();
    CRecordTable(const CRecordTable&) = delete;
    CRecordTable& operator=(const CRecordTable&) = delete;

    // Reads every record of the two types; a damaged one is left out with a
    // data-check line. False when the content holds none.
    bool Load();
    // Reads one record (the content's bytes at it); null for a damaged one.
    const Definition* Add(uint32_t contentType, const void* record);
    const Definition* Find(uint32_t contentType, uint32_t dataId) const;
    const Definition* FindByGuid(const char16_t* guid) const;
    // The first definition of the type that plays the scene file.
    const Definition* FindByFile(uint32_t contentType, const char16_t* fileName) const;
    unsigned Count() const { return m_definitions.Count(); }
    void Clear();

private:
    struct Entry {
        Definition definition;
        LimitedDefinition limited;
        TArray<uint32_t> texts;
        TString<char16_t> fileName;
        Guid guid;
    };
    TArray<Entry*> m_definitions;
};

}  // namespace CinematicClient
