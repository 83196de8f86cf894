#pragma once
// The wardrobe's groupings of every skin of the game: armour by slot (in
// display order) and weight class, the back group, gathering tools by kind
// and weapons by type, each group named after its type and counting the
// skins the account has unlocked; beside them the outfit list (optionally
// only locked or only unlocked outfits) and the miniature list. A page
// embeds one pool, fills it once when it opens and reads it afterwards.
// Client context thread only.

#include <cstdint>
#include <vector>

#include "Engine/Text/TextFormat.h"
#include "Vara/World/Item/ItemConst.h"

namespace Ui {

constexpr uint32_t SKIN_DEF_FLAG_FILTER_LOCKED = 1;    // outfits not unlocked are left out
constexpr uint32_t SKIN_DEF_FLAG_FILTER_UNLOCKED = 2;  // outfits unlocked are left out

constexpr uint32_t SKIN_POOL_ARMOR_GROUPS = 32;   // display position * 4 + weight class
constexpr uint32_t SKIN_POOL_WEAPON_GROUPS = 24;  // by weapon type
constexpr uint32_t SKIN_POOL_TOOL_GROUPS = 3;     // by tool kind

constexpr uint32_t SKIN_POOL_TEXT_MINIATURES = 303101;

// What the pool asks of the account's wardrobe and miniature collection.
class ISkinPoolWardrobe {
public:
    virtual bool IsSkinUnlocked(uint32_t skinId) const = 0;
    virtual bool IsOutfitUnlocked(uint32_t outfitId) const = 0;
    // False when there is no miniature collection.
    virtual bool HasMiniatureCollection() const = 0;
    virtual bool OwnsMiniature(uint32_t miniatureId) const = 0;

protected:
    ~ISkinPoolWardrobe() = default;
};

// A skin as the pool keeps it.
struct SkinPoolSkin {
    uint32_t id = 0;
    ItemConstDef def;  // its type is the skin type
    const void* record = nullptr;
};
struct SkinPoolOutfit {
    uint32_t id = 0;
    uint32_t flags = 0;
    const void* record = nullptr;
};
struct SkinPoolMiniature {
    uint32_t id = 0;
    uint32_t flags = 0;
    int32_t order = 0;
    const char16_t* name = u"";
    const void* record = nullptr;
};

struct SkinGroup {
    std::vector<SkinPoolSkin> skins;
    TextCoded name;  // from the first skin added
    TArray<char16_t> nameWords;
    uint32_t unlocked = 0;
};
struct MiniatureGroup {
    std::vector<SkinPoolMiniature> miniatures;
    TextCoded name;
    TArray<char16_t> nameWords;
};

// The display position of an armour type (0 to 7); 8 for any other.
uint32_t SkinPoolArmorPosition(uint32_t armorType);

class CSkinDefPool {
public:
    explicit CSkinDefPool(const ISkinPoolWardrobe* wardrobe);

    // Skins not shown, locked hidden ones and those of no group are left
    // out (a type past the tables with one log line per kind).
    void AddSkin(const SkinPoolSkin& skin);
    void AddOutfit(const SkinPoolOutfit& outfit);
    void SetFilterLocked(bool set);
    void SetFilterUnlocked(bool set);
    // The miniature group from the listed miniatures.
    void BuildMiniatures(const SkinPoolMiniature* miniatures, unsigned count);

    // The 32 armour groups (null at every weight-class-0 index), then the back group.
    void GetArmorGroups(std::vector<const SkinGroup*>* out) const;
    // The eight armour groups of the weight class in display order, then the back group.
    void GetArmorGroupsOfWeight(uint32_t weightClass, std::vector<const SkinGroup*>* out) const;
    void GetWeaponGroups(std::vector<const SkinGroup*>* out) const;
    // Null past the groups.
    const SkinGroup* GetWeaponGroup(uint32_t index) const;
    const SkinGroup* GetToolGroup(uint32_t index) const;
    void GetMiniatureGroups(std::vector<const MiniatureGroup*>* out) const;
    const std::vector<SkinPoolOutfit>& GetOutfitList() const { return m_outfits; }

private:
    SkinGroup* GroupOf(const ItemConstDef& skin);

    const ISkinPoolWardrobe* m_wardrobe;
    SkinGroup m_armor[SKIN_POOL_ARMOR_GROUPS];
    SkinGroup m_weapons[SKIN_POOL_WEAPON_GROUPS];
    SkinGroup m_back;
    SkinGroup m_tools[SKIN_POOL_TOOL_GROUPS];
    std::vector<SkinPoolOutfit> m_outfits;
    std::vector<MiniatureGroup> m_miniatures;
    uint32_t m_flags = 0;
    uint32_t m_said = 0;  // the kinds of out-of-table skin already logged
};

}  // namespace Ui

namespace CharClient {
class CWardrobeMgr;
}

namespace Ui {

// A skin record (content type 49) as the pool reads it; false for a record
// that is none.
bool SkinPoolReadSkin(const void* record, SkinPoolSkin* out);
// A skin record's name: its internal name as literal text (none: empty).
TextCoded SkinPoolSkinName(const void* record);
// Every skin of the content database into the pool.
void SkinDefPoolAddContentSkins(CSkinDefPool* pool);

// A character's wardrobe as the pool asks it (no miniature collection).
class CSkinPoolCharacterWardrobe final : public ISkinPoolWardrobe {
public:
    explicit CSkinPoolCharacterWardrobe(const CharClient::CWardrobeMgr* wardrobe) : m_wardrobe(wardrobe) {}
    bool IsSkinUnlocked(uint32_t skinId) const override;
    bool IsOutfitUnlocked(uint32_t outfitId) const override;
    bool HasMiniatureCollection() const override { return false; }
    bool OwnsMiniature(uint32_t) const override { return false; }

private:
    const CharClient::CWardrobeMgr* m_wardrobe;
};

}  // namespace Ui
