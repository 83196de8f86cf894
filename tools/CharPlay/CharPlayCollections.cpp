// vl2-charplay's account collection steps and the printer of the managers.

#include "tools/CharPlay/CharPlayCollections.h"

#include <cstdarg>
#include <cstdio>

#include "Core/Collections/Array.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextRecord.h"
#include "Engine/Text/TextSource.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliSurvey.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Services/DyeManager/DmInt.h"
#include "Vara/Ui/Services/DyeManager/DmManager.h"
#include "Vara/Ui/Services/DyeManager/DyeManager.h"
#include "Vara/Ui/Services/AchievementManager/AchManager.h"
#include "Vara/Ui/Services/QuestManager/QmContent.h"
#include "Vara/Ui/Services/QuestManager/QuestDataManager.h"
#include "Vara/Ui/Services/UiServices.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/World/Config/CfgTable.h"
#include "tests/Vara/Char/Cli/CharCliQuestContent.h"
#include "tools/CharPlay/CharPlayContent.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using namespace CharClient;

// Runs the account collection steps against content made up here and prints what the client's
// managers then announce. "collections-watch" installs the content sources and registers one
// printer with the controlled player and its managers; the steps on that player fail until it has
// run. Steps for the dye panel, the achievement panel and the journal go by name prefix to
// functions of their own, each with its own listener and watching flag, and need no watched
// player. Stop closes whichever of these is still open, then takes the printer off and clears the
// sources.
__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("collections", format, args);
    va_end(args);
}

// The script's content: every kind has ids up to 9999 and lacks 999;
// collection 7 keeps item definition 3 in collectible 0; recipe 50 of
// discipline 1 makes one of item definition 3 from two of them, the first
// in a second and each further one in 800 ms; transformation 10 has the
// camera pair (10, 10.5).
class CCollectionsContent final : public ICollectionContent, public ICraftingContent, public ITransformationContent {
public:
    const CollectionDef* FindCollection(uint32_t id) override { return id == 7 ? &m_collection : nullptr; }
    const CraftRecipeDef* FindRecipe(uint32_t id) override { return id == 50 ? &m_recipe : nullptr; }
    // position counts from 0 within one run of crafting: three items take 1000 + 800 + 800 = 2600
    // ms.
    uint32_t GetCraftTimeMs(const CraftRecipeDef&, uint32_t position) override { return position ? 800 : 1000; }
    // Whole-number division: experience 95 gives rating 9.
    uint32_t GetRatingFromExperience(uint32_t, uint32_t experience) override { return experience / 10; }
    // Fills out for an unknown id too; only the return value tells whether the transformation
    // exists.
    bool FindTransformation(uint32_t id, TransformationDef* out) override {
        *out = {id, true, {10.0f, 10.5f}, 0};
        return id == 10;
    }
    bool FindSpecies(uint32_t, TransformationDef*) override { return false; }
    bool HasSkill(uint32_t, uint32_t) override { return false; }

private:
    const CollectionSlotDef m_slots[1] = {{3, 0}};
    // Holds a pointer to m_slots of this same object, with 1 as the number of slots. When a slot
    // is added, the array size and this count must change together. m_recipe and its ingredients
    // work in the same way.
    const CollectionDef m_collection = {7, 0, m_slots, 1};
    const CraftIngredient m_ingredients[1] = {{3, 2}};
    const CraftRecipeDef m_recipe = {50, 1, 0x2, 0, 0, 3, 1, m_ingredients, 1};
};
CCollectionsContent s_content;

// The script's wardrobe: armor skin 300 (equip slot 2, composite record 7,
// its own dye 11 in slot 0) is the one skin of outfit 20; dyes 1 (the
// default), 11 and 12, whose material for channel mode m starts with
// 10 * dye + m; slots have the channel modes 0, 1, 2, 0; no team colours.
class CCollectionsWardrobe final : public IWardrobeContent {
public:
    // As with the transformations, out is filled with skin 300 whatever the id, so a caller must
    // go by the return value.
    bool FindSkin(uint32_t id, WardrobeSkinDef* out) override {
        *out = {300, true, 2, 0, 7, {11, 0, 0, 0}};
        return id == 300;
    }
    const WardrobeOutfitDef* FindOutfit(uint32_t id) override { return id == 20 ? &m_outfit : nullptr; }
    bool HasGliderSkin(uint32_t id) override { return id == 5; }
    bool HasMailCarrier(uint32_t id) override { return id == 2; }
    // Steps through the known carriers in order of id: 0 leads to 2, and 2 leads to 0, which ends
    // the walk.
    uint32_t NextMailCarrier(uint32_t id) override { return id < 2 ? 2 : 0; }
    const WardrobeDyeDef* FindDye(uint32_t id) override {
        for (const WardrobeDyeDef& dye : m_dyes)
            if (dye.id == id)
                return &dye;
        return nullptr;
    }
    uint32_t GetDefaultDye() override { return 1; }
    uint32_t GetDefaultGliderSkin() override { return 5; }
    uint32_t GetDefaultMailCarrier() override { return 2; }
    bool IsMailCarrierUnlocked(uint32_t) override { return false; }
    uint32_t GetChannelMode(uint32_t slot, uint32_t, uint32_t, uint32_t) override { return slot % 3; }
    uint32_t GetTeamColorDye(const CCharacter*, uint32_t) override { return 0; }
    uint32_t GetTeamColorOption() override { return WARDROBE_TEAM_COLORS_OFF; }
    EWardrobeMapKind GetMapKind() override { return WARDROBE_MAP_OTHER; }
    bool HasControlledCharacter() override { return true; }
    bool IsWvwTeamMatch(const CCharacter*) override { return false; }
    uint32_t GetAttitudeToward(const CCharacter*) override { return 0; }

private:
    // Builds one material for each channel mode. Dye 11 gets first values of 110, 111 and 112 for
    // modes 0 to 2, so a printed value tells both the dye and the mode it came from.
    static WardrobeDyeDef Dye(uint32_t id) {
        WardrobeDyeDef dye{id, {}};
        for (unsigned mode = 0; mode < 3; ++mode)
            dye.variants[mode] = {{float(10 * id + mode), 1.0f, 0.0f, 1.0f, 1.0f}};
        return dye;
    }
    const uint32_t m_skins[1] = {300};
    const WardrobeOutfitDef m_outfit = {20, 0, m_skins, 1};
    const WardrobeDyeDef m_dyes[3] = {Dye(1), Dye(11), Dye(12)};
};
CCollectionsWardrobe s_wardrobe;

