// The character creation context: the choices, the biography answers, the
// preset looks with their dyes, and the create request.

#include "Vara/World/CharCreate/CcContext.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Common/Random.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/TextDecode.h"
#include "Services/Clipboard/Clipboard.h"
#include "Core/Basics/Bytes.h"
#include "Vara/Char/CharAppearance.h"
#include "Vara/Char/CharCreation.h"
#include "Vara/Char/CharEquipment.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Services/ItemDef.h"
#include "Vara/Param/Param.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Mission/MsCliRequest.h"

namespace CharCreate {

namespace {

// Holds the choices for one new character and turns them into a create request. Begin allocates
// the record and fills it with random choices, or partly fixed ones in trial and max-level mode;
// the setters for race, profession and sex then redo what depends on them, CreateCharacter checks
// and sends, and Release frees the record. Race and sex are entries of the appearance array, while
// the dyes lie outside the record in m_colors. Questions, presets and checks come from the
// replaceable s_content, and preset looks use the text form that FormatAppearanceString writes.
constexpr uint32_t RACE_TABLE[] = {0, 1, 2, 3, 4};
constexpr uint32_t PROFESSION_TABLE[] = {6, 4, 8, 2, 1, 3, 5, 7, 9};
constexpr uint32_t TRIAL_RACE = 2;
constexpr uint32_t TRIAL_PROFESSION = 9;
constexpr uint32_t RACE_THORNEL = 4;
// In a mask, bits 0 to 4 admit races, bits 5 to 13 admit single professions by PROFESSION_BITS,
// and this bit admits them all.
constexpr uint32_t MASK_EVERY_PROFESSION = 1u << 14;
// The exclusion mask's bit of each profession (1 to 9).
constexpr uint32_t PROFESSION_BITS[10] = {0, 7, 12, 5, 10, 11, 6, 8, 9, 13};
constexpr uint32_t COLOR_VALUES = CHAR_EQUIP_SLOTS * CHAR_COLOR_SLOTS;
// The indexes the request needs a value at.
constexpr uint32_t REQUIRED_INDEXES[] = {2, 4, 12, 14, 16, 28, 30, 31, 32};
// The indexes the appearance string carries whatever the editor has.
constexpr uint32_t FIXED_STRING_INDEXES[] = {0, 1, 2, 4, 5, 12, 13, 14, 15, 16, 17, 27, 28, 29, 30, 31, 32, 44};
// Appearance indexes whose change re-tints the preview's skin.
constexpr const char16_t* PROFESSION_QUESTIONS[10] = {
    nullptr,
    u"Profession Guardian",
    u"Profession Warrior",
    u"Profession Engineer",
    u"Profession Ranger",
    u"Profession Thief",
    u"Profession Stormcaller",
    u"Profession Illusionist",
    u"Profession Necromancer",
    u"Profession Reckoner",
};
constexpr const char16_t* RACE_QUESTIONS[CHAR_RACES] = {u"College", u"Legion", u"Social Class", u"Totem Spirit",
                                                        u"Dream Quest"};
constexpr const char* RACE_NAMES[CHAR_RACES] = {"Pellik", "Grovak", "Marren", "Vessk", "Thornel"};
constexpr const char* PROFESSION_NAMES[CHAR_PROFESSIONS] = {"None",   "Guardian",    "Warrior",     "Engineer",
                                                            "Ranger", "Thief",       "Stormcaller", "Illusionist",
                                                            "Necromancer", "Reckoner", "Monster"};

// The content in use until CharCreateSetContent gives another. It has no questionnaire and no
// presets, so with it the answers stay empty and a look starts from zeros.
class CDatabaseContent final : public ICharCreateContent {
public:
    unsigned CountQuestionnaires() override { return 0; }
    const CcQuestionnaire* GetQuestionnaire() override { return nullptr; }
    unsigned GetPresets(uint32_t, uint32_t, const CcPreset** presets) override {
        *presets = nullptr;
        return 0;
    }
    uint32_t GetDefaultLevel(uint32_t, bool maxLevelMode, bool trial, bool startLevelFlag) override {
        // The configured level passed is 1, so the outcome is either the maximum level or 1.
        return CharCreateDefaultLevel(maxLevelMode, trial, startLevelFlag, 1);
    }
    bool CheckAppearance(uint32_t, const uint8_t* appearance, int32_t* badIndex) override {
        *badIndex = ConstCharCheckAppearance(appearance, false);
        // A negative index means that no bad value was found.
        return *badIndex < 0;
    }
    bool HasSlider(uint32_t, uint32_t, uint32_t) override { return false; }
    bool IsColor(uint32_t) override { return true; }
    // The skin of the armour the last starter set read puts in the slot:
    // each of its channels takes a dye, none named by default (the armour's
    // own colours).
    bool GetArmorSkin(uint32_t equipSlot, CcArmorSkin* skin) override {
        // Relies on an earlier GetStarterSet call: until then the count is 0, no slot has a skin,
        // and SetArmorColor refuses every dye.
        for (unsigned i = 0; i < m_starterCount; ++i) {
            if (m_starter[i].equipSlot != equipSlot || !m_starterItems[i].hasSkin)
                continue;
            *skin = {};
            for (bool& used : skin->channelUsed)
                used = true;
            return true;
        }
        return false;
    }
    unsigned GetStarterSet(uint32_t race, uint32_t profession, uint32_t, uint32_t level, bool, bool, bool,
                           const CcStarterItem** items) override {
        unsigned count = 0;
        // The arrays are filled without gaps: count moves on only when an item was read, so an
        // empty slot or a record that is not armour leaves no hole. With items in slots 1 and 4
        // alone, they land at positions 0 and 1.
        for (uint32_t slot = 0; slot < CHAR_EQUIP_SLOTS && count < STARTER_MOST; ++slot) {
            const void* record = ConstCharStarterItem(level, race, profession, slot);
            if (record && ReadArmorItem(record, &m_starterItems[count])) {
                // The entry points into m_starterItems, so what the caller gets stays good only
                // until the next GetStarterSet call overwrites both arrays.
                m_starter[count] = {&m_starterItems[count], slot};
                ++count;
            }
        }
        m_starterCount = count;
        *items = count ? m_starter : nullptr;
        return count;
    }
    bool GetBaseMaterial(uint32_t race, uint32_t sex, CcMaterial* material) override {
        // The body's own colours: no dye on any channel.
        if (race >= CHAR_RACES || sex >= CHAR_SEX_NONE || !ConstCharDyeSet(ConstCharModelToken(race, sex)))
            return false;
        *material = {};
        material->strength = 1.0f;
        return true;
    }
    bool GetSkinColor(uint32_t race, uint32_t sex, uint32_t index, uint8_t rgb[3]) override {
        return ConstCharSkinColor(rgb, race, sex, index);
    }

private:
    // An armour item with its skin, as the preview takes it; false for
    // anything else.
    static bool ReadArmorItem(const void* record, CcItem* item) {
        using namespace ContentSchema;
        // The pointer is turned into an arena offset so that the record's whole range can be
        // checked before a field is read.
        const uint32_t at = ContentArenaOffsetOf(record);
        const uint8_t* fixed = ContentArenaRange(at, ITEM_RECORD_BYTES);
        if (!fixed || BytesLoadLe32(fixed + ITEM_TYPE) != 0)
            return false;
        const uint8_t* data = ContentArenaRange(BytesLoadLe32(fixed + ITEM_TYPE_DATA), ARMOR_DATA_PREVIEW + 4);
        if (!data)
            return false;
        *item = {};
        item->kind = CC_ITEM_ARMOR;
        item->armorType = BytesLoadLe32(data + ARMOR_DATA_TYPE);
        const void* skin = ItemDefGetDefaultSkin(record, nullptr);
        item->hasSkin = skin != nullptr;
        const uint8_t* skinData =
            skin ? ContentArenaRange(BytesLoadLe32(static_cast<const uint8_t*>(skin) + SKIN_TYPE_DATA),
                                     ARMOR_DATA_PREVIEW + 4)
                 : nullptr;
        // The token is read only when the skin's type data has a preview value other than 0; in
        // the other cases skinToken ends up 0.
        const uint8_t* token = skinData && BytesLoadLe32(skinData + ARMOR_DATA_PREVIEW) != 0
                                   ? ContentArenaRange(ContentArenaOffsetOf(skin) + SKIN_COMPOSITE_TOKEN, 8)
                                   : nullptr;
        // The low word comes first: the words 1 and 2 give 0x0000000200000001.
        item->skinToken = token ? BytesLoadLe32(token) | uint64_t{BytesLoadLe32(token + 4)} << 32 : 0;
        return true;
    }

