// The game's tooltips, one page each, over the generated content's items.

#include "tools/UiDump/UiDumpTooltipsScene.h"

#include <memory>
#include <vector>

#include "Engine/Frame/Frame.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Char/Cli/CharCliBuild.h"
#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/Item/IsTextEncodeTooltip.h"
#include "Vara/Ui/Services/WebUi/WuInt.h"
#include "Vara/Ui/Widgets/ToolTip/TtCollectible.h"
#include "Vara/Ui/Widgets/ToolTip/TtGuild.h"
#include "Vara/Ui/Widgets/ToolTip/TtItem.h"
#include "Vara/Ui/Widgets/ToolTip/TtMarker.h"
#include "Vara/Ui/Widgets/ToolTip/TtPvpHero.h"
#include "Vara/Ui/Widgets/ToolTip/TtSkin.h"
#include "Vara/Ui/Widgets/ToolTip/TtVipSkill.h"
#include "Vara/Ui/Widgets/Trait/TraitUnlock.h"
#include "Vara/World/Item/ItCliItem.h"
#include "Vara/World/Item/ItCliMsg.h"
#include "Vara/World/Item/ItemConst.h"
#include "tools/ContentServer/ContentSet.h"

using namespace Ui;

namespace UiTooltipsSceneFile {

// Opens one tooltip or dialog per UiTooltipsState on the root frame, with fixed answers in place
// of a running game. The pack from UiTooltipsSceneFillContent and the texts have to be loaded
// first, because most pages look up their definitions by id. UiTooltipsSceneBuild installs the
// environments the tooltips question, then creates the page; UiTooltipsSceneSettle follows each
// frame update, and UiTooltipsSceneDestroy takes down the page before what it reads. The
// environments, the spear and the marker are shared statics, so one scene has to be destroyed
// before the next is built.
constexpr uint32_t SCENE_PELTS = 5;
// The id of the spear as an item instance. CONTENT_SET_ITEM_SPEAR names its definition, and
// ApplyFullState is given both.
constexpr uint32_t SCENE_SPEAR_ITEM = 31;

// The scene's texts: the map's, the guild's and the VIP skill's.
constexpr uint32_t TEXT_MAP = 920, TEXT_SHRINE = 921, TEXT_WAYPOINT = 922;
// The scene's own text ids run from 920 to 929. Each needs an entry in SCENE_TEXTS, where the
// words are kept.
constexpr uint32_t TEXT_GUILD_NAME = 923, TEXT_GUILD_TAG = 924, TEXT_GUILD_MOTD = 925;
constexpr uint32_t TEXT_VIP_TITLE = 926, TEXT_VIP_TEXT = 927;
constexpr uint32_t TEXT_OUTFIT = 928;
// The wardrobe's outfit the player has not unlocked, new in the store.
constexpr uint32_t SCENE_OUTFIT = 950, SCENE_OUTFIT_RARITY = 4;
// A back skin (type 49, laid out as an item) and a PvP hero (type 41).
constexpr uint32_t CONTENT_TYPE_SKIN = 49, SCENE_SKIN = 951, TEXT_SKIN = 929, SCENE_PVP_HERO = 5;

// The run publishes this table as the text source, so an id a tooltip asks for has to be listed
// here to show its words. The placeholders are filled when the text is decoded: the guild's name
// line, given the scene's name and tag, reads "Wardens of the Fens [WARD]".
constexpr UiTooltipsText SCENE_TEXTS[] = {
    // The item tooltip's lines.
    {49467, u"<c=%str1%>%str2%</c>"},
    {48954, u"<c=%str1%>%num1% %str2%</c>"},
    {278897, u"%num1% %str1%"},
    {179817, u"Unnamed item"},
    {183178, u"Trophy"},
    {49787, u"%str1%"},
    {49780, u"%num1%"},
    {46944, u"Equipped"},
    {49785, u" "},
    {49789, u""},
    {49800, u"?"},
    {49801, u"\n"},
    {300341, u"%str1% on use"},
    {46390, u"Soulbound"},
    {48398, u"Required level %num1%"},
    {216663, u"Empty %str1% slot"},
    {216671, u"infusion"},
    {47252, u"Empty slot"},
    {640843, u"Build time: %str1%"},
    {CONTENT_SET_TEXT_ITEM_PELT, u"Wolf Pelt"},
    {CONTENT_SET_TEXT_ITEM_SWORD, u"Sword"},
    {CONTENT_SET_TEXT_ITEM_SPEAR, u"Spear"},
    {CONTENT_SET_TEXT_ITEM_INFUSION, u"Vigour Infusion"},
    // The map's.
    {TEXT_MAP, u"Saltmarsh Coast"},
    {TEXT_SHRINE, u"Gullrock Shrine"},
    {TEXT_WAYPOINT, u"Waypoint"},
    {46395, u"You cannot travel while in combat."},
    // The guild's card.
    {TT_GUILD_TEXT_NAME, u"%str1% [%str2%]"},
    {TT_GUILD_TEXT_LEADER, u"Leader: %str1%"},
    {TT_GUILD_TEXT_MEMBERS, u"Members: %num1%"},
    {TT_GUILD_TEXT_INFLUENCE, u"Influence: %num1%"},
    {TT_GUILD_TEXT_MOTD, u"%str1%"},
    {TEXT_GUILD_NAME, u"Wardens of the Fens"},
    {TEXT_GUILD_TAG, u"WARD"},
    {TEXT_GUILD_MOTD, u"Hall upkeep on Friday: bring pelts."},
    // The outfit and the store's word of it.
    {TEXT_OUTFIT, u"Harbour Garb"},
    {303155, u"New in the Trading Post store."},
    // The skin's and the PvP hero's.
    {TEXT_SKIN, u"Gull-Feather Cape"},
    {47773, u"<c=%str1%>%str2%</c>"},
    {237414, u"Back item skin"},
    {300528, u"Not yet unlocked."},
    {265695, u"Unlocked"},
    // The VIP skill's badge.
    {TEXT_VIP_TITLE, u"Second Wind"},
    {TEXT_VIP_TEXT, u"Rise again where you fell, once an hour."},
    // The ranger's traits and the trait dialogs.
    {CONTENT_SET_TEXT_TRAIT_QUICK_DRAW, u"Quick Draw"},
    {CONTENT_SET_TEXT_TRAIT_QUICK_DRAW_TEXT, u"Your bow skills recharge faster."},
    {CONTENT_SET_TEXT_TRAIT_KEEN_EDGE, u"Keen Edge"},
    {CONTENT_SET_TEXT_TRAIT_KEEN_EDGE_TEXT, u"Striking a foe below half health grants fury."},
    {300442, u"Trait: %str1%"},
    {300449, u"Tier: %str1%"},
    {300451, u"Line: %str1%"},
    {300456, u"Unlock it in the Hero panel's Training page."},
    {300439, u"Not yet unlocked."},
    {48288, u"Requires level %num1%."},
    {191358, u"Adept"},
    {191359, u"Master"},
    {191360, u"Grandmaster"},
    {530904, u"Skirmishing"},
    {47921, u"Unlock"},
    {49370, u"Close"},
};

// The hero: level 80, every weapon usable.
class CSceneHero final : public IIsItemCharacter {
public:
    uint32_t GetLevel() const override { return 80; }
    // This hero answers only for the item tooltips. The skin page and the Quick Draw page read the
    // client's controlled character instead, which may have another profession.
    uint32_t GetProfession() const override { return 1; }
    uint32_t GetUsability(const ItemConstDef&, const ItemConstDef*) const override { return 0; }
    // All bits are set whatever set is asked for, so no weapon type is ruled out.
    uint32_t GetWeaponMask(unsigned) const override { return ~0u; }
    bool HasSkin(const void*) const override { return false; }
    // False means nothing was found, and both output parameters stay as the caller left them.
    bool FindWeaponUnlock(uint32_t, TextCoded*, uint32_t*) const override { return false; }
    uint32_t GetOffHandLevelRestriction() const override { return 0; }
};

// The spear in the main hand of the first weapon set, which the sword fits.
class CSceneEquipment final : public ITtItemEnv {
public:
    CSceneHero hero;
    // Borrowed from s_spear and set only while the comparison page is up; null means that nothing
    // is equipped. UiTooltipsSceneDestroy clears it before the item is freed.
    ItemClient::CItem* spear = nullptr;
    // The sword's and the spear's definitions, looked up when the comparison page is built. Until
    // then both are null, which Fits has to allow for.
    const void* weapons[2] = {};
    const IIsItemCharacter* Character() override { return &hero; }
    TextCoded CharacterName() override { return TextCoded(); }
    // Only the first set's main hand can hold anything, so a comparison finds the spear there and
    // no second item to set beside it.
    ItemClient::CItem* EquippedItem(uint32_t slot) override { return slot == TT_SLOT_MAIN_A ? spear : nullptr; }
    uint32_t EquipSlotOf(const ItemClient::CItem* item) override {
        // TT_EQUIP_SLOTS is the answer for an item that is not worn. The test for null matters
        // because spear is null on the other pages, where a null item would otherwise count as
        // equipped.
        return item && item == spear ? uint32_t{TT_SLOT_MAIN_A} : uint32_t{TT_EQUIP_SLOTS};
    }
    bool Fits(const void* itemDef, uint32_t slot) override {
        // Compares definitions by address, so itemDef must come from the same loaded content as
        // weapons. The null test keeps a missing definition from matching weapons that have not
        // been filled in.
        return slot == TT_SLOT_MAIN_A && itemDef && (itemDef == weapons[0] || itemDef == weapons[1]);
    }
    uint32_t SelectedMainSlot() override { return TT_SLOT_MAIN_A; }
    uint32_t SelectedOffSlot() override { return TT_SLOT_OFF_A; }
    uint32_t SelectedAquaticSlot() override { return TT_SLOT_AQUATIC_MAIN; }
    const char16_t* BindingOwnerName(const ItemClient::CItem*) override { return nullptr; }
};

// A shrine of the current map that costs more than the player holds, in
// combat; the marker's map is the current one.
class CSceneMap final : public ITtMapEnv {
public:
    // The map's answers ignore the points and markers passed to them. That is why the waypoint
    // page can use a block of zero bytes as its point of interest.
    uint32_t AgentSex(uint32_t) override { return CHAR_SEX_NONE; }
    bool MarkerOnCurrentMap(const MarkerClient::CMarker*) override { return true; }
    bool PoiOnCurrentMap(const void*) override { return true; }
    TextCoded CurrentMapName() override { return TextEncodeStr(TEXT_MAP); }
    TextCoded PoiName(const void*) override { return TextEncodeStr(TEXT_SHRINE); }
    // The result says that the point is a shrine, and the output parameter that it can be used.
    // Both hold for any point.
    bool PoiShrine(const void*, bool* available) override {
        *available = true;
        return true;
    }
    // No shrine belongs to a marker, so the marker page is not led to the shrine's name or cost.
    const void* ShrineMarkerPoi(const MarkerClient::CMarker*) override { return nullptr; }
    // More than the 9000 that Coins reports, so the player is 3345 short and the waypoint page
    // shows a shrine that cannot be afforded.
    uint32_t TravelCost(const void*) override { return 12345; }
    bool Coins(uint64_t* coins) override {
        *coins = 9000;
        return true;
    }
    // The refusal applies to the controlled character alone; the two answers after it keep the map
    // and the other players out of it.
    bool ControlledRefused() override { return true; }
    bool CurrentMapSharesRefusal() override { return false; }
    bool AnyPlayerRefused() override { return false; }
};

// The outfit is locked and new in the store.
class CSceneWardrobe final : public ITtCollectibleEnv {
public:
    bool IsUnlocked(TtCollectibleKind, const void*) override { return false; }
    // The flags have an effect beside IsUnlocked's false: the outfit is both missing from the
    // wardrobe and offered in the store.
    uint8_t StoreFlags(const void*) override { return TT_COLLECTIBLE_STORE_NEW | TT_COLLECTIBLE_STORE_PRICED; }
    TtFinisherCharges FinisherCharges(const void*) override { return {}; }
};

// These objects have static lifetime because the tooltip services are given their addresses and
// may ask them on any later frame, long after UiTooltipsSceneBuild has returned.
CSceneEquipment s_equipment;
CSceneMap s_map;
CSceneWardrobe s_wardrobe;
// Owns the equipped spear, to which s_equipment.spear points. The two have to be changed together.
std::unique_ptr<ItemClient::CItem> s_spear;
// Only the address matters to CSceneMap. The alignment lets the block be read as 32-bit fields.
alignas(4) const uint8_t s_poi[64] = {};
// Kept outside the build function because the marker's description holds its address.
MarkerClient::MarkerDef s_markerDef;
std::unique_ptr<MarkerClient::CMarker> s_marker;

// Null when no content context exists, so callers can pass on or test the result without checking
// the context themselves.
const void* ItemDef(uint32_t id) {
    const Content::CContext* content = ContentContext();
    return content ? content->FindByDataId(Content::CONTENT_TYPE_ITEM, id) : nullptr;
}

// The VIP skill's cooldown source: zero seconds left for whatever skill is asked about, so the
// badge is drawn ready.
uint32_t SecondsLeft(uint32_t) { return 0; }

// A null result makes the trait pages open nothing, as each tests it before creating a frame.
const void* Trait(uint32_t id) {
    const Content::CContext* content = ContentContext();
    return content ? content->FindByDataId(CharBuildSchema::CONTENT_TYPE_TRAIT, id) : nullptr;
}

// The controlled character, where the client has one.
CharClient::CCharacter* Controlled() {
    // Both the character context and the controlled character can be missing. The skin page then
    // opens nothing, while the Quick Draw page passes the null on.
    CharClient::CContext* characters = CharClientContext();
    return characters ? characters->GetControlledCharacter() : nullptr;
}

}  // namespace UiTooltipsSceneFile

