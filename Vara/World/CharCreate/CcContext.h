#pragma once
// The character being created: race, sex, profession, the 45 appearance
// values, the level, the name, the biography answers and the armour's dye
// colours. Every creation starts as a complete random character; changing
// race, sex or profession keeps the rest consistent (new answers, a new
// preset look), and CreateCharacter sends the request (280) to the game
// server. One static context for the process (CharCreateContext); the
// view begins a creation as it enters the screens before the game and
// releases it as it leaves them.
//
// What the creation draws from (the biography questionnaire, the looks
// preset per profession, the default level, the armour shown, the colour
// records and the appearance check) comes through ICharCreateContent; the
// content database's answers are the default.
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/CharEquipment.h"
#include "Services/Token/Token.h"

namespace CharCreate {

constexpr uint32_t CHAR_APPEARANCES = 45;
constexpr uint32_t CHAR_APPEARANCE_RACE = 27;
constexpr uint32_t CHAR_APPEARANCE_SEX = 29;
constexpr uint8_t INVALID_APPEARANCE = 255;
constexpr uint8_t CHAR_APPEARANCE_NEUTRAL = 128;
constexpr uint32_t CHAR_COLOR_SLOTS = 4;
constexpr unsigned VARA_CHAR_NAME_LENGTH = 20;
// The request carries the colours of equipment slots 2 to 7.
constexpr uint32_t CC_SENT_COLOR_SLOT_FIRST = 2;
constexpr uint32_t CC_SENT_COLOR_SLOTS = 6;
constexpr unsigned CC_MAX_ANSWERS = 32;
// The request's flag word in max-level mode.
constexpr uint32_t CC_CREATE_FLAG_MAX_LEVEL = 8;
// Command-line flags: the trial start (race 2, profession 9 only) and the
// configured start level.
constexpr uint32_t CC_PARAM_FLAG_TRIAL = 10;
constexpr uint32_t CC_PARAM_FLAG_START_LEVEL = 12;

// ---- What the creation draws from ----

// One option of a question: the races and professions it applies to (the
// exclusion mask: race bits 0 to 4, profession bits, bit 14 every
// profession) and its answer id.
struct CcOption {
    uint32_t mask;
    uint8_t answerId;
};
struct CcQuestion {
    const char16_t* name;  // "Profession Guardian", "Legion", ...
    const CcOption* options;
    uint32_t optionCount;
    uint32_t mask;
    uint32_t id;  // the question's bit in the answered-question bits
};
struct CcQuestionnaire {
    const CcQuestion* questions;
    uint32_t questionCount;
};
// A preset look: the appearance string and the profession it is for.
struct CcPreset {
    const char16_t* text;
    uint32_t profession;
};
// The armour shown in an equipment slot: its skin's default dye colour per
// channel (0: none) and whether its composite uses each channel.
struct CcArmorSkin {
    uint32_t defaultColors[CHAR_COLOR_SLOTS];
    bool channelUsed[CHAR_COLOR_SLOTS];
};

// ---- What the preview shows ----

constexpr uint32_t CC_ARMOR_TYPES = 8;
// An armour type with no equipment slot (ArmorTypeToEquipSlot).
constexpr uint32_t CC_NO_EQUIP_SLOT = CHAR_EQUIP_SLOTS;
// The one item of the profession question (GetBiographyItem's slot).
constexpr uint32_t CC_PROFESSION_ITEM_SLOT = 60;
// The kind of extension on an armour skin that carries an effect model.
constexpr uint32_t CC_EXTENSION_EFFECT_MODEL = 6;

// A dye material of one channel: values[0] the colour id (0: the skin's
// own), values[1] the equipment slot, values[2] the channel; strength 1.
struct CcMaterial {
    uint32_t values[4];
    float strength;
};
enum CcItemKind : uint32_t {
    CC_ITEM_ARMOR = 0,
    CC_ITEM_BACK = 1,
    CC_ITEM_OTHER = 2,
};
// An item the preview can put on the character.
struct CcItem {
    uint32_t kind;
    // Armour: its type (0 to 7), whether it has a skin, the skin's composite
    // token (0: nothing to show) and the skin's extension (0 none, 6 an
    // effect model at an attach point, any other kind leaves the part off).
    uint32_t armorType;
    bool hasSkin;
    uint64_t skinToken;
    uint32_t extensionKind;
    const char16_t* effectFile;
    uint64_t effectAttachPoint;
    // A back item: the model its skin names.
    const char16_t* modelFile;
};
struct CcStarterItem {
    const CcItem* item;
    uint32_t equipSlot;
};

class ICharCreateContent {
public:
    // How many questionnaire records there are (one is right), and the one.
    virtual unsigned CountQuestionnaires() = 0;
    virtual const CcQuestionnaire* GetQuestionnaire() = 0;
    // The preset looks of a race and sex, in list order.
    virtual unsigned GetPresets(uint32_t race, uint32_t sex, const CcPreset** presets) = 0;
    // The level a creation starts at (1 to 80).
    virtual uint32_t GetDefaultLevel(uint32_t race, bool maxLevelMode, bool trial, bool startLevelFlag) = 0;
    // Whether the appearance is allowed for the race and sex it names; the
    // first index that is not is written to badIndex.
    virtual bool CheckAppearance(uint32_t profession, const uint8_t* appearance, int32_t* badIndex) = 0;
    // Whether some slider of the race and sex's editor is bound to the index.
    virtual bool HasSlider(uint32_t race, uint32_t sex, uint32_t index) = 0;
    // Whether a colour record of the id exists.
    virtual bool IsColor(uint32_t colorId) = 0;
    // The armour shown in the slot, or false for none.
    virtual bool GetArmorSkin(uint32_t equipSlot, CcArmorSkin* skin) = 0;