// Survey 4 has two numbered questions and a minute; the clock is the
// script's own and moves only when a step sets it.
class CCollectionsSurveys final : public ISurveyContent {
public:
    const SurveyDef* FindSurvey(uint32_t id) override { return id == 4 ? &m_def : nullptr; }
    // Time stands still between steps, so a survey's timing depends on the values a step stores in
    // now and not on how fast the script runs.
    uint32_t GetTimeMs() override { return now; }
    uint32_t now = 0;

private:
    const uint32_t m_kinds[2] = {SURVEY_QUESTION_NUMBERED, SURVEY_QUESTION_NUMBERED};
    const SurveyDef m_def = {4, 2, m_kinds, 60000};
};
CCollectionsSurveys s_surveys;

// The world camera's pair; starts at (1, 2).
class CCollectionsCamera final : public IWorldCameraPair {
public:
    void GetCameraPair(float* a, float* b) const override {
        *a = m_pair[0];
        *b = m_pair[1];
    }
    // Keeps the pair as well as printing it, so that a later GetCameraPair returns what was last
    // set.
    void SetCameraPair(float a, float b) override {
        m_pair[0] = a;
        m_pair[1] = b;
        Print("camera pair %.1f %.1f", a, b);
    }

private:
    float m_pair[2] = {1, 2};
};
CCollectionsCamera s_camera;