namespace ts = UiTooltipsSceneFile;

// A new state needs a case here, in UiTooltipsStateCaption and in UiTooltipsSceneBuild. The run
// walks every value below UI_TOOLTIPS_STATES, and one without cases is printed as "?" with nothing
// opened.
const char* UiTooltipsStateName(UiTooltipsState state) {
    switch (state) {
    case UI_TOOLTIPS_ITEM: return "tooltip-item";
    case UI_TOOLTIPS_COMPARISON: return "tooltip-comparison";
    case UI_TOOLTIPS_SCHEMATIC: return "tooltip-schematic";
    case UI_TOOLTIPS_WAYPOINT: return "tooltip-waypoint";
    case UI_TOOLTIPS_MARKER: return "tooltip-marker";
    case UI_TOOLTIPS_OUTFIT: return "tooltip-outfit";
    case UI_TOOLTIPS_VIP_SKILL: return "tooltip-vip-skill";
    case UI_TOOLTIPS_GUILD: return "tooltip-guild";
    case UI_TOOLTIPS_SKIN: return "tooltip-skin";
    case UI_TOOLTIPS_PVP_HERO: return "tooltip-pvp-hero";
    case UI_TOOLTIPS_TRAIT: return "tooltip-trait";
    case UI_TOOLTIPS_TRAIT_UNLOCK: return "tooltip-trait-unlock";
    case UI_TOOLTIPS_TRAIT_PREVIEW: return "tooltip-trait-preview";
    default: return "?";
    }
}