    // What the preview dresses the character in; sources without these
    // answer none.
    // The starter set of the choices at a level (0: the level-0 set).
    virtual unsigned GetStarterSet(uint32_t race, uint32_t profession, uint32_t sex, uint32_t level, bool maxLevelMode,
                                   bool trial, bool startLevelFlag, const CcStarterItem** items) {
        (void)race, (void)profession, (void)sex, (void)level, (void)maxLevelMode, (void)trial, (void)startLevelFlag;
        *items = nullptr;
        return 0;
    }
    // The item a biography answer gives in an equipment slot (the
    // profession question's item at CC_PROFESSION_ITEM_SLOT).
    virtual const CcItem* GetAnswerItem(uint32_t answerId, uint32_t equipSlot) {
        (void)answerId, (void)equipSlot;
        return nullptr;
    }
    // The plain body material of an undressed race and sex.
    virtual bool GetBaseMaterial(uint32_t race, uint32_t sex, CcMaterial* material) {
        (void)race, (void)sex, (void)material;
        return false;
    }
    // The skin colour of a race and sex at an appearance value; false when
    // the model takes no skin tint.
    virtual bool GetSkinColor(uint32_t race, uint32_t sex, uint32_t index, uint8_t rgb[3]) {
        (void)race, (void)sex, (void)index, (void)rgb;
        return false;
    }

protected:
    ~ICharCreateContent() = default;
};
// The content database's: no questionnaire or presets (its records have
// no layout for them yet), the default levels, the appearance check of the
// creation configuration, no armour colours; the starter armour of the
// configuration's starter records, the plain body material and the skin
// colours of the race's dye set. Answers carry no items there.
ICharCreateContent& CharCreateDefaultContent();
// Installs another source (null: the default). Tools, tests and the
// program's own creation screens install theirs.
void CharCreateSetContent(ICharCreateContent* content);
// The source in use.
ICharCreateContent& CharCreateGetContent();

// The default level rule: 80 in max-level mode, the configured start level
// with either flag, else 1.
uint32_t CharCreateDefaultLevel(bool maxLevelMode, bool trial, bool startLevelFlag, uint32_t configuredLevel);
// Whether an exclusion mask admits the race and profession.
bool CharCreateMaskApplies(uint32_t mask, uint32_t race, uint32_t profession);
// Races 0 to 4; with the trial flag only race 2.
bool CharCreateIsRaceAvailable(uint32_t race);
// False only when key equals currentKey and the mask admits race and
// profession.
bool CharCreateOptionHidden(uint32_t mask, uint32_t race, uint32_t profession, uint32_t key, uint32_t currentKey);

// ---- The preview's composite ----

// Build flags of BuildModel.
constexpr uint32_t CC_BUILD_SHOW_HEAD_PIECES = 0x1;  // armour types 3, 6 and 7 shown
constexpr uint32_t CC_BUILD_DRESS = 0x2;             // armour, effects and back item
constexpr uint32_t CC_BUILD_STARTER_ONLY = 0x4;      // the level-0 set, no profession item, no overrides
constexpr uint32_t CC_BUILD_WEAPONS = 0x8;
// The preview model's shader parameter of the skin tint (by name hash).
constexpr uint32_t CC_SKIN_TINT_PARAM = 0xE5A19C88u;
// The attach point of a back item.
constexpr uint64_t CC_BACK_ATTACH_POINT = Token64("cholsterback").Bits();
// The composite's body-material tokens (the second only for sex 1).
constexpr uint64_t CC_BODY_MATERIAL_TOKEN = Token64("bodyskin").Bits();
constexpr uint64_t CC_BODY_MATERIAL_TOKEN_FEMALE = Token64("bodyskinf").Bits();

// What the preview asks of the composited character it drives: the
// character view's composite serves it, tests record the calls.
class ICcPreviewBuilder {
public:
    // A new composite and its preview model from the appearance values;
    // false when none can be made. The one before was released.
    virtual bool NewComposite(const uint8_t* appearance) = 0;
    virtual void ReleaseComposite() = 0;
    // The composite's look from new appearance values (same race and sex).
    virtual void UpdateAppearance(const uint8_t* appearance) = 0;
    virtual void AddPart(uint64_t token, const CcMaterial (&materials)[CHAR_COLOR_SLOTS]) = 0;
    virtual void RemovePart(uint64_t token) = 0;
    // Whether the race's part of the token takes no dye.
    virtual bool TakesNoDye(uint64_t token) = 0;
    virtual void SetBodyMaterial(uint64_t token, const CcMaterial& material) = 0;
    // A model loaded from the file and attached to the preview model at
    // the point; null when it cannot be. Detaching releases it.
    virtual void* AttachModel(const char16_t* file, uint64_t attachPoint) = 0;
    virtual void DetachModel(void* model) = 0;
    // After a new composite's first dressing.
    virtual void FinishLoading() = 0;
    // The composite and the model take what changed.
    virtual void ApplyChanges() = 0;
    virtual void SetShaderParam(uint32_t nameHash, const float (&value)[4]) = 0;
    virtual void* GetModel() = 0;

protected:
    ~ICcPreviewBuilder() = default;
};
// The builder the preview drives (null: none, BuildModel fails).
void CharCreateSetPreviewBuilder(ICcPreviewBuilder* builder);

// One armour type's part of the preview.
struct CcArmorPart {
    uint64_t token = 0;
    CcMaterial materials[CHAR_COLOR_SLOTS] = {};
    const CcItem* item = nullptr;
    TArray<void*> effects;
    bool shown = false;
};
// The equipment slot of an armour type; CC_NO_EQUIP_SLOT for type 4 and
// past the types.
uint32_t ArmorTypeToEquipSlot(uint32_t armorType);

// ---- The context ----

struct CcData {
    uint8_t appearance[CHAR_APPEARANCES + 3];  // the last 3 are sent as 0
    uint32_t level = 0xFFFFFFFFu;
    TArray<uint8_t> answers;             // ascending, no duplicates
    TArray<uint32_t> answeredQuestions;  // bit n: question id n answered
    char16_t name[VARA_CHAR_NAME_LENGTH] = {};
    uint32_t profession = CHAR_PROFESSIONS;
    CcData();
};

class CCharCreateContext {
public:
    CCharCreateContext();
    CCharCreateContext(const CCharCreateContext&) = delete;
    CCharCreateContext& operator=(const CCharCreateContext&) = delete;