// One object listens to the player, its managers and its character's wardrobe. m_player doubles as
// the sign that it is registered: Watch sets it, Leave clears it, and the steps refuse to run
// while it is null.
class CCollectionsPrinter final : public IDyeMgrNotify,
                                  public IMinipetCollectionNotify,
                                  public ICurrencyMgrNotify,
                                  public ICollectionMgrNotify,
                                  public ICraftingMgrNotify,
                                  public ITransformationSlotsNotify,
                                  public IWardrobeMgrNotify,
                                  public IPlayerNotify {
public:
    void OnInteractionAgentSet(CPlayer*, uint8_t kind, uint32_t agentId, uint32_t, uint32_t) override {
        Print("interaction %u with agent %u", kind, agentId);
    }
    // before is the number still to make before this item was finished: 3 prints "2 to come".
    void OnItemCrafted(CCraftingMgr*, uint32_t before) override { Print("an item crafted, %u to come", before - 1); }
    // The same notification tells of a start and an end, so the manager's state decides which one
    // is printed.
    void OnCraftingChanged(CCraftingMgr* m) override {
        if (m->IsCrafting())
            Print("crafting recipe %u", m->GetCurrentRecipe());
        else
            Print("crafting ended");
    }
    void OnSkinUnlocked(CWardrobeMgr*, uint32_t skin) override { Print("skin %u unlocked", skin); }
    void OnOutfitUnlocked(CWardrobeMgr*, uint32_t outfit) override { Print("outfit %u unlocked", outfit); }
    void OnOutfitEquipped(CWardrobeMgr* m, uint32_t outfit) override {
        // Slot 2 is read because skin 300, the one skin of outfit 20, belongs to that equip slot.
        Print("outfit %u equipped, skin of slot 2: %u", outfit, m->GetOutfitSkin(2));
    }
    void OnOutfitDyesChanged(CWardrobeMgr* m) override {
        uint32_t dyes[WARDROBE_COLOR_SLOTS];
        m->GetOutfitDyes(dyes);
        Print("outfit dyes %u %u %u %u", dyes[0], dyes[1], dyes[2], dyes[3]);
    }
    // The wardrobe can go before the player is left. Clearing the pointer keeps Leave, and the
    // wardrobe steps, from using a manager that no longer exists.
    void OnWardrobeMgrDestroyed(CWardrobeMgr* m) override {
        m->UnregisterNotify(this);
        m_wardrobe = nullptr;
    }
    void OnDyeUnlocked(uint32_t dye) override { Print("dye %u unlocked", dye); }
    void OnMinipetUnlocked(CMinipetCollection*, uint32_t minipet) override { Print("minipet %u unlocked", minipet); }
    void OnMinipetSummoned(CMinipetCollection*, uint32_t minipet) override { Print("minipet %u summoned", minipet); }
    void OnCurrencyChanged(CCurrencyMgr* m, uint32_t id, uint32_t previous) override {
        Print("currency %u: %u (was %u)", id, m->GetCurrencyAmount(id), previous);
    }
    // A count may come without a known collection or slot; 0 is printed in place of the missing
    // id.
    void OnStoredCountChanged(CCollectionMgr*, const CollectionDef* collection, const CollectionSlotDef* slot,
                              uint32_t previous, uint32_t count) override {
        Print("collection %u item definition %u: %u stored (was %u)", collection ? collection->id : 0,
              slot ? slot->itemDefId : 0, count, previous);
    }
    void OnRecipeLearned(CCraftingMgr*, uint32_t recipe) override { Print("recipe %u learned", recipe); }
    void OnActiveDisciplinesChanged(CCraftingMgr* m, uint32_t) override {
        Print("active disciplines 0x%x", m->GetActiveDisciplines());
    }
    void OnTransformationChanged(CTransformationMgr*, uint32_t now, uint32_t before) override {
        Print("transformation %u -> %u", before, now);
    }

    // Must be paired with Leave: a manager registered here needs its line there. The wardrobe
    // belongs to the character, not the player, so without an owned character m_wardrobe stays
    // null and the wardrobe steps are not recognised.
    void Watch(CPlayer* player) {
        m_player = player;
        player->AddNotify(this);
        player->GetDyeMgr().RegisterNotify(this);
        player->GetMinipetCollection().RegisterNotify(this);
        player->GetCurrencyMgr().RegisterNotify(this);
        player->GetCollectionMgr().RegisterNotify(this);
        player->GetCraftingMgr().RegisterNotify(this);
        player->GetTransformationMgr().RegisterNotify(this);
        if (CCharacter* character = player->GetCharOwned()) {
            m_wardrobe = &character->GetWardrobeMgr();
            m_wardrobe->RegisterNotify(this);
        }
    }
    // Returns at once when nothing is watched, so the stop can call it in any state. The wardrobe
    // has its own check because it may have been absent from the start or destroyed since.
    void Leave() {
        if (!m_player)
            return;
        m_player->RemoveNotify(this);
        m_player->GetDyeMgr().UnregisterNotify(this);
        m_player->GetMinipetCollection().UnregisterNotify(this);
        m_player->GetCurrencyMgr().UnregisterNotify(this);
        m_player->GetCollectionMgr().UnregisterNotify(this);
        m_player->GetCraftingMgr().UnregisterNotify(this);
        m_player->GetTransformationMgr().UnregisterNotify(this);
        if (m_wardrobe)
            m_wardrobe->UnregisterNotify(this);
        m_wardrobe = nullptr;
        m_player = nullptr;
    }
    CPlayer* m_player = nullptr;
    CWardrobeMgr* m_wardrobe = nullptr;
};
CCollectionsPrinter s_printer;

const char* Sent(bool sent) { return sent ? "sent" : "not sent"; }

// The dye records of the interface's dye manager: dyes 1 (the default) to
// 12 but 9; the highest is 12. Item definition 460 is a pair of boots.
constexpr uint32_t DYE_CONTENT_FILE_ID = 7310;
bool WriteDyeContent() {
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(Ui::DYE_CONTENT_TYPE);
    pack.SetStandardTypeInfo(25);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    pack.AddBytes(4);
    // The armour data is a block of its own, made after the item record; the record reaches it
    // through the local slot set below. Without that link the boots would have no weight or other
    // armour values.
    const uint32_t boots = pack.RecordOffset(
        pack.AddStandardRecord(25, 0, nullptr, 0, 460, u"Play.Boots", nullptr, ContentSchema::ITEM_RECORD_BYTES));
    pack.SetU32(boots + ContentSchema::ITEM_TYPE, 0);
    const uint32_t data = pack.AddBytes(64);
    pack.SetU32(data + ContentSchema::ARMOR_DATA_WEIGHT, 3);
    pack.SetU32(data + ContentSchema::ARMOR_DATA_NORMAL, 1);
    pack.SetLocalSlot(boots + ContentSchema::ITEM_TYPE_DATA, data);
    // Dye 1 carries the GUID of the configuration row for the default dye, and that is what makes
    // it the default. The other dyes are added without a GUID.
    const Guid defaultGuid = CfgTableRowGuid(Ui::DM_CONFIG_DEFAULT_DYE);
    // Makes eleven records. The gap at 9 gives the script an id below the highest that has no dye.
    for (uint32_t id = 1; id <= 12; ++id)
        if (id != 9)
            pack.AddStandardRecord(Ui::DYE_CONTENT_TYPE, 0, id == 1 ? &defaultGuid : nullptr, 0, id, nullptr, nullptr,
                                   ContentSchema::DYE_RECORD_BYTES);
    return CharPlayContentAdd(DYE_CONTENT_FILE_ID, pack);
}