// The captions describe results that the scene's constants bring about, so they have to be changed
// along with them: the "five" comes from SCENE_PELTS and the "rarity 4" from SCENE_OUTFIT_RARITY.
const char* UiTooltipsStateCaption(UiTooltipsState state) {
    switch (state) {
    case UI_TOOLTIPS_ITEM: return "five Wolf Pelts: the name in its rarity, the trophy line, 60 coins";
    case UI_TOOLTIPS_COMPARISON: return "the sword beside the spear it would replace in the main hand";
    case UI_TOOLTIPS_SCHEMATIC: return "the hall's schematic: the Vigour Infusion it makes and its build time";
    case UI_TOOLTIPS_WAYPOINT: return "a shrine the player cannot afford while in combat";
    case UI_TOOLTIPS_MARKER: return "a waypoint marker of the current map";
    case UI_TOOLTIPS_OUTFIT: return "an outfit of the wardrobe not yet unlocked, new in the store";
    case UI_TOOLTIPS_VIP_SKILL: return "the VIP skill's badge: title and text, no note";
    case UI_TOOLTIPS_GUILD: return "a guild's card: crest, name and tag, leader, members, influence, message";
    case UI_TOOLTIPS_SKIN: return "a back skin of rarity 4 the ranger has not unlocked";
    case UI_TOOLTIPS_PVP_HERO: return "a PvP hero of no group: unlocked";
    case UI_TOOLTIPS_TRAIT: return "Quick Draw, not yet unlocked: the trait as a buff skill and the locked line";
    case UI_TOOLTIPS_TRAIT_UNLOCK: return "the unlock dialog of Keen Edge: its button, description, tier and line, Unlock";
    case UI_TOOLTIPS_TRAIT_PREVIEW: return "the preview of Quick Draw: the trait's tooltip, no owner to title it";
    default: return "?";
    }
}

