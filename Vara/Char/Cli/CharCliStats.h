#pragma once
// CCoreStats: what the game server says about a character's body and
// progress: the 45 appearance bytes, three sets of attributes, level and
// sidekick level, experience and bonus experience, three core floats and the
// profession. Every setter notifies only what changed since the last
// notification and hands the listeners the previous value; a server value
// that fails its check is logged and changes nothing.

#include <cstdint>

#include "Services/TagList/TagList.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliInvOwner.h"

namespace CharClient {

constexpr uint32_t CHAR_APPEARANCES = 45;
constexpr uint32_t CHAR_APPEARANCE_RACE = 27;
constexpr uint32_t CHAR_APPEARANCE_SCALE = 28;
constexpr uint32_t CHAR_APPEARANCE_SEX = 29;
constexpr uint32_t CHAR_APPEARANCE_SCALE_MAX = 15;
constexpr uint32_t CHAR_ATTRIBUTE_NONE = 0;
constexpr uint32_t CHAR_ATTRIBUTE_COUNT = 11;
constexpr uint32_t CHAR_MAX_LEVEL_MONSTER = 100;
constexpr uint32_t CHAR_EXPERIENCE_REASON_FULL = 19;

// Listeners of the core stats; the first argument is the owner character,
// and the getters give the new value during the call.
class ICoreStatsNotify {
public:
    virtual void OnAppearanceChanged(CCharacter*, const uint8_t* previous) { (void)previous; }
    virtual void OnAttributeValueChanged(CCharacter*, uint32_t attribute, uint32_t previous) {
        (void)attribute, (void)previous;
    }
    virtual void OnAttributeMaxChanged(CCharacter*, uint32_t attribute, uint32_t previous) {
        (void)attribute, (void)previous;
    }
    virtual void OnEarnedAttributeChanged(CCharacter*, uint32_t attribute, uint32_t previous) {
        (void)attribute, (void)previous;
    }
    virtual void OnLevelChanged(CCharacter*, uint32_t previous) { (void)previous; }
    virtual void OnEffectiveAttributeChanged(CCharacter*, uint32_t attribute, uint32_t previous) {
        (void)attribute, (void)previous;
    }
    virtual void OnSidekickLevelChanged(CCharacter*, uint32_t previous) { (void)previous; }
    virtual void OnExperienceChanged(CCharacter*, uint32_t previous, uint32_t bonusPart, uint32_t reason) {
        (void)previous, (void)bonusPart, (void)reason;
    }
    virtual void OnBonusExperienceChanged(CCharacter*, float previous) { (void)previous; }
    virtual void OnCoreStatsEvent9(CCharacter*, uint32_t attribute, uint32_t previous) {
        (void)attribute, (void)previous;
    }
    virtual void OnCoreFloatsChanged(CCharacter*, float previous0, float previous1, float previous2) {
        (void)previous0, (void)previous1, (void)previous2;
    }
    virtual void OnProfessionChanged(CCharacter*, uint32_t previous) { (void)previous; }
    virtual void OnCoreStatsUnreport(CCharacter*) {}

protected:
    ~ICoreStatsNotify() = default;
};

class CCoreStats final : private IInventoryNotify, private ITransformationMgrNotify {
public:
    // The sender takes the appearance requests (null: they are dropped).
    explicit CCoreStats(IComponentOwner* owner, IRequestSender* sender = nullptr);
    ~CCoreStats();
    CCoreStats(const CCoreStats&) = delete;
    CCoreStats& operator=(const CCoreStats&) = delete;

    const uint8_t* GetAppearanceData() const { return m_appearance; }
    uint32_t GetRace() const { return m_appearance[CHAR_APPEARANCE_RACE]; }
    float GetAppearanceScale() const;
    uint32_t GetSex() const { return m_appearance[CHAR_APPEARANCE_SEX]; }
    // Attributes 1 to 10; 0 and 11 or more answer 0.
    uint32_t GetAttributeValue(uint32_t attribute) const;
    uint32_t GetAttributeMax() const;
    uint32_t GetEarnedAttribute(uint32_t attribute) const;
    uint32_t GetEffectiveAttribute(uint32_t attribute) const;
    // The earned attribute above what the level gives (attributes 1 to 4
    // have a base by level, the others none).
    int32_t GetEarnedAttributeBonus(uint32_t attribute) const;
    uint32_t GetExperience() const { return m_experience; }
    // The highest level while a player's level override is active, unless raw.
    uint32_t GetLevel(bool raw = true) const;
    // The highest level for a player on a map of another than its default
    // mode or with the level override active.
    uint32_t GetLevelForMap() const;
    uint32_t GetSidekickLevel() const { return m_sidekickLevel; }
    uint32_t GetMaxLevel(bool) const { return 80; }
    bool IsAtMaxLevel(bool a, bool b) const { return GetMaxLevel(a) == GetLevel(b); }
    float GetBonusExperience() const { return m_bonusExperience; }
    float GetCoreFloat(uint32_t index) const { return index < 3 ? m_coreFloats[index] : 0.0f; }
    uint32_t GetProfession() const { return m_profession; }
    CCharacter* GetOwnerCharacter() const { return m_owner->GetOwnerCharacter(); }
    // The strength pair of a weapon (its content item record) for this
    // character at its sidekick level; {0, 0} for other items.
    const float* GetSidekickWeaponStrength(float (&out)[2], const void* itemRecord) const;
    // The race-and-sex token of the appearance; null (logged) when the
    // server's appearance names no race or sex that has one.
    const char* GetRaceSexToken() const;