// What the interface's dye manager and its layout tell the dye panel.
class CDyePanelPrinter final : public Ui::IDyeManagerNotify, public Ui::IDyeLayoutNotify {
public:
    void OnActivated() override { Print("dye panel: session active"); }
    void OnDeactivated() override { Print("dye panel: session ended"); }
    void OnDyeUnlocked(const void* dye) override {
        Print("dye panel: dye %u unlocked, new %s", Ui::DyeGetId(dye), Ui::DyeManagerGet()->IsDyeNew(dye) ? "yes" : "no");
    }
    void OnCurrentDyeChanged(const void* dye, const void* old) override {
        Print("dye panel: current dye %u (was %u)", Ui::DyeGetId(dye), Ui::DyeGetId(old));
    }
    void OnEquipSlotDyesRead(uint32_t equipSlot) override { Print("dye panel: dyes of equipment slot %u read", equipSlot); }
    void OnEquipSlotCleared(uint32_t equipSlot) override { Print("dye panel: equipment slot %u cleared", equipSlot); }
    // The listener takes itself off here, which is why neither the stop step nor
    // CharPlayCollectionsStop removes it when they end the service.
    void OnDyeManagerShutdown() override {
        Print("dye panel: dye manager shut down");
        Ui::DyeManagerGet()->RemoveNotify(this);
    }
    void OnLayoutApplied() override { Print("dye layout: applied, %s", State().c_str()); }
    void OnLayoutChanged() override { Print("dye layout: changed, %s", State().c_str()); }
    void OnLayoutReverted() override { Print("dye layout: reverted, %s", State().c_str()); }
    // The layout keeps listeners of its own, apart from the dye manager's, so this second
    // registration has to be removed as well.
    void OnLayoutShutdown() override {
        Print("dye layout: shut down");
        Ui::DyeManagerGet()->GetLayout().RemoveNotify(this);
    }
    // Dyeable slot 0's working and applied dyes, the armour changes, the
    // pending items and the outfit's applied dyes.
    static std::string State() {
        const Ui::CDyeLayout& layout = Ui::DyeManagerGet()->GetLayout();
        constexpr uint32_t OUTFIT = Ui::CHAR_DYEABLE_SLOT_OUTFIT;
        char text[200];
        // Bounded by the buffer: a text over 199 characters would be cut, not written past the
        // end.
        std::snprintf(text, sizeof text,
                      "slot 0 %u %u %u %u (applied %u %u %u %u), armour %s, %u pending, outfit %u %u %u %u",
                      layout.GetDye(0, 0), layout.GetDye(0, 1), layout.GetDye(0, 2), layout.GetDye(0, 3),
                      layout.GetAppliedDye(0, 0), layout.GetAppliedDye(0, 1), layout.GetAppliedDye(0, 2),
                      layout.GetAppliedDye(0, 3), layout.HasArmorChanges() ? "changed" : "unchanged",
                      layout.GetPendingCount(), layout.GetAppliedDye(OUTFIT, 0), layout.GetAppliedDye(OUTFIT, 1),
                      layout.GetAppliedDye(OUTFIT, 2), layout.GetAppliedDye(OUTFIT, 3));
        return text;
    }
    // True from "collections-dye-panel" until the panel is stopped. It keeps the listeners from
    // being added twice and makes the other dye steps fail before the panel is open.
    bool m_watching = false;
};
CDyePanelPrinter s_dyePanel;
// Only its address is used, as a composite that is not null; its value is never read here.
int s_composite;  // the character's preview composite, as the dye panel's model view holds it

