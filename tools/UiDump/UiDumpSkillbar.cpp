// The skill bar form of vl2-ui-dump: the game content's skills loaded as
// the common set, the character client of the tool's own over a local game
// connection, fed the game server's messages that
// announce the controlled Guardian and fill its bar, and the page of the
// two halves and the cast bar's root bound to it. The pointer plays the
// bar as a player does (a hover opens the tooltip, a click uses Mend, Ctrl
// with the right button makes Bolt the auto slot and takes it back) and the
// server answers with a recharge and a cast. After each step it prints the
// frame tree, the draw list, what the bar's slots show and what the
// character's skill bar holds. Then the hero takes two weapon sets: the
// swap button shows ready, a click swaps (the server answers with the other
// set and the swap's recharge), and the button counts the recharge down;
// then a gathering's bar fills up to its harvest. Last, the hero goes
// downed (the bar takes the downed skills and the four downed skills show
// above it) and is revived, and the unlock notice of a marked record opens
// as the scene dialog manager opens it.

#include "tools/UiDump/UiDumpSkillbar.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Core/Common/Random.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/Text.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/SkillDescription/SdRoot.h"
#include "Vara/Ui/Widgets/SkillProgress/SkpRoot.h"
#include "Vara/Ui/Widgets/Skillbar/SbGuardianSmite.h"
#include "Vara/Ui/Widgets/Skillbar/SbRoot.h"
#include "Vara/Ui/Widgets/Skillbar/SbSlot.h"
#include "Vara/Ui/Widgets/Skillbar/SbSkillFlyout.h"
#include "Vara/Ui/Widgets/Skillbar/SbSwapCooldown.h"
#include "Vara/Ui/Widgets/Skillbar/SbWeaponSwap.h"
#include "Vara/Ui/Widgets/SkillProgress/SkpSegment.h"
#include "Vara/Ui/Widgets/SkillProgress/SkpSkillTiming.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Downed/DwnSkillbar.h"
#include "Vara/Ui/Widgets/ToolTip/TtSkill.h"
#include "Vara/Ui/Widgets/Unlock/Unlock.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Input/IbContext.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "Vara/Content/ContentWrite.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tools/UiDump/UiDumpShared.h"
#include "tools/UiDump/UiDumpSkillbarScene.h"

using namespace uidump;
using namespace Ui;

namespace {


constexpr uint32_t MOUSE_LEFT = 0, MOUSE_RIGHT = 2, MOD_CTRL = 2;

constexpr uint32_t PACK_FILE = 7000;
uint32_t s_nowMs = 0;

void Run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.05f) {
        s_nowMs += 50;
        FrameUpdate(0.05f, 0, 0);
    }
}

// The same with the agent world's clock moving too (the swap's recharge
// runs on it).
void RunWorld(float seconds) {
    static uint32_t tick = 0;
    for (float t = 0; t < seconds - 1e-4f; t += 0.05f) {
        s_nowMs += 50;
        if (CAgentWorld* world = AgentWorldGet()) {
            world->Advance(50, ++tick);
            world->PostAdvance(50, tick);
        }
        FrameUpdate(0.05f, 0, 0);
    }
}

void Feed(CLocalCharClient& client, const std::string& messages, const char* what) {
    if (!client.Feed(messages))
        std::printf("the client refused %s\n", what);
}

