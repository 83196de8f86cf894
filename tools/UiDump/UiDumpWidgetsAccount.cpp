// The account page of vl2-ui-dump --widgets (UiDumpWidgetsAccountScene.h):
// a character client of the tool's own with its item context, the
// generated content's items and reward tiers loaded, its game connection
// a socket to a message peer on loopback (key exchange, RC4 both ways)
// that runs the game peer's messages: the player and its controlled hero,
// then what the game peer tells the account at each join
// (tests/Peers/VaraGamePlayAnswers.h): the hero's wallet, its account
// bonuses, its achievement points, the reward tokens granted and unlocked,
// its pelt and its megaphones, the player's tasks (one completed, one
// open in a task region); and when the page asks, the megaphones' new
// count, then the open task completed.

#include "tools/UiDump/UiDumpWidgets.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "Engine/Text/Text.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Widgets/Common/AccountBonusSummary/AccountBonusSummary.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemDefImage.h"
#include "Vara/Ui/Widgets/Common/TaskRegionIcon/TaskRegionIcon.h"
#include "tests/Peers/VaraGamePlayAnswers.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tools/UiDump/UiDumpShared.h"
#include "tools/UiDump/UiDumpWidgetsAccountScene.h"

using namespace uidump;

namespace {

void PrintTasks(const UiAccountWidgetsScene& scene) {
    for (uint32_t frame : scene.tasks)
        if (const auto* icon = static_cast<const Ui::TaskRegionIcon*>(FrameGetInstance(frame)))
            std::printf("task icon %u: progress %d\n", frame, icon->GetProgress());
}

constexpr uint32_t PACK_FILE = 7000;
constexpr uint32_t PLAYER = UiAccountWidgetsPeer::PLAYER, HERO = UiAccountWidgetsPeer::HERO;
constexpr uint32_t PLAYER_KEY = 3u << 28;

}  // namespace