// Each type's standard info is set before a record of that type is added. The records' data ids
// are the ones UiTooltipsSceneBuild searches for later, so the two must agree.
void UiTooltipsSceneFillContent(CContentPackBuilder* pack, uint32_t global) {
    ContentSetFillItems(pack, global);
    pack->SetStandardTypeInfo(CharClient::CONTENT_TYPE_OUTFIT_DEF);
    // The fields that follow are written at the record's offset plus the field's place in the
    // schema. Here the name and rarity are set, and the other fields keep what AddStandardRecord
    // gave them.
    const uint32_t outfit = pack->RecordOffset(pack->AddStandardRecord(CharClient::CONTENT_TYPE_OUTFIT_DEF, global,
                                                                      nullptr, 0, ts::SCENE_OUTFIT, u"Harbour Garb",
                                                                      nullptr, ContentSchema::UNLOCK_RECORD_BYTES));
    pack->SetU32(outfit + ContentSchema::ITEM_NAME_TEXT, ts::TEXT_OUTFIT);
    pack->SetU32(outfit + ContentSchema::UNLOCK_RARITY, ts::SCENE_OUTFIT_RARITY);
    pack->SetStandardTypeInfo(ts::CONTENT_TYPE_SKIN);
    // A skin has the size of an item record, and its name and rarity sit at the item's offsets;
    // only the type has a skin offset of its own.
    const uint32_t skin = pack->RecordOffset(pack->AddStandardRecord(ts::CONTENT_TYPE_SKIN, global, nullptr, 0,
                                                                    ts::SCENE_SKIN, u"Skins.Gull Cape", nullptr,
                                                                    ContentSchema::ITEM_RECORD_BYTES));
    pack->SetU32(skin + ContentSchema::SKIN_TYPE, ConstItem::ITEM_TYPE_BACK);
    pack->SetU32(skin + ContentSchema::ITEM_RARITY, ts::SCENE_OUTFIT_RARITY);
    pack->SetU32(skin + ContentSchema::ITEM_NAME_TEXT, ts::TEXT_SKIN);
    pack->SetStandardTypeInfo(CharClient::CONTENT_TYPE_PVP_HERO);
    // The header is the whole record: with no fields behind it the hero belongs to no group, which
    // is the case the page's caption describes.
    pack->AddStandardRecord(CharClient::CONTENT_TYPE_PVP_HERO, global, nullptr, 0, ts::SCENE_PVP_HERO, u"Tidewarden",
                            nullptr, ContentSchema::RECORD_HEADER_BYTES);
    ContentSetFillTraits(pack, global);
}

