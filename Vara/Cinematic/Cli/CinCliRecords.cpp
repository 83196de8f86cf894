// The cinematic and dialogue-scene records read from the content database.

#include "Vara/Cinematic/Cli/CinCliRecords.h"

#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/World/Frame/WldContext.h"

namespace CinematicClient {

namespace {

using namespace CinematicRecord;

// A record's or array's bytes inside the content, or null.
const uint8_t* Range(uint32_t offset, uint32_t bytes) { return offset ? ContentArenaRange(offset, bytes) : nullptr; }

uint32_t U32(const uint8_t* at, uint32_t field) { return BytesLoadLe32(at + field); }
int32_t I32(const uint8_t* at, uint32_t field) { return static_cast<int32_t>(BytesLoadLe32(at + field)); }
// The bits are copied into the float with memcpy because reading them through a cast pointer would
// break the language's aliasing rules.
float F32(const uint8_t* at, uint32_t field) {
    const uint32_t bits = BytesLoadLe32(at + field);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// A zero slot means no text and gives null, so callers choose between a default and refusing the
// record.
const char16_t* Text(const uint8_t* at, uint32_t slot) {
    const uint32_t offset = U32(at, slot);
    return offset ? ContentArenaText(offset) : nullptr;
}

// The array at a slot whose count follows; empty (true) without entries,
// false when the count is past max or the array lies outside the content.
bool Array(const uint8_t* at, uint32_t slot, uint32_t max, uint32_t entryBytes, const uint8_t** out,
           uint32_t* count, const char* what, uint32_t id) {
    *count = U32(at, slot + 4);
    *out = nullptr;
    // A zero count returns before the slot is read, so the offset of an empty array does not
    // matter. The caller gets a null pointer and a loop that runs zero times.
    if (!*count)
        return true;
    // The limit is tested before the multiplication below, which keeps the byte size small: 256
    // lines of 76 bytes come to 19456 at most.
    if (!DATA_CHECK_OK(*count <= max, "cinematic %u: %u %s", id, *count, what))
        return false;
    *out = Range(U32(at, slot), *count * entryBytes);
    // Range also gives null for offset 0, so a slot with a count but no offset fails here too.
    return DATA_CHECK_OK(*out, "cinematic %u: its %s lie outside the content", id, what);
}

// Reads the first 32 of an entry's 56 bytes. Callers step by ROLE_BYTES, and proxy candidates
// share this layout.
bool ReadRole(const uint8_t* at, LcRole* role) {
    role->roleId = I32(at, ROLE_ID);
    role->condition = I32(at, ROLE_CONDITION);
    role->race = U32(at, ROLE_RACE);
    role->sex = U32(at, ROLE_SEX);
    role->speciesId = U32(at, ROLE_SPECIES);
    role->nameText = U32(at, ROLE_NAME_TEXT);
    role->kind = U32(at, ROLE_KIND);
    role->selector = U32(at, ROLE_SELECTOR);
    return true;
}

// Fills the definition array by array and stops at the first bad one, at whatever depth. What was
// added by then stays in the output, so on false the caller has to throw the whole definition
// away, as Add does.
bool ReadLimited(const uint8_t* fields, uint32_t id, LimitedDefinition* out) {
    const uint8_t* entries = nullptr;
    uint32_t count = 0;
    if (!Array(fields, LIMITED_LINES, LINES_MAX, LINE_BYTES, &entries, &count, "lines", id))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* at = entries + i * LINE_BYTES;
        LcLine line;
        line.left = I32(at, LINE_LEFT);
        line.right = I32(at, LINE_RIGHT);
        line.speaker = I32(at, LINE_SPEAKER);
        line.text = U32(at, LINE_TEXT);
        line.duration = F32(at, LINE_DURATION);
        // Written as a negated range so that a NaN, which fails both comparisons, is caught as
        // well. A duration of 599.5 stays, while 600, -1 and NaN become 0.
        if (!(line.duration >= 0 && line.duration < 600))
            line.duration = 0;
        // A sequence name is two little-endian words, the low one first. For s = 2 they lie at
        // offsets 36 and 40 of the line.
        for (unsigned s = 0; s < LC_LINE_SEQUENCES; ++s)
            line.sequences[s] = U32(at, LINE_SEQUENCES + 8 * s) | uint64_t{U32(at, LINE_SEQUENCES + 8 * s + 4)} << 32;
        line.noActorActions = U32(at, LINE_NO_ACTOR_ACTIONS) != 0;
        // Without a text in the slot the line keeps the sub-scene it was constructed with.
        if (const char16_t* sub = Text(at, LINE_SUB_SCENE))
            line.subScene = sub;
        line.mood = U32(at, LINE_MOOD);
        line.condition = I32(at, LINE_CONDITION);
        // The result is not used: a mood past LC_MOOD_NONE is reported and the line is added with
        // the value as read.
        DATA_CHECK_OK(line.mood <= LC_MOOD_NONE, "cinematic %u: line %u has mood %u", id, i, line.mood);
        out->lines.Add(std::move(line));
    }
    if (!Array(fields, LIMITED_ROLES, ROLES_MAX, ROLE_BYTES, &entries, &count, "roles", id))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        LcRole role;
        ReadRole(entries + i * ROLE_BYTES, &role);
        out->roles.Add(role);
    }
    if (!Array(fields, LIMITED_PROXIES, ROLES_MAX, PROXY_BYTES, &entries, &count, "proxies", id))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* candidates = nullptr;
        uint32_t candidateCount = 0;
        // Arrays nest here: the slot and its count lie inside the proxy entry, while the offset in
        // the slot is again one into the content, not relative to the entry.
        if (!Array(entries + i * PROXY_BYTES, PROXY_CANDIDATES, CANDIDATES_MAX, ROLE_BYTES, &candidates,
                   &candidateCount, "proxy candidates", id))
            return false;
        LcProxy proxy;
        for (uint32_t c = 0; c < candidateCount; ++c) {
            LcRole role;
            ReadRole(candidates + c * ROLE_BYTES, &role);
            proxy.candidates.Add(role);
        }
        out->proxies.Add(std::move(proxy));
    }
    if (!Array(fields, LIMITED_CONDITIONS, LC_CONDITIONS_MAX, CONDITION_BYTES, &entries, &count, "conditions", id))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* checks = nullptr;
        uint32_t checkCount = 0;
        // CHECKS_MAX bounds the checks of a condition and, below, both lists inside a check, 16 of
        // each.
        if (!Array(entries + i * CONDITION_BYTES, CONDITION_CHECKS, CHECKS_MAX, CHECK_BYTES, &checks, &checkCount,
                   "checks", id))
            return false;
        LcCondition condition;
        for (uint32_t c = 0; c < checkCount; ++c) {
            const uint8_t* at = checks + c * CHECK_BYTES;
            LcCheck check;
            check.raceMask = U32(at, CHECK_RACES);
            check.professionMask = U32(at, CHECK_PROFESSIONS);
            check.sexMask = U32(at, CHECK_SEXES);
            const uint8_t* list = nullptr;
            uint32_t listCount = 0;
            if (!Array(at, CHECK_BIOGRAPHY, CHECKS_MAX, BIOGRAPHY_BYTES, &list, &listCount, "biography checks", id))
                return false;
            for (uint32_t b = 0; b < listCount; ++b) {
                const uint8_t* entry = list + b * BIOGRAPHY_BYTES;
                LcBiographyCheck biography;
                const char16_t* question = Text(entry, BIOGRAPHY_QUESTION);
                const char16_t* answer = Text(entry, BIOGRAPHY_ANSWER);
                // Text gives null for an empty slot; the strings take an empty text instead.
                biography.question = question ? question : u"";
                biography.answer = answer ? answer : u"";
                biography.questionNumber = U32(entry, BIOGRAPHY_QUESTION_NUMBER);
                biography.answerNumber = U32(entry, BIOGRAPHY_ANSWER_NUMBER);
                check.biography.Add(std::move(biography));
            }
            if (!Array(at, CHECK_PROGRESS, CHECKS_MAX, PROGRESS_BYTES, &list, &listCount, "progress checks", id))
                return false;
            for (uint32_t p = 0; p < listCount; ++p) {
                const uint8_t* entry = list + p * PROGRESS_BYTES;
                check.progress.Add(LcProgressCheck{U32(entry, PROGRESS_ID), U32(entry, PROGRESS_WANTED),
                                                   U32(entry, PROGRESS_STEP)});
            }
            condition.checks.Add(std::move(check));
        }
        out->conditions.Add(std::move(condition));
    }
    out->useProxies = U32(fields, LIMITED_USE_PROXIES) != 0;
    return true;
}

}  // namespace