// Achievement 62 ("Play.Gatherer") completes its one tier when progress 61,
// a counter, reaches 10.
constexpr uint32_t ACH_CONTENT_FILE_ID = 7311;
bool WriteAchievementContent() {
    namespace PS = CharProgressSchema;
    namespace AS = CharAchieveSchema;
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(PS::CONTENT_TYPE_PROGRESS);
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_ACHIEVEMENT);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    pack.AddBytes(4);
    const uint32_t progress = pack.RecordOffset(
        pack.AddStandardRecord(PS::CONTENT_TYPE_PROGRESS, 0, nullptr, 0, 61, nullptr, nullptr, PS::RECORD_BYTES));
    pack.SetU32(progress + PS::DATA_TYPE, Content::PROGRESS_DATA_TYPE_COUNTER);
    pack.SetU32(progress + PS::LIFETIMES, 1u << 8);
    // The target value sits in a block of its own that the progress record points to. It is 10,
    // the same as the tier's threshold below, so the counter and the tier complete together.
    const uint32_t target = pack.AddBytes(PS::TARGET_BYTES);
    pack.SetU32(target + PS::TARGET_VALUE, 10);
    pack.SetLocalSlot(progress + PS::TARGET, target);
    const uint32_t achievement = pack.RecordOffset(pack.AddStandardRecord(
        Content::CONTENT_TYPE_ACHIEVEMENT, 0, nullptr, 0, 62, u"Play.Gatherer", nullptr, AS::RECORD_BYTES));
    const uint32_t tiers = pack.AddBytes(AS::TIER_BYTES + 4);
    pack.SetU32(tiers + AS::TIER_THRESHOLD, 10);
    pack.SetU32(tiers + AS::TIER_COUNT_VALUE, 1);
    pack.SetU32(tiers + AS::TIER_POINTS, 5);
    pack.SetLocalSlot(achievement + AS::TIERS, tiers);
    pack.SetU32(achievement + AS::TIER_COUNT, 1);
    // The achievement refers to progress 61 by its place in the pack, so the progress record has
    // to be added first.
    pack.SetLocalSlot(achievement + AS::PROGRESS, progress);
    return CharPlayContentAdd(ACH_CONTENT_FILE_ID, pack);
}

// What the interface's achievement manager tells the hero panel.
class CAchievementPanelPrinter final : public Ui::IAchievementUiManagerNotify {
public:
    void OnWatchChanged(uint32_t achievement, bool watched) override {
        Print("achievement panel: %s %u", watched ? "watch" : "unwatch", achievement);
    }
    void OnWatchListReplaced(const uint32_t*, unsigned count) override {
        Print("achievement panel: watch list of %u", count);
    }
    bool m_watching = false;
};
CAchievementPanelPrinter s_achievementPanel;

// The one text the name index decodes: the literal line the achievements'
// own names go through.
class CAchievementTexts {
public:
    // Builds a text table whose last entry, at UI_TEXT_LITERAL_LINE, is the one record; the lines
    // before it are null. The source is given pointers into m_table and m_record, so this object
    // must outlive its use as the text source. The earlier source is kept for Remove.
    void Install() {
        const char16_t literal[] = u"%str1%";
        TextWriteRecord(literal, 6, 0, &m_record);
        m_table.assign(UI_TEXT_LITERAL_LINE + 1, nullptr);
        m_table[UI_TEXT_LITERAL_LINE] = m_record.Data();
        m_source.SetLanguage(0, static_cast<uint32_t>(m_table.size()), m_table.data());
        m_previous = TextGetSource();
        TextSetSource(&m_source);
        TextSetLanguage(0);
    }
    // Valid only after Install, which sets m_previous. The panel's m_watching flag keeps the two
    // calls paired.
    void Remove() { TextSetSource(m_previous); }

private:
    TArray<uint8_t> m_record;
    std::vector<const uint8_t*> m_table;
    CTextMemorySource m_source;
    ITextSource* m_previous = nullptr;
};
CAchievementTexts s_achievementTexts;

bool AchievementCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    Ui::CAchievementUiManager* achievements = Ui::AchievementUiManager();
    if (name == "collections-achievement-panel" && n.empty()) {
        // The achievement records load, the interface's preferences hold
        // the watch list, and the game's play step starts the manager.
        *ok = WriteAchievementContent() && !s_achievementPanel.m_watching;
        if (!*ok)
            return true;
        // Makes the interface's context only when there is none yet, so that one already in use
        // keeps its state.
        if (!UiContextGet())
            UiReset();
        // The texts go in before the service starts, so the manager finds them from the first name
        // it decodes.
        s_achievementTexts.Install();
        Ui::UiServicesPlay(Ui::UI_SERVICE_ACHIEVEMENTS, true);
        achievements->AddNotify(&s_achievementPanel);
        s_achievementPanel.m_watching = true;
    } else if (!s_achievementPanel.m_watching) {
        // Until the panel is open, the comma expression sets *ok to false and returns true: the
        // step is known but has failed. This holds for an unknown name with the prefix too, which
        // returns false once the panel is open.
        return name.rfind("collections-achievement-", 0) == 0 && (*ok = false, true);
    } else if (name == "collections-achievement-watch" && n.size() == 1) {
        // Reads the state back afterwards, so the step holds only if the manager really took the
        // achievement onto its watch list.
        achievements->SetWatched(n[0], true);
        *ok = achievements->IsWatched(n[0]);
    } else if (name == "collections-achievement-watched" && n.size() == 1) {
        Print("achievement panel: %u %s", n[0], achievements->IsWatched(n[0]) ? "watched" : "not watched");
    } else if (name == "collections-achievement-stop" && n.empty()) {
        // The printer goes first, so nothing the service does while it ends is printed. The search
        // index is dropped before the earlier text source returns, as its names were decoded with
        // the installed one.
        achievements->RemoveNotify(&s_achievementPanel);
        Ui::UiServicesPlay(Ui::UI_SERVICE_ACHIEVEMENTS, false);
        achievements->ForgetSearchIndex();
        s_achievementTexts.Remove();
        s_achievementPanel.m_watching = false;
    } else {
        return false;
    }
    return true;
}