void UiDumpWidgetsAccountPage() {
    TextStartup();
    ContentStartup();
    char folder[] = "/tmp/vl2-ui-dump-widgets-XXXXXX";
    if (!mkdtemp(folder)) {
        std::printf("no folder for the content\n");
        return;
    }
    CLocalCharClient client;
    client.StartContexts(true);
    CTestContentArchive archive;
    CContentPackBuilder pack(0);
    const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    (void)pack.AddBytes(8);  // a slot at offset 0 reads as none
    UiAccountWidgetsFillContent(&pack, global);
    if (!archive.Open(std::string(folder) + "/Account.dat") || !archive.Write(PACK_FILE, pack) ||
        !CTestContentArchive::Load(PACK_FILE)) {
        std::printf("the account's content did not load\n");
        client.Stop();
        unlink((std::string(folder) + "/Account.dat").c_str());
        rmdir(folder);
        return;
    }
    static CTextTable texts;
    static std::vector<TextEntry> entries;
    for (size_t i = 0; i < UI_ACCOUNT_WIDGETS_TEXT_COUNT; ++i)
        entries.push_back(TextEntry{UI_ACCOUNT_WIDGETS_TEXTS[i].id, UI_ACCOUNT_WIDGETS_TEXTS[i].text});
    texts.Publish(entries.data(), entries.size());
    UiAccountWidgetsWallet wallet;
    ContentConfigSetTable(&wallet);

    // The player first; once the tool has made the hero's character, its
    // control and what the server tells the account once the player is in;
    // later, when the page asks, the megaphones' new count (710).
    auto peer = std::make_unique<UiAccountWidgetsPeer>();
    if (!peer->Join([] { chartest::CreateChar(HERO, PLAYER_KEY | PLAYER); }))
        std::printf("the game peer's player, hero or account state did not come\n");

    UiAccountWidgetsScene scene;
    if (!UiAccountWidgetsSceneBuild(&scene)) {
        std::printf("no controlled player\n");
    } else {
        const CharClient::CPlayer* player = CharClientContext()->GetControlledPlayer();
        std::printf("account: %u achievement points; bonuses: %u entries\n",
                    player->GetAchievementMgr().GetReportedTotal(),
                    static_cast<Ui::AccountBonusSummary*>(FrameGetInstance(scene.bonus))->GetChildCount());
        for (unsigned i = 0; i < UI_ACCOUNT_WIDGETS_TIERS && scene.tooltips[i]; ++i)
            std::printf("reward tier at %u points: tooltip %u, claimed mask 0x%x, %u unlockable items listed\n",
                        CharClient::ProgressContentU32(scene.records[i], CharAchieveSchema::REWARD_LIST_POINTS),
                        scene.tooltips[i], scene.masks[i], scene.tiers[i].reward.itemCount);
        PrintTasks(scene);
        Step("the account page: the wallet's gems and karma, the pelts held and the account's bonuses as the game "
             "server tells them, the player's tasks, and the reward tiers' tooltips (the first token granted, the "
             "third unlocked)");
        // The bag at work: the megaphones' slot hovered (the item's
        // tooltip); their definition slot Ctrl-clicked (the link of the
        // three offered to the chat input) and Shift-clicked with a chat
        // target open (the link sent); then the server leaves one of the
        // three (710): the item's slot loses its count.
        UiDumpWidgetsChat chat;
        Ui::UiChatLinkSetTarget(&chat);
        const Rect2f slot = FrameGetScreenRect(scene.bag[1]);
        const Coord2f centre{(slot.x0 + slot.x1) / 2, (slot.y0 + slot.y1) / 2};
        MoveTo(centre);
        for (int i = 0; i < 20; ++i) {
            g_tweenNow += 50;
            FrameUpdate(0.05f, 0, 0);
            TextAdvance(1);
        }
        if (const uint32_t tooltip = FrameGetChild(scene.bag[1], 1))
            std::printf("bag: the megaphones' tooltip %u (%s)\n", tooltip, Narrow(FrameGetClassName(tooltip)).c_str());
        else
            std::printf("bag: no tooltip on the megaphones\n");
        Step("the bag: the megaphones' slot hovered");
        const Rect2f defSlot = FrameGetScreenRect(scene.bagDef);
        const Coord2f defCentre{(defSlot.x0 + defSlot.x1) / 2, (defSlot.y0 + defSlot.y1) / 2};
        MoveTo(defCentre);
        UiDumpWidgetsPress(defCentre, Ui::ITEM_IMAGE_CLICK_LINK);
        chat.sendTarget = true;
        UiDumpWidgetsPress(defCentre, Ui::ITEM_IMAGE_CLICK_SEND);
        Step("the megaphone's definition slot Ctrl-clicked, then Shift-clicked with a chat target");
        if (peer->LeaveOneMegaphone())
            std::printf("bag: the server leaves %u megaphone(s)\n", UiAccountWidgetsPeer::Megaphones());
        else
            std::printf("bag: the megaphones' new count did not come\n");
        Step("the bag after the server's new count");
        // The server completes the open task; the icon reads it again, as
        // its host does on the task manager's notice.
        if (peer->CompleteTheOpenTask()) {
            static_cast<Ui::TaskRegionIcon*>(FrameGetInstance(scene.tasks[1]))->SetTask(GAME_PEER_TASK_OPEN, 0);
            PrintTasks(scene);
        } else {
            std::printf("tasks: the completed task did not come\n");
        }
        Step("the open task completed by the server");
        Ui::UiChatLinkSetTarget(nullptr);
        MoveTo(Coord2f{0, 0});
        UiAccountWidgetsSceneDestroy(&scene);
    }
    bool handshake = false;
    size_t failures = 0;
    if (peer->Finish(&handshake, &failures))
        std::printf("game peer on loopback: key exchange %s, %zu failure(s)\n", handshake ? "done" : "not done",
                    failures);
    peer.reset();
    ContentConfigSetTable(nullptr);
    client.Stop();
    ContentReleaseCommon();
    archive.Close();
    unlink((std::string(folder) + "/Account.dat").c_str());
    rmdir(folder);
    TextFrameEnd();
}