CRecordTable::~CRecordTable() { Clear(); }

// The table owns its entries, so definitions handed out by Add or the Find methods are dead after
// this, and with it after Load and the destructor.
void CRecordTable::Clear() {
    for (Entry* entry : m_definitions)
        MemDelete(entry);
    m_definitions.Clear();
}

// Validates first, allocates second, and puts the entry into the table as the last step, so a
// refused record leaves no trace there. A content type other than the dialogue scene's is read
// with the cinematic layout.
const Definition* CRecordTable::Add(uint32_t contentType, const void* record) {
    const bool limited = contentType == CONTENT_TYPE_LIMITED_CINEMATIC;
    const uint32_t bytes = limited ? LIMITED_BYTES : CINEMATIC_BYTES;
    // The pointer is turned into an offset and back so that the record's whole fixed part is known
    // to lie in the content before a field is read.
    const uint8_t* fields = record ? ContentArenaRange(ContentArenaOffsetOf(record), bytes) : nullptr;
    if (!DATA_CHECK_OK(fields, "a cinematic record lies outside the content"))
        return nullptr;
    const uint32_t id = U32(fields, ContentSchema::RECORD_DATA_ID);
    const char16_t* file = Text(fields, limited ? LIMITED_FILE : CINEMATIC_FILE);
    // Ids are unique per type, so a cinematic and a dialogue scene may share one. Of two records
    // with the same type and id, the first stays and the second is refused.
    if (!DATA_CHECK_OK(id, "a cinematic record without an id") ||
        !DATA_CHECK_OK(file && *file, "cinematic %u names no scene file", id) ||
        !DATA_CHECK_OK(!Find(contentType, id), "cinematic %u listed twice", id))
        return nullptr;
    // From here on a failure has to delete the entry; the checks above return before there is one.
    auto* entry = MemNew<Entry>(WldMemCategory());
    std::memcpy(&entry->guid, fields + ContentSchema::RECORD_GUID, sizeof entry->guid);
    entry->fileName = file;
    bool ok = true;
    if (limited) {
        // The name record's first slot holds the name's text.
        const char16_t* name = nullptr;
        if (const uint8_t* nameRecord = Range(U32(fields, ContentSchema::RECORD_NAME), 4))
            name = Text(nameRecord, 0);
        entry->limited.name = name ? name : u"";
        ok = ReadLimited(fields, id, &entry->limited);
    } else {
        const uint8_t* texts = nullptr;
        uint32_t count = 0;
        // Array stores the count before it checks it, so after a failure the count may be past the
        // limit with a null array. The loop therefore tests ok before it reads.
        ok = Array(fields, CINEMATIC_TEXTS, TEXTS_MAX, 4, &texts, &count, "texts", id);
        for (uint32_t i = 0; ok && i < count; ++i)
            entry->texts.Add(U32(texts, 4 * i));
    }
    if (!ok) {
        MemDelete(entry);
        return nullptr;
    }
    Definition& def = entry->definition;
    def.contentType = contentType;
    def.dataId = id;
    // The definition points into its own entry: the file name, the scene data and the text ids.
    // That holds because entries are allocated singly and the table stores pointers, so growing
    // the table does not move them. The texts must not grow after Data() is taken.
    def.fileName = entry->fileName.Str();
    // Dialogue scenes have no play flags or dialog id in their record and get fixed values.
    def.playFlags = limited ? PLAY_FLAG_LIMITED : U32(fields, CINEMATIC_PLAY_FLAGS);
    def.dialogId = limited ? 0 : U32(fields, CINEMATIC_DIALOG);
    def.limited = limited ? &entry->limited : nullptr;
    def.texts = entry->texts.Count() ? entry->texts.Data() : nullptr;
    def.textCount = entry->texts.Count();
    m_definitions.Add(entry);
    return &def;
}