const UiTooltipsText* UiTooltipsSceneTexts(unsigned* count) {
    *count = sizeof ts::SCENE_TEXTS / sizeof ts::SCENE_TEXTS[0];
    // The table is constant and static, so the pointer stays valid and the caller must not free
    // it. The count follows from the array's size and needs no upkeep when lines are added.
    return ts::SCENE_TEXTS;
}

// Builds the page for one state and returns its frame in scene.tooltip. A page whose definition is
// missing creates no frame, and the caller must check for that. Parameters handed to
// CtlTooltipCreate are mostly locals, so they serve the creation only; what a page needs later is
// kept in the statics.
UiTooltipsScene UiTooltipsSceneBuild(UiTooltipsState state) {
    UiTooltipsScene scene;
    scene.state = state;
    const uint32_t root = FrameGetRootId();
    // Installed on every build, since UiTooltipsSceneDestroy removes them, and before any frame is
    // created, because a tooltip may question them while it is being made.
    TtItemSetEnv(&ts::s_equipment);
    TtMapSetEnv(&ts::s_map);
    TtVipSkillSetCooldownSource(ts::SecondsLeft);
    TtCollectibleSetEnv(&ts::s_wardrobe);
    switch (state) {
    case UI_TOOLTIPS_ITEM: {
        ItemToolTipCreateParams params;
        // No item is given, just the definition, so the tooltip describes the kind of item. The
        // count is set after Init and turns it into a stack of five.
        params.Init(nullptr, ts::ItemDef(CONTENT_SET_ITEM_PELT));
        params.count = ts::SCENE_PELTS;
        scene.tooltip = CtlTooltipCreate(root, 30, CtlTooltipContent{0, TtItemProc, &params});
        // Pairs with Init and comes after the creation, which still reads the parameters.
        params.Release();
        break;
    }
    case UI_TOOLTIPS_COMPARISON: {
        // Fits compares against these two, so they are filled in before the tooltip is created.
        // They also supply the sword's definition further down.
        ts::s_equipment.weapons[0] = ts::ItemDef(CONTENT_SET_ITEM_SWORD);
        ts::s_equipment.weapons[1] = ts::ItemDef(CONTENT_SET_ITEM_SPEAR);
        // The comparison needs a real item in the slot, not just a definition. It is made with its
        // id, then given its definition by a full state as the server would send it, and only then
        // shown to the environment.
        ts::s_spear = std::make_unique<ItemClient::CItem>(ts::SCENE_SPEAR_ITEM, nullptr);
        ts::s_spear->ApplyFullState(ItMsgFullState{712, ts::SCENE_SPEAR_ITEM, CONTENT_SET_ITEM_SPEAR, 0, nullptr});
        ts::s_equipment.spear = ts::s_spear.get();
        ItemToolTipCreateParams params;
        // The sword is the item looked at. The environment answers that it fits TT_SLOT_MAIN_A and
        // that the spear is there, which gives the comparison its second side.
        params.Init(nullptr, ts::s_equipment.weapons[0]);
        scene.tooltip = CtlTooltipCreate(root, 30, CtlTooltipContent{0, TtItemComparisonProc, &params});
        params.Release();
        break;
    }
    case UI_TOOLTIPS_SCHEMATIC: {
        // As the web frame shows a page's schematic (the page asks with flags 512).
        const void* def = WebUiSchematicItemDef(CONTENT_SET_RECIPE_SCHEMATIC);
        const uint64_t duration = WebUiSchematicDuration(CONTENT_SET_RECIPE_SCHEMATIC);
        ItemToolTipCreateParams params;
        // A duration of 0 is passed as null, meaning there is none to show, instead of as a
        // pointer to zero. The parameters are set up even without a definition, so that Release
        // below is right on both paths.
        params.InitWithDuration(def, nullptr, duration ? &duration : nullptr, ToolTip::ITEM_TOOL_TIP_FLAG_NO_BINDING);
        if (def)
            scene.tooltip = CtlTooltipCreate(root, 30, CtlTooltipContent{0, TtItemProc, &params});
        params.Release();
        break;
    }
    case UI_TOOLTIPS_WAYPOINT:
        scene.tooltip = CtlTooltipCreate(root, 30, CtlTooltipContent{0, TtWaypointProc, nullptr});
        // The tooltip is created without parameters and gets its point afterwards, through the
        // content frame. The price, the coins and the combat refusal then come from s_map.
        if (TtWaypoint* waypoint = TtWaypointGet(CtlTooltipGetContentFrame(scene.tooltip)))
            waypoint->SetPoi(ts::s_poi);
        break;
    case UI_TOOLTIPS_MARKER: {
        ts::s_markerDef.nameTextId = ts::TEXT_WAYPOINT;
        MarkerClient::MarkerDesc desc;
        desc.def = &ts::s_markerDef;
        // Held in s_marker because the tooltip can outlive this function, while desc and params
        // end with the block. Replacing the pointer frees a marker left from an earlier build.
        ts::s_marker = std::make_unique<MarkerClient::CMarker>(nullptr, desc);
        MarkerToolTipCreateParams params(ts::s_marker.get());
        scene.tooltip = CtlTooltipCreate(root, 30, CtlTooltipContent{0, TtMarkerProc, &params});
        break;
    }
    case UI_TOOLTIPS_OUTFIT: {
        const Content::CContext* content = ContentContext();
        // The definition is the only thing passed on. Whether the outfit is locked and new in the
        // store is asked of s_wardrobe.
        TtCollectibleParams params{
            content ? content->FindByDataId(CharClient::CONTENT_TYPE_OUTFIT_DEF, ts::SCENE_OUTFIT) : nullptr};
        if (params.def)
            scene.tooltip = CtlTooltipCreate(root, 30, CtlTooltipContent{0, TtOutfitProc, &params});
        break;
    }
    case UI_TOOLTIPS_VIP_SKILL: {
        // These arrays own the encoded words that data points to, so they have to stay in scope
        // until the tooltip has been created. The last field is the note, left null.
        TArray<char16_t> title, text;
        TtVipSkillData data{5, 0, TextEncodeStrToBuffer(&title, ts::TEXT_VIP_TITLE).words,
                            TextEncodeStrToBuffer(&text, ts::TEXT_VIP_TEXT).words, nullptr};
        scene.tooltip = CtlTooltipCreate(root, 30, CtlTooltipContent{0, TtVipSkillProc, &data});
        break;
    }
    case UI_TOOLTIPS_GUILD: {
        // One buffer for each text, since the record refers to the encoded words and a shared
        // buffer would be overwritten by the next text.
        TArray<char16_t> name, tag, motd;
        TtGuildRecord guild;
        guild.name = TextEncodeStrToBuffer(&name, ts::TEXT_GUILD_NAME);
        guild.tag = TextEncodeStrToBuffer(&tag, ts::TEXT_GUILD_TAG);
        guild.motd = TextEncodeStrToBuffer(&motd, ts::TEXT_GUILD_MOTD);
        guild.leader = u"Ilsa";
        guild.members = 12;
        guild.influence = 4500;
        scene.tooltip = CtlTooltipCreate(root, 30, CtlTooltipContent{0, TtGuildProc, &guild});
        break;
    }
    case UI_TOOLTIPS_SKIN: {
        // The skin tooltip follows a player character's core stats.
        const Content::CContext* content = ContentContext();
        const void* skin = content ? content->FindByDataId(ts::CONTENT_TYPE_SKIN, ts::SCENE_SKIN) : nullptr;
        CharClient::CCharacter* character = ts::Controlled();
        // All three are needed: the skin's record, a controlled character and its core stats. In
        // the dump they are there only once the ranger's messages have been applied.
        if (skin && character && character->GetCoreStats()) {
            // Static so that its address stays valid after the function returns. The cast is there
            // because the tooltip's content takes a pointer to non-const data.
            static const uint32_t flags = 0;
            scene.tooltip =
                CtlTooltipCreate(root, 30, CtlTooltipContent{0, TtSkinProc, const_cast<uint32_t*>(&flags)});
            if (TtSkin* tip = TtSkinGet(CtlTooltipGetContentFrame(scene.tooltip)))
                tip->SetSkin(character, skin);
        }
        break;
    }
    case UI_TOOLTIPS_PVP_HERO: {
        const Content::CContext* content = ContentContext();
        TtPvpHeroData data{content ? content->FindByDataId(CharClient::CONTENT_TYPE_PVP_HERO, ts::SCENE_PVP_HERO)
                                   : nullptr};
        // Without the record no tooltip is made, so TtPvpHeroProc is not started on a null
        // definition.
        if (data.pvpHeroDef)
            scene.tooltip = CtlTooltipCreate(root, 30, CtlTooltipContent{0, TtPvpHeroProc, &data});
        break;
    }
    case UI_TOOLTIPS_TRAIT:
        if (const void* trait = ts::Trait(CONTENT_SET_TRAIT_QUICK_DRAW)) {
            scene.tooltip = CtlTooltipCreate(root, 30, CtlTooltipContent{0, TtTraitProc, nullptr});
            // The trait is set after creation, together with the controlled character and the
            // encoded locked line, which the page shows below the trait.
            if (TtTrait* tip = TtTraitGet(CtlTooltipGetContentFrame(scene.tooltip)))
                tip->SetTrait(trait, ts::Controlled(), TextEncodeStr(TRAIT_ENTRY_LOCKED_TEXT).words);
        }
        break;
    case UI_TOOLTIPS_TRAIT_UNLOCK:
        // The message's parameter is a non-const pointer, hence the cast.
        if (void* trait = const_cast<void*>(ts::Trait(CONTENT_SET_TRAIT_KEEN_EDGE))) {
            scene.tooltip = CtlDialogCreate(root, 4, TRAIT_UNLOCK_DIALOG, 0, TraitUnlockProc, nullptr);
            // A dialog is not placed by the tooltip code, so it is sized and positioned by hand.
            // The size is taken before the trait is set, and UiTooltipsSceneSettle leaves this
            // dialog alone.
            FrameResize(scene.tooltip, FrameGetNativeSize(scene.tooltip));
            FrameSetPosTopLeft(scene.tooltip, Coord2f{10, 10});
            FrameSendMsg(scene.tooltip, TRAIT_UNLOCK_MSG_SET_TRAIT, trait, nullptr);
        }
        break;
    case UI_TOOLTIPS_TRAIT_PREVIEW:
        if (const void* trait = ts::Trait(CONTENT_SET_TRAIT_QUICK_DRAW)) {
            scene.tooltip = CtlDialogCreate(root, 0x34, TRAIT_PREVIEW_DIALOG, 0x30, TraitPreviewProc, nullptr);
            // The preview object belongs to the dialog's page frame, not to the dialog itself. It
            // gets the trait before the native size is read, and a null owner, so no character's
            // name titles it.
            if (auto* preview = static_cast<TraitPreview*>(FrameGetInstance(CtlDialogGetPageFrame(scene.tooltip))))
                preview->SetTrait(trait, nullptr);
            FrameResize(scene.tooltip, FrameGetNativeSize(scene.tooltip));
            FrameSetPosTopLeft(scene.tooltip, Coord2f{10, 10});
        }
        break;
    default: break;
    }
    return scene;
}

