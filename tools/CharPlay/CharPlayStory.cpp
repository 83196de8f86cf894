// vl2-charplay's story steps and the printers of the story managers.

#include "tools/CharPlay/CharPlayStory.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "Engine/Agent/AgWorld.h"
#include "tests/Vara/Char/Cli/CharCliBuildContent.h"
#include "Vara/World/Guide/GuideWorld.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Poi/PoiSchema.h"
#include "tests/Vara/Char/Cli/CharCliGuideContent.h"
#include "tests/Vara/Char/Cli/CharCliOrrowinContent.h"
#include "tests/Vara/Char/Cli/CharCliQuestContent.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using namespace CharClient;
namespace QS = CharQuestSchema;
namespace BS = CharBuildSchema;

// WriteContent writes the pack under this file id and loads it by the same id, so both uses must
// agree.
constexpr uint32_t STORY_FILE_ID = 7300;
constexpr uint32_t STORY_PROFESSION = 3;

__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("story", format, args);
    va_end(args);
}

// Gives 0 for a null record, so the printers can pass on a missing previous quest, storyline or
// trait without a test of their own.
uint32_t Id(const void* record) { return record ? ProgressContentId(record) : 0; }

// One object listens to four managers of the player and, in addition, to the active quest. The
// managers are joined in Watch, and a quest is joined when it is reported active. Each destroyed
// or cleared callback removes the listener from the object that is going away.
class CStoryPrinter final : public IQuestMgrNotify,
                            public IQuestNotify,
                            public ITraitMgrNotify,
                            public ISpecializationMgrNotify,
                            public IRewardMgrNotify {
public:
    // A previous quest means this call reports a departure, and only that is printed. Without one,
    // the manager's active quest is the new one; the printer then registers with it, which is what
    // brings the goal, step and completion lines.
    void OnActiveQuestChanged(CQuestMgr* quests, CQuest* previous) override {
        if (previous) {
            Print("quest %u left", Id(previous->GetQuestDef()));
        } else if (CQuest* quest = quests->GetActiveQuest()) {
            Print("quest %u active", Id(quest->GetQuestDef()));
            quest->RegisterNotify(this);
        }
    }
    void OnActiveStorylineChanged(CQuestMgr* quests, const void* previous) override {
        Print("storyline %u active after %u", Id(quests->GetActiveStoryline()), Id(previous));
    }
    // Forgetting the player makes a later Leave do nothing and lets the next story-watch attach
    // again. The registration with the quest manager is removed here because Leave will no longer
    // do it.
    void OnQuestMgrReset(CQuestMgr* quests) override {
        Print("story reset");
        quests->UnregisterNotify(this);
        m_player = nullptr;
    }
    void OnActiveGoalChanged(CQuest* quest, const void* previous) override {
        // Either goal can be null, for instance when the last one has ended, and QuestGoalGetId is
        // not given a null; such a goal prints as 0.
        const void* goal = quest->GetActiveGoal();
        Print("goal %u active after goal %u", goal ? QuestGoalGetId(goal) : 0, previous ? QuestGoalGetId(previous) : 0);
    }
    void OnQuestCompletionRecorded(CQuest* quest) override { Print("quest %u recorded complete", Id(quest->GetQuestDef())); }
    void OnQuestCompleted(CQuest* quest) override { Print("quest %u complete", Id(quest->GetQuestDef())); }
    void OnStepCompleted(CQuest*, const void* step) override { Print("step %u complete", QuestStepGetId(step)); }
    void OnQuestDestroyed(CQuest* quest) override { quest->UnregisterNotify(this); }

    void OnTraitActivated(CTraitMgr*, const void* trait) override { Print("trait %u active", Id(trait)); }
    void OnUnlockedTraitsChanged(CTraitMgr*, const void* trait) override { Print("trait %u unlocked", Id(trait)); }
    void OnTraitMgrCleared(CTraitMgr* traits) override { traits->UnregisterNotify(this); }
    // Only the previous trait is passed in, so the new one is looked up by its two slots through
    // m_player. With no player held it prints as 0. The first trait chosen in a slot reads like
    // "major trait 0/1: 11 (was 0)".
    void OnMajorTraitChanged(CSpecializationMgr*, uint32_t slot, uint32_t traitSlot, const void* previous) override {
        Print("major trait %u/%u: %u (was %u)", slot, traitSlot,
              Id(m_player ? m_player->GetSpecializationMgr().GetMajorTrait(slot, traitSlot) : nullptr), Id(previous));
    }
    void OnSpecializationChanged(CSpecializationMgr* specializations, uint32_t slot, const void* previous) override {
        Print("specialization slot %u: %u (was %u)", slot, Id(specializations->GetSpecialization(slot)), Id(previous));
    }

    void OnRewardAdded(CReward* reward) override {
        const RewardTitle title = reward->GetTitle();
        Print("reward %u added: kind %u, %u items, title text %u", reward->GetId(), reward->GetType(),
              reward->GetItems().Count(), title.textId);
    }
    void OnPriorityRewardAdded(CReward* reward) override { Print("reward %u comes first", reward->GetId()); }
    void OnRewardRemoved(CReward* reward) override { Print("reward %u removed", reward->GetId()); }
    void OnRewardMgrDestroyed(CRewardMgr* rewards) override { rewards->UnregisterNotify(this); }
    void OnOrrowinEntryChanged(const COrrowinEntry* entry) override { Print("forge recipe %u disclosed", entry->id); }

    // Attaches once: while a player is held, further calls do nothing, so no manager gets the
    // printer twice.
    void Watch(CPlayer* player) {
        if (m_player)
            return;
        m_player = player;
        player->GetQuestMgr().RegisterNotify(this);
        player->GetTraitMgr().RegisterNotify(this);
        player->GetSpecializationMgr().RegisterNotify(this);
        player->GetRewardMgr().RegisterNotify(this);
    }
    void Leave() {
        if (!m_player)
            return;
        // The quest has its own registration, made in OnActiveQuestChanged, and is reached through
        // the quest manager, so it is left while the player's managers still exist.
        if (CQuest* quest = m_player->GetQuestMgr().GetActiveQuest())
            quest->UnregisterNotify(this);
        m_player->GetQuestMgr().UnregisterNotify(this);
        m_player->GetTraitMgr().UnregisterNotify(this);
        m_player->GetSpecializationMgr().UnregisterNotify(this);
        m_player->GetRewardMgr().UnregisterNotify(this);
        m_player = nullptr;
    }

private:
    // Not owned. Non-null means the printer is registered with this player's managers; null makes
    // Leave a no-op.
    CPlayer* m_player = nullptr;
};