// The old entries go first, even when there turns out to be no content. False also results when
// records exist but Add refused them all.
bool CRecordTable::Load() {
    Clear();
    const Content::CContext* content = ContentContext();
    if (!content)
        return false;
    for (uint32_t type : {CONTENT_TYPE_CINEMATIC, CONTENT_TYPE_LIMITED_CINEMATIC}) {
        // The cursor belongs to one type's walk and starts again at 0 for the next type. Add's
        // result is ignored, so a refused record does not end the walk.
        uint32_t cursor = 0;
        for (const void* record; (record = content->GetNext(type, &cursor));)
            Add(type, record);
    }
    return m_definitions.Count() != 0;
}

// A linear search; Add calls it to refuse duplicates, so at most one entry can match.
const Definition* CRecordTable::Find(uint32_t contentType, uint32_t dataId) const {
    for (const Entry* entry : m_definitions)
        if (entry->definition.contentType == contentType && entry->definition.dataId == dataId)
            return &entry->definition;
    return nullptr;
}

// A null name matches nothing. Several definitions may play the same file, since Add compares ids
// alone.
const Definition* CRecordTable::FindByFile(uint32_t contentType, const char16_t* fileName) const {
    for (const Entry* entry : m_definitions)
        if (entry->definition.contentType == contentType && fileName && entry->definition.fileName &&
            StrCmp(entry->definition.fileName, fileName) == 0)
            return &entry->definition;
    return nullptr;
}

// Searches both content types. Text that does not parse as a GUID gives null, as does an unknown
// one. Add does not compare GUIDs, so the entry loaded first wins.
const Definition* CRecordTable::FindByGuid(const char16_t* text) const {
    Guid guid;
    if (!text || !GuidFromStr(text, &guid))
        return nullptr;
    for (const Entry* entry : m_definitions)
        if (std::memcmp(&entry->guid, &guid, sizeof guid) == 0)
            return &entry->definition;
    return nullptr;
}

}  // namespace CinematicClient