    bool HasCreation() const { return m_data != nullptr; }
    // Starts a creation with random choices. A creation under way is the
    // caller's mistake (an assertion). False when the look fails the
    // appearance check (logged).
    bool Begin();
    // Ends the creation; harmless without one.
    void Release();

    uint32_t GetRace() const;
    uint32_t GetSex() const;
    uint32_t GetProfession() const;
    uint32_t GetLevel() const;
    uint8_t GetAppearance(uint32_t index) const;
    void CopyAppearance(uint8_t* appearanceData) const;
    const char16_t* GetName() const;
    bool IsMaxLevelMode() const { return (m_mode & 1) != 0; }
    void SetMaxLevelMode(bool on) { m_mode = on ? (m_mode | 1u) : (m_mode & ~1u); }

    // Each change of race, profession or sex picks a new preset look; race
    // and profession also a new level and new answers. The current value
    // changes nothing. False when the new look fails the appearance check
    // (logged, the change kept: the panels may change it again).
    bool SetRace(uint32_t race);
    bool SetProfession(uint32_t profession);
    bool SetSex(uint32_t sex);
    void SetAppearance(uint32_t index, uint8_t value);
    void SetLevel(uint32_t level);
    // The name the player typed: false (nothing kept) when it is empty or
    // longer than 19 characters; the panels say why.
    bool SetName(const char16_t* name);