// Story 5's storyline 1 starts with quest 10, which leads on to quest 11;
// each has one goal of one step.
constexpr uint32_t QUEST_CONTENT_FILE_ID = 7312;
bool WriteQuestContent() {
    namespace QS = CharQuestSchema;
    namespace QD = QuestDataSchema;
    CContentPackBuilder pack(0);
    for (uint32_t type : {QS::CONTENT_TYPE_QUEST, QS::CONTENT_TYPE_STORYLINE, QS::CONTENT_TYPE_STORYLINE_GROUP})
        pack.SetStandardTypeInfo(type);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    pack.AddBytes(4);
    // The records refer to one another by offset, so they are written from the outside in: the
    // story, the storyline that belongs to it, then the quests that belong to the storyline.
    const uint32_t story = pack.RecordOffset(pack.AddStandardRecord(QS::CONTENT_TYPE_STORYLINE_GROUP, 0, nullptr, 0, 5,
                                                                    nullptr, nullptr, QS::STORYLINE_GROUP_BYTES));
    const uint32_t storyline = chartest::WriteStorylineRecord(pack, 1, story);
    const uint32_t first = chartest::WriteQuestRecord(pack, {.id = 10, .goals = {{1, {{101}}}}, .storyline = storyline});
    const uint32_t next = chartest::WriteQuestRecord(pack, {.id = 11, .goals = {{1, {{111}}}}, .storyline = storyline});
    // Storyline and first quest point at each other. The quest needed the storyline's offset when
    // it was written, so the link back can be set only now.
    pack.SetLocalSlot(storyline + QD::STORYLINE_FIRST_QUEST, first);
    // The list of following quests is an array of four-byte slots, here with the single entry for
    // quest 11. The count set below has to match its length.
    const uint32_t children = pack.AddBytes(4);
    pack.SetLocalSlot(children, next);
    pack.SetLocalSlot(first + QD::QUEST_CHILDREN, children);
    pack.SetU32(first + QD::QUEST_CHILD_COUNT, 1);
    return CharPlayContentAdd(QUEST_CONTENT_FILE_ID, pack);
}

// A null quest prints as 0, which no quest of this content uses.
uint32_t QuestId(const void* quest) { return quest ? CharClient::ProgressContentId(quest) : 0; }

// What the interface's quest data manager tells the story journal.
class CJournalPrinter final : public Ui::IQuestUiManagerNotify {
public:
    // Only the old quest is passed in; the new one is read from the manager.
    void OnActiveQuestChanged(const void* oldQuest) override {
        Print("journal: active quest %u (was %u)", QuestId(Ui::QuestDataManagerGet()->GetActiveQuest()),
              QuestId(oldQuest));
    }
    void OnPageChanged(int32_t oldPage) override {
        const Ui::CQuestDataManager* journal = Ui::QuestDataManagerGet();
        Print("journal: page %d (was %d), quest %u", journal->GetCurrentPage(), oldPage,
              QuestId(journal->GetQuestOfPage(journal->GetCurrentPage())));
    }
    bool m_watching = false;
};
CJournalPrinter s_journal;

// The content step is separate and must come before the open step, because the journal is built
// from the records loaded by then. The state and close steps return false while the journal is not
// open, as unknown names do, where the panels' steps would fail instead.
bool JournalCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    Ui::CQuestDataManager* journal = Ui::QuestDataManagerGet();
    if (name == "collections-journal-content" && n.empty()) {
        *ok = WriteQuestContent();
    } else if (name == "collections-journal-open" && n.empty()) {
        // The journal builds from the content's storylines and the
        // controlled player's quests.
        *ok = !s_journal.m_watching;
        if (!*ok)
            return true;
        // Added before Build, so that quest and page changes announced during the build are
        // printed too.
        journal->AddNotify(&s_journal);
        journal->Build();
        s_journal.m_watching = true;
        // The unlocked count is asked of storyline 0 only when there is a storyline at all.
        Print("journal: %u storylines, %u quests unlocked, page %d", journal->GetStorylineCount(),
              journal->GetStorylineCount() ? journal->GetUnlockedQuestCount(0) : 0, journal->GetCurrentPage());
    } else if (name == "collections-journal-state" && n.empty() && s_journal.m_watching) {
        const void* storyline = journal->GetStorylineDef(0);
        Print("journal: %u quests unlocked, active quest %u on page %d, storyline's quest %u, page %d",
              journal->GetUnlockedQuestCount(0), QuestId(journal->GetActiveQuest()), journal->GetActiveQuestPage(),
              QuestId(storyline ? journal->GetStorylineCurrentQuest(storyline) : nullptr), journal->GetCurrentPage());
    } else if (name == "collections-journal-close" && n.empty() && s_journal.m_watching) {
        // Removed before Release, so the release itself prints nothing.
        journal->RemoveNotify(&s_journal);
        journal->Release();
        s_journal.m_watching = false;
    } else {
        return false;
    }
    return true;
}