CStoryPrinter s_printer;
// Prints nothing itself; it keeps a registration with the guide for as long as the guide runs, and
// the results are read with guide-state.
class CGuidePrinter final : public IContentDirectionMgrNotify {
public:
    void Watch(CContentDirectionMgr* guide) {
        // Only the first non-null guide is taken; later calls leave the registration as it is.
        if (!m_guide && guide)
            (m_guide = guide)->RegisterNotify(this);
    }
    void Leave() {
        if (m_guide)
            m_guide->UnregisterNotify(this);
        m_guide = nullptr;
        // Pairs with the GuideWorldStartup of the guide-start step and comes after the listener
        // has left the guide.
        GuideWorldShutdown();
    }
    void OnContentDirectionMgrDestroyed(CContentDirectionMgr* guide) override {
        guide->UnregisterNotify(this);
        // Without this, Leave would call a manager that has already been destroyed.
        m_guide = nullptr;
    }

private:
    CContentDirectionMgr* m_guide = nullptr;
};
CGuidePrinter s_guidePrinter;
CTestContentArchive s_archive;
// The temporary folder that holds the archive. Empty means there is nothing to remove, which is
// what CharPlayStoryRelease tests.
std::string s_folder;

// Quest 10 on storyline 1: goal 1 of step 101, goal 2 of steps 201 and 202
// (201 ends its goal), item 1 its reward; trait 11 (tier 1) of
// specialization 20, which profession 3 offers in its first slot from
// level 1; trait lines 1 and 2; the forge's items (armor 1 and 2, weapon 3,
// trinket 4).
bool WriteContent() {
    // mkdtemp replaces the six X characters in place with a unique suffix, so this has to be a
    // writable array and not a pointer to a literal.
    char folder[] = "/tmp/vl-charplay-story-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    // Stored before the archive is opened, so CharPlayStoryRelease removes the folder even when a
    // later step here fails.
    s_folder = folder;
    if (!s_archive.Open(s_folder + "/Story.dat"))
        return false;
    CContentPackBuilder pack(0);
    // A type's layout is declared before its first record is written; the map and waypoint types
    // follow the same order further down.
    for (uint32_t type : {Content::CONTENT_TYPE_ITEM, QS::CONTENT_TYPE_QUEST, QS::CONTENT_TYPE_STORYLINE,
                          BS::CONTENT_TYPE_TRAIT, BS::CONTENT_TYPE_SPECIALIZATION, BS::CONTENT_TYPE_PROFESSION, 12u,
                          CharGuideSchema::CONTENT_TYPE_DEFINITION, CharGuideSchema::CONTENT_TYPE_GUIDE})
        pack.SetStandardTypeInfo(type);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    pack.AddBytes(4);
    chartest::WriteForgeItems(pack);
    // Records refer to each other by offset, so whatever is referred to is written first. This
    // item and the storyline precede the quest that uses them, just as the trait precedes its
    // specialization and that one the profession.
    const uint32_t item = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_ITEM, 0, nullptr, 0, 9, nullptr,
                                                                   nullptr, ContentSchema::RECORD_HEADER_BYTES));
    pack.RecordOffset(pack.AddStandardRecord(12, 0, nullptr, 0, 1, nullptr, nullptr, ContentSchema::RECORD_HEADER_BYTES));
    const uint32_t storyline = chartest::WriteStorylineRecord(pack, 1);
    chartest::WriteQuestRecord(pack, {.id = 10,
                                      .goals = {{1, {{101}}}, {2, {{201, QS::STEP_FLAG_COMPLETES_GOAL}, {202}}}},
                                      .storyline = storyline,
                                      .rewardItems = {item}});
    const uint32_t trait = chartest::WriteTraitRecord(pack, 11, 4, 1);
    const uint32_t specialization = chartest::WriteSpecializationRecord(pack, {.id = 20, .traits = {trait}});
    chartest::WriteProfessionRecord(pack, STORY_PROFESSION, {specialization}, {1, 2}, {1, 1, 1}, 80);
    // The guide: the personal story first, else the nearest waypoint of the
    // current map that the world knows.
    const uint32_t story = chartest::WriteGuideFilter(pack, {Content::CONTENT_GUIDE_OBJECT_FILTER_PERSONAL_STORY});
    // Selects points of the waypoint type. Record 7 below gets the same TYPE_RES_SHRINE value,
    // which is what makes it a candidate for this rule.
    const uint32_t poi =
        chartest::WriteGuideFilter(pack, {Content::CONTENT_GUIDE_OBJECT_FILTER_POI, 0, PoiSchema::TYPE_RES_SHRINE});
    const uint32_t guide = chartest::WriteGuideRecord(pack, 1, {.rules = {{.filter = story}, {.filter = poi}}}, 1);
    chartest::WriteGuideDefinition(pack, guide);
    // Map 20 (open world, the default mode) and its waypoint 7.
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_MAP);
    pack.SetStandardTypeInfo(PoiSchema::CONTENT_TYPE_POI);
    const uint32_t map = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_MAP, 0, nullptr, 0, 20, nullptr,
                                                                  nullptr, MapLayoutSchema::MAP_DEF_BYTES));
    pack.SetU32(map + MissionMap::MAP_DEF_TYPE, 5);
    pack.SetU32(map + MissionMap::MAP_DEF_PVP_TYPE, MissionMap::PVP_TYPES);
    const uint32_t waypoint = pack.RecordOffset(pack.AddStandardRecord(PoiSchema::CONTENT_TYPE_POI, 0, nullptr, 0, 7,
                                                                       nullptr, nullptr, PoiSchema::POI_BYTES));
    pack.SetU32(waypoint + PoiSchema::POI_TYPE, PoiSchema::TYPE_RES_SHRINE);
    // Ties the waypoint to its map through the map's offset, so the map record has to exist
    // already.
    pack.SetLocalSlot(waypoint + PoiSchema::POI_MAP, map);
    // Loading is tried only if the write succeeded; the combined result becomes the *ok of
    // story-content.
    return s_archive.Write(STORY_FILE_ID, pack) && s_archive.Load(STORY_FILE_ID);
}