    // ---- Biography ----
    const CcOption* GetAnswer(const CcQuestion* question) const;
    const CcOption* GetAnswerByQuestionName(const char16_t* name, const CcQuestion** question) const;
    const TArray<uint8_t>& GetAnswers() const;
    const TArray<uint32_t>& GetAnsweredQuestions() const;
    void SetAnswers(const TArray<uint8_t>& answers);
    void SetAnsweredQuestions(const TArray<uint32_t>& bits);
    void SetAnswer(const CcQuestion* question, const CcOption* option);
    const CcOption* RandomizeAnswer(const CcQuestion* question);
    // The position of the chosen option of the profession's (race's)
    // question, 0 without an answer.
    uint32_t ProfessionAnswerIndex() const;
    uint32_t RaceAnswerIndex() const;

    // ---- Looks and dyes ----
    // The appearance string of the creation, on the clipboard; false when
    // the clipboard cannot be written.
    bool CopyAppearanceString() const;
    // The same text (for the clipboard and tools).
    void FormatAppearanceString(TArray<char16_t>* text) const;
    const CcPreset* GetChosenPreset() const { return m_preset; }
    // A channel's colour id: the override, else the armour skin's default;
    // 0 without armour in the slot.
    uint32_t GetArmorColorId(uint32_t equipSlot, uint32_t colorSlot) const;
    // Sets a channel's colour; 0 stores the skin's default. False (nothing
    // stored) without armour in the slot or for an unknown colour id.
    bool SetArmorColor(uint32_t colorId, uint32_t equipSlot, uint32_t colorSlot);
    uint32_t GetArmorDyeChannelCount(uint32_t equipSlot) const;
    uint32_t GetColorOverride(uint32_t equipSlot, uint32_t colorSlot) const;

    // Checks the choices and sends the request; false (nothing sent) when
    // a check fails or the game connection does not take it.
    bool CreateCharacter();

    // ---- The preview ----
    // Builds or updates the preview and hands out its model; false (out
    // null) without a creation, a builder or a composite. Same race and
    // sex and the same low four flag bits only refresh the look and tint.
    bool BuildModel(void** out, uint32_t flags, bool forceNew, bool forceRebuild);
    // Releases the composite, its models and parts (Release does too).
    void ReleasePreview();
    // The eight armour parts' tokens in type order, empty ones included.
    void GetEquipTokens(TArray<uint64_t>* equipTokens) const;
    // The first armour part whose armour's type maps to the slot.
    const CcArmorPart* FindArmorPart(uint32_t equipSlot) const;
    const CcArmorPart& GetArmorPart(uint32_t armorType) const;
    // The item the profession question's (0) or race question's (1) answer
    // gives in the slot.
    const CcItem* GetBiographyItem(uint32_t question, uint32_t equipSlot) const;
    CcMaterial GetDyeMaterial(uint32_t channel, uint32_t equipSlot, bool ignoreOverride) const;
    void ApplySkinTint();

private:
    void RandomizeAllAnswers();
    void PickAppearancePreset();
    void ApplyAppearancePreset();
    void ResetLevel();
    bool Validate() const;
    void TellSex(uint32_t sex) const;
    const CcQuestionnaire* Questionnaire() const;
    uint32_t OptionIndex(const CcQuestion* question, const CcOption* option) const;
    bool Applies(uint32_t mask) const;

    struct Preview;
    void BuildEquipment(uint32_t flags);
    void BuildArmorPart(uint32_t equipSlot, CcArmorPart* parts, const CcItem* item, bool ignoreOverride) const;
    void BuildBackItem(const CcItem* item);
    void ReleaseEffects(CcArmorPart* part);

    CcData* m_data = nullptr;
    Preview* m_preview = nullptr;
    uint32_t m_colors[CHAR_EQUIP_SLOTS][CHAR_COLOR_SLOTS] = {};
    uint32_t m_mode = 0;
    const CcPreset* m_preset = nullptr;
};

CCharCreateContext* CharCreateContext();

// The appearance string: "appearanceV0='v0,...,v44' armorColorV0='c0,...,c239'".
void CharCreateFormatAppearance(const uint8_t* appearance, const uint32_t (*colors)[CHAR_COLOR_SLOTS],
                                TArray<char16_t>* text);
// Reads a preset text: the appearance values it carries (128 past its
// last), then the 240 colour ids. False (the outputs as far as read) when
// a part is missing, a value is not a number of 0 to 255 or the colours
// run out.
bool CharCreateParseAppearance(const char16_t* text, uint8_t* appearance, uint32_t (*colors)[CHAR_COLOR_SLOTS]);

}  // namespace CharCreate