Coord2f Middle(uint32_t frame) {
    const Rect2f r = FrameGetScreenRect(frame);
    return Coord2f{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
}

// The slot's flyout: each entry's skill (0 for the empty one) and looks.
void PrintFlyout(uint32_t slotFrame) {
    const CSkillbarSlot* slot = SkillbarSlotGet(slotFrame);
    const CSkillFlyout* flyout = slot ? slot->GetFlyout() : nullptr;
    GridSelect* grid = flyout ? flyout->GetGrid() : nullptr;
    if (!grid) {
        std::printf("no flyout\n");
        return;
    }
    std::printf("the flyout of slot %u: %u entries, selected %d, %s\n", slot->GetSlot(), grid->GetEntryCount(),
                grid->GetSelected(), grid->IsMirrored() ? "opening down" : "opening up");
    for (uint32_t code = 0; code < grid->GetEntryCount(); ++code) {
        const CSkillFlyoutEntry* entry = SkillFlyoutEntryGet(grid->GetEntryFrame(code));
        const SkillImage* image = entry ? entry->GetImage() : nullptr;
        const Rect2f r = FrameGetScreenRect(grid->GetEntryFrame(code));
        std::printf("  entry %u: skill %u, image flags 0x%x at (%g,%g)-(%g,%g)\n", code,
                    entry && entry->GetSkill() ? CharClient::SkillGetId(entry->GetSkill()) : 0,
                    image ? image->GetFlags() : 0, r.x0, r.y0, r.x1, r.y1);
    }
}

// What each slot of the utility row shows, and what the bar holds.
void PrintBar(const UiSkillbarScene& scene, CharClient::CCharacter* hero) {
    const CharClient::CSkillbar* bar = hero ? hero->GetSkillbar() : nullptr;
    if (!bar) {
        std::printf("no skill bar\n");
        return;
    }
    for (uint32_t slot = 1; slot <= UI_SKILLBAR_SCENE_BOLT_SLOT; ++slot) {
        const CSkillbarSlot* cell = SkillbarSlotGet(UiSkillbarSceneSlot(scene, UiSkillbarScenePosition(slot)));
        const SkillImage* image = cell ? cell->GetImage() : nullptr;
        const void* skill = bar->GetSlotSkillDef(slot);
        const SbRechargeState recharge = SbGetRechargeState(*bar, slot, skill);
        std::printf("slot %u: skill %u, image flags 0x%x, border %d, recharge %s %.2f (%u ms)\n", slot,
                    skill ? CharClient::SkillGetId(skill) : 0, image ? image->GetFlags() : 0,
                    image ? image->GetBorderStyle() : -1, recharge.active ? "on" : "off", recharge.ratio,
                    recharge.remainingMs);
    }
    int32_t pressed = -1;
    for (uint32_t slot = 0; slot < CharClient::CHAR_SKILLBAR_SLOTS; ++slot)
        if (bar->IsActivationInputPressed(slot))
            pressed = static_cast<int32_t>(slot);
    std::printf("the bar: pressed slot %d, auto slot %d\n", pressed, bar->GetServerValue());
}

// The tooltip's name, description and fact lines.
void PrintTooltip(const UiSkillbarScene& scene) {
    const uint32_t slot = UiSkillbarSceneSlot(scene, UiSkillbarScenePosition(UI_SKILLBAR_SCENE_BOLT_SLOT));
    const uint32_t tooltip = FrameGetChild(slot, SKILLBAR_SLOT_CHILD_TOOLTIP);
    const TtSkill* content = tooltip ? TtSkillGet(CtlTooltipGetContentFrame(tooltip)) : nullptr;
    const SdRoot* root = content ? SdRootGet(content->GetPage()) : nullptr;
    if (!root) {
        std::printf("no tooltip\n");
        return;
    }
    std::printf("the tooltip shows skill %u with %u fact lines, for character %u\n",
                CharClient::SkillGetId(content->GetShownSkill()), root->GetFactCount(),
                root->GetSource() && root->GetSource()->GetCharacter()
                    ? root->GetSource()->GetCharacter()->GetAgentId()
                    : 0);
}

// The Guardian's meter on the weapon row: whose, and its level.
void PrintSmite(const UiSkillbarScene& scene) {
    const auto* meter = static_cast<CSmiteMeter*>(FrameGetInstance(FrameGetChild(scene.weapons, SKILLBAR_ROOT_CHILD_SMITE)));
    if (!meter) {
        std::printf("no guardian meter\n");
        return;
    }
    std::printf("the guardian meter: character %u, level %.2f towards %.2f\n",
                meter->GetCharacter() ? meter->GetCharacter()->GetAgentId() : 0, meter->GetLevel().value,
                meter->GetLevel().target);
}

// What the swap button shows: its art entry, tooltip, whether it is shown
// and can be pressed, and the recharge its overlay counts.
void PrintSwap(const UiSkillbarScene& scene) {
    const CWeaponSwap* swap = static_cast<CWeaponSwap*>(FrameGetInstance(scene.swap));
    const CSwapCooldown* cooldown =
        static_cast<CSwapCooldown*>(FrameGetInstance(FrameGetChild(scene.swap, SB_WEAPON_SWAP_CHILD_COOLDOWN)));
    if (!swap || !cooldown) {
        std::printf("no swap button\n");
        return;
    }
    const SbSwapState state = swap->GetState();
    const uint32_t button = FrameGetChild(scene.swap, SB_WEAPON_SWAP_CHILD_BUTTON);
    float ratio = 0;
    uint32_t remainingMs = 0;
    cooldown->GetState(&ratio, &remainingMs);
    const CharClient::CInventory* inventory = swap->GetCharacter() ? swap->GetCharacter()->GetInventory() : nullptr;
    std::printf("the swap button: art %u, tooltip %u, %s, %s; weapon set %u; its recharge %.2f (%u ms)\n",
                static_cast<uint32_t>(state.art), state.tooltip, FrameIsShown(button) ? "shown" : "hidden",
                FrameIsEnabled(button) ? "enabled" : "disabled", inventory ? inventory->GetActiveWeaponSet() : 0,
                ratio, remainingMs);
}

void PrintCast(const UiSkillbarScene& scene) {
    const CSkillProgressRoot* root = static_cast<CSkillProgressRoot*>(FrameGetInstance(scene.cast));
    const CSkillProgressWarmup* bar = root ? root->GetBar() : nullptr;
    if (!bar) {
        std::printf("the cast bar: none\n");
        return;
    }
    std::printf("the cast bar: skill %u, %s\n", bar->GetSkillId(), bar->IsTracking() ? "filling" : "ended");
    PrintArt(scene.cast);
}

// The downed skills above the bar: each slot's bar slot, skill and looks.
void PrintDowned(const UiSkillbarScene& scene) {
    if (!scene.downed) {
        std::printf("no downed skills\n");
        return;
    }
    for (uint32_t i = 0; i < DWN_SKILLBAR_SLOTS; ++i) {
        const CSkillbarSlot* cell = SkillbarSlotGet(FrameGetChild(scene.downed, i));
        const CharClient::CSkillbar* bar = cell && cell->GetCharacter() ? cell->GetCharacter()->GetSkillbar() : nullptr;
        const void* skill = bar ? bar->GetSlotSkillDef(cell->GetSlot()) : nullptr;
        const SkillImage* image = cell ? cell->GetImage() : nullptr;
        const Rect2f r = FrameGetScreenRect(FrameGetChild(scene.downed, i));
        std::printf("downed skill %u: bar slot %u, skill %u, image flags 0x%x, %s, at (%g,%g)-(%g,%g)\n", i,
                    cell ? cell->GetSlot() : 0, skill ? CharClient::SkillGetId(skill) : 0, image ? image->GetFlags() : 0,
                    FrameTestStyles(FrameGetChild(scene.downed, i), SKILLBAR_SLOT_STYLE_DOWNED_SKILLBAR) ? "downed style"
                                                                                                   : "plain style",
                    r.x0, r.y0, r.x1, r.y1);
    }
}

// The unlock notice: whether dialog 82 counts as open, the record shown
// and which of its children stand where.
void PrintUnlock(const UiSkillbarScene& scene) {
    const uint32_t page = scene.unlock ? CtlDialogGetPageFrame(scene.unlock) : 0;
    const CUnlockNotice* notice = page ? static_cast<CUnlockNotice*>(FrameGetInstance(page)) : nullptr;
    std::printf("dialog 82: %s\n", DialogManagerGet()->IsDialogOpen(UNLOCK_DIALOG) ? "open" : "closed");
    if (!notice) {
        std::printf("no unlock notice\n");
        return;
    }
    std::printf("the unlock notice shows record %u\n",
                notice->GetContent() == UiSkillbarSceneMarkedRecord() ? UI_SKILLBAR_SCENE_MARKED : 0);
    static const char* const NAMES[] = {"title", "icon", "attention", "body", "first button", "second button"};
    for (uint32_t code = UNLOCK_CHILD_TITLE; code <= UNLOCK_CHILD_CLOSE; ++code) {
        const uint32_t child = FrameGetChild(page, code);
        if (!child) {
            std::printf("  %s: none\n", NAMES[code]);
            continue;
        }
        const Rect2f r = FrameGetScreenRect(child);
        std::printf("  %s at (%g,%g)-(%g,%g)\n", NAMES[code], r.x0, r.y0, r.x1, r.y1);
    }
}

}  // namespace