void UiTooltipsSceneSettle(const UiTooltipsScene& scene) {
    // A preview dialog takes the size of the tooltip it shows once that has
    // laid out.
    if (scene.state == UI_TOOLTIPS_TRAIT_PREVIEW && FrameIsValid(scene.tooltip)) {
        // Repeated after every update, because the size is not final until the tooltip inside has
        // been laid out. The position is set again after each resize to keep the top left corner
        // at 10, 10. Once the size has settled, further calls change nothing.
        FrameResize(scene.tooltip, FrameGetNativeSize(scene.tooltip));
        FrameSetPosTopLeft(scene.tooltip, Coord2f{10, 10});
    }
}

void UiTooltipsSceneDestroy(UiTooltipsScene* scene) {
    // The frame goes first, as a live tooltip could still question the environments or read the
    // marker. The run also calls this for pages that opened nothing.
    FrameDestroyIfValid(scene->tooltip);
    scene->tooltip = 0;
    TtItemSetEnv(nullptr);
    TtMapSetEnv(nullptr);
    TtVipSkillSetCooldownSource(nullptr);
    TtCollectibleSetEnv(nullptr);
    // Cleared before s_spear is reset, so that the environment does not keep a pointer to a freed
    // item.
    ts::s_equipment.spear = nullptr;
    ts::s_spear.reset();
    ts::s_marker.reset();
}
