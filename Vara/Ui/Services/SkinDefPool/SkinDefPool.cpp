// The wardrobe's skin, outfit and miniature groupings.

#include "Vara/Ui/Services/SkinDefPool/SkinDefPool.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Bytes.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContent.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "Vara/Ui/Services/Item/IsTextEncode.h"

namespace Ui {

namespace {

// Sorts skins, outfits and miniatures into lists for display, asking the wardrobe interface what
// the account has unlocked. Skins travel from content records through SkinPoolReadSkin and AddSkin
// to the group that GroupOf picks, while outfits and miniatures are handed in by the caller. The
// getters return pointers into the pool's own storage, so the pool must outlive them. Outfit
// filters act while outfits are added, so they have to be set beforehand.
constexpr uint32_t SKIN_SHOWN = 0x01;
constexpr uint32_t SKIN_UNLOCK_TO_LIST = 0x02;
constexpr uint32_t SKIN_HIDDEN = 0x04 | 0x40;
constexpr uint32_t OUTFIT_HIDDEN = 0x04 | 0x08;

constexpr uint32_t SAID_ARMOR = 1;
constexpr uint32_t SAID_WEAPON = 2;
constexpr uint32_t SAID_TOOL = 4;

// Either hiding bit overrides the shown bit: 0x03 is listed, 0x05 and 0x41 are not.
bool Listed(uint32_t flags) { return (flags & SKIN_SHOWN) && !(flags & SKIN_HIDDEN); }

}  // namespace

// Type 0 takes position 3 and type 4 takes position 7. The result 8 is out of range for the armour
// groups, so callers must test it before using it as an index.
uint32_t SkinPoolArmorPosition(uint32_t armorType) {
    static constexpr uint32_t POSITIONS[] = {3, 5, 4, 0, 7, 6, 2, 1};
    return armorType < 8 ? POSITIONS[armorType] : 8;
}

CSkinDefPool::CSkinDefPool(const ISkinPoolWardrobe* wardrobe) : m_wardrobe(wardrobe) {}

// Returns null for a skin that belongs to no group, which AddSkin drops. Each m_said bit is set
// after the first failure of its kind, so a pool logs a bad armour, weapon or tool type once
// however many skins share it.
SkinGroup* CSkinDefPool::GroupOf(const ItemConstDef& skin) {
    switch (skin.itemType) {
        case ConstItem::ITEM_TYPE_ARMOR: {
            const uint32_t position = SkinPoolArmorPosition(skin.armorType);
            if (position >= 8 || skin.weightClass >= ConstItem::ITEM_ARMOR_WEIGHT_CLASSES) {
                if (!(m_said & SAID_ARMOR))
                    DataCheckFailed(__FILE__, __LINE__, "skin pool: armor type %u weight %u has no group",
                                    skin.armorType, skin.weightClass);
                m_said |= SAID_ARMOR;
                return nullptr;
            }
            // Armour type 4 with weight class 2 has position 7 and so index 7 * 4 + 2 = 30. Weight
            // class 0 has no group and is dropped without a log line.
            return skin.weightClass ? &m_armor[position * 4 + skin.weightClass] : nullptr;
        }
        case ConstItem::ITEM_TYPE_BACK:
            return &m_back;
        case ConstItem::ITEM_TYPE_GATHERING:
            if (skin.kindSubType < SKIN_POOL_TOOL_GROUPS)
                return &m_tools[skin.kindSubType];
            if (!(m_said & SAID_TOOL))
                DataCheckFailed(__FILE__, __LINE__, "skin pool: tool kind %u has no group", skin.kindSubType);
            m_said |= SAID_TOOL;
            return nullptr;
        case ConstItem::ITEM_TYPE_WEAPON:
            // The two newest weapon kinds have no wardrobe group.
            if (skin.weaponType < SKIN_POOL_WEAPON_GROUPS)
                return &m_weapons[skin.weaponType];
            if (!(m_said & SAID_WEAPON))
                DataCheckFailed(__FILE__, __LINE__, "skin pool: weapon type %u has no group", skin.weaponType);
            m_said |= SAID_WEAPON;
            return nullptr;
        default:
            return nullptr;
    }
}

void CSkinDefPool::AddSkin(const SkinPoolSkin& skin) {
    if (!Listed(skin.def.flags))
        return;
    ASSERTMSG(m_wardrobe, "wardrobeMgr");
    if (!m_wardrobe)
        return;
    const bool unlocked = m_wardrobe->IsSkinUnlocked(skin.id);
    // A locked skin with flags 0x03 is left out here, while one with 0x01 is still listed but not
    // counted as unlocked.
    if ((skin.def.flags & SKIN_UNLOCK_TO_LIST) && !unlocked)
        return;
    SkinGroup* group = GroupOf(skin.def);
    if (!group)
        return;
    // The name is made before the skin is stored, so only the first skin of a group gets here. The
    // words are appended to the buffer, which is why it is cleared first.
    if (group->skins.empty()) {
        const TextCoded name = IsTextEncodeSkinTypeName(skin.def);
        group->nameWords.Clear();
        if (!name.IsEmpty())
            group->name = TextAppendCodedToBuffer(&group->nameWords, name);
    }
    group->skins.push_back(skin);
    // Adds 1 or 0, which keeps the count no larger than the number of skins. Duplicates are not
    // detected: a skin added twice is listed and counted twice.
    group->unlocked += unlocked;
}

void CSkinDefPool::AddOutfit(const SkinPoolOutfit& outfit) {
    // Both filters together would leave nothing, since one drops the locked outfits and the other
    // the unlocked ones.
    ASSERTMSG(!((m_flags & SKIN_DEF_FLAG_FILTER_LOCKED) && (m_flags & SKIN_DEF_FLAG_FILTER_UNLOCKED)),
              "!(m_flags.GetBit(SKIN_DEF_FLAG_FILTER_LOCKED) && m_flags.GetBit(SKIN_DEF_FLAG_FILTER_UNLOCKED))");
    if ((outfit.flags & OUTFIT_HIDDEN) || !(outfit.flags & SKIN_SHOWN))
        return;
    ASSERTMSG(m_wardrobe, "wardrobeMgr");
    if (!m_wardrobe)
        return;
    const bool unlocked = m_wardrobe->IsOutfitUnlocked(outfit.id);
    // Two separate reasons drop a locked outfit: its own flag, or the pool's filter.
    if (((outfit.flags & SKIN_UNLOCK_TO_LIST) || (m_flags & SKIN_DEF_FLAG_FILTER_LOCKED)) && !unlocked)
        return;
    if ((m_flags & SKIN_DEF_FLAG_FILTER_UNLOCKED) && unlocked)
        return;
    m_outfits.push_back(outfit);
}

// Changes only what later AddOutfit calls accept; outfits already in the list stay as they are.
void CSkinDefPool::SetFilterLocked(bool set) {
    m_flags = set ? m_flags | SKIN_DEF_FLAG_FILTER_LOCKED : m_flags & ~SKIN_DEF_FLAG_FILTER_LOCKED;
}
void CSkinDefPool::SetFilterUnlocked(bool set) {
    m_flags = set ? m_flags | SKIN_DEF_FLAG_FILTER_UNLOCKED : m_flags & ~SKIN_DEF_FLAG_FILTER_UNLOCKED;
}

void CSkinDefPool::BuildMiniatures(const SkinPoolMiniature* miniatures, unsigned count) {
    // Starts again from one empty group, so a repeated call replaces the earlier list. Pointers
    // from GetMiniatureGroups must be fetched again afterwards.
    m_miniatures.assign(1, MiniatureGroup{});
    MiniatureGroup& group = m_miniatures[0];
    group.name = TextEncodeStrToBuffer(&group.nameWords, SKIN_POOL_TEXT_MINIATURES);
    // The named group remains, empty, when there is no collection to ask.
    if (!m_wardrobe || !m_wardrobe->HasMiniatureCollection())
        return;
    // A null array ends the loop at once, whatever the count.
    for (unsigned i = 0; i < count && miniatures; ++i) {
        const SkinPoolMiniature& m = miniatures[i];
        if (Listed(m.flags) && (m_wardrobe->OwnsMiniature(m.id) || !(m.flags & SKIN_UNLOCK_TO_LIST)))
            group.miniatures.push_back(m);
    }
    // Higher order first; equal orders by name, character by character.
    std::stable_sort(group.miniatures.begin(), group.miniatures.end(), [](const auto& a, const auto& b) {
        if (a.order != b.order)
            return a.order > b.order;
        // A null name compares as an empty one and so comes first among equal orders. Entries
        // equal in both keep the order they were passed in, as the sort is stable.
        return std::u16string_view(a.name ? a.name : u"") < std::u16string_view(b.name ? b.name : u"");
    });
}

void CSkinDefPool::GetArmorGroups(std::vector<const SkinGroup*>* out) const {
    out->clear();
    // Gives 33 entries in all. The nulls at 0, 4, 8 and so on keep each entry's index equal to its
    // index in m_armor, so callers must check for null.
    for (uint32_t i = 0; i < SKIN_POOL_ARMOR_GROUPS; ++i)
        out->push_back(i % 4 ? &m_armor[i] : nullptr);
    out->push_back(&m_back);
}

// A weight class without groups leaves the list empty, without even the back group. Class 2
// collects indexes 2, 6, 10 and so on up to 30.
void CSkinDefPool::GetArmorGroupsOfWeight(uint32_t weightClass, std::vector<const SkinGroup*>* out) const {
    out->clear();
    if (weightClass == 0 || weightClass >= ConstItem::ITEM_ARMOR_WEIGHT_CLASSES)
        return;
    for (uint32_t position = 0; position < 8; ++position)
        out->push_back(&m_armor[position * 4 + weightClass]);
    out->push_back(&m_back);
}

void CSkinDefPool::GetWeaponGroups(std::vector<const SkinGroup*>* out) const {
    out->clear();
    for (const SkinGroup& group : m_weapons)
        out->push_back(&group);
}

const SkinGroup* CSkinDefPool::GetWeaponGroup(uint32_t index) const {
    return index < SKIN_POOL_WEAPON_GROUPS ? &m_weapons[index] : nullptr;
}

const SkinGroup* CSkinDefPool::GetToolGroup(uint32_t index) const {
    return index < SKIN_POOL_TOOL_GROUPS ? &m_tools[index] : nullptr;
}

// Empty until BuildMiniatures has run.
void CSkinDefPool::GetMiniatureGroups(std::vector<const MiniatureGroup*>* out) const {
    out->clear();
    for (const MiniatureGroup& group : m_miniatures)
        out->push_back(&group);
}

namespace {

constexpr uint32_t CONTENT_TYPE_SKIN = 49;
constexpr uint32_t SKIN_POOL_TEXT_LITERAL = 49787;  // a literal name

// Reads one little-endian word at an offset inside a type's data block. A missing block or a range
// the arena refuses reads as 0, so armour without data gets weight class 0 and GroupOf gives it no
// group.
uint32_t DataWord(uint32_t data, uint32_t field) {
    const uint8_t* word = data ? ContentArenaRange(data + field, 4) : nullptr;
    return word ? BytesLoadLe32(word) : 0;
}

}  // namespace

// The output is reset before the record is checked, so after a false return it holds defaults and
// nothing from an earlier read.
bool SkinPoolReadSkin(const void* record, SkinPoolSkin* out) {
    using namespace ContentSchema;
    *out = {};
    if (!record || CharClient::CharCliContentWord(record, RECORD_TYPE) != CONTENT_TYPE_SKIN)
        return false;
    out->record = record;
    out->id = UiChatLinkRecordId(record);
    out->def.itemType = CharClient::CharCliContentWord(record, SKIN_TYPE);
    out->def.flags = CharClient::CharCliContentWord(record, ITEM_FLAGS);
    out->def.rarity = CharClient::CharCliContentWord(record, ITEM_RARITY);
    const uint32_t data = CharClient::CharCliContentWord(record, SKIN_TYPE_DATA);
    // The layout of the data block depends on the item type, so only the fields of the matching
    // type are read and the others stay at their defaults.
    switch (out->def.itemType) {
        case ConstItem::ITEM_TYPE_ARMOR:
            out->def.armorType = DataWord(data, ARMOR_DATA_TYPE);
            out->def.weightClass = DataWord(data, ARMOR_DATA_WEIGHT);
            break;
        case ConstItem::ITEM_TYPE_GATHERING:
            out->def.kindSubType = DataWord(data, GATHERING_DATA_TYPE);
            break;
        case ConstItem::ITEM_TYPE_WEAPON:
            out->def.weaponType = DataWord(data, ITEM_DATA_WEAPON_TYPE);
            break;
        default:
            break;
    }
    return true;
}

// Follows the record to its name record and from there to the text. A break at any step, an empty
// text or one that fails literal validation gives an empty TextCoded.
TextCoded SkinPoolSkinName(const void* record) {
    using namespace ContentSchema;
    const uint32_t nameRecord = record ? CharClient::CharCliContentWord(record, RECORD_NAME) : 0;
    const uint8_t* name = nameRecord ? ContentArenaRange(nameRecord, NAME_RECORD_BYTES) : nullptr;
    const char16_t* text = name ? ContentArenaText(BytesLoadLe32(name + NAME_TEXT)) : nullptr;
    if (!text || !text[0] || !TextValidateLiteral(text))
        return TextCoded();
    return TextEncodeStrWithParams(SKIN_POOL_TEXT_LITERAL,
                                   {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(text))});
}

void SkinDefPoolAddContentSkins(CSkinDefPool* pool) {
    const Content::CContext* content = ContentContext();
    if (!content)
        return;
    // The cursor carries the position between GetNext calls and must start at 0 to cover all the
    // records. Their order decides the order within each group and which skin names it.
    uint32_t cursor = 0;
    while (const void* record = content->GetNext(CONTENT_TYPE_SKIN, &cursor)) {
        SkinPoolSkin skin;
        if (SkinPoolReadSkin(record, &skin))
            pool->AddSkin(skin);
    }
}

// Without a wardrobe every skin counts as locked, so AddSkin still lists those that need no
// unlock.
bool CSkinPoolCharacterWardrobe::IsSkinUnlocked(uint32_t skinId) const {
    return m_wardrobe && m_wardrobe->IsSkinUnlocked(skinId);
}
bool CSkinPoolCharacterWardrobe::IsOutfitUnlocked(uint32_t outfitId) const {
    return m_wardrobe && m_wardrobe->IsOutfitUnlocked(outfitId);
}

}  // namespace Ui