void UiDumpSkillbarRun() {
    TextStartup();
    ContentStartup();
    RandomStartup();
    // The weapon sets' unlock levels (none in this content: open at once).
    CfgTableStartup();
    char folder[] = "/tmp/vl2-ui-dump-skillbar-XXXXXX";
    if (!mkdtemp(folder)) {
        std::printf("no folder for the content\n");
        return;
    }
    CLocalCharClient client;
    if (!client.Start()) {
        std::printf("the local game connection did not start\n");
        return;
    }
    const std::string archivePath = std::string(folder) + "/Skillbar.dat";
    CTestContentArchive content;
    CContentPackBuilder pack(0);
    const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    UiSkillbarSceneFillContent(&pack, global);
    if (!content.Open(archivePath) || !content.Write(PACK_FILE, pack) || !CTestContentArchive::Load(PACK_FILE)) {
        std::printf("the skill content did not load\n");
        client.Stop();
        return;
    }
    static std::vector<TextEntry> table;
    for (const UiSkillbarSceneText& entry : UiSkillbarSceneTexts())
        table.push_back({entry.id, entry.text});
    static CTextTable texts;
    texts.Publish(table.data(), table.size());
    FrameSetTweenClock([] { return s_nowMs; });
    // The cast bar draws with the interface's materials.
    MaterialCacheGet()->Initialize();
    if (InputBinding::CContext* input = InputBinding::InputBindingContext())
        input->ContentLoaded();  // the default bindings for the key labels

    chartest::CreateChar(UiSkillbarSceneHeroAgent(), UiSkillbarSceneHeroKey());
    Feed(client, UiSkillbarSceneMessages(), "the hero's announcement");
    CharClient::CCharacter* hero = CharClientContext()->CharacterGet(UiSkillbarSceneHeroAgent());
    UiSkillbarScene scene = UiSkillbarSceneBuild(FrameGetRootId(), hero, FrameGetScreenSize());
    Run(0.5f);
    Step("the Guardian's bar at rest: the weapon row without weapons, Mend, Flare and Bolt in slots 1 "
         "to 3 of the other row, the cast bar's root empty");
    PrintBar(scene, hero);
    PrintSmite(scene);
    PrintArt(scene.utilities);

    Feed(client, UiSkillbarSceneRecharge(UI_SKILLBAR_SCENE_BOLT, 5000, 10000), "the recharge");
    Run(0.05f);
    Step("the server recharges Bolt, half way: its sweep and seconds");
    PrintBar(scene, hero);
    PrintArt(UiSkillbarSceneSlot(scene, UiSkillbarScenePosition(UI_SKILLBAR_SCENE_BOLT_SLOT)));

    const uint32_t bolt = UiSkillbarSceneSlot(scene, UiSkillbarScenePosition(UI_SKILLBAR_SCENE_BOLT_SLOT));
    MoveTo(Middle(bolt));
    Run(0.5f);
    Step("the pointer over Bolt: its tooltip with the facts worked out for the hero");
    PrintTooltip(scene);

    const uint32_t mend = UiSkillbarSceneSlot(scene, UiSkillbarScenePosition(1));
    MoveTo(Middle(mend));
    Mouse(EVENT_MOUSE_DOWN, MOUSE_LEFT, Middle(mend));
    Run(0.05f);
    Step("Mend pressed: the skill bar service uses it, the slot shows the press");
    PrintBar(scene, hero);
    Mouse(EVENT_MOUSE_UP, MOUSE_LEFT, Middle(mend));
    Run(0.05f);
    Step("Mend let go: the use released");
    PrintBar(scene, hero);

    MoveTo(Middle(bolt));
    Mouse(EVENT_MOUSE_DOWN, MOUSE_RIGHT, Middle(bolt), MOD_CTRL);
    Mouse(EVENT_MOUSE_UP, MOUSE_RIGHT, Middle(bolt), MOD_CTRL);
    Run(0.05f);
    Step("Ctrl and the right button on Bolt: the auto slot (request 145), its border");
    PrintBar(scene, hero);
    Mouse(EVENT_MOUSE_DOWN, MOUSE_RIGHT, Middle(bolt), MOD_CTRL);
    Mouse(EVENT_MOUSE_UP, MOUSE_RIGHT, Middle(bolt), MOD_CTRL);
    Run(0.05f);
    Step("Ctrl and the right button on Bolt again: no auto slot");
    PrintBar(scene, hero);

    // The choice button over slot 2 opens the flyout of the skills the slot
    // takes; a pick of Bolt, learned, is asked of the server.
    const uint32_t flare = UiSkillbarSceneSlot(scene, UiSkillbarScenePosition(2));
    const uint32_t choice = FrameGetChild(flare, SKILLBAR_SLOT_CHILD_CHOICE);
    MoveTo(Middle(choice));
    Mouse(EVENT_MOUSE_DOWN, MOUSE_LEFT, Middle(choice));
    Mouse(EVENT_MOUSE_UP, MOUSE_LEFT, Middle(choice));
    Run(0.05f);
    Step("the choice button over slot 2 pressed: the flyout of the skills the slot takes");
    PrintFlyout(flare);
    const CSkillFlyout* flyout = SkillbarSlotGet(flare)->GetFlyout();
    if (GridSelect* grid = flyout ? flyout->GetGrid() : nullptr) {
        // The pick closes the flyout with the press.
        uint32_t boltEntry = 0;
        for (uint32_t code = 0; code < grid->GetEntryCount(); ++code) {
            const CSkillFlyoutEntry* entry = SkillFlyoutEntryGet(grid->GetEntryFrame(code));
            if (entry && entry->GetSkill() && CharClient::SkillGetId(entry->GetSkill()) == UI_SKILLBAR_SCENE_BOLT)
                boltEntry = code;
        }
        const Coord2f at = Middle(grid->GetEntryFrame(boltEntry));
        MoveTo(at);
        Mouse(EVENT_MOUSE_DOWN, MOUSE_LEFT, at);
        Mouse(EVENT_MOUSE_UP, MOUSE_LEFT, at);
        Run(0.05f);
    }
    Step("Bolt picked from the flyout: the equip asked of the server, the flyout gone");
    PrintFlyout(flare);

    // The orders of the controlled character tell of a use of Bolt of a
    // second, then of its end.
    MoveTo(Coord2f{10, 10});
    hero->NotifyEvent116(0, UI_SKILLBAR_SCENE_BOLT, UI_SKILLBAR_SCENE_BOLT_SLOT, 0, 1000);
    Run(0.5f);
    Step("the hero's orders use Bolt for a second: the warm-up bar half filled");
    PrintCast(scene);
    hero->NotifyEvent108(0, UI_SKILLBAR_SCENE_BOLT, 0, 1000);
    Run(0.05f);
    Step("the use finished: the bar completes");
    PrintCast(scene);
    Run(1.0f);
    Step("the bar faded out");

    // Two weapon sets: the swap button is ready; its click asks the swap of
    // the server, which makes the other set active and recharges the swap.
    CharClient::CInvItemStore items;
    if (!UiSkillbarSceneArmHero(hero, &items))
        std::printf("the hero's weapons did not go on\n");
    Run(0.05f);
    Step("the hero holds a sword (set 4) and a spear (set 5): the swap button ready");
    PrintSwap(scene);
    PrintArt(scene.swap);
    const uint32_t swapButton = FrameGetChild(scene.swap, SB_WEAPON_SWAP_CHILD_BUTTON);
    MoveTo(Middle(swapButton));
    Mouse(EVENT_MOUSE_DOWN, MOUSE_LEFT, Middle(swapButton));
    Mouse(EVENT_MOUSE_UP, MOUSE_LEFT, Middle(swapButton));
    Feed(client, UiSkillbarSceneSwapAnswer(UI_SKILLBAR_SCENE_LAND_SET + 1, 5000), "the swap's answer");
    MoveTo(Coord2f{10, 10});
    RunWorld(2.5f);
    Step("the swap button clicked: the spear's set active, the swap recharging half way");
    PrintSwap(scene);
    PrintArt(scene.swap);
    RunWorld(3.0f);
    Step("the swap recharged: the button ready again");
    PrintSwap(scene);

    // A gathering: its bar fills up to the harvest 4 s in, then ends.
    {
        std::vector<PackAnimSequenceStepActionV0> ms = {{4000}, {200}};
        const PackAnimSequenceStepV0 steps[2] = {{0, 1.0f, 0x1, &ms[0], nullptr}, {0, 1.0f, 0, &ms[1], nullptr}};
        const PackAnimSequenceTriggerV0 triggers[1] = {{SKP_TRIGGER_EXECUTE, 4000, 0}};
        PackAnimSequenceDataV0 sequence{};
        sequence.stepCount = 2;
        sequence.steps = steps;
        sequence.triggerCount = 1;
        sequence.triggers = triggers;
        static const int skillRecord = 0;
        SkpSkillTiming timing;
        timing.Set(&skillRecord, &sequence, {0, 0});
        auto* root = static_cast<CSkillProgressRoot*>(FrameGetInstance(scene.cast));
        if (!root || root->BeginTimed(UI_SKILLBAR_SCENE_BOLT, SKP_ORDER_KIND_GATHER, timing) != SKP_BAR_GATHER)
            std::printf("no gathering bar\n");
        Run(2.0f);
        Step("a gathering half way to its harvest: the gathering bar half filled");
        const CSkillProgressGather* gather = root ? root->GetGatherBar() : nullptr;
        const auto* fill = gather ? static_cast<CSkillProgressSegment*>(
                                        FrameGetInstance(FrameGetChild(gather->m_frameId, SKP_BAR_SEGMENT)))
                                  : nullptr;
        if (fill)
            std::printf("the gathering bar: %s, %.2f filled\n",
                        fill->GetState() == SKP_SEGMENT_FILLING ? "filling" : "not filling", fill->GetFillFraction());
        else
            std::printf("the gathering bar: none\n");
        PrintArt(scene.cast);
        hero->NotifyEvent108(0, UI_SKILLBAR_SCENE_BOLT, 0, 1000);
        Run(1.0f);
    }
    UiSkillbarSceneDisarmHero(hero);

    // Downed: the bar's slots take the downed palette's skill, and the
    // downed manager's four downed skills stand above the bar.
    Feed(client, UiSkillbarSceneLearnDowned(), "the downed skill");
    if (!UiSkillbarSceneDownHero(&scene, hero))
        std::printf("the hero did not go downed\n");
    Run(0.5f);
    Step("the hero downed: the downed skill in the bar's slots, the four downed skills above the bar");
    PrintBar(scene, hero);
    PrintDowned(scene);
    PrintArt(scene.downed);
    if (!UiSkillbarSceneReviveHero(&scene))
        std::printf("the hero was not revived\n");
    Run(0.05f);
    Step("the hero revived: its own skills back in the bar, the downed skills gone");
    PrintBar(scene, hero);
    PrintDowned(scene);

    // A content unlock of a marked record: the notice (dialog 82).
    if (!UiSkillbarSceneOpenUnlock(&scene, UiSkillbarSceneMarkedRecord()))
        std::printf("the unlock notice did not open\n");
    Run(0.5f);
    Step("the unlock notice of a marked record: its title, the marker's icon with its burst, the body and two "
         "buttons");
    PrintUnlock(scene);
    PrintArt(scene.unlock);
    UiSkillbarSceneCloseUnlock(&scene);
    Run(0.05f);
    Step("the notice closed: dialog 82 no longer held");
    PrintUnlock(scene);

    UiSkillbarSceneDestroy(&scene);
    FrameUpdate(0, 0, 0);
    FrameSetTweenClock(nullptr);
    client.Stop();
    ContentReleaseCommon();
    content.Close();
    unlink(archivePath.c_str());
    rmdir(folder);
}
