// A player's traits and specializations: what the server reported, what
// the hero panel may choose, and the requests of those choices.

#include "Vara/Char/Cli/CharCliBuild.h"

#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/CharEquipRules.h"
#include "Vara/Char/CharRankRules.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Char/Cli/CharCliRewardTrack.h"
#include "Vara/Char/Cli/CharCliRules.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Content/ContentValue.h"

namespace BS = CharBuildSchema;
namespace RT = CharRewardTrackSchema;

namespace CharClient {

namespace {

// Whether the record's slot list (slot, count) names the target.
bool ListNames(const void* record, uint32_t slotOffset, uint32_t countOffset, const void* target) {
    // List elements are 4 bytes apart, each a reference at offset 0. The record it leads to is
    // compared by address, so the target must be the content record itself, not a copy; an empty
    // list gives false.
    for (uint32_t i = 0, count = ProgressContentCount(record, countOffset); i < count; ++i) {
        const void* slot = ProgressContentElement(record, slotOffset, i, 4);
        if (slot && ProgressContentSlot(slot, 0) == target)
            return true;
    }
    return false;
}

// Null while the player owns no character or that character has no core stats. The player itself
// is dereferenced unchecked, so callers must pass a real one.
CCoreStats* OwnedStats(const CPlayer* player) {
    const CCharacter* character = player->GetCharOwned();
    return character ? character->GetCoreStats() : nullptr;
}

// The owned character's skill bar shows skills the build decides.
void RefreshOwnedSkillbar(const CPlayer* player) {
    const CCharacter* character = player->GetCharOwned();
    if (CSkillbar* bar = character ? character->GetSkillbar() : nullptr)
        bar->RebuildSlotSkills();
}

// Read from the configuration at each call, so a changed setting takes effect the next time a
// trait is noted.
const void* WatchedTrait() {
    const ContentValueCell* cell = ContentConfigGetValue(CHAR_TRAIT_CONFIG_WATCHED);
    return cell ? ContentValueGetRecord(*cell, BS::CONTENT_TYPE_TRAIT) : nullptr;
}

}  // namespace

// The number under which a trait is known in the unlocked set and in request 160; it is not the
// content id that request 151 sends.
uint32_t TraitDefGetBitIndex(const void* trait) { return ProgressContentU32(trait, BS::TRAIT_BIT_INDEX); }
// Tiers count from 1, while trait slots count from 0: CanChooseMajorTrait pairs tier 1 with trait
// slot 0.
uint32_t TraitDefGetTier(const void* trait) { return ProgressContentU32(trait, BS::TRAIT_TIER); }

// The profession number is held below PROFESSION_TYPES before the context is asked. Null means
// that stats, context or a valid profession is lacking, and callers treat that as "not possible
// now".
const void* CharBuildProfessionOf(const CPlayer* player) {
    const CCoreStats* stats = OwnedStats(player);
    CContext* context = CharClientContext();
    return stats && context && stats->GetProfession() < CContext::PROFESSION_TYPES
               ? context->GetProfessionDef(stats->GetProfession())
               : nullptr;
}

// One available track of the profession is enough. Unlike CharBuildProfessionOf this takes a null
// player: no tracks are found then, and the profession is not looked up.
bool CharBuildTrainingAvailable(const CPlayer* player) {
    const CRewardTrackMgr* tracks = player ? player->GetRewardTrackMgr() : nullptr;
    const void* profession = tracks ? CharBuildProfessionOf(player) : nullptr;
    if (!profession)
        return false;
    for (uint32_t i = 0, count = ProgressContentCount(profession, BS::PROF_TRACK_COUNT); i < count; ++i)
        if (const void* element = ProgressContentElement(profession, BS::PROF_TRACKS, i, 4))
            if (tracks->IsAvailable(ProgressContentSlot(element, 0, RT::RECORD_BYTES)))
                return true;
    return false;
}

// ---- Traits ----

CTraitMgr::~CTraitMgr() {
    // Clear tells the listeners while the lists still exist; after that the manager takes itself
    // off the core stats, which would otherwise keep a pointer to a destroyed listener.
    Clear();
    RegisterCoreStats(nullptr);
}

// Gives the first matching index or -1, so callers must test for a negative result before using it
// as an index.
int CTraitMgr::Find(const TArray<const void*>& list, const void* trait) {
    for (unsigned i = 0; i < list.Count(); ++i) {
        if (list[i] == trait)
            return static_cast<int>(i);
    }
    return -1;
}

bool CTraitMgr::IsLevelReached(uint32_t level) const {
    // Without registered core stats no level counts as reached, not even on a map outside the
    // default mode, where otherwise each level does.
    if (!m_coreStats)
        return false;
    return CharWorld().IsCurrentMapNonDefaultMode() || m_coreStats->GetLevel() >= level;
}

uint32_t CTraitMgr::GetLevel() const {
    const CCoreStats* stats = OwnedStats(m_player);
    return stats ? stats->GetLevel() : 0;
}

// An unknown line and a position past the line's end both give null, the same as a position that
// holds no trait.
const void* CTraitMgr::GetLineTrait(uint32_t lineId, uint32_t position) const {
    for (const Line& line : m_lines) {
        if (line.id == lineId)
            return position < line.traits.Count() ? line.traits[position] : nullptr;
    }
    return nullptr;
}

uint32_t CTraitMgr::GetLinePoints(uint32_t lineId) const {
    for (const Line& line : m_lines) {
        if (line.id == lineId)
            return line.points;
    }
    return 0;
}

// The sum is 64 bits wide so that many lines cannot wrap it, and the result stops at 0. With 35
// points spent, a total of 40 leaves 5 and a total of 30 leaves 0; level 0 has a total of 0.
uint32_t CTraitMgr::GetUnspentPointsAt(uint32_t level) const {
    uint64_t spent = 0;
    for (const Line& line : m_lines)
        spent += line.points;
    const uint32_t total = level ? ConstCharTraitPointsAtLevel(level) : 0;
    return spent < total ? total - static_cast<uint32_t>(spent) : 0;
}

// A player with everything unlocked is spared the unlock test but not the level test, which comes
// first.
bool CTraitMgr::CanUseTrait(const void* trait) const {
    if (!trait || GetLevel() < ProgressContentU32(trait, ContentSchema::TRAIT_UNLOCK_LEVEL))
        return false;
    return m_player->IsUnlockAll() || IsTraitUnlocked(trait);
}

void CTraitMgr::RefreshSkillbar() const { RefreshOwnedSkillbar(m_player); }

// The flag is set and stays: neither RemoveEquipped nor Clear takes it back. The test of watched
// keeps a null trait from matching when no trait is configured.
void CTraitMgr::NoteWatchedTrait(const void* trait) {
    const void* watched = WatchedTrait();
    if (watched && trait == watched)
        m_flags |= FLAG_WATCHED_TRAIT;
}

// Null and repeated registrations are ignored, so a listener is not told twice of one change.
void CTraitMgr::RegisterNotify(ITraitMgrNotify* notify) {
    if (notify && !m_notifier.IsRegistered(notify))
        m_notifier.Add(notify);
}

// The manager listens to one set of stats at a time: it leaves the old one before joining the new,
// and null only detaches. The early return keeps it from registering twice with the same stats.
void CTraitMgr::RegisterCoreStats(CCoreStats* stats) {
    if (stats == m_coreStats)
        return;
    if (m_coreStats)
        m_coreStats->UnregisterNotify(this);
    m_coreStats = stats;
    if (stats)
        stats->RegisterNotify(this);
}

// Listeners hear of a level change only if it changes the total of trait points. They are handed
// the unspent points of the previous level and can read the present ones from the manager.
void CTraitMgr::OnLevelChanged(CCharacter*, uint32_t previous) {
    const uint32_t level = GetLevel();
    const uint32_t before = previous ? ConstCharTraitPointsAtLevel(previous) : 0;
    const uint32_t now = level ? ConstCharTraitPointsAtLevel(level) : 0;
    if (before != now)
        Notify(&ITraitMgrNotify::OnUnspentPointsChanged, GetUnspentPointsAt(previous));
}

bool CTraitMgr::RequestLineTrait(uint32_t majorTraitIndex, const void* trait) {
    if (!trait)
        return CharRequestRefuse(160, "traitDef");
    // The message carries the index in one byte, so it is tested before the cast: 256 would
    // otherwise go out as 0.
    if (majorTraitIndex > UINT8_MAX)
        return CharRequestRefuse(160, "message.majorTraitIndex == majorTraitIndex");
    return CharRequestSend(CharMsgCli160{160, TraitDefGetBitIndex(trait), static_cast<uint8_t>(majorTraitIndex)});
}

bool CTraitMgr::RequestLinePoints(uint32_t lineId, uint32_t points) {
    // Both values travel as single bytes; a larger one is refused rather than cut down to another
    // line or another number of points.
    if (lineId > UINT8_MAX || points > UINT8_MAX)
        return CharRequestRefuse(161, "line id and points within a byte");
    return CharRequestSend(CharMsgCli161{161, static_cast<uint8_t>(lineId), static_cast<uint8_t>(points)});
}

bool CTraitMgr::RequestTraitCommand162() { return CharRequestSend(CharMsgCli162{162}); }

namespace {

// The owned character as the trait-guide rule asks it: the item constants,
// the account flag that keeps guides to learned traits, the item rules at
// the character's level, profession, race and sex, and its trait unlocks.
class CTraitGuideOwner final : public ICharTraitGuideOwner {
public:
    // Holds references only, so it must not outlive the character or the trait manager;
    // UseTraitGuide makes one for the length of a single rule call.
    CTraitGuideOwner(const CCharacter& character, const CTraitMgr& traits) : m_character(character), m_traits(traits) {}
    bool ItemTestPasses(const void* item) const override { return CharRuleContexts().ItemConstantsAccept(item); }
    bool AccountConfigFlag47() const override { return CharWorld().AccountConfigFlag(CHAR_ACCOUNT_FLAG_KEEP_LEARNED_GUIDES); }
    bool GetItemRuleFailures(const void* item, uint32_t* fail) const override {
        // The return value tells whether the rules could be asked at all, not whether the item
        // passed: the failures are in *fail. Without core stats *fail is left as it was.
        const CCoreStats* stats = m_character.GetCoreStats();
        if (!stats)
            return false;
        *fail = 0;
        ConstCharItemUsable(item, nullptr, stats->GetLevel(), stats->GetProfession(), {stats->GetRace(), stats->GetSex()},
                            fail);
        return true;
    }
    bool IsTraitUnlocked(const void* trait) const override { return m_traits.IsTraitUnlocked(trait); }

private:
    const CCharacter& m_character;
    const CTraitMgr& m_traits;
};

}  // namespace

// Tests run from the cheap and local to the content: the guide must lie in the owned character's
// inventory, be a guide by definition and by record, name a trait, and satisfy the shared guide
// rule. Nothing is sent until all of them pass.
bool CTraitMgr::UseTraitGuide(CInvItem* guide) {
    const CCharacter* character = m_player->GetCharOwned();
    CInventory* inventory = character ? character->GetInventory() : nullptr;
    if (!guide || !inventory || !inventory->ContainsItem(guide))
        return CharRequestRefuse(163, "traitBook");
    if (guide->GetDef()->itemType != CHAR_ITEM_TYPE_TRAIT_GUIDE)
        return CharRequestRefuse(163, "traitBook->GetDef()->GetItemType() == Content::ITEM_TYPE_TRAIT_GUIDE");
    // The guide's record names its trait in content: a guide without one
    // teaches nothing. Its record must be a guide too, or the rule would
    // judge another item.
    const void* record = guide->GetDef()->record;
    DATA_CHECK(ProgressContentU32(record, ContentSchema::ITEM_TYPE) == CHAR_ITEM_TYPE_TRAIT_GUIDE, false,
               "trait guide %u: its record is of item type %u", guide->GetDef()->id,
               ProgressContentU32(record, ContentSchema::ITEM_TYPE));
    const void* trait = ProgressContentSlot(record, ContentSchema::ITEM_TYPE_DATA, BS::TRAIT_BYTES);
    DATA_CHECK(trait, false, "trait guide %u: %s", guide->GetDef()->id, "traitDef");
    bool alreadyUnlocked = false;
    if (!ConstCharTraitGuideUsable(record, CTraitGuideOwner(*character, *this), &alreadyUnlocked))
        return false;
    // Two requests go out for one guide: the ordinary use of the item through the inventory, then
    // message 163 with the item's id.
    inventory->RequestUseItem(guide);
    CharRequestSend(CharMsgCli163{163, guide->GetId()});
    // True says that the tests passed; it does not depend on what either send answered.
    return true;
}

// Finds the line or adds it with 0 points, so a caller always gets one. The reference points into
// m_lines and must be fetched again after anything that may change that array, a listener call
// included.
CTraitMgr::Line& CTraitMgr::LineFor(uint32_t lineId) {
    for (Line& line : m_lines) {
        if (line.id == lineId)
            return line;
    }
    Line& line = m_lines.New();
    line.id = lineId;
    line.points = 0;
    return line;
}

// Like the other setters that return text, this gives null on success and otherwise the condition
// that failed, with nothing changed. List and masks are up to date before the skill bar and the
// listeners look at them.
const char* CTraitMgr::AddActive(const void* trait) {
    if (IsTraitActive(trait))
        return "!IsTraitActive(traitDef)";
    m_active.Add(trait);
    ConstCharTraitAddProficiencies(trait, &m_maskMainhand, &m_maskOffhand);
    RefreshSkillbar();
    Notify(&ITraitMgrNotify::OnTraitActivated, trait);
    return nullptr;
}

const char* CTraitMgr::RemoveActive(const void* trait) {
    const int index = Find(m_active, trait);
    if (index < 0)
        return "IsTraitActive(traitDef)";
    // The last entry fills the gap, so the order of active traits is not kept: removing B from A,
    // B, C, D leaves A, D, C. Nothing may rely on positions in this list.
    m_active[static_cast<unsigned>(index)] = m_active.Top();
    m_active.Pop();
    ConstCharTraitRemoveProficiencies(trait, &m_maskMainhand, &m_maskOffhand);
    Notify(&ITraitMgrNotify::OnTraitDeactivated, trait);
    return nullptr;
}

// A trait can be in the list once only, which is what lets RemoveEquipped take out a single entry
// and be done.
const char* CTraitMgr::AddEquipped(const void* trait) {
    if (IsTraitEquipped(trait))
        return "!IsTraitEquipped(traitDef)";
    m_equipped.Add(trait);
    NoteWatchedTrait(trait);
    Notify(&ITraitMgrNotify::OnTraitEquipped, trait);
    return nullptr;
}

const char* CTraitMgr::RemoveEquipped(const void* trait) {
    const int index = Find(m_equipped, trait);
    if (index < 0)
        return "IsTraitEquipped(traitDef)";
    m_equipped.RemoveAt(static_cast<unsigned>(index));  // the order stays
    Notify(&ITraitMgrNotify::OnTraitUnequipped, trait);
    return nullptr;
}

void CTraitMgr::Unlock(const void* trait) {
    // Listeners are told even if the bit was already set; the trait they get sets this apart from
    // SetUnlocked, which passes null.
    m_unlocked.Set(TraitDefGetBitIndex(trait));
    Notify(&ITraitMgrNotify::OnUnlockedTraitsChanged, trait);
}

void CTraitMgr::SetUnlocked(const uint32_t* words, unsigned count) {
    // The words replace the whole set, so a trait whose bit is missing from them is locked again.
    m_unlocked.ClearAll();
    for (unsigned w = 0; w < count; ++w) {
        for (unsigned bit = 0; bit < 32; ++bit) {
            // Bits are numbered from the lowest of each word: bit 3 of word 1 is trait bit index
            // 35.
            if (words[w] >> bit & 1)
                m_unlocked.Set(w * 32 + bit);
        }
    }
    // Null stands for "any trait may have changed", so listeners must not take the pointer for
    // granted.
    Notify(&ITraitMgrNotify::OnUnlockedTraitsChanged, static_cast<const void*>(nullptr));
}

void CTraitMgr::SetLineTraits(uint32_t lineId, const void* const* traits, unsigned count) {
    Line& line = LineFor(lineId);
    // A copy, because the reference to the line may no longer hold once a listener has run.
    const uint32_t id = line.id;
    // A shorter list is cut first and each lost position reported: going from 5 traits to 3
    // reports positions 3 and 4. The old count has to be saved before SetCount changes it.
    if (count < line.traits.Count()) {
        const unsigned before = line.traits.Count();
        line.traits.SetCount(count);
        for (unsigned position = count; position < before; ++position)
            Notify(&ITraitMgrNotify::OnLineTraitChanged, id, position);
    }
    for (unsigned position = 0; position < count; ++position) {
        Line& current = LineFor(id);  // a listener may have changed the lines
        // New positions start as null, so a null trait there causes no notification. It is a loop
        // because a listener may have shortened the line by more than one position.
        while (current.traits.Count() <= position)
            current.traits.Add(nullptr);
        // Only real changes are reported. From A, B to A, C, D, position 0 stays silent while 1
        // and 2 are reported. The trait is stored before the call, and the reference is not used
        // after it.
        if (current.traits[position] != traits[position]) {
            current.traits[position] = traits[position];
            Notify(&ITraitMgrNotify::OnLineTraitChanged, id, position);
        }
    }
}

const char* CTraitMgr::SetAll(const void* const* active, unsigned activeCount, const void* const* equipped,
                              unsigned equippedCount, const uint8_t* linePoints, unsigned lineCount) {
    // Both tests come before the first change, so a refused call leaves the old build whole. The
    // points array has no line ids: entry i belongs to the profession's line i, which is why the
    // counts must agree.
    const void* profession = CharBuildProfessionOf(m_player);
    if (!profession)
        return "professionDef";
    const uint32_t lines = ProgressContentCount(profession, BS::PROF_LINE_COUNT);
    if (lines != lineCount)
        return "professionDef->GetTraitLineCount() == lineCount";
    // The two lists are replaced without a notification for each trait; AddActive and AddEquipped
    // are the ones that report single traits.
    m_active.Assign(active, activeCount);
    m_equipped.Assign(equipped, equippedCount);
    for (unsigned i = 0; i < activeCount; ++i)
        NoteWatchedTrait(active[i]);
    // The masks follow the new active list as a whole: what its traits
    // give, without the proficiencies every character starts with.
    m_maskMainhand = m_maskOffhand = 0;
    for (unsigned i = 0; i < activeCount; ++i)
        ConstCharTraitAddProficiencies(active[i], &m_maskMainhand, &m_maskOffhand);
    for (uint32_t i = 0; i < lines; ++i) {
        const uint32_t lineId = ProgressContentU32(ProgressContentElement(profession, BS::PROF_LINES, i, 4), 0);
        Line& line = LineFor(lineId);
        if (line.points == linePoints[i])
            continue;
        // Taken before the line changes, since listeners are given the former value. With a total
        // of 20 and one line going from 5 to 8 points, they receive 15 and find 12 in the manager.
        const uint32_t unspent = GetUnspentPoints();
        line.points = linePoints[i];
        Notify(&ITraitMgrNotify::OnLinePointsChanged, lineId);
        Notify(&ITraitMgrNotify::OnUnspentPointsChanged, unspent);
    }
    return nullptr;
}

void CTraitMgr::Clear() {
    // Listeners are told first, while the lists can still be read, and must take themselves off
    // during this call: the assertion after it expects none to be left. The unlocked set and the
    // core stats registration are not touched here.
    Notify(&ITraitMgrNotify::OnTraitMgrCleared);
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
    m_active.Clear();
    m_equipped.Clear();
    m_lines.Free();
    m_maskMainhand = m_maskOffhand = 0;
}

// ---- Specializations ----
//
// A request answers its test: the game connection may still drop what it
// sends, which the sender logs.

const void* CSpecializationMgr::GetMajorTrait(uint32_t slot, uint32_t traitSlot) const {
    // Null means either an index out of range or an empty trait slot.
    return slot < CHAR_SPECIALIZATION_SLOTS && traitSlot < CHAR_SPECIALIZATION_MAJOR_TRAIT_SLOTS ? m_traits[slot][traitSlot]
                                                                                                 : nullptr;
}

bool CSpecializationMgr::IsChosen(const void* specialization) const {
    for (const void* chosen : m_specs) {
        // Empty slots hold null, so a null argument has to be kept from matching them.
        if (specialization && chosen == specialization)
            return true;
    }
    return false;
}

// The answer is 0 also while the player controls no character, even if the track itself has
// points.
uint32_t CSpecializationMgr::GetTrackPoints(const void* specialization) const {
    const CRewardTrackMgr* tracks = m_player->GetRewardTrackMgr();
    const void* track = ProgressContentSlot(specialization, BS::SPECIALIZATION_TRACK, RT::RECORD_BYTES);
    if (!tracks || !track || !m_player->GetCharControlled())
        return 0;
    return tracks->GetTrackPoints(track);
}

void CSpecializationMgr::RegisterNotify(ISpecializationMgrNotify* notify) {
    if (notify && !m_notifier.IsRegistered(notify))
        m_notifier.Add(notify);
}

// The build is locked while the character is in its locked state.
bool CSpecializationMgr::IsLocked() const {
    // Either the character's flag or the world's lock is enough. Without an owned character the
    // world's lock alone decides.
    const CCharacter* character = m_player->GetCharOwned();
    return (character && (character->GetFlags() & CCharacter::FLAG_STATE_20)) || CharWorld().IsPvpBuildLocked();
}

void CSpecializationMgr::RefreshSkillbar() const { RefreshOwnedSkillbar(m_player); }

// All of the listed progress records must be complete; one that the player has no progress for
// counts as unmet. An empty list is met.
bool CSpecializationMgr::PrereqsMet(const void* specialization) const {
    for (uint32_t i = 0, count = ProgressContentCount(specialization, BS::SPECIALIZATION_PREREQ_COUNT); i < count; ++i) {
        const void* slot = ProgressContentElement(specialization, BS::SPECIALIZATION_PREREQS, i, 4);
        const CProgress* progress = slot ? m_player->GetProgressMgr().FindByDef(ProgressContentSlot(slot, 0)) : nullptr;
        if (!progress || !progress->IsComplete())
            return false;
    }
    return true;
}

// The elite specialization is found through the track in the unlock slot: the profession's elite
// entry that uses that same track is the answer, whether or not it is chosen in a slot.
const void* CSpecializationMgr::GetEliteSpecialization() const {
    const CRewardTrackMgr* tracks = m_player->GetRewardTrackMgr();
    const void* track = tracks ? tracks->GetSlotTrack(ELITE_UNLOCK_TRACK_SLOT) : nullptr;
    const void* profession = CharBuildProfessionOf(m_player);
    if (!track || !profession)
        return nullptr;
    // Runs from the last entry to the first, so the later of two matches wins. The test comes
    // before the decrement: a count of 3 visits 2, 1, 0, and a count of 0 visits nothing.
    for (uint32_t i = ProgressContentCount(profession, BS::PROF_SPECIALIZATION_COUNT); i-- > 0;) {
        const void* slot = ProgressContentElement(profession, BS::PROF_SPECIALIZATIONS, i, 4);
        const void* specialization = slot ? ProgressContentSlot(slot, 0) : nullptr;
        if (specialization && (ProgressContentU32(specialization, BS::SPECIALIZATION_FLAGS) & BS::SPECIALIZATION_FLAG_ELITE) &&
            ProgressContentSlot(specialization, BS::SPECIALIZATION_TRACK, RT::RECORD_BYTES) == track)
            return specialization;
    }
    return nullptr;
}

bool CSpecializationMgr::InProfession(const void* specialization) const {
    const void* profession = CharBuildProfessionOf(m_player);
    return profession && ListNames(profession, BS::PROF_SPECIALIZATIONS, BS::PROF_SPECIALIZATION_COUNT, specialization);
}

bool CSpecializationMgr::CanChooseMajorTrait(const void* trait, uint32_t slot, uint32_t traitSlot) const {
    if (slot >= CHAR_SPECIALIZATION_SLOTS || traitSlot >= CHAR_SPECIALIZATION_MAJOR_TRAIT_SLOTS || IsLocked())
        return false;
    const void* specialization = m_specs[slot];
    // A trait slot is usable only under a chosen specialization. What is already there is refused,
    // so clearing an empty trait slot is refused as well.
    if (!specialization || m_traits[slot][traitSlot] == trait)
        return false;
    if (!trait)
        return true;  // clearing the slot
    // Trait slot 0 takes tier 1, trait slot 1 tier 2, and so on. The trait must also be unlocked
    // and belong to the specialization in this very slot.
    return TraitDefGetTier(trait) == traitSlot + 1 && m_player->GetTraitMgr().IsTraitUnlocked(trait) &&
           ListNames(specialization, BS::SPECIALIZATION_TRAITS, BS::SPECIALIZATION_TRAIT_COUNT, trait);
}

bool CSpecializationMgr::CanChooseSpecialization(const void* specialization, uint32_t slot) const {
    if (slot >= CHAR_SPECIALIZATION_SLOTS || IsLocked() || !m_player->GetCharControlled())
        return false;
    // An unchanged choice is refused, null on an empty slot included. The null accepted further
    // down therefore always clears a filled slot, and needs neither level nor track.
    if (m_specs[slot] == specialization)
        return false;
    if (!specialization)
        return true;
    const bool elite = ProgressContentU32(specialization, BS::SPECIALIZATION_FLAGS) & BS::SPECIALIZATION_FLAG_ELITE;
    // Outside the default game mode every specialization's track is open,
    // and so is every core specialization's for a player with everything
    // unlocked; an elite one still needs its track.
    if (!CharWorld().IsCurrentMapNonDefaultMode() && (!m_player->IsUnlockAll() || elite)) {
        // A track with 0 points counts as not opened; a specialization that names no track has
        // nothing to fail here.
        if (const void* track = ProgressContentSlot(specialization, BS::SPECIALIZATION_TRACK, RT::RECORD_BYTES)) {
            const CRewardTrackMgr* tracks = m_player->GetRewardTrackMgr();
            if (!tracks || !tracks->GetTrackPoints(track))
                return false;
        }
    }
    const CCoreStats* stats = OwnedStats(m_player);
    const void* profession = CharBuildProfessionOf(m_player);
    if (!stats || !profession)
        return false;
    const uint32_t level = stats->GetLevel();
    if (level < ProgressContentU32(specialization, BS::SPECIALIZATION_MIN_LEVEL))
        return false;
    // An elite specialization fits the elite slot alone, and needs the profession's elite level
    // besides its own minimum. A core one is not kept out of the elite slot.
    if (elite && (slot != CHAR_SPECIALIZATION_ELITE_SLOT || level < ProgressContentU32(profession, BS::PROF_ELITE_LEVEL)))
        return false;
    // The required levels lie one after another, 4 bytes each, so slot 2 reads at PROF_SLOT_LEVELS
    // + 8.
    if (level < ProgressContentU32(profession, BS::PROF_SLOT_LEVELS + 4 * slot))
        return false;
    return PrereqsMet(specialization) && InProfession(specialization);
}

bool CSpecializationMgr::CanUnlock(const void* specialization) const {
    // Null passes without further tests, which lets RequestUnlockIfAllowed send message 152 with
    // id 0.
    if (!specialization)
        return true;
    const CCoreStats* stats = OwnedStats(m_player);
    if (!m_player->GetCharControlled() || !stats || stats->GetLevel() < ProgressContentU32(specialization, BS::SPECIALIZATION_MIN_LEVEL))
        return false;
    const CRewardTrackMgr* tracks = m_player->GetRewardTrackMgr();
    const void* track = ProgressContentSlot(specialization, BS::SPECIALIZATION_TRACK, RT::RECORD_BYTES);
    // Here the track must exist and be available, whereas CanChooseSpecialization asks for points
    // already earned on it.
    return PrereqsMet(specialization) && tracks && track && tracks->IsAvailable(track) && InProfession(specialization);
}

bool CSpecializationMgr::RequestMajorTrait(const void* trait, uint32_t slot, uint32_t traitSlot) {
    if (!CanChooseMajorTrait(trait, slot, traitSlot))
        return false;
    // A null trait goes out as id 0, the request to clear the slot. The slots are cast to bytes
    // only after the test above has bounded them.
    CharRequestSend(CharMsgCli151{151, trait ? ProgressContentId(trait) : 0, static_cast<uint8_t>(slot),
                                  static_cast<uint8_t>(traitSlot)});
    return true;
}

bool CSpecializationMgr::RequestSpecialization(const void* specialization, uint32_t slot) {
    if (!CanChooseSpecialization(specialization, slot))
        return false;
    // As with major traits, id 0 stands for no specialization and so empties the slot.
    CharRequestSend(CharMsgCli150{150, specialization ? ProgressContentId(specialization) : 0, static_cast<uint8_t>(slot)});
    return true;
}

// Empty slots are tried before filled ones, so a choice is replaced only if no empty slot will do.
// With A in slot 0 and slot 1 empty, a new one is tried in slot 1 first. It stops at the first
// slot whose tests pass, so at most one request is sent.
bool CSpecializationMgr::RequestAnySlot(const void* specialization) {
    for (uint32_t slot = 0; slot < CHAR_SPECIALIZATION_SLOTS; ++slot) {
        if (!m_specs[slot] && RequestSpecialization(specialization, slot))
            return true;
    }
    // For null the first pass finds nothing, as empty slots refuse it; this pass then clears the
    // first filled slot that may be changed.
    for (uint32_t slot = 0; slot < CHAR_SPECIALIZATION_SLOTS; ++slot) {
        if (RequestSpecialization(specialization, slot))
            return true;
    }
    return false;
}

bool CSpecializationMgr::RequestUnlockIfAllowed(const void* specialization) {
    if (!CanUnlock(specialization))
        return false;
    CharRequestSend(CharMsgCli152{152, specialization ? ProgressContentId(specialization) : 0});
    return true;
}

// Counts the leading tiers whose threshold the points reach and stops at the first one they miss.
// With thresholds 10, 20 and 40, 25 points give 2 tiers, and so do exactly 20. The slot is not
// checked, so callers must keep it in range.
uint32_t CSpecializationMgr::CountTiers(uint32_t slot) const {
    const void* specialization = m_specs[slot];
    const void* track = ProgressContentSlot(specialization, BS::SPECIALIZATION_TRACK, RT::RECORD_BYTES);
    const CRewardTrackMgr* tracks = m_player->GetRewardTrackMgr();
    if (!specialization || !track || !tracks || !m_player->GetCharControlled())
        return 0;
    const uint32_t points = tracks->GetTrackPoints(track);
    uint32_t tiers = 0;
    for (uint32_t count = ProgressContentCount(track, RT::TIER_COUNT); tiers < count; ++tiers) {
        const void* tier = ProgressContentElement(track, RT::TIERS, tiers, RT::TIER_BYTES);
        if (!tier || ProgressContentU32(tier, RT::TIER_THRESHOLD) > points)
            break;
    }
    return tiers;
}

// Compares a fresh count with the one stored in m_tiers, so progress within a tier stays silent.
// The new count is stored before listeners run, and they receive the old one.
void CSpecializationMgr::OnTrackProgress(const void* track) {
    for (uint32_t slot = 0; slot < CHAR_SPECIALIZATION_SLOTS; ++slot) {
        if (!m_specs[slot] || ProgressContentSlot(m_specs[slot], BS::SPECIALIZATION_TRACK, RT::RECORD_BYTES) != track)
            continue;
        const uint32_t previous = m_tiers[slot];
        m_tiers[slot] = CountTiers(slot);
        if (m_tiers[slot] != previous)
            Notify(&ISpecializationMgrNotify::OnUnlockedTiersChanged, slot, previous);
    }
}

void CSpecializationMgr::OnTrackProgressRecord(const void* progressDef) {
    if (!progressDef)
        return;
    // Tracks already passed on, one entry per slot. OnTrackProgress visits all slots by itself, so
    // a track shared by two slots needs only one call.
    const void* done[CHAR_SPECIALIZATION_SLOTS] = {};
    for (uint32_t slot = 0; slot < CHAR_SPECIALIZATION_SLOTS; ++slot) {
        const void* track = ProgressContentSlot(m_specs[slot], BS::SPECIALIZATION_TRACK, RT::RECORD_BYTES);
        if (!track || ProgressContentSlot(track, RT::PROGRESS) != progressDef)
            continue;
        bool seen = false;
        // Must run before the track is entered below, or the track would find itself and never be
        // passed on.
        for (const void* other : done)
            seen = seen || other == track;
        done[slot] = track;
        if (!seen)
            OnTrackProgress(track);
    }
}

const char* CSpecializationMgr::SetSpecialization(uint32_t slot, const void* specialization) {
    if (slot >= CHAR_SPECIALIZATION_SLOTS)
        return "slot < CHAR_SPECIALIZATION_SLOTS";
    const void* previous = m_specs[slot];
    m_specs[slot] = specialization;
    // The old traits belong to the old specialization. They are dropped without
    // OnMajorTraitChanged, so a listener has to read OnSpecializationChanged as emptying the trait
    // slots too.
    for (const void*& trait : m_traits[slot])
        trait = nullptr;
    // CountTiers reads the slot's specialization, so the new one must already be stored.
    m_tiers[slot] = CountTiers(slot);
    Notify(&ISpecializationMgrNotify::OnSpecializationChanged, slot, previous);
    RefreshSkillbar();
    return nullptr;
}

const char* CSpecializationMgr::SetMajorTrait(uint32_t slot, uint32_t traitSlot, const void* trait) {
    if (slot >= CHAR_SPECIALIZATION_SLOTS || traitSlot >= CHAR_SPECIALIZATION_MAJOR_TRAIT_SLOTS)
        return "specSlot < CHAR_SPECIALIZATION_SLOTS && traitSlot < CHAR_SPECIALIZATION_MAJOR_TRAIT_SLOTS";
    // The new trait is in place before listeners run; the old one reaches them only as an
    // argument.
    const void* previous = std::exchange(m_traits[slot][traitSlot], trait);
    Notify(&ISpecializationMgrNotify::OnMajorTraitChanged, slot, traitSlot, previous);
    return nullptr;
}

void CSpecializationMgr::SetAll(
    const void* const (&specializations)[CHAR_SPECIALIZATION_SLOTS],
    const void* const (&traits)[CHAR_SPECIALIZATION_SLOTS * CHAR_SPECIALIZATION_MAJOR_TRAIT_SLOTS]) {
    // All specializations go in before the first trait, so a listener told of a trait finds the
    // final specialization in each slot. Slots that stay the same are not reported.
    for (uint32_t slot = 0; slot < CHAR_SPECIALIZATION_SLOTS; ++slot) {
        if (m_specs[slot] == specializations[slot])
            continue;
        const void* previous = std::exchange(m_specs[slot], specializations[slot]);
        Notify(&ISpecializationMgrNotify::OnSpecializationChanged, slot, previous);
        m_tiers[slot] = CountTiers(slot);
    }
    for (uint32_t slot = 0; slot < CHAR_SPECIALIZATION_SLOTS; ++slot) {
        for (uint32_t t = 0; t < CHAR_SPECIALIZATION_MAJOR_TRAIT_SLOTS; ++t) {
            // The traits come as one flat list, slot by slot: with three trait slots each, trait
            // slot 2 of slot 1 is entry 5.
            const void* trait = traits[slot * CHAR_SPECIALIZATION_MAJOR_TRAIT_SLOTS + t];
            if (m_traits[slot][t] == trait)
                continue;
            const void* previous = std::exchange(m_traits[slot][t], trait);
            Notify(&ISpecializationMgrNotify::OnMajorTraitChanged, slot, t, previous);
        }
    }
    // Once, after both passes, so the bar is rebuilt from the complete build and not from a
    // half-changed one.
    RefreshSkillbar();
}

const char* CSpecializationMgr::SwapSlots(uint32_t a, uint32_t b) {
    if (a == b || a >= CHAR_SPECIALIZATION_SLOTS || b >= CHAR_SPECIALIZATION_SLOTS)
        return "specSlotOne != specSlotTwo, both below CHAR_SPECIALIZATION_SLOTS";
    // Specialization, tier count and the whole row of traits move together; if one stayed behind,
    // a slot would show the traits or tiers of the other's specialization.
    std::swap(m_specs[a], m_specs[b]);
    std::swap(m_tiers[a], m_tiers[b]);
    std::swap(m_traits[a], m_traits[b]);
    // After the swap the former content of a lies in b, so m_specs[b] is the previous value for a.
    // If a held X and b held Y, the call for a passes X and the call for b passes Y. Both calls
    // come after the whole swap.
    Notify(&ISpecializationMgrNotify::OnSpecializationChanged, a, m_specs[b]);
    Notify(&ISpecializationMgrNotify::OnSpecializationChanged, b, m_specs[a]);
    return nullptr;
}

}  // namespace CharClient