const void* Find(uint32_t type, uint32_t id) { return ContentContext()->FindByDataId(type, id); }

// A request that was not sent is reported in the text only. The steps that use this leave *ok
// true, so a script has to compare the printed line.
void PrintSent(const char* what, bool sent) { Print("%s: %s", what, sent ? "sent" : "not sent"); }

}  // namespace

bool CharPlayStoryCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    // Fetched anew for each step, because the controlled player can appear or go between steps.
    // Except for story-content, each branch also requires a player; without one a known name
    // returns false, just like an unknown one.
    CPlayer* player = CharClientContext()->GetControlledPlayer();
    *ok = true;
    if (name == "story-content" && n.empty()) {
        *ok = WriteContent();
    } else if (name == "story-watch" && n.empty() && player) {
        s_printer.Watch(player);
    } else if (name == "choose-specialization" && n.size() == 2 && player) {
        PrintSent("specialization", player->GetSpecializationMgr().RequestSpecialization(
                                        Find(BS::CONTENT_TYPE_SPECIALIZATION, n[0]), n[1]));
    } else if (name == "choose-major-trait" && n.size() == 3 && player) {
        PrintSent("major trait", player->GetSpecializationMgr().RequestMajorTrait(ContentContext()->GetTraitDef(n[0]),
                                                                                   n[1], n[2]));
    } else if (name == "claim-reward" && n.size() == 1 && player) {
        PrintSent("reward claim", player->GetRewardMgr().ClaimReward(n[0]));
    } else if (name == "quest-reward" && n.size() == 1 && player) {
        CQuest* quest = player->GetQuestMgr().GetActiveQuest();
        // With no active quest the && yields false and the step prints "not sent".
        PrintSent("quest reward", quest && quest->ChooseReward(n[0]));
    } else if (name == "forge-request" && n.size() == 1 && player) {
        // Items here are named by their definition's id.
        PrintSent("forge recipes", player->GetRewardMgr().GetForge().RequestRecipes(n[0], Find(Content::CONTENT_TYPE_ITEM, n[0])));
    } else if (name == "forge-combine" && n.size() == 4 && player) {
        COrrowinState& forge = player->GetRewardMgr().GetForge();
        const uint32_t ids[4] = {n[0], n[1], n[2], n[3]};
        const void* defs[4];
        // ids and defs run in parallel: entry i of both must name the same item, since Combine
        // takes the two arrays together.
        for (unsigned i = 0; i < 4; ++i)
            defs[i] = Find(Content::CONTENT_TYPE_ITEM, ids[i]);
        // The recipe is found from the four definitions. If none fits, the line below prints 0 and
        // Combine is skipped.
        const COrrowinEntry* recipe = forge.FindRecipe(defs, 4);
        Print("forge recipe %u", recipe ? recipe->id : 0);
        PrintSent("forge combine", recipe && forge.Combine(recipe, ids, defs, 4));
    } else if (name == "guide-start" && n.empty() && player) {
        // The order matters: the world view is there first, then the listener, and only then is
        // the guide told that the character data is complete.
        GuideWorldStartup();  // the world contexts' view
        s_guidePrinter.Watch(&player->GetContentDirectionMgr());
        player->GetContentDirectionMgr().OnCharacterDataComplete();
    } else if (name == "guide-run" && n.size() == 1 && player) {
        AgentWorldStepBy(n[0], 10);  // the guide's timers: its start, then a tick every 30 ms
    } else if (name == "guide-state" && n.empty() && player) {
        CContentDirectionMgr& guide = player->GetContentDirectionMgr();
        // Both ids start at 0, so the line has a defined value if the guide leaves them unset. The
        // second is needed for the call only and is not printed.
        uint32_t id = 0, second = 0;
        guide.GetTargetContentIds(&id, &second);
        const Coord3f direction = guide.GetTargetDirection();
        Print("guide target: type %u, content %u, distance %.0f, direction %.1f %.1f", guide.GetTargetObjectType(), id,
              static_cast<double>(guide.GetTargetDistance()), static_cast<double>(direction.x),
              static_cast<double>(direction.y));
    } else if (name == "story-state" && n.empty() && player) {
        CQuestMgr& quests = player->GetQuestMgr();
        const QuestPoint where = quests.GetQuestLocation();
        Print("%u completed quests, quest location %s", quests.GetCompletedQuestCount(),
              QuestPointIsValid(where) ? "known" : "unknown");
    } else {
        return false;
    }
    return true;
}

// Must run while the player's managers still exist, as both printers unregister from them. The
// content archive stays open here; CharPlayStoryRelease closes it.
void CharPlayStoryStop() {
    s_printer.Leave();
    s_guidePrinter.Leave();
}

void CharPlayStoryRelease() {
    if (s_folder.empty())
        return;
    // The archive is closed and its file deleted before rmdir, which removes only an empty
    // directory. Clearing the name at the end makes a second call return at once.
    s_archive.Close();
    unlink((s_folder + "/Story.dat").c_str());
    rmdir(s_folder.c_str());
    s_folder.clear();
}