bool DyeCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    Ui::CDyeManager* dyes = Ui::DyeManagerGet();
    if (name == "collections-dye-panel" && n.empty()) {
        // The dye records load and the game's play step starts the manager.
        *ok = WriteDyeContent() && !s_dyePanel.m_watching;
        if (!*ok)
            return true;
        // The service starts before the listeners are added, and the panel counts as watched only
        // after both are in place.
        Ui::UiServicesPlay(Ui::UI_SERVICE_DYE_MANAGER, true);
        dyes->AddNotify(&s_dyePanel);
        dyes->GetLayout().AddNotify(&s_dyePanel);
        s_dyePanel.m_watching = true;
        Print("dye panel: current dye %u", Ui::DyeGetId(dyes->GetCurrentDye()));
    } else if (!s_dyePanel.m_watching) {
        return name.rfind("collections-dye-", 0) == 0 && (*ok = false, true);
    } else if (name == "collections-dye-new" && n.size() == 1) {
        // A number without a record, such as 9, fails the step and prints nothing.
        const void* dye = Ui::DyeFind(n[0]);
        *ok = dye != nullptr;
        if (dye)
            Print("dye panel: dye %u new %s", n[0], dyes->IsDyeNew(dye) ? "yes" : "no");
    } else if (name == "collections-dye-session" && n.size() == 1) {
        dyes->SetPreviewComposite(n[0] ? &s_composite : nullptr);
        // There is no call to end a session: for 0 the step only clears the composite, then holds
        // if the manager is no longer active. For any other number the composite has to be set
        // before Activate.
        if (n[0])
            dyes->Activate();
        *ok = dyes->IsActive() == (n[0] != 0);
    } else if (name == "collections-dye-paint" && n.size() == 3) {
        // dye, dyeable slot, colour slot
        dyes->SetCurrentDye(Ui::DyeFind(n[0]));
        // Paint takes no dye, so the current dye has to be set just before. The numbers 11, 0, 2
        // ask for dye 11 in colour slot 2 of dyeable slot 0.
        dyes->GetLayout().Paint(n[1], n[2]);
    } else if (name == "collections-dye-apply-armor" && n.empty()) {
        dyes->ApplyArmorIfChanged();
    } else if (name == "collections-dye-stop" && n.empty()) {
        Ui::UiServicesPlay(Ui::UI_SERVICE_DYE_MANAGER, false);
        s_dyePanel.m_watching = false;
    } else {
        return false;
    }
    return true;
}

}  // namespace