    static constexpr unsigned STARTER_MOST = 16;
    CcItem m_starterItems[STARTER_MOST] = {};
    CcStarterItem m_starter[STARTER_MOST] = {};
    unsigned m_starterCount = 0;
};

CDatabaseContent s_databaseContent;
// This is never null, as CharCreateSetContent puts the database content back when given null; the
// context therefore uses it without a test.
constinit ICharCreateContent* s_content = &s_databaseContent;
CCharCreateContext s_context;

bool Trial() { return ParamGetFlag(CC_PARAM_FLAG_TRIAL) != 0; }
bool StartLevelFlag() { return ParamGetFlag(CC_PARAM_FLAG_START_LEVEL) != 0; }

// Id 37 is bit 5 of word 1. An id past the end of the array counts as not set, so the array need
// not be grown for a question.
bool BitSet(const TArray<uint32_t>& bits, uint32_t id) {
    return id / 32 < bits.Count() && (bits[id / 32] >> (id % 32) & 1) != 0;
}

// The first position whose id is not smaller.
unsigned LowerBound(const TArray<uint8_t>& answers, uint8_t id) {
    // Needs the answers in ascending order. In {3, 7, 9}, 7 gives 1, 8 gives 2 and 10 gives 3,
    // which is the count, so callers compare the result with Count() before reading there.
    unsigned low = 0, high = answers.Count();
    while (low < high) {
        const unsigned middle = (low + high) / 2;
        if (answers[middle] < id)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void AppendNumber(TArray<char16_t>* text, uint32_t value) {
    // The largest value, 4294967295, takes ten digits and the terminator.
    char digits[12];
    StrPrintf(digits, sizeof digits, "%u", value);
    for (const char* c = digits; *c; ++c)
        text->Add(static_cast<char16_t>(*c));
}
void AppendText(TArray<char16_t>* text, const char* literal) {
    for (const char* c = literal; *c; ++c)
        text->Add(static_cast<char16_t>(*c));
}

// The first place the marker starts in the text, or null. The marker's
// first character is looked for before the rest is compared.
const char16_t* Find(const char16_t* text, const char16_t* what) {
    const char16_t first = what[0];
    for (const char16_t* at = text; *at; ++at) {
        if (*at != first)
            continue;
        // The first character has matched already, so the compare starts at 1. It also stops at
        // the text's 0, because what[i] is not 0 there, and so does not run past the end. The
        // marker itself must not be empty.
        unsigned i = 1;
        while (what[i] && at[i] == what[i])
            ++i;
        if (!what[i])
            return at;
    }
    return nullptr;
}

bool IsSeparator(char16_t c) { return c == u',' || c == u'\''; }

// The next token from the cursor: skips "," and "'" and takes the digits
// up to the next of them (at most 16 characters). False at the end: with
// BOUNDED at end (the text before it holds no 0), else at the text's 0.
template <bool BOUNDED>
bool MoreText(const char16_t* at, const char16_t* end) {
    if constexpr (BOUNDED)
        return at < end;
    else
        return *at != 0;
}

template <bool BOUNDED>
bool NextToken(const char16_t** cursor, const char16_t* end, uint32_t* value) {
    const char16_t* at = *cursor;
    const auto more = [&](const char16_t* p) { return MoreText<BOUNDED>(p, end); };
    // A run of separators counts as one, so "5,,6" gives 5 and then 6, with no empty value between
    // them.
    while (more(at) && IsSeparator(*at))
        ++at;
    if (!more(at))
        return false;
    const char16_t* const start = at;
    // Sixteen digits fit in 64 bits, so a token short enough to be accepted has not wrapped.
    // 4294967296 is held exactly here and then refused for not fitting in 32 bits.
    uint64_t number = 0;
    // The cast wraps characters below '0' to large values, so a single compare rejects both sides
    // of the digit range: '/' becomes 65535.
    for (uint32_t digit; more(at) && (digit = static_cast<char16_t>(*at - u'0')) <= 9; ++at)
        number = number * 10 + digit;
    // Anything but a separator after the digits spoils the token.
    bool good = at - start <= 16 && number <= 0xFFFFFFFFull;
    // In "12a,5" the 'a' spoils the 12, and the rest is skipped so that the cursor stops at the
    // comma even though the call fails. A token with no leading digit, such as "abc", fails here
    // too.
    if (more(at) && !IsSeparator(*at)) {
        good = false;
        while (more(at) && !IsSeparator(*at))
            ++at;
    }
    *cursor = at;
    if (!good)
        return false;
    *value = static_cast<uint32_t>(number);
    return true;
}

}  // namespace

// ---- Free functions ----

ICharCreateContent& CharCreateDefaultContent() { return s_databaseContent; }
// The pointer is kept, not the object, so the caller has to keep the content alive until another
// is set.
void CharCreateSetContent(ICharCreateContent* content) { s_content = content ? content : &s_databaseContent; }
ICharCreateContent& CharCreateGetContent() { return *s_content; }

// Max-level mode wins over the other two flags. A configured level counts only with one of those
// flags, and one out of range, such as 0, becomes 1.
uint32_t CharCreateDefaultLevel(bool maxLevelMode, bool trial, bool startLevelFlag, uint32_t configuredLevel) {
    if (maxLevelMode)
        return CHAR_MAX_LEVEL_PLAYER;
    if (trial || startLevelFlag)
        return configuredLevel >= 1 && configuredLevel <= CHAR_MAX_LEVEL_PLAYER ? configuredLevel : 1;
    return 1;
}

// Both a race bit and a profession bit have to match. 0x84 has bits 2 and 7 and so admits race 2
// with profession 1; 0x4004 admits race 2 with every profession. A mask of 0 admits nothing, and a
// profession outside 1 to 9 passes only by bit 14.
bool CharCreateMaskApplies(uint32_t mask, uint32_t race, uint32_t profession) {
    if (race >= CHAR_RACES || !(mask >> race & 1))
        return false;
    if (mask & MASK_EVERY_PROFESSION)
        return true;
    return profession >= 1 && profession <= 9 && (mask >> PROFESSION_BITS[profession] & 1) != 0;
}

bool CharCreateIsRaceAvailable(uint32_t race) {
    if (race >= CHAR_RACES)
        return false;
    return !Trial() || race == TRIAL_RACE;
}

// An option is shown only if its key is the current one and its mask applies; failing either hides
// it.
bool CharCreateOptionHidden(uint32_t mask, uint32_t race, uint32_t profession, uint32_t key, uint32_t currentKey) {
    return !(key == currentKey && CharCreateMaskApplies(mask, race, profession));
}

void CharCreateFormatAppearance(const uint8_t* appearance, const uint32_t (*colors)[CHAR_COLOR_SLOTS],
                                TArray<char16_t>* text) {
    text->Clear();
    AppendText(text, "appearanceV0='");
    for (uint32_t i = 0; i < CHAR_APPEARANCES; ++i) {
        if (i)
            text->Add(u',');
        AppendNumber(text, appearance[i]);
    }
    AppendText(text, "' armorColorV0='");
    for (uint32_t i = 0; i < COLOR_VALUES; ++i) {
        if (i)
            text->Add(u',');
        // Slots are the outer order and channels the inner one. CharCreateParseAppearance splits
        // the index in the same way, so the two have to change together.
        AppendNumber(text, colors[i / CHAR_COLOR_SLOTS][i % CHAR_COLOR_SLOTS]);
    }
    text->Add(u'\'');
    // The terminator is an element of the array: Count() is one more than the text's length, and
    // Data() can be used as a plain string.
    text->Add(0);
}

// A failure can leave both output arrays partly written, so a caller that must keep its old values
// parses into arrays of its own, as ApplyAppearancePreset does.
bool CharCreateParseAppearance(const char16_t* text, uint8_t* appearance, uint32_t (*colors)[CHAR_COLOR_SLOTS]) {
    if (!text)
        return false;
    const char16_t* appearancePart = Find(text, u"appearanceV0='");
    const char16_t* colorPart = Find(text, u"armorColorV0='");
    if (!appearancePart || !colorPart || colorPart < appearancePart)
        return false;
    // The length is that of the marker without its quote, so the cursor starts on the quote, which
    // is then skipped as a separator.
    const char16_t* cursor = appearancePart + StrLen(u"appearanceV0=");
    // The values end two characters before the colour part ("' ").
    const char16_t* valuesEnd = colorPart - 2;
    for (uint32_t i = 0; i < CHAR_APPEARANCES; ++i) {
        while (cursor < valuesEnd && IsSeparator(*cursor))
            ++cursor;
        // A text with fewer values is accepted: the indexes it does not reach become neutral. The
        // separators are skipped first so that a trailing comma is not taken for a value that
        // fails to read.
        if (cursor >= valuesEnd) {
            appearance[i] = CHAR_APPEARANCE_NEUTRAL;
            continue;
        }
        uint32_t value = 0;
        // The values are stored in bytes, so 256 fails the whole text rather than wrapping to 0.
        if (!NextToken<true>(&cursor, valuesEnd, &value) || value > 255)
            return false;
        appearance[i] = static_cast<uint8_t>(value);
    }
    // The colours run to the text's end.
    cursor = colorPart + StrLen(u"armorColorV0=");
    // The colours have no such filling up: one that is missing or does not read fails the text.
    for (uint32_t i = 0; i < COLOR_VALUES; ++i) {
        uint32_t value = 0;
        if (!NextToken<false>(&cursor, nullptr, &value))
            return false;
        colors[i / CHAR_COLOR_SLOTS][i % CHAR_COLOR_SLOTS] = value;
    }
    return true;
}

// ---- The record ----

CcData::CcData() { std::memset(appearance, INVALID_APPEARANCE, sizeof appearance); }

// ---- The context ----

CCharCreateContext::CCharCreateContext() = default;

CCharCreateContext* CharCreateContext() { return &s_context; }

bool CCharCreateContext::Begin() {
    // A second Begin without a Release in between is refused, and the running record is left
    // alone.
    ASSERTMSG(!m_data, "!m_data");
    if (m_data)
        return false;
    m_data = MemNew<CcData>(WldMemCategory());
    // The zeros replace the constructor's INVALID_APPEARANCE fill; ApplyAppearancePreset starts
    // from the same base.
    std::memset(m_data->appearance, 0, sizeof m_data->appearance);
    const uint32_t sex = RandomUnsigned() & 1;
    SetAppearance(CHAR_APPEARANCE_SEX, static_cast<uint8_t>(sex));
    TellSex(sex);
    const bool fixed = Trial() || IsMaxLevelMode();
    // In the fixed modes the race and profession are given, while the sex above and the choice of
    // preset below stay random.
    const uint32_t race = fixed ? TRIAL_RACE : RACE_TABLE[RandomUnsigned() % CHAR_RACES];
    SetAppearance(CHAR_APPEARANCE_RACE, static_cast<uint8_t>(race));
    m_data->profession =
        fixed ? TRIAL_PROFESSION : PROFESSION_TABLE[RandomUnsigned() % (sizeof PROFESSION_TABLE / sizeof PROFESSION_TABLE[0])];
    // Comes after sex, race and profession are set, because the presets are chosen by all three.
    // The level and answers below read the race too.
    PickAppearancePreset();
    ResetLevel();
    RandomizeAllAnswers();
    ApplyAppearancePreset();
    // A false result undoes nothing: the record stays, and another Begin is refused until Release.
    return Validate();
}

// The dyes and the preset pointer are not part of the record, so they are reset here; otherwise
// the next character could start with the old dyes when no preset replaces them. Calling this
// without a record is allowed.
void CCharCreateContext::Release() {
    ReleasePreview();
    std::memset(m_colors, 0, sizeof m_colors);
    m_preset = nullptr;
    if (m_data) {
        MemDelete(m_data);
        m_data = nullptr;
    }
}

uint32_t CCharCreateContext::GetRace() const { return GetAppearance(CHAR_APPEARANCE_RACE); }
uint32_t CCharCreateContext::GetSex() const { return GetAppearance(CHAR_APPEARANCE_SEX); }

uint32_t CCharCreateContext::GetProfession() const {
    ASSERTMSG(m_data, "m_data");
    // Without a record the result is one past the last profession, which the range tests of the
    // callers reject.
    return m_data ? m_data->profession : CHAR_PROFESSIONS;
}

uint32_t CCharCreateContext::GetLevel() const {
    ASSERTMSG(m_data, "m_data");
    return m_data ? m_data->level : 0;
}

uint8_t CCharCreateContext::GetAppearance(uint32_t index) const {
    ASSERTMSG(m_data, "m_data");
    ASSERTMSG(index < CHAR_APPEARANCES, "appearance < CHAR_APPEARANCES");
    return m_data && index < CHAR_APPEARANCES ? m_data->appearance[index] : INVALID_APPEARANCE;
}

void CCharCreateContext::CopyAppearance(uint8_t* appearanceData) const {
    ASSERTMSG(m_data, "m_data");
    ASSERTMSG(appearanceData, "appearanceData");
    if (m_data && appearanceData)
        std::memcpy(appearanceData, m_data->appearance, CHAR_APPEARANCES);
}

// Points into the record's own buffer: SetName changes the text behind it, and Release ends its
// life.
const char16_t* CCharCreateContext::GetName() const {
    ASSERTMSG(m_data, "m_data");
    return m_data ? m_data->name : u"";
}

void CCharCreateContext::SetAppearance(uint32_t index, uint8_t value) {
    ASSERTMSG(m_data, "m_data");
    ASSERTMSG(index < CHAR_APPEARANCES, "appearance < CHAR_APPEARANCES");
    if (!m_data || index >= CHAR_APPEARANCES)
        return;
    // The value is stored unchecked; Validate judges the whole set of values, at the latest before
    // the request is sent.
    m_data->appearance[index] = value;
    // The skin tint follows the skin colour and the tint's strength.
    if (index == 0 || index == 2 || index == 37)
        ApplySkinTint();
}

void CCharCreateContext::SetLevel(uint32_t level) {
    ASSERTMSG(m_data, "m_data");
    ASSERTMSG(level != 0, "level != 0");
    ASSERTMSG(level <= CHAR_MAX_LEVEL_PLAYER, "level <= CHAR_MAX_LEVEL_PLAYER");
    // A level out of range is ignored and the earlier one stays.
    if (m_data && level != 0 && level <= CHAR_MAX_LEVEL_PLAYER)
        m_data->level = level;
}

bool CCharCreateContext::SetName(const char16_t* name) {
    ASSERTMSG(m_data, "m_data");
    const unsigned length = name ? StrLen(name) : 0;
    // The buffer needs room for the terminator, so the longest name has VARA_CHAR_NAME_LENGTH - 1
    // characters. A refused name leaves the old one in place.
    if (!m_data || length == 0 || length >= VARA_CHAR_NAME_LENGTH)
        return false;
    StrCopy(m_data->name, name, VARA_CHAR_NAME_LENGTH);
    return true;
}

// SetRace and SetProfession call this, so a level set by hand does not outlast a change of either.
void CCharCreateContext::ResetLevel() {
    SetLevel(s_content->GetDefaultLevel(GetRace(), IsMaxLevelMode(), Trial(), StartLevelFlag()));
}

void CCharCreateContext::TellSex(uint32_t sex) const {
    // The gender is set before the refresh, since the frames compose their texts with it.
    TextSetFemale(sex == 1);
    // Every frame composes its texts again for the gender.
    if (FrameRootExists())
        FrameRefreshLanguage();
}

// Reads the record without a test, so callers make sure that there is one.
bool CCharCreateContext::Validate() const {
    int32_t bad = -1;
    if (s_content->CheckAppearance(m_data->profession, m_data->appearance, &bad))
        return true;
    const uint32_t race = GetRace(), profession = m_data->profession;
    // The range tests keep a bad race or profession from reading past the name tables in the very
    // line that reports it.
    LogPrintfA(LOG_ERROR, "Bad character appearance data in %s / %s / %s (index %i)",
               profession < CHAR_PROFESSIONS ? PROFESSION_NAMES[profession] : "?",
               race < CHAR_RACES ? RACE_NAMES[race] : "?", GetSex() == 1 ? "Female" : "Male", bad);
    return false;
}

bool CCharCreateContext::SetRace(uint32_t race) {
    // Choosing the current race changes nothing, so the level, answers and look are not rolled
    // again. The record is tested first because GetRace asserts without one.
    if (m_data && race == GetRace())
        return true;
    ASSERTMSG(m_data, "m_data");
    ASSERTMSG(race < CHAR_RACES, "race < CHAR_RACES");
    if (!m_data || race >= CHAR_RACES)
        return false;
    // The new race is stored before the other steps because the level, questions and presets all
    // depend on it. If Validate then fails, the new choices stay; false does not mean that the old
    // race is back.
    SetAppearance(CHAR_APPEARANCE_RACE, static_cast<uint8_t>(race));
    ResetLevel();
    RandomizeAllAnswers();
    PickAppearancePreset();
    ApplyAppearancePreset();
    return Validate();
}

bool CCharCreateContext::SetProfession(uint32_t profession) {
    if (m_data && profession == m_data->profession)
        return true;
    ASSERTMSG(m_data, "m_data");
    ASSERTMSG(profession < CHAR_PROFESSIONS, "profession < CHAR_PROFESSIONS");
    if (!m_data || profession >= CHAR_PROFESSIONS)
        return false;
    // Runs the same steps as SetRace, because the masks of the questions and the choice of presets
    // look at the profession as well.
    m_data->profession = profession;
    ResetLevel();
    RandomizeAllAnswers();
    PickAppearancePreset();
    ApplyAppearancePreset();
    return Validate();
}

bool CCharCreateContext::SetSex(uint32_t sex) {
    if (m_data && sex == GetSex())
        return true;
    ASSERTMSG(m_data, "m_data");
    ASSERTMSG(sex < CHAR_SEXES, "sex < CHAR_SEXES");
    ASSERTMSG(sex != CHAR_SEX_NONE, "sex != CHAR_SEX_NONE");
    if (!m_data || sex >= CHAR_SEX_NONE)
        return false;
    // The level and answers are kept, as neither the default level nor the masks take the sex into
    // account. The presets are listed by sex, so the look is chosen anew.
    SetAppearance(CHAR_APPEARANCE_SEX, static_cast<uint8_t>(sex));
    TellSex(sex);
    PickAppearancePreset();
    ApplyAppearancePreset();
    return Validate();
}

// ---- Biography ----

const CcQuestionnaire* CCharCreateContext::Questionnaire() const {
    // None, or more than one, is a content fault: no questions, no answers.
    const unsigned count = s_content->CountQuestionnaires();
    if (count != 1) {
        if (count > 1)
            LogPrintfA(LOG_ERROR, "Character creation: %u biography questionnaires, none used", count);
        return nullptr;
    }
    return s_content->GetQuestionnaire();
}

// Works on the current race and profession, so the same mask can give another result after SetRace
// or SetProfession. The record has to exist.
bool CCharCreateContext::Applies(uint32_t mask) const {
    return CharCreateMaskApplies(mask, GetRace(), m_data->profession);
}

const CcOption* CCharCreateContext::GetAnswer(const CcQuestion* question) const {
    ASSERTMSG(question, "question");
    ASSERTMSG(m_data, "m_data");
    if (!question || !m_data || !Applies(question->mask))
        return nullptr;
    // The record holds a plain list of answer ids without their questions, so the stored ids are
    // matched against this question's options. An option whose mask no longer applies is passed
    // over even if its id is stored. Should two ids match, the one earlier in the list wins.
    for (unsigned a = 0; a < m_data->answers.Count(); ++a)
        for (uint32_t o = 0; o < question->optionCount; ++o) {
            const CcOption& option = question->options[o];
            if (Applies(option.mask) && option.answerId == m_data->answers[a])
                return &option;
        }
    return nullptr;
}

const CcOption* CCharCreateContext::GetAnswerByQuestionName(const char16_t* name, const CcQuestion** out) const {
    ASSERTMSG(m_data, "m_data");
    const CcQuestion* found = nullptr;
    // The name is compared without regard to case, and the first match ends the search. The
    // question goes to out even when it has no answer; without a match, out receives null.
    if (const CcQuestionnaire* madLib = m_data && name ? Questionnaire() : nullptr)
        for (uint32_t q = 0; q < madLib->questionCount && !found; ++q)
            if (madLib->questions[q].name && !StrCmpI(madLib->questions[q].name, name))
                found = &madLib->questions[q];
    if (out)
        *out = found;
    return found ? GetAnswer(found) : nullptr;
}

uint32_t CCharCreateContext::OptionIndex(const CcQuestion* question, const CcOption* option) const {
    if (!question || !option)
        return 0;
    // Compares addresses, so the option has to come from the question's own array. The result
    // counts all options, including those that do not apply, and 0 stands both for the first
    // option and for no answer.
    for (uint32_t o = 0; o < question->optionCount; ++o)
        if (&question->options[o] == option)
            return o;
    return 0;
}

uint32_t CCharCreateContext::ProfessionAnswerIndex() const {
    const uint32_t profession = GetProfession();
    // Keeps the index inside PROFESSION_QUESTIONS and off its null entry 0. A missing record ends
    // here as well.
    if (profession < 1 || profession > 9) {
        ASSERT_NO_VALID_CASE(profession);
        return 0;
    }
    const CcQuestion* question = nullptr;
    const CcOption* option = GetAnswerByQuestionName(PROFESSION_QUESTIONS[profession], &question);
    return OptionIndex(question, option);
}

uint32_t CCharCreateContext::RaceAnswerIndex() const {
    const uint32_t race = GetRace();
    if (race >= CHAR_RACES) {
        ASSERT_NO_VALID_CASE(race);
        return 0;
    }
    const CcQuestion* question = nullptr;
    const CcOption* option = GetAnswerByQuestionName(RACE_QUESTIONS[race], &question);
    return OptionIndex(question, option);
}

const TArray<uint8_t>& CCharCreateContext::GetAnswers() const {
    ASSERTMSG(m_data, "m_data");
    // A reference into the record: use it only between Begin and Release, and expect SetAnswer to
    // change what it shows.
    return m_data->answers;
}

const TArray<uint32_t>& CCharCreateContext::GetAnsweredQuestions() const {
    ASSERTMSG(m_data, "m_data");
    return m_data->answeredQuestions;
}

// Takes the list as it is. SetAnswer searches it by halves, so the ids have to be ascending and
// without duplicates, and the bits given to SetAnsweredQuestions have to fit them.
void CCharCreateContext::SetAnswers(const TArray<uint8_t>& answers) {
    ASSERTMSG(m_data, "m_data");
    if (m_data)
        m_data->answers = answers;
}

void CCharCreateContext::SetAnsweredQuestions(const TArray<uint32_t>& bits) {
    ASSERTMSG(m_data, "m_data");
    if (m_data)
        m_data->answeredQuestions = bits;
}

void CCharCreateContext::SetAnswer(const CcQuestion* question, const CcOption* option) {
    ASSERTMSG(m_data, "m_data");
    if (!m_data || !question || !option)
        return;
    TArray<uint8_t>& answers = m_data->answers;
    TArray<uint32_t>& bits = m_data->answeredQuestions;
    // A question that was answered before loses its old answer first. The list does not tell which
    // question an id belongs to, so the ids of the question's options are looked up one by one and
    // the first one present is removed.
    if (BitSet(bits, question->id))
        for (uint32_t o = 0; o < question->optionCount; ++o) {
            const uint8_t id = question->options[o].answerId;
            const unsigned at = LowerBound(answers, id);
            if (at < answers.Count() && answers[at] == id) {
                answers.RemoveAt(at);
                break;
            }
        }
    const uint32_t word = question->id / 32;
    // The bit array grows on demand: id 70 is bit 6 of word 2, so three words are needed. The new
    // words start at 0, which leaves their other questions unanswered.
    while (bits.Count() <= word)
        bits.Add(0u);
    bits[word] |= 1u << (question->id % 32);
    // Searched only after the removal above, which may have shifted the positions. Inserting there
    // keeps the order: 7 goes into {3, 9} at position 1.
    const unsigned at = LowerBound(answers, option->answerId);
    // An id that another question's answer holds already stays once.
    if (at < answers.Count() && answers[at] == option->answerId)
        return;
    answers.InsertAt(at) = option->answerId;
}

const CcOption* CCharCreateContext::RandomizeAnswer(const CcQuestion* question) {
    ASSERTMSG(question, "question");
    ASSERTMSG(m_data, "m_data");
    if (!question || !m_data || !Applies(question->mask))
        return nullptr;
    // Only options whose mask applies take part in the draw. If there are none, the result is null
    // and an earlier answer stays as it was.
    TArray<const CcOption*> applying;
    for (uint32_t o = 0; o < question->optionCount; ++o)
        if (Applies(question->options[o].mask))
            applying.Add(&question->options[o]);
    if (!applying.Count())
        return nullptr;
    const CcOption* option = applying[RandomUnsigned() % applying.Count()];
    SetAnswer(question, option);
    return option;
}

void CCharCreateContext::RandomizeAllAnswers() {
    // Both lists are emptied together, before the questionnaire is looked for, so answers given
    // under another race or profession do not remain when there are no questions.
    m_data->answers.Clear();
    m_data->answeredQuestions.Clear();
    const CcQuestionnaire* madLib = Questionnaire();
    if (!madLib)
        return;
    for (uint32_t q = 0; q < madLib->questionCount; ++q) {
        const CcQuestion& question = madLib->questions[q];
        // The count test also protects the modulo below from dividing by 0.
        if (!Applies(question.mask) || !question.optionCount)
            continue;
        SetAnswer(&question, &question.options[RandomUnsigned() % question.optionCount]);
    }
}

// ---- Looks and dyes ----

void CCharCreateContext::PickAppearancePreset() {
    // Reset first, so when nothing matches, ApplyAppearancePreset sets no look from an earlier
    // race, sex or profession.
    m_preset = nullptr;
    const CcPreset* presets = nullptr;
    const unsigned count = s_content->GetPresets(GetRace(), GetSex(), &presets);
    TArray<const CcPreset*> mine;
    // The content lists presets by race and sex; the profession is filtered here. The one chosen
    // is kept as a pointer into the content's list, which therefore has to outlast its use.
    for (unsigned i = 0; i < count; ++i)
        if (presets[i].profession == m_data->profession)
            mine.Add(&presets[i]);
    if (mine.Count())
        m_preset = mine[RandomUnsigned() % mine.Count()];
}

void CCharCreateContext::ApplyAppearancePreset() {
    // Race and sex lie in the array that is cleared next, so they are read before and put back
    // after.
    const uint8_t race = static_cast<uint8_t>(GetRace()), sex = static_cast<uint8_t>(GetSex());
    std::memset(m_data->appearance, 0, CHAR_APPEARANCES);
    m_data->appearance[CHAR_APPEARANCE_RACE] = race;
    m_data->appearance[CHAR_APPEARANCE_SEX] = sex;
    if (!m_preset)
        return;
    // A preset that does not read whole, changes race or sex or names an
    // unknown colour is a content fault: it is skipped, the look stays at
    // its zeros and the colours as they were.
    uint8_t appearance[CHAR_APPEARANCES];
    // Parsing goes to local arrays so that a text failing halfway cannot leave a mixed look in the
    // record.
    uint32_t colors[CHAR_EQUIP_SLOTS][CHAR_COLOR_SLOTS];
    const char* fault = nullptr;
    if (!CharCreateParseAppearance(m_preset->text, appearance, colors))
        fault = "does not read";
    else if (appearance[CHAR_APPEARANCE_RACE] != race || appearance[CHAR_APPEARANCE_SEX] != sex)
        fault = "changes race or sex";
    else
        for (uint32_t i = 0; i < COLOR_VALUES && !fault; ++i) {
            const uint32_t id = colors[i / CHAR_COLOR_SLOTS][i % CHAR_COLOR_SLOTS];
            // Id 0 means no dye and is not looked up.
            if (id && !s_content->IsColor(id))
                fault = "names an unknown colour";
        }
    if (fault) {
        LogPrintfA(LOG_ERROR, "Character creation: the preset look %s: skipped", fault);
        m_preset = nullptr;
        return;
    }
    std::memcpy(m_data->appearance, appearance, CHAR_APPEARANCES);
    // The dyes are replaced whole, zeros included, so colours set by hand are lost when a preset
    // is applied.
    std::memcpy(m_colors, colors, sizeof m_colors);
    // This race gets fixed values at two indexes whatever the preset says. It has to follow the
    // copy, which would overwrite them.
    if (race == RACE_THORNEL) {
        m_data->appearance[0] = INVALID_APPEARANCE;
        m_data->appearance[37] = 0;
    }
}

void CCharCreateContext::FormatAppearanceString(TArray<char16_t>* text) const {
    ASSERTMSG(m_data, "m_data");
    if (!m_data) {
        // The empty array has not even a terminator, so its count of 0 tells CopyAppearanceString
        // that there is nothing to copy.
        text->Clear();
        return;
    }
    uint8_t values[CHAR_APPEARANCES];
    for (uint32_t i = 0; i < CHAR_APPEARANCES; ++i) {
        // A value is written as it is when there is a slider for it or its index is in the fixed
        // list. The others become neutral instead of being left out, because the parser goes by
        // position.
        bool carried = s_content->HasSlider(GetRace(), GetSex(), i);
        for (uint32_t fixed : FIXED_STRING_INDEXES)
            carried = carried || fixed == i;
        values[i] = carried ? m_data->appearance[i] : CHAR_APPEARANCE_NEUTRAL;
    }
    CharCreateFormatAppearance(values, m_colors, text);
}

bool CCharCreateContext::CopyAppearanceString() const {
    TArray<char16_t> text;
    FormatAppearanceString(&text);
    return text.Count() && ClipboardSetText(text.Data());
}

uint32_t CCharCreateContext::GetColorOverride(uint32_t equipSlot, uint32_t colorSlot) const {
    // Gives the stored dye alone, with 0 for none or for a slot out of range; the skin's default
    // is added by GetArmorColorId.
    return equipSlot < CHAR_EQUIP_SLOTS && colorSlot < CHAR_COLOR_SLOTS ? m_colors[equipSlot][colorSlot] : 0;
}

uint32_t CCharCreateContext::GetArmorColorId(uint32_t equipSlot, uint32_t colorSlot) const {
    ASSERTMSG(equipSlot < CHAR_EQUIP_SLOTS, "equipSlot < CHAR_EQUIP_SLOTS");
    ASSERTMSG(colorSlot < CHAR_COLOR_SLOTS, "itemColorSlot < ConstItem::COLOR_SLOTS");
    CcArmorSkin skin;
    if (equipSlot >= CHAR_EQUIP_SLOTS || colorSlot >= CHAR_COLOR_SLOTS || !s_content->GetArmorSkin(equipSlot, &skin))
        return 0;
    // A dye of 0 falls back to the skin's default: with 0 stored and a default of 12 the result is
    // 12, and with 7 stored it is 7. A slot without a skin has returned 0 above, even if a dye is
    // stored for it.
    const uint32_t override = m_colors[equipSlot][colorSlot];
    return override ? override : skin.defaultColors[colorSlot];
}

bool CCharCreateContext::SetArmorColor(uint32_t colorId, uint32_t equipSlot, uint32_t colorSlot) {
    ASSERTMSG(equipSlot < CHAR_EQUIP_SLOTS, "equipSlot < CHAR_EQUIP_SLOTS");
    ASSERTMSG(colorSlot < CHAR_COLOR_SLOTS, "itemColorSlot < ConstItem::COLOR_SLOTS");
    if (equipSlot >= CHAR_EQUIP_SLOTS || colorSlot >= CHAR_COLOR_SLOTS)
        return false;
    CcArmorSkin skin;
    if (!s_content->GetArmorSkin(equipSlot, &skin) || (colorId && !s_content->IsColor(colorId)))
        return false;
    // Choosing 0 stores the skin's default as if it had been picked: with a default of 12, 12 is
    // kept, and it stays if the slot later has another skin.
    m_colors[equipSlot][colorSlot] = colorId ? colorId : skin.defaultColors[colorSlot];
    return true;
}

uint32_t CCharCreateContext::GetArmorDyeChannelCount(uint32_t equipSlot) const {
    CcArmorSkin skin;
    if (equipSlot >= CHAR_EQUIP_SLOTS || !s_content->GetArmorSkin(equipSlot, &skin))
        return 0;
    uint32_t count = 0;
    for (bool used : skin.channelUsed)
        count += used ? 1 : 0;
    return count;
}

// ---- The request ----

bool CCharCreateContext::CreateCharacter() {
    ASSERTMSG(m_data, "m_data");
    if (!m_data)
        return false;
    const uint8_t* appearance = m_data->appearance;
    if (appearance[CHAR_APPEARANCE_RACE] >= CHAR_RACES || appearance[CHAR_APPEARANCE_SEX] >= CHAR_SEX_NONE) {
        LogPrintfA(LOG_ERROR, "Character creation: race %u, sex %u: not sent", appearance[CHAR_APPEARANCE_RACE],
                   appearance[CHAR_APPEARANCE_SEX]);
        return false;
    }
    // Index 0 is not in the list, so the INVALID_APPEARANCE that ApplyAppearancePreset puts there
    // for one race does not stop the request.
    for (uint32_t index : REQUIRED_INDEXES)
        if (appearance[index] == INVALID_APPEARANCE) {
            LogPrintfA(LOG_ERROR, "Character creation: appearance value %u is unset: not sent", index);
            return false;
        }
    const unsigned nameLength = StrLen(m_data->name);
    // These refusals leave no log line, unlike the ones around them. The name is empty until
    // SetName accepts one, so a fresh record ends here.
    if (m_data->level == 0 || m_data->level > CHAR_MAX_LEVEL_PLAYER || nameLength == 0 ||
        nameLength >= VARA_CHAR_NAME_LENGTH || m_data->profession >= CHAR_PROFESSIONS)
        return false;
    if (m_data->answers.Count() > CC_MAX_ANSWERS) {
        LogPrintfA(LOG_ERROR, "Character creation: %u answers: not sent", m_data->answers.Count());
        return false;
    }
    if (!Validate())
        return false;
    MsCharacterCreate create = {};
    create.name = m_data->name;
    std::memcpy(create.appearance, appearance, CHAR_APPEARANCES);
    create.profession = static_cast<uint8_t>(m_data->profession);
    create.level = static_cast<uint8_t>(m_data->level);
    create.value = IsMaxLevelMode() ? CC_CREATE_FLAG_MAX_LEVEL : 0;
    // Only the dyes of CC_SENT_COLOR_SLOTS slots are sent, starting at CC_SENT_COLOR_SLOT_FIRST.
    // They are packed from position 0, so the first slot sent fills the first CHAR_COLOR_SLOTS
    // places.
    for (uint32_t slot = 0; slot < CC_SENT_COLOR_SLOTS; ++slot)
        for (uint32_t channel = 0; channel < CHAR_COLOR_SLOTS; ++channel)
            create.record[slot * CHAR_COLOR_SLOTS + channel] = m_colors[CC_SENT_COLOR_SLOT_FIRST + slot][channel];
    // The request points at the record's own list, so the record has to stay until the send call
    // has returned.
    create.answers = m_data->answers.Data();
    create.answerCount = m_data->answers.Count();
    // The result is that of the send call. The record is kept either way, and Release is still
    // due.
    return MissionCliSendCharacterCreate(create);
}

}  // namespace CharCreate
