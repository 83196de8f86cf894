#pragma once
// The account page of the common widgets (860 x 440 UI units) over what
// the game server tells the controlled player's account: the gem and karma
// meters from the wallet as the inventory reads it (the portal, not the
// game server, reports gems: 0 here), the item count meter with the count
// of the Wolf Pelts the player holds, the bonus summary of the account's
// bonuses and, along the bottom, the tooltip of each reward tier of the
// generated content in point order with the claimed mask the account gives
// it. Below the coins-only tier, the bag: the slots of the Wolf Pelt and
// the three megaphones the server hands the hero, each bound to its item,
// the megaphone's definition slot with the count held, and the wallet's
// coins on a money meter; beside it the task icons of the player's two
// tasks as the task manager reads them (one completed, one open).
// vl2-ui-dump --widgets prints it; the interface's GL golden draws it.
// The content it reads is UiAccountWidgetsFillContent's, the server's
// messages UiAccountWidgetsServerMessages (after the player's control), the
// wallet's currencies UiAccountWidgetsWallet's and the texts
// UI_ACCOUNT_WIDGETS_TEXTS.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Vara/Content/ContentConfig.h"
#include "Vara/Ui/Widgets/Common/AchievementPointRewardTooltip/AchievementPointRewardTooltip.h"
#include "tools/UiDump/UiDumpCommonWidgetsScene.h"

class CContentPackBuilder;

extern const UiCommonWidgetsText UI_ACCOUNT_WIDGETS_TEXTS[];
extern const size_t UI_ACCOUNT_WIDGETS_TEXT_COUNT;

// The generated content's records the page reads: the game's items and its
// achievement-point reward tiers; and the two task records the peer names.
void UiAccountWidgetsFillContent(CContentPackBuilder* pack, uint32_t global);
// What the game peer tells the account once the player is in: the wallet,
// the account bonuses, the achievement points and rewards, the pelt.
std::string UiAccountWidgetsServerMessages();

// The game server of the page on loopback: a message peer with the game
// peer's schema on 127.0.0.1 and the character client's game connection to
// it (key exchange, RC4 both ways). The peer sends the player (1); once the
// caller has made the hero's agent (50), the hero's control and
// UiAccountWidgetsServerMessages with the player's tasks; on
// LeaveOneMegaphone the megaphones' new count (710); and on
// CompleteTheOpenTask the open task completed (480). Each waits, bounded, until the client has it. The
// character and item contexts and their messages must be up.
class UiAccountWidgetsPeer {
public:
    static constexpr uint32_t PLAYER = 1, HERO = 50;
    UiAccountWidgetsPeer();
    ~UiAccountWidgetsPeer();
    UiAccountWidgetsPeer(const UiAccountWidgetsPeer&) = delete;
    UiAccountWidgetsPeer& operator=(const UiAccountWidgetsPeer&) = delete;
    // False when the player, or the controlled hero and its three
    // megaphones, did not come.
    bool Join(const std::function<void()>& makeHero);
    bool LeaveOneMegaphone();
    bool CompleteTheOpenTask();
    // Closes the link; whether the key exchange was done and how many
    // failures the peer's script saw (false: the peer did not finish).
    bool Finish(bool* handshake, size_t* failures);
    // The megaphones the client holds (0: none).
    static uint32_t Megaphones();

private:
    struct Link;
    std::unique_ptr<Link> m_link;
};

// The configuration's wallet entries, naming the generated content's
// currencies as its configuration records do.
class UiAccountWidgetsWallet final : public IContentConfigTable {
public:
    const ContentValueCell* GetValue(uint32_t entry) override;

private:
    ContentValueCell m_cell{};
};

constexpr float UI_ACCOUNT_WIDGETS_WIDTH = 860, UI_ACCOUNT_WIDGETS_HEIGHT = 440;
constexpr unsigned UI_ACCOUNT_WIDGETS_TIERS = 2;
constexpr unsigned UI_ACCOUNT_WIDGETS_BAG_SLOTS = 2, UI_ACCOUNT_WIDGETS_TASKS = 2;
struct UiAccountWidgetsScene {
    uint32_t page = 0;
    uint32_t gems = 0, karma = 0, itemCount = 0, bonus = 0;
    uint32_t coins = 0, bagDef = 0;
    uint32_t bag[UI_ACCOUNT_WIDGETS_BAG_SLOTS] = {};
    // The task icons of the completed task and of the open one.
    uint32_t tasks[UI_ACCOUNT_WIDGETS_TASKS] = {};
    uint32_t tooltips[UI_ACCOUNT_WIDGETS_TIERS] = {};
    uint32_t masks[UI_ACCOUNT_WIDGETS_TIERS] = {};
    const void* records[UI_ACCOUNT_WIDGETS_TIERS] = {};
    Ui::AchievementPointRewardTier tiers[UI_ACCOUNT_WIDGETS_TIERS];
};

// Makes the page under the root from the controlled player's contexts;
// false (nothing made) without a controlled player.
bool UiAccountWidgetsSceneBuild(UiAccountWidgetsScene* scene);
void UiAccountWidgetsSceneDestroy(UiAccountWidgetsScene* scene);