    void RegisterNotify(ICoreStatsNotify* notify);
    void UnregisterNotify(ICoreStatsNotify* notify);

    // Uses an appearance kit with the new appearance (request 44), or a
    // random-appearance item, whose look the server rolls (request 45).
    void RequestAppearanceChange(const CInvItem* item, const uint8_t (&appearance)[CHAR_APPEARANCES]);
    void UseRandomAppearanceItem(const CInvItem* item);

    // ---- Setters of the server's messages; false: refused, nothing changed ----
    void SetAppearanceData(const uint8_t (&appearance)[CHAR_APPEARANCES]);
    bool SetAppearanceScale(uint32_t step);
    bool SetAttributeValue(uint32_t attribute, uint32_t value);
    bool SetEarnedAttribute(uint32_t attribute, uint32_t value);
    bool SetEffectiveAttribute(uint32_t attribute, uint32_t value);
    bool SetLevel(uint32_t level);
    bool SetSidekickLevel(uint32_t level);
    void SetProfession(uint32_t profession);
    void SetExperience(uint32_t experience, uint32_t bonusPart, uint32_t reason);
    bool SetBonusExperience(float bonusExperience);
    void SetCoreFloats(float f0, float f1, float f2);
    // Starts listening to the owner's inventory ("Core Stats") and reports
    // every attribute that changed; the character calls it when finalized.
    void RegisterInventory();
    bool IsInventoryRegistered() const { return m_registeredInventory != nullptr; }

private:
    template <class M, class... A>
    void Notify(M method, A&&... args) {
        // Nobody listening: the owner's character is not even asked for.
        if (!m_notifier.IsEmpty())
            m_notifier.Notify(method, GetOwnerCharacter(), args...);
    }
    bool CheckAttribute(uint32_t attribute, const char* what) const;
    bool CheckLevel(uint32_t level) const;
    void Reevaluate(bool values, bool maxima, bool effective);

    void OnItemEquipped(CCharacter*, uint32_t) override { Reevaluate(true, false, true); }
    void OnActiveOutfitChanged(CCharacter*, uint32_t) override { Reevaluate(true, false, true); }
    void OnActiveWeaponSetChanged(CCharacter*, uint32_t, uint32_t) override { Reevaluate(true, false, true); }
    void OnItemUnequipped(CCharacter*, CInvItem*, uint32_t) override { Reevaluate(true, false, true); }
    void OnInventoryDestroyed(CCharacter*) override;
    void OnTransformationChanged(ITransformationMgr* manager, const void* oldTransformationDef) override;
    void OnTransformationMgrDestroyed(ITransformationMgr* manager) override;

    IComponentOwner* m_owner;
    IRequestSender* m_sender;
    TTagList<ICoreStatsNotify> m_notifier;
    CInventory* m_registeredInventory = nullptr;
    ITransformationMgr* m_registeredTransformationMgr = nullptr;
    uint8_t m_appearance[CHAR_APPEARANCES] = {};
    uint32_t m_attributeValues[CHAR_ATTRIBUTE_COUNT] = {};
    uint32_t m_earnedAttributes[CHAR_ATTRIBUTE_COUNT] = {};
    uint32_t m_effectiveAttributes[CHAR_ATTRIBUTE_COUNT] = {};
    uint32_t m_level = 0;
    uint32_t m_sidekickLevel = 0;
    uint32_t m_experience = 0;
    float m_bonusExperience = 0.0f;
    float m_coreFloats[3] = {};
    uint32_t m_profession = 0;
    // The values last reported to the listeners.
    struct {
        uint8_t appearance[CHAR_APPEARANCES] = {};
        uint32_t attributeValues[CHAR_ATTRIBUTE_COUNT] = {};
        uint32_t attributeMax[CHAR_ATTRIBUTE_COUNT] = {};
        uint32_t earned[CHAR_ATTRIBUTE_COUNT] = {};
        uint32_t effective[CHAR_ATTRIBUTE_COUNT] = {};
        uint32_t level = 0;
        uint32_t sidekickLevel = 0;
        uint32_t experience = 0;
        float bonusExperience = 0.0f;
        float coreFloats[3] = {};
        uint32_t profession = 0;
    } m_notified;
};

// A character as the level restrictions see it, from its core stats; the
// account's best level is not known on the client.
class CCoreStatsLevelSubject final : public ICharLevelSubject {
public:
    CCoreStatsLevelSubject(bool isPlayer, const CCoreStats& stats) : m_isPlayer(isPlayer), m_stats(stats) {}
    bool IsPlayer() const override { return m_isPlayer; }
    uint32_t GetBaseLevel() const override { return m_stats.GetLevel(true); }
    uint32_t GetEffectiveLevel() const override { return m_stats.GetLevelForMap(); }
    uint32_t GetAccountHighestLevel() const override { return 0; }

private:
    bool m_isPlayer;
    const CCoreStats& m_stats;
};

// Whether the controlled character is below the level restriction (false
// without one, or before its core stats came).
bool CharClientControlledLevelRestricted(uint32_t restriction);

}  // namespace CharClient