// *ok starts as true, so a step that cannot fail leaves it alone. A false return means the name,
// or the count of its numbers, fits no step; a step that was recognised but failed returns true
// with *ok false.
bool CharPlayCollectionsCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    // The three prefixes are handled before the player is looked at, so these steps work without
    // "collections-watch".
    if (name.rfind("collections-dye-", 0) == 0)
        return DyeCall(name, n, ok);
    if (name.rfind("collections-achievement-", 0) == 0)
        return AchievementCall(name, n, ok);
    if (name.rfind("collections-journal-", 0) == 0)
        return JournalCall(name, n, ok);
    CPlayer* player = s_printer.m_player;
    if (name == "collections-watch" && n.empty()) {
        CharUnlockSetLimitSource([](uint32_t) { return 9999u; });
        // Makes 999 the one id that does not exist, whatever its kind: 998 passes the check, 999
        // does not.
        CharCollectionSetContentCheck([](uint32_t, uint32_t id) { return id != 999; });
        // One object serves the collection, crafting and transformation interfaces, so all three
        // see the same item definition 3.
        CharSetCollectionContent(&s_content);
        CharSetCraftingContent(&s_content);
        CharSetTransformationContent(&s_content);
        CharSetWorldCameraPair(&s_camera);
        CharSetWardrobeContent(&s_wardrobe);
        CharSetSurveyContent(&s_surveys);
        // Asked for only after the sources are set, so the managers have their content when the
        // printer starts to listen. The step fails without a controlled player, and when one is
        // already watched, so the printer is never registered twice.
        player = CharClientContext()->GetControlledPlayer();
        *ok = player && !s_printer.m_player;
        if (*ok)
            s_printer.Watch(player);
    } else if (!player) {
        return name.rfind("collections-", 0) == 0 && (*ok = false, true);
    } else if (name == "collections-summon" && n.size() == 1) {
        *ok = player->GetMinipetCollection().SummonMinipet(n[0]);
        Print("summon minipet %u: %s", n[0], Sent(*ok));
    } else if (name == "collections-deposit" && n.size() == 5) {
        // collection, collectible, item, item definition, quantity
        *ok = player->GetCollectionMgr().Deposit(n[0], n[1], n[2], n[3], n[4]);
        Print("deposit %u of item %u into %u/%u: %s", n[4], n[2], n[0], n[1], Sent(*ok));
    } else if (name == "collections-craft" && n.size() == 2) {
        uint32_t reasons = 0;
        // The result is ignored on purpose: the step reports the reasons and the craftable count,
        // and holds even when the recipe cannot be crafted.
        player->GetCraftingMgr().CanCraft(n[0], n[1], &reasons);
        Print("recipe %u: %u craftable, reasons 0x%02x", n[0], player->GetCraftingMgr().GetCraftableCount(n[0]),
              reasons);
        *ok = true;
    } else if (name == "collections-start-craft" && n.size() == 2) {
        *ok = player->GetCraftingMgr().StartCrafting(n[0], n[1]);
        Print("craft %u of recipe %u: %s", n[1], n[0], Sent(*ok));
    } else if (name == "collections-equip-outfit" && n.size() == 1 && s_printer.m_wardrobe) {
        *ok = s_printer.m_wardrobe->EquipOutfit(n[0]);
        Print("equip outfit %u: %s", n[0], Sent(*ok));
    } else if (name == "collections-outfit-dyes" && n.size() == 4 && s_printer.m_wardrobe) {
        const uint32_t dyes[WARDROBE_COLOR_SLOTS] = {n[0], n[1], n[2], n[3]};
        *ok = s_printer.m_wardrobe->SetOutfitDyes(dyes);
        Print("outfit dyes %u %u %u %u: %s", n[0], n[1], n[2], n[3], Sent(*ok));
    } else if (name == "collections-survey" && n.size() == 4) {
        // instance, definition, answer of question 0, answer of question 1:
        // offered, answered a second and then two more after the offer, and
        // submitted. The offer is the manager's own: message 472 over the
        // game connection names no player (see the script).
        CSurveyMgr& surveys = player->GetSurveyMgr();
        s_surveys.now = 0;
        // AddSurvey takes the definition first and the instance second, the reverse of the step's
        // order; the survey is then found by its instance. If it cannot be added, survey is null
        // and the checks below fail the step.
        CSurvey* survey = surveys.AddSurvey(n[1], n[0]) ? surveys.FindSurvey(n[0]) : nullptr;
        s_surveys.now = 1000;
        *ok = survey && survey->SetAnswer(0, static_cast<uint8_t>(n[2]));
        // Three seconds after the offer, well within the survey's 60000 ms. The second answer is
        // tried only if the first was taken, which also means that survey is not null there.
        s_surveys.now = 3000;
        *ok = *ok && survey->SetAnswer(1, static_cast<uint8_t>(n[3]));
        // Printed before the submit. After it the survey is not touched again, and the last line
        // uses the step's own number.
        if (survey)
            Print("survey %u: %u of %u answered, %s", n[0], survey->GetAnsweredCount(),
                  survey->GetNumberedQuestionCount(), survey->IsComplete() ? "complete" : "open");
        *ok = *ok && surveys.SubmitSurvey(survey);
        Print("submit survey %u: %s", n[0], Sent(*ok));
    } else if (name == "collections-materials" && n.size() == 1 && s_printer.m_wardrobe) {
        // The first value of each colour channel's material.
        WardrobeMaterial materials[WARDROBE_COLOR_SLOTS];
        *ok = s_printer.m_wardrobe->GetSkinMaterials(0, 0, n[0], materials, WARDROBE_COLOR_SLOTS, 0);
        // The materials are read only when the manager reports success.
        if (*ok)
            Print("skin %u materials %.0f %.0f %.0f %.0f", n[0], materials[0].values[0], materials[1].values[0],
                  materials[2].values[0], materials[3].values[0]);
    } else {
        return false;
    }
    return true;
}

// Works from any state: each part checks its own flag, and clearing a source that was never set
// does no more than set null. The interface's panels close first, then the printer leaves, and the
// content goes last, while nothing here listens any more.
void CharPlayCollectionsStop() {
    if (s_journal.m_watching) {
        Ui::QuestDataManagerGet()->RemoveNotify(&s_journal);
        Ui::QuestDataManagerGet()->Release();
        s_journal.m_watching = false;
    }
    if (s_achievementPanel.m_watching) {
        // The same order as "collections-achievement-stop": listener, service, search index, text
        // source. A change to one has to be made to the other.
        Ui::AchievementUiManager()->RemoveNotify(&s_achievementPanel);
        Ui::UiServicesPlay(Ui::UI_SERVICE_ACHIEVEMENTS, false);
        Ui::AchievementUiManager()->ForgetSearchIndex();
        s_achievementTexts.Remove();
        s_achievementPanel.m_watching = false;
    }
    if (s_dyePanel.m_watching) {
        Ui::UiServicesPlay(Ui::UI_SERVICE_DYE_MANAGER, false);
        s_dyePanel.m_watching = false;
    }
    s_printer.Leave();
    // Clears each source that "collections-watch" installs. A source added there needs its line
    // here, or the client would go on using the script's content after the stop.
    CharSetWorldCameraPair(nullptr);
    CharSetWardrobeContent(nullptr);
    CharSetSurveyContent(nullptr);
    CharSetTransformationContent(nullptr);
    CharSetCraftingContent(nullptr);
    CharSetCollectionContent(nullptr);
    CharCollectionSetContentCheck(nullptr);
    CharUnlockSetLimitSource(nullptr);
}
