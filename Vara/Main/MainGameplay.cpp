// The gameplay scene's game over the character context, the world's map
// query, the map's collision scene and a decal manager of its own drawn in
// the world, the pointer's picks through the world's last frame, and the
// run's scripted input.

#include "Vara/Main/MainGameplay.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "Core/Basics/MathCommon.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgChar.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/CinScene.h"
#include "Engine/Decal/DecalManager.h"
#include "Engine/Decal/DecalService.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Input/Input.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/MapThunk.h"
#include "Vara/Char/CharConstRules.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliAgentHooks.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Lfg/Cli/LfgCliContext.h"
#include "Vara/Ui/Widgets/Trait/TraitUnlock.h"
#include "Vara/Ui/Controls/CtlModel.h"
#include "Vara/Ui/Services/Error/ErrorContext.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Mail/Cli/MailCliContext.h"
#include "Vara/Ui/Scenes/Gameplay/Gameplay.h"
#include "Vara/Ui/Scenes/Gameplay/GpHosted.h"
#include "Vara/Ui/Scenes/Gameplay/GpParts.h"
#include "Vara/Main/MainDelvanes.h"
#include "Vara/Main/MainHintHost.h"
#include "Vara/Main/MainAgentSelection.h"
#include "Vara/Main/MainInteraction.h"
#include "Vara/Main/MainAvSelection.h"
#include "Vara/Main/MainEmblem.h"
#include "Vara/Main/MainChat.h"
#include "Vara/Main/MainClient.h"
#include "Vara/Main/MainPostProc.h"
#include "Vara/Main/MainSkillCast.h"
#include "Vara/Main/MainWorldRender.h"
#include "Vara/Main/MainUi.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/UiFrameDump.h"
#include "Vara/Ui/Scenes/Gameplay/GpGroundWorld.h"
#include "Vara/Ui/Scenes/Gameplay/GpHostedEnvs.h"
#include "Vara/Main/MainDecals.h"
#include "Vara/Main/MainWorldArt.h"
#include "Vara/Main/MainPick.h"
#include "Vara/Main/MainWorldRender.h"
#include "Vara/View/ViewContext.h"
#include "Vara/Login/Login.h"
#include "Services/Url/Url.h"
#include "Vara/WorldView/Camera/WvCameraManager.h"
#include "Vara/WorldView/WvContext.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/Alert/AlertSources.h"
#include "Vara/World/Commerce/CommerceContext.h"
#include "Vara/World/Input/IbContext.h"
#include "Vara/World/Move/MvCliContext.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Ui/Scenes/ScnCinemaFiles.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Dialogs/DlgSamplePage.h"
#include "Vara/Ui/Widgets/Kennel/KenDialog.h"
#include "Vara/Ui/Widgets/GuildDialog/GuildDialog.h"
#include "Vara/Ui/Widgets/MailDialog/MailDialog.h"
#include "Vara/Ui/Widgets/Unlock/Unlock.h"
#include "Vara/Ui/Widgets/DeathBreakdown/DeathBreakdownMain.h"
#include "Vara/Ui/Widgets/Delvanes/Delvanes.h"
#include "Vara/Ui/Widgets/Dialog/DlgGuildInvite.h"
#include "Vara/Ui/Widgets/Dialog/DlgConductReport.h"
#include "Vara/Ui/Widgets/Dialog/DlgItemSoulbind.h"
#include "Vara/Ui/Widgets/Dialog/DlgItemUpgrade.h"
#include "Vara/Ui/Widgets/Dialog/DlgSupport.h"
#include "Vara/World/Qa/QaCliContext.h"
#include "Vara/Ui/Widgets/Dialog/DlgMapEntryPopup.h"
#include "Vara/Ui/Widgets/Dialog/DlgVaraMenu.h"
#include "Vara/Ui/Widgets/Dialog/DlgDungeonInstanceJoin.h"
#include "Vara/Ui/Widgets/Dialog/DlgGuildHallJoin.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceJoin.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceBoundary.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceClosing.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceKick.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceTravelButton.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstancePending.h"
#include "Vara/Ui/Widgets/Dialog/DlgMInstanceJoin.h"
#include "Vara/Ui/Widgets/Dialog/DlgWaypointConfirmation.h"
#include "Vara/Ui/Widgets/Dialog/DlgGenericVote.h"
#include "Vara/Ui/Widgets/Dialog/DlgRedirectQueue.h"
#include "Vara/Ui/Widgets/Dialog/DlgMegaphone.h"
#include "Vara/Ui/Widgets/ChangeAppearance/AppearanceDialogs.h"
#include "Vara/Ui/Widgets/ChangeAppearance/NameChangeDialog.h"
#include "Vara/Ui/Widgets/Dialog/DlgQuestGuestCompletion.h"
#include "Vara/Ui/Widgets/Dialog/DlgOverflow.h"
#include "Vara/Ui/Widgets/Dialog/DlgContainerUi.h"
#include "Vara/Ui/Widgets/EconRestrictDialog/ErDialog.h"
#include "Vara/Ui/Widgets/EconRestrictDialog/DwnVipSkill.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Ui/Services/PromptManager/PromptManager.h"
#include "Vara/Ui/Services/PromptManager/PromptOffers.h"
#include "Vara/World/Development/DevContext.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliJoin.h"
#include "Vara/World/Mission/MsCliRequest.h"
#include "Vara/Ui/Services/Skillbar/Skillbar.h"
#include "Vara/Ui/Widgets/Chat/ChatEdit.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Ui/Widgets/Contacts/CntDialog.h"
#include "Vara/Ui/Widgets/Lfg/LfgPanels.h"
#include "Vara/Ui/Widgets/Conversation/Conversation.h"
#include "Vara/Ui/Widgets/MapInfo/MiAnchor.h"
#include "Vara/Ui/Widgets/MapInfo/MiFrame.h"
#include "Vara/Ui/Widgets/MapInstanceRedirect/MapInstanceRedirectDlg.h"
#include "Vara/Ui/Widgets/SkillProgress/SkpRoot.h"
#include "Vara/Ui/Widgets/Compass/Compass.h"
#include "Vara/Ui/Widgets/WorldMap/WmWindowButtons.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBreakBar.h"
#include "Vara/Ui/Widgets/AgentStatus/AsProfession.h"
#include "Vara/Ui/Widgets/AgentStatus/AsPet.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBuff.h"
#include "Vara/Ui/Widgets/AgentStatus/AsFloaterManager.h"
#include "Vara/Ui/Widgets/AgentStatus/AsTarget.h"
#include "Vara/Ui/Widgets/VaraPanel/GpnTrimming.h"
#include "Vara/Ui/Widgets/Adventure/Adventure.h"
#include "Vara/Ui/Services/Experience/Experience.h"
#include "Vara/Ui/Widgets/Alert/AlInt.h"
#include "Vara/Ui/Widgets/Alert/AlRecurring.h"
#include "Vara/Ui/Widgets/Alert/AlRewardSelect.h"
#include "Vara/Ui/Widgets/Alert/AlTray.h"
#include "Vara/Ui/Widgets/Announcement/Announcement.h"
#include "Vara/Ui/Widgets/Credits/Credits.h"
#include "Vara/Ui/Widgets/Downed/DwnEnv.h"
#include "Vara/Ui/Widgets/Downed/DwnHealth.h"
#include "Vara/Ui/Widgets/Downed/DwnRally.h"
#include "Vara/Ui/Widgets/Downed/DwnSkillbar.h"
#include "Vara/Ui/Widgets/Hud/HudPanels.h"
#include "Vara/Ui/Widgets/Hud/HudModeRoot.h"
#include "Vara/Ui/Widgets/Hud/HudRoot.h"
#include "Vara/Ui/Widgets/AgentStatus/AsDeathPenalty.h"
#include "Vara/Ui/Widgets/Hud/HudKeyPrompt.h"
#include "Vara/Ui/Widgets/AgentStatus/AsExperienceBar.h"
#include "Vara/Ui/Widgets/AgentStatus/AsMetersSab.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlInventoryAnnouncement.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/Ui/Widgets/Hud/HudPartyHost.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlButtons.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlPartySquadPanel.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlTray.h"
#include "Vara/Ui/Widgets/Hud/HudTrayHost.h"
#include "Vara/Ui/Widgets/Hint/HintTray.h"
#include "Vara/Ui/Widgets/DailyAchievementDialog/DailyAchievementDialog.h"
#include "Vara/Ui/Widgets/HintsDialog/HintsDialog.h"
#include "Vara/Ui/Widgets/WebBrowser/WbView.h"
#include "Vara/Ui/Widgets/InteractButton/InteractButton.h"
#include "Vara/Ui/Widgets/Perf/Perf.h"
#include "Vara/Ui/Widgets/Survey/SurveyTray.h"
#include "Vara/World/PvpExternal/PexContext.h"
#include "Engine/Event/Evt.h"

namespace {

using CharClient::CCharacter;
using CharClient::CPlayer;
using InputBinding::InputBindingContext;

CCharacter* Character(uint64_t id) {
    CharClient::CContext* context = CharClientContext();
    return context && id < MAIN_GAMEPLAY_PLAYER_TAG ? context->CharacterGet(static_cast<uint32_t>(id)) : nullptr;
}

void Parts(uint32_t kind, uint64_t a, uint64_t b = 0) {
    const GpNotification note{kind, a, b, nullptr};
    GameplaySceneEvent(GameplayEvent{GP_EVENT_PARTS, 0, 0, 0, &note});
}

void Line(const char* text) { ConsoleLine(CONSOLE_OUT, "%s", text); }

// The appearance dialogs' answers from the servers, for the player's log:
// the name check's verdict and the rolled look as the doll took it.
void LogNameAnswer(const char16_t* name, bool available) {
    char text[64];
    StrConvertWideToUtf8(text, name, sizeof text);
    ConsoleLine(CONSOLE_OUT, "Vl2: the name change's check: %s is %s", text, available ? "free" : "taken");
}
void LogRolledLook(const uint8_t appearance[CHAR_APPEARANCES]) {
    char hex[2 * CHAR_APPEARANCES + 1];
    for (uint32_t i = 0; i < CHAR_APPEARANCES; ++i)
        std::snprintf(hex + 2 * i, sizeof hex - 2 * i, "%02x", appearance[i]);
    ConsoleLine(CONSOLE_OUT, "Vl2: the random appearance's doll shows the server's look %s", hex);
}

// The death breakdown's page as the player picks its display type.
void LogDeathBreakdownPage(uint32_t displayType, unsigned lines) {
    ConsoleLine(CONSOLE_OUT, "Vl2: the death breakdown shows display type %u: %u lines", displayType, lines);
}

// The stand-in dialogs' comings and goings, for the player's log.
struct CDialogLog final : Ui::IDialogMgrNotify {
    static const char* Name(uint32_t dialogId) {
        return dialogId == MAIN_GAMEPLAY_HERO_DIALOG        ? "the hero dialog"
               : dialogId == MAIN_GAMEPLAY_INVENTORY_DIALOG ? "the inventory"
               : dialogId == MAIN_GAMEPLAY_LOOT_DIALOG      ? "the loot window"
               : dialogId == MAIN_GAMEPLAY_VENDOR_DIALOG    ? "the vendor"
               : dialogId == MAIN_GAMEPLAY_CONTACTS_DIALOG  ? "the contacts dialog"
               : dialogId == DLG_INSTANCE_JOIN_DIALOG       ? "the instance join dialog"
               : dialogId == DLG_GENERIC_VOTE_DIALOG        ? "the vote dialog"
               : dialogId == DLG_REDIRECT_QUEUE_DIALOG      ? "the map queue's prompt"
               : dialogId == DLG_REDIRECT_READY_DIALOG      ? "the map queue's ready dialog"
               : dialogId == DLG_MEGAPHONE_DIALOG           ? "the megaphone"
               : dialogId == NAME_CHANGE_DIALOG_ID          ? "the appearance dialog"
               : dialogId == DLG_GUEST_COMPLETION_DIALOG    ? "the guest completion dialog"
               : dialogId == DLG_INSTANCE_PENDING_DIALOG    ? "the instance entry vote"
               : dialogId == DLG_INSTANCE_KICK_DIALOG       ? "the instance removal dialog"
               : dialogId == DLG_INSTANCE_BOUNDARY_DIALOG   ? "the instance boundary notice"
               : dialogId == DLG_INSTANCE_CLOSING_DIALOG    ? "the instance closing notice"
               : dialogId == DLG_MAP_ENTRY_NOTICE_DIALOG    ? "the map entry notice"
               : dialogId == DLG_MAP_ENTRY_POPUP_DIALOG     ? "the map entry condition popup"
               : dialogId == DLG_WAYPOINT_DIALOG            ? "the waypoint travel confirmation"
               : dialogId == Ui::Delvanes::DELVANE_DIALOG_ID        ? "the Delvane dialog"
               : dialogId == Ui::Delvanes::DELVANE_LAUNCHER_ID      ? "the Delvane launcher"
               : dialogId == Ui::Delvanes::DELVANE_HUB_ADJUSTER_ID  ? "the Delvane hub adjuster"
               : dialogId == Ui::Delvanes::DELVANE_SUMMARY_ID       ? "the Delvane score summary"
               : dialogId == DLG_OVERFLOW_NOTICE_DIALOG     ? "the overflow notice"
               : dialogId == DLG_OVERFLOW_DIALOG            ? "the overflow's items dialog"
               : dialogId == DLG_CONTAINER_UI_DIALOG        ? "the container window"
               : dialogId == DLG_ITEM_UPGRADE_DIALOG        ? "the upgrade confirmation"
               : dialogId == DLG_ITEM_SOULBIND_DIALOG       ? "the soulbind confirmation"
               : dialogId == DLG_CONDUCT_REPORT_DIALOG      ? "the conduct report"
               : dialogId == DLG_SUPPORT_DIALOG             ? "the support dialog"
               : dialogId == ER_DIALOG_DIALOG               ? "the economy restriction prompt"
               : dialogId == DLG_GUILD_INVITE_DIALOG        ? "the guild invitation"
               : dialogId == Ui::DeathBreakdown::DEATH_BREAKDOWN_DIALOG ? "the death breakdown"
               : dialogId == Ui::KEN_DIALOG_ID              ? "the kennel"
               : dialogId == Ui::KEN_RENAME_DIALOG_ID       ? "the pet rename dialog"
               : dialogId == Ui::KEN_UNLOCKED_DIALOG_ID     ? "the companion notice"
               : dialogId == Ui::DAILY_ACHIEVEMENT_DIALOG_ID ? "the daily achievements"
               : dialogId == Ui::GUILD_DIALOG_ID            ? "the guild window"
               : dialogId == Ui::GUILD_BANK_DIALOG_ID       ? "the guild vault"
               : dialogId == Ui::GUILD_DONATION_DIALOG_ID   ? "the guild's donation dialog"
               : dialogId == Ui::GUILD_UPGRADE_DIALOG_ID    ? "the guild hall's upgrade dialog"
                                                            : nullptr;
    }
    void DialogOpened(uint32_t dialogId) override {
        if (const char* name = Name(dialogId))
            ConsoleLine(CONSOLE_OUT, "Vl2: %s opens", name);
        // The gameplay scene shows the window buttons with its game menu.
        if (dialogId == MAIN_GAMEPLAY_MENU_DIALOG)
            GameplaySceneEvent(GameplayEvent{GP_EVENT_DIALOG, dialogId, 1, 0, nullptr});
    }
    void DialogClosed(uint32_t dialogId) override {
        if (const char* name = Name(dialogId))
            ConsoleLine(CONSOLE_OUT, "Vl2: %s closes", name);
        if (dialogId == MAIN_GAMEPLAY_MENU_DIALOG)
            GameplaySceneEvent(GameplayEvent{GP_EVENT_DIALOG, dialogId, 0, 0, nullptr});
    }
    // The window buttons and their keys toggle their dialogs: what each
    // toggle did, a dialog this build has no window for among them.
    void DialogToggled(uint32_t dialogId, bool wasOpen) override {
        const char* did = wasOpen                                      ? "closes"
                          : Ui::DialogManagerGet()->IsDialogOpen(dialogId) ? "opens"
                                                                          : "has no window to open for";
        ConsoleLine(CONSOLE_OUT, "Vl2: the dialog manager's toggle %s dialog %u", did, dialogId);
    }
};
CDialogLog s_dialogLog;

// The quick-launch tray's calls for attention: the inventory button's full
// bag and the hero button's points and choices, as each changes, and the
// hero button's flag of points to spend.
class CTrayAttentionLog final : public Ui::IAnimControllerNotify, public IUiManagerNotify {
public:
    void OnUiFlagChanged(unsigned flag, bool on) override {
        if (flag == Ui::QL_HERO_FLAG_POINTS)
            ConsoleLine(CONSOLE_OUT, "Vl2: the hero button %s", on ? "has points to spend" : "has no points to spend");
    }
    void OnInventoryButton(bool on) override {
        if (std::exchange(m_inventory, on) != on)
            ConsoleLine(CONSOLE_OUT, "Vl2: the inventory button %s", on ? "shows a full bag" : "shows room in the bags");
    }
    void OnHeroButton(bool on) override {
        if (std::exchange(m_hero, on) != on)
            ConsoleLine(CONSOLE_OUT, "Vl2: the hero button %s", on ? "calls for attention" : "rests");
    }
    void Reset() { m_inventory = m_hero = false; }

private:
    bool m_inventory = false, m_hero = false;
};
CTrayAttentionLog s_trayAttentionLog;

// Experience the cards hold back and release into the bar, for the
// player's log.
struct CExperienceLog final : Ui::IExperienceContextNotify {
    void OnExperiencePending(uint32_t reason, uint32_t amount) override {
        ConsoleLine(CONSOLE_OUT, "Vl2: %u experience of reason %u is held back for its card", amount, reason);
    }
    void OnExperienceReleased(uint32_t reason, uint32_t amount, uint32_t) override {
        ConsoleLine(CONSOLE_OUT, "Vl2: a card releases %u held-back experience of reason %u into the bar", amount,
                    reason);
    }
};
CExperienceLog s_experienceLog;

const char* DownedStateName(uint32_t state) {
    static constexpr const char* NAMES[] = {"spectate camera", "profession", "going downed", "downed",
                                            "alive",           "defeated",   "none"};
    return state < sizeof NAMES / sizeof *NAMES ? NAMES[state] : "?";
}

// The map's collision scene, while a map is loaded.
CCollideScene* MapScene() { return static_cast<CCollideScene*>(MapThunkGetCollide()); }

// The character's place in game units; false without the character.
bool AgentPosition(uint32_t id, Coord3f* at) {
    CAgentWorld* world = AgentWorldGet();
    CAgent* agent = world ? world->GetAgent(id) : nullptr;
    const CAgentChar* character = agent ? agent->AsChar() : nullptr;
    if (!character)
        return false;
    float p[3];
    character->GetPosition(p);
    *at = Coord3f{p[0], p[1], p[2]};
    return true;
}

// The alert trays at the scene's child codes.
constexpr std::pair<uint32_t, FrameProc> ALERT_TRAYS[] = {
    {GP_CHILD_TRAY_BANNER, Ui::AlTrayBannerProc},
    {GP_CHILD_TRAY_FEEDBACK, Ui::AlTrayFeedbackProc},
    {GP_CHILD_TRAY_ANNOUNCEMENT, Ui::AlTrayAnnouncementProc},
    {GP_CHILD_REWARD_PROGRESS_TRAY, Ui::AlRewardProgressTrayProc},
    {GP_CHILD_TRAY_UPDATE, Ui::AlTrayUpdateProc},
    {GP_CHILD_REWARD_SELECT_TRAY, Ui::AlRewardSelectTrayProc},
    {GP_CHILD_RECURRING, Ui::AlRecurringNotificationsProc},
};
// How far around the eye decal cells are shown.
constexpr float GROUND_DECAL_VIEW_RADIUS = 6000.0f;
// The development flag that puts the agent debug floaters in rows.
constexpr uint32_t DEVELOPMENT_FLAG_AGENT_DEBUG_STACKED = 17;

// The agents the pointer may pick: every agent of the world but the one the
// player controls.
uint32_t AgentUnderRay(const Coord3f& from, const Coord3f& to, uint32_t controlled) {
    CAgentWorld* world = AgentWorldGet();
    if (!world)
        return 0;
    TArray<MainPickAgent> agents;
    for (unsigned id = 0; id < world->GetTableSize(); ++id) {
        const CAgent* agent = world->GetAgent(id);
        const IAgentCollider* body = agent ? agent->GetCollider() : nullptr;
        if (!body || id == controlled)
            continue;
        float p[3];
        body->GetPosition(p);
        agents.Add(MainPickAgent{id, Coord3f{p[0], p[1], p[2]}, agent->GetRadius()});
    }
    return MainPickAgentOnRay(from, to, agents.Data(), agents.Count());
}

// Ground targeting over the map's layers; the skill it confirms or refuses
// is a line.
class CGroundEnv final : public CGpGroundWorldEnv {
public:
    CGroundEnv() : CGpGroundWorldEnv(nullptr) {}
    bool m_say = false;
    // A confirmed area casts the slot's skill there (MainSkillCast.h).
    void SkillActivate(uint32_t slot, const Coord3f& at, const Coord3f& angles) override {
        if (m_say)
            ConsoleLine(CONSOLE_OUT, "Vl2: the skill in slot %u is cast at (%.1f, %.1f, %.1f)", slot, at.x, at.y, at.z);
        MainSkillCastAt(slot, at, angles);
    }
    // The skill bar cancels its pressed slot, and its cancel ends the aim
    // (without a bar the aim ends on the world's next update). A refused
    // area cancels the pressed slot too, but aiming goes on.
    void SkillCancel() override {
        const bool refused = std::exchange(m_refused, false);
        if (!refused && m_say)
            Line("Vl2: the aimed skill is cancelled");
        m_keepAiming = refused;
        const bool heard = MainSkillCancelAim();
        m_keepAiming = false;
        m_cancelled = !refused && !heard;
    }
    // The skill bar's cancel comes while a refused area lets go of it.
    bool KeepsAiming() const { return m_keepAiming; }
    bool TakeCancel() {
        const bool cancelled = m_cancelled;
        m_cancelled = false;
        return cancelled;
    }
    // A refused area is said as a system line of chat channel 1, kind 8.
    void ChatSystemText(uint32_t text) override {
        m_refused = true;
        if (m_say)
            ConsoleLine(CONSOLE_OUT, "Vl2: ground targeting says text %u", text);
        MainChatAddText(GROUND_CHAT_CHANNEL, GROUND_CHAT_KIND, text);
    }
    static constexpr uint32_t GROUND_CHAT_CHANNEL = 1;
    static constexpr uint32_t GROUND_CHAT_KIND = 8;
    float ScreenWidth() override { return 640; }
    float ScreenHeight() override { return 480; }

    // The pointer's screen point (normalised) through the world's last
    // frame: the rotate handle's ray, the projection of the area's points
    // and the aim toward the pointer.
    void SetPointer(bool known, Coord2f screen) {
        m_pointerKnown = known;
        m_pointer = screen;
    }
    bool CursorRay(Coord2f offset, float length, uint32_t mask, Coord3f* point) override {
        Coord3f from, to;
        if (!m_pointerKnown || !MainPickRay(m_pointer + offset, &from, &to))
            return false;
        Coord3f direction = to - from;
        if (!direction.Normalize(1e-6f))
            return false;
        const Coord3f end = from + direction * length;
        if (!CastRay(from, end, mask, point))
            *point = end;
        return true;
    }
    Coord2f Project(const Coord3f& point) override {
        Coord2f screen{0, 0};
        MainPickScreenPoint(point, &screen);
        return screen;
    }
    // The aim from the character toward the pointer, the agent selection's
    // (at least its least aim range).
    bool AimVector(float maxRange, Coord3f* vector) override {
        Coord3f direction, point;
        if (!m_pointerKnown ||
            !AgentSelection::AgentSelectionContext()->GetAimDirection(&direction, maxRange, &point) ||
            MathDot(direction, direction) < 0.5f)
            return false;
        *vector = direction * std::max(maxRange, AgentSelection::AIM_RANGE_MIN);
        return true;
    }

private:
    bool m_pointerKnown = false;
    bool m_cancelled = false;
    bool m_refused = false;
    bool m_keepAiming = false;
    Coord2f m_pointer{0, 0};
};

// What ground targeting answers the scene, 0 without the part.
uint64_t AimQuery(uint32_t query) {
    const GpPart* part = GameplaySceneGetPart(GP_PART_GROUND_TARGETING);
    return part ? part->OnQuery(query) : 0;
}

// The parts whose contexts the client has not built ask the world's map
// query what it knows; every other answer is the neutral one.
class CPvpEnv final : public CGpNeutralPvpEnv {
public:
    uint32_t MapMode() override { return CharWorld().IsCurrentMapPvp() ? GP_MODE_PVP : GP_MODE_DEFAULT; }
    bool MapOtherMode() override { return CharWorld().IsCurrentMapNonDefaultMode(); }
};
class CTournamentEnv final : public CGpNeutralTournamentEnv {
public:
    // State 3 has nothing to tell: the client has no tournament to report.
    uint32_t State() override { return 3; }
    bool MapOtherMode() override { return CharWorld().IsCurrentMapNonDefaultMode(); }
};
class CWvwEnv final : public CGpNeutralWvwEnv {
public:
    bool CurrentMapIsWvw() override { return CharWorld().IsCurrentMapWvw(); }
};

// The area a ground-targeted skill of the content aims: its definition
// (by its id) with the ability's ground block.
bool ContentGroundSkill(uint64_t skillId, GpGroundSkill* skill) {
    const void* def = skillId && skillId <= UINT32_MAX ? CharClient::SkillFind(static_cast<uint32_t>(skillId)) : nullptr;
    CharClient::SkillGround ground;
    if (!CharClient::SkillGetGround(def, &ground))
        return false;
    *skill = GpGroundSkill{};
    skill->skillFlags = CharClient::SkillGetFlags(def);
    skill->radius = ground.radius;
    skill->abilityFlags1 = CharClient::SkillGetAbilityFlags(def);
    skill->abilityFlags2 = ground.flags;
    skill->minRange = ground.minRange;
    skill->maxRange = ground.maxRange;
    skill->hasPreview = ground.previewModel && ground.previewModel[0];
    skill->previewFile = skill->hasPreview ? ground.previewModel : nullptr;
    skill->decalTextures[0] = ground.decalTextures[0];
    skill->decalTextures[1] = ground.decalTextures[1];
    skill->orientation = ground.orientation;
    skill->highlightKind = ground.highlightKind;
    return true;
}

// The characters someone listens to, counted: the scene follows the
// controlled one, the downed part the one it watches, and both may be the
// same character.
class CWatchList {
public:
    void Add(CharClient::ICharacterNotify* notify, uint32_t id) {
        for (Entry& entry : m_entries)
            if (entry.id == id) {
                ++entry.count;
                return;
            }
        CCharacter* character = Character(id);
        if (!character)
            return;
        character->AddNotify(notify);
        m_entries.Add(Entry{id, 1});
    }
    void Remove(CharClient::ICharacterNotify* notify, uint32_t id) {
        for (unsigned i = 0; i < m_entries.Count(); ++i) {
            if (m_entries[i].id != id || --m_entries[i].count)
                continue;
            if (CCharacter* character = Character(id))
                character->RemoveNotify(notify);
            m_entries.RemoveAt(i);
            return;
        }
    }
    // The character goes: listeners leave it on its going-away notice.
    void Forget(CharClient::ICharacterNotify* notify, CCharacter* character) {
        for (unsigned i = 0; i < m_entries.Count(); ++i)
            if (m_entries[i].id == character->GetAgentId()) {
                character->RemoveNotify(notify);
                m_entries.RemoveAt(i);
                return;
            }
    }
    void Clear(CharClient::ICharacterNotify* notify) {
        for (const Entry& entry : m_entries)
            if (CCharacter* character = Character(entry.id))
                character->RemoveNotify(notify);
        m_entries.Clear();
    }

private:
    struct Entry {
        uint32_t id, count;
    };
    TArray<Entry> m_entries;
};

// The game server opens and closes the player's windows by their type
// (an interaction of that kind, with an agent or with manual data): the
// gameplay scene opens the window's dialog (the crafting station with its
// discipline and rating, the Delvane hub adjuster, ...) and closes it.
class CMainWindowWatch final : public CharClient::IPlayerNotify {
public:
    ~CMainWindowWatch() { Follow(nullptr); }
    void Follow(CPlayer* player) {
        if (player == m_player)
            return;
        if (m_player)
            m_player->RemoveNotify(this);
        m_player = player;
        if (m_player)
            m_player->AddNotify(this);
    }

private:
    void OnInteractionAgentSet(CPlayer*, uint8_t kind, uint32_t agentId, uint32_t a, uint32_t b) override {
        ConsoleLine(CONSOLE_OUT, "Vl2: the game server opens window %u", kind);
        const GpCraftData manual{a, b};
        GameplaySceneEvent(GameplayEvent{GP_EVENT_OPEN_WINDOW, kind, agentId, 0, agentId ? nullptr : &manual});
    }
    void OnInteractionAgentCleared(CPlayer*, uint8_t kind) override {
        GameplaySceneEvent(GameplayEvent{GP_EVENT_CLOSE_WINDOW, kind, 0, 0, nullptr});
    }
    void OnPlayerDeleted(CPlayer* player) override {
        if (player == m_player)
            Follow(nullptr);
    }
    CPlayer* m_player = nullptr;
};

class CMainGameplayGame;

// The downed part's questions, from the character context.
class CDownedEnv final : public CGpNeutralDownedEnv {
public:
    // The game the watched characters are listened to through; null: none.
    void SetGame(CMainGameplayGame* game) { m_game = game; }
    bool HasControlledPlayer() override { return Player() != nullptr; }
    // The player's mode: none (3), which the player record does not keep
    // yet; in a mode a defeat would read as alive and show no rally.
    uint32_t PlayerState() override { return 3; }
    uint32_t PlayerCharacter() override {
        const CPlayer* player = Player();
        const CCharacter* character = player ? player->GetCharControlled() : nullptr;
        return character ? character->GetAgentId() : 0;
    }
    // The downed widgets: the banner, the health bar, the rally button and
    // its notice, the downed skills and the VIP skill badge.
    FrameProc ChildProc(uint32_t child) override {
        switch (child) {
        case GP_DOWNED_CHILD_OVERLAY: return Ui::DwnHealthBannerProc;
        case GP_DOWNED_CHILD_HEALTH: return Ui::DwnHealthProc;
        case GP_DOWNED_CHILD_RALLY: return Ui::DwnRallyProc;
        case GP_DOWNED_CHILD_RALLY_BANNER: return Ui::DwnRallyNoticeProc;
        case GP_DOWNED_CHILD_SKILLBAR: return Ui::DwnSkillbarProc;
        case GP_DOWNED_CHILD_DEFEAT: return DwnVipSkillProc;
        default: return nullptr;
        }
    }
    bool CharDowned(uint32_t id) override { return Character(id) && Character(id)->IsDowned(); }
    bool CharDefeated(uint32_t id) override { return Character(id) && Character(id)->IsDead(); }
    bool CharAlive(uint32_t id) override { return Character(id) && Character(id)->IsAlive(); }
    void Watch(uint32_t id, bool on) override;
    // The tints go through the world's post-processing.
    void TintStart(uint32_t colour, float p0, float p1, float p2, float fadeIn) override {
        MainPostProcTintStart(colour, p0, p1, p2, fadeIn);
    }
    void TintStop(float fadeOut) override { MainPostProcTintStop(fadeOut); }
    GpMapMode MapMode() override {
        if (CharWorld().IsCurrentMapPvp())
            return GP_MAP_PVP;
        return CharWorld().IsCurrentMapNonDefaultMode() ? GP_MAP_OTHER : GP_MAP_DEFAULT;
    }
    bool MapIsWvw() override { return CharWorld().IsCurrentMapWvw(); }

private:
    static CPlayer* Player() {
        CharClient::CContext* context = CharClientContext();
        return context ? context->GetControlledPlayer() : nullptr;
    }
    CMainGameplayGame* m_game = nullptr;
};

// The downed widgets' answers are the game's; the rally button's request
// is said in the log as it goes.
class CRallyLog final : public Ui::IDwnEnv {
public:
    void Install() {
        if (m_game)
            return;
        m_game = &Ui::DwnEnv();
        Ui::DwnSetEnv(this);
    }
    void Uninstall() {
        if (!m_game)
            return;
        // What was answering before answers again.
        Ui::DwnSetEnv(m_game);
        m_game = nullptr;
    }
    bool Facts(uint32_t character, Ui::DwnCharacterFacts* out) override { return m_game->Facts(character, out); }
    CharClient::CCharacter* Character(uint32_t character) override { return m_game->Character(character); }
    bool MapDefaultMode() override { return m_game->MapDefaultMode(); }
    bool MapPvp() override { return m_game->MapPvp(); }
    bool PvpRallyRequest() override { return Say("the PvP game's rally", m_game->PvpRallyRequest()); }
    bool PointOfInterestRally() override { return m_game->PointOfInterestRally(); }
    bool ReleaseRequest() override {
        return Say("the defeated character's release (135)", m_game->ReleaseRequest());
    }

private:
    static bool Say(const char* what, bool sent) {
        ConsoleLine(CONSOLE_OUT, "Vl2: the rally button asks for %s: %s", what, sent ? "sent" : "not sent");
        return sent;
    }
    Ui::IDwnEnv* m_game = nullptr;
};

// What a click on a skill bar slot asks of the agent selection: the agent
// it has locked (as a key press of the slot uses), its reticle and hover
// selections and flags, the best enemy near the player when the target
// will not do, and the selections the click's target is handed to.
class CSkillbarSelection final : public Ui::ISkillbarSelection {
public:
    uint32_t GetFlags() override {
        return Selection()->GetFlags() & (AgentSelection::CContext::FLAG_RETICLE | AgentSelection::CContext::FLAG_OPTION_8);
    }
    CAgent* GetPreferredSelection(bool autoTarget) override {
        return Agent(Selection()->GetReticleSelection(autoTarget));
    }
    CAgent* GetLockedSelection() override { return Agent(Selection()->GetLockedSelection()); }
    CAgent* GetHoverSelection() override { return Agent(Selection()->GetHoverSelection()); }
    CAgent* GetSelectionForSkill() override { return GetLockedSelection(); }
    CAgent* FindBestTarget() override {
        return Agent(Selection()->FindBestTargetNearPlayer(AgentSelection::KIND_ENEMY));
    }
    bool CanSelect(CAgent* agent) override { return agent && Selection()->AgentCanBeSelection(agent->GetAgentId()); }
    void SetSelection(CAgent* agent) override { Selection()->SetLockedSelection(agent ? agent->GetAgentId() : 0); }
    void SetSkillTargetSelection(CAgent* agent) override {
        Selection()->SetSkillTargetSelection(agent ? agent->GetAgentId() : 0);
    }

private:
    static AgentSelection::CContext* Selection() { return AgentSelection::AgentSelectionContext(); }
    static CAgent* Agent(uint32_t id) {
        CAgentWorld* world = AgentWorldGet();
        return id && world ? world->GetAgent(id) : nullptr;
    }
};

// The parts' environments outlive the game: a scene still up when the game
// is taken away keeps asking them (its parts end with it), and they answer
// from the contexts alone.
struct CGameplayEnvs {
    CDownedEnv downed;
    CRallyLog rally;
    CGroundEnv ground;
    CPvpEnv pvp;
    CGpNeutralPexEnv pvpExternal;
    CTournamentEnv tournament;
    CWvwEnv wvw;
    CGpNeutralDebugPropEnv debugProp;
};
CGameplayEnvs& Envs() {
    static CGameplayEnvs envs;
    return envs;
}

// The controlled player's adventure: a value of 0 or 1 the server sends
// for it opens the adventure prompt in that mode (an offer, a timed choice).
// The adventure prompt's dialog slot and the end value of a finished run.
constexpr uint32_t MAIN_GAMEPLAY_ADVENTURE_SLOT = 65;
constexpr uint8_t MAIN_ADVENTURE_FINISHED = 2;

class CMainAdventureWatch final : public CharClient::IAdventureMgrNotify {
public:
    ~CMainAdventureWatch() { Follow(nullptr); }
    void Follow(CPlayer* player) {
        CharClient::CAdventureMgr* adventures = player ? &player->GetAdventureMgr() : nullptr;
        if (adventures == m_adventures)
            return;
        if (m_adventures)
            m_adventures->UnregisterNotify(this);
        m_adventures = adventures;
        if (m_adventures)
            m_adventures->RegisterNotify(this);
    }

private:
    void OnAdventureValue(uint8_t value) override {
        if (value > Ui::ADV_MODE_TIMED)
            return;
        ConsoleLine(CONSOLE_OUT, "Vl2: the adventure prompt opens (mode %u)", value);
        GameplaySceneEvent(GameplayEvent{GP_EVENT_ADVENTURE_STARTED, value, 0, 0, nullptr});
    }
    // Value 1 closes the prompt (its page hears it too); an adventure run
    // to its end (value 2) shows its leaderboard through the dialog manager.
    void OnAdventureEnded(uint8_t value) override {
        ConsoleLine(CONSOLE_OUT, "Vl2: the adventure ends (value %u)", value);
        if (value != MAIN_ADVENTURE_FINISHED || !m_adventures)
            return;
        Content::CContext* content = ContentContext();
        const void* def = content && m_adventures->GetLeaderboard()
                              ? content->FindByDataId(ContentSchema::CONTENT_TYPE_LEADERBOARD,
                                                      m_adventures->GetLeaderboard())
                              : nullptr;
        if (!def)
            return;
        ScnDialogArgs args;
        args.a = reinterpret_cast<uintptr_t>(def);
        const bool opened = Ui::DialogManagerGet()->Open(MAIN_GAMEPLAY_ADVENTURE_SLOT, args);
        ConsoleLine(CONSOLE_OUT, "Vl2: the adventure's leaderboard %s (dialog 51, mode 2)",
                    opened ? "opens" : "did not open");
    }
    void OnAdventureMgrDestroyed() override {
        if (m_adventures)
            m_adventures->UnregisterNotify(this);
        m_adventures = nullptr;
    }
    CharClient::CAdventureMgr* m_adventures = nullptr;
};

// The courier's delivery the scene plays for a parcel: a scene of its own
// in the cinema context, loaded from vl2-cinegen's file of the sequence's
// id. The scene hears of its load and its end and asks it to play; a mail
// change while the delivery lives is the parcel being taken (the player
// opened it), and the delivery plays on to its end rather than being cut.
class CMainParcelCinematic final : public IGpCinematic, private Cinema::ISceneNotify {
public:
    CMainParcelCinematic(uint32_t sequence, IGpCinematicNotify* notify) : m_notify(notify) {
        ConsoleLine(CONSOLE_OUT, "Vl2: the parcel sequence loads from file %u", sequence);
        // It plays over the world: the view's cinema renderer draws its
        // bars and its line while the game goes on.
        View::CContext* view = ViewContextGet();
        if (view && view->GetView() == View::VIEW_GAMEPLAY) {
            view->BeginCinematic(View::VIEW_SCENE_IN_WORLD);
            m_inWorld = true;
        }
        m_scene = Cinema::CinemaContextGet()->LoadScene(ScnCinemaFilePath(sequence).text, this);
        if (!m_scene || m_scene->GetState() == Cinema::SCENE_STATE_FAILED)
            ConsoleLine(CONSOLE_OUT, "Vl2: the parcel sequence could not be loaded");
    }
    ~CMainParcelCinematic() override {
        EndInWorld();
        Cinema::CScene* scene = std::exchange(m_scene, nullptr);
        if (!scene)
            return;
        // Once the context has gone, only this reference is left.
        if (Cinema::CinemaContextGet()->IsInitialized())
            scene->Stop();
        scene->Release();
    }

    bool Loaded() override { return m_scene && m_scene->GetState() >= Cinema::SCENE_STATE_READY; }
    bool Playing() override { return m_scene && m_scene->IsPlaying(); }
    // A delivery that could not load is over too.
    bool Finished() override {
        return m_finished || !m_scene || m_scene->GetState() == Cinema::SCENE_STATE_FINISHED ||
               m_scene->GetState() == Cinema::SCENE_STATE_FAILED;
    }
    void Play() override {
        if (!m_scene)
            return;
        ConsoleLine(CONSOLE_OUT, "Vl2: the parcel sequence plays");
        m_scene->Play(0);
    }
    void Stop() override {
        if (m_scene && m_scene->IsPlaying())
            m_scene->Stop();
    }
    // The delivery takes the change while it has yet to end; each parcel
    // is told once.
    bool TakeMail(uint64_t value) override {
        if (Finished())
            return false;
        if (value != m_taken) {
            m_taken = value;
            ConsoleLine(CONSOLE_OUT, "Vl2: the parcel sequence takes parcel %llu",
                        static_cast<unsigned long long>(value));
        }
        return true;
    }

private:
    void OnReady(Cinema::CScene*) override { m_notify->OnCinematicChanged(); }
    void OnFinished(Cinema::CScene*) override {
        ConsoleLine(CONSOLE_OUT, "Vl2: the parcel sequence finished");
        m_finished = true;
        EndInWorld();
        m_notify->OnCinematicChanged();
    }
    void OnLoadFailed(Cinema::CScene*) override {
        ConsoleLine(CONSOLE_OUT, "Vl2: the parcel sequence could not be loaded");
        EndInWorld();
        m_notify->OnCinematicChanged();
    }

    // The view's renderer is let go while the world is still the view.
    void EndInWorld() {
        if (!std::exchange(m_inWorld, false))
            return;
        View::CContext* view = ViewContextGet();
        if (view && view->GetView() == View::VIEW_GAMEPLAY)
            view->EndCinematic();
    }

    IGpCinematicNotify* m_notify;
    Cinema::CScene* m_scene = nullptr;
    uint64_t m_taken = 0;
    bool m_finished = false;
    bool m_inWorld = false;
};
static_assert(GP_PARCEL_SEQUENCE == SCN_CINEMA_FILE_PARCEL, "vl2-cinegen writes the parcel sequence's file");

class CMainGameplayGame final : public IGameplayGame,
                                public CharClient::IContextNotify,
                                public CharClient::ICharacterNotify,
                                public CharClient::ISkillbarNotify,
                                public InputBinding::IContextNotify,
                                public MailClient::IContextNotify,
                                public GuildClient::IContextNotify,
                                public AgentSelection::IAgentSelectionNotify,
                                public IUiManagerNotify,
                                public View::CViewContextNotify {
public:
    CMainGameplayGame() {
        m_downed.SetGame(this);
        Envs().rally.Install();
        if (CharClient::CContext* context = CharClientContext()) {
            context->AddNotify(this);
            m_adventure.Follow(context->GetControlledPlayer());
            m_windows.Follow(context->GetControlledPlayer());
        }
        GameplaySetAdventureOpener([](uint32_t scene, uint32_t code, uint32_t mode) {
            return Ui::AdvPromptOpen(scene, code, mode);
        });
        InputBindingContext()->AddNotify(this);
        if (MailClient::CContext* mail = MailClientContext())
            mail->AddNotify(this);
        if (GuildClient::CContext* guilds = GuildClientContext()) {
            guilds->AddNotify(this);
            MainEmblemListenToGuilds(guilds);
        }
        LfgClient::CContext::SetOpenDialogHook(&OpenGroupFinding);
        LfgClient::LfgSetTransactionWatch(&WatchPortalTransaction);
        if (View::CContext* view = ViewContextGet()) {
            view->RegisterNotify(this);
            m_view = view;
        }
        m_ground.m_say = true;
        GpHostedEnvs envs;
        envs.downed = &m_downed;
        envs.ground = &m_ground;
        envs.groundSkill = ContentGroundSkill;
        envs.pvp = &m_pvp;
        envs.pvpExternal = &m_pvpExternal;
        envs.tournament = &m_tournament;
        envs.wvw = &m_wvw;
        envs.debugProp = &m_debugProp;
        envs.agentDebug = true;
        if (const Development::CContext* development = DevelopmentContext())
            envs.agentDebugStacked = development->GetFlag(DEVELOPMENT_FLAG_AGENT_DEBUG_STACKED);
        GpHostedInstall(envs);
        GameplaySetGame(this);
        // The combat HUD at the bottom of the screen: the skill bar (its
        // clicks use the selected agent as the keys do) about the health
        // orb and endurance arc, the experience bar; the cast bar above it.
        // The HUD hosts the controlled character's own buff and break bars.
        Ui::HudPanelSet(Ui::HUD_PANEL_BUFF_BAR, Ui::AgentStatus::AsBuffProc);
        Ui::HudPanelSet(Ui::HUD_PANEL_BREAK_BAR, Ui::AgentStatus::AsBreakBarProc);
        // Above the skill bar, the mechanic of the hero's profession.
        Ui::HudPanelSet(Ui::HUD_PANEL_PROFESSION_BAR, Ui::AgentStatus::AsProfessionProc);
        Ui::HudPanelSet(Ui::HUD_PANEL_RANGER_PET, Ui::AgentStatus::AsProfessionRangerGaugeProc);
        GameplaySetPanel(GP_CHILD_HUD, Ui::HudRootProc);
        // In the marked region the reduced HUD of its game mode takes the
        // combat HUD's place: hearts, the endurance bar, lives and orbs.
        GameplaySetPanel(GP_PANEL_HUD_CLOCK, Ui::HudModeRootProc);
        Ui::HudPanelSet(Ui::HUD_PANEL_MODE_HEALTH, Ui::AgentStatus::AsMetersSabHealthProc);
        Ui::HudPanelSet(Ui::HUD_PANEL_MODE_ENDURANCE, Ui::AgentStatus::AsMetersSabEnduranceProc);
        Ui::HudPanelSet(Ui::HUD_PANEL_MODE_LIVES, Ui::AgentStatus::AsLivesCounterProc);
        Ui::HudPanelSet(Ui::HUD_PANEL_MODE_ORBS, Ui::AgentStatus::AsOrbsCounterProc);
        // The pick-up notices of items and currencies.
        GameplaySetPanel(GP_CHILD_INVENTORY_ANNOUNCEMENT, Ui::QlInventoryAnnouncementProc);
        // The quick-launch tray's row of buttons that open the main windows.
        GameplaySetPanel(GP_CHILD_HUD2, Ui::HudTrayHostProc);
        // The dailies button says what its badge counts.
        Ui::QlDailiesSetCountListener([](uint32_t count, bool shown) {
            if (shown)
                ConsoleLine(CONSOLE_OUT, "Vl2: the dailies button counts %u daily achievements to go", count);
            else
                ConsoleLine(CONSOLE_OUT, "Vl2: the dailies button shows no count");
        });
        // The WvW button says which map waits for the player.
        Ui::QlTraySetWvwPendingListener([](uint32_t mapId) {
            if (mapId)
                ConsoleLine(CONSOLE_OUT, "Vl2: the WvW button marks map %u as pending", mapId);
            else
                ConsoleLine(CONSOLE_OUT, "Vl2: the WvW button shows no pending map");
        });
        // The hint context's current hint, beside what it explains.
        GameplaySetPanel(GP_CHILD_HINTS, Ui::HintTrayProc);
        // The party button and its popup (invite, join, leave, the squad).
        Ui::QlSquadSetListingSource([] {
            const LfgClient::CContext* lfg = LfgClientContext();
            return lfg && lfg->HasOwnGroupChannel();
        });
        GameplaySetPanel(GP_CHILD_PARTY, Ui::HudPartyHostProc);
        GameplaySetPanel(GP_CHILD_SKILL_PROGRESS, Ui::SkpRootProc);
        // The interact prompt names what the interact key would do.
        GameplaySetPanel(GP_CHILD_INTERACT, Ui::InteractButtonProc);
        // The surveys the server puts before the player, in the top right.
        GameplaySetPanel(GP_CHILD_SURVEY, Ui::SurveyTrayProc);
        // The performance overlay while UI flag 24 is set.
        GameplaySetPanel(GP_CHILD_WORLD_PROGRESS, Ui::PerfProc);
        Ui::SkillbarSetSelection(&m_skillbarSelection);
        // The chat window is the screen's child 10.
        GameplaySetPanel(GP_CHILD_CHAT, Ui::ChatWindowProc);
        Ui::ChatWindowSetSizeHook([](uint32_t width, uint32_t height, bool opened) {
            ConsoleLine(CONSOLE_OUT, "Vl2: the chat window %s %u x %u", opened ? "opens at" : "is now", width, height);
        });
        // The window of the conversation an NPC holds with the player.
        GpConversationSetProc(Ui::ConversationProc);
        // The agents' floaters over the world: names, health, selection.
        GameplaySetPanel(GP_CHILD_FLOATERS, Ui::AgentStatus::AsFloaterManagerProc);
        // The target's frame at the top of the screen; the screen edges'
        // trims.
        GameplaySetPanel(GP_CHILD_NAMES, Ui::AgentStatus::AsTargetHostProc);
        Ui::AgentStatus::AsTargetHostSetOpenedHook([](uint32_t agent, Ui::AgentStatus::AsTargetKind kind) {
            using Ui::AgentStatus::AsTargetKind;
            ConsoleLine(CONSOLE_OUT, "Vl2: the target frame of agent %u opens (%s)", agent,
                        kind == AsTargetKind::BOSS ? "boss" : kind == AsTargetKind::GADGET ? "gadget" : "character");
        });
        GpWorldTrimmingSetProcs(Ui::GpnWorldTrimmingProc, Ui::GpnDamageTrimmingProc);
        // The alert trays: banners, the feedback line, announcements, the
        // reward-progress cards, the update lines, the held rewards' chests
        // and the recurring notifications.
        for (const auto& [code, proc] : ALERT_TRAYS)
            GameplaySetPanel(code, proc);
        Ui::ExperienceContextGet()->RegisterNotify(&s_experienceLog);
        if (Ui::AcController* anim = Ui::AnimControllerGet()) {
            s_trayAttentionLog.Reset();
            anim->Register(&s_trayAttentionLog);
        }
        if (Ui::CContext* ui = UiContextGet())
            ui->AddNotify(&s_trayAttentionLog);
        Ui::AlSetHeldReport([](const char* what, uint32_t id) {
            if (!std::strcmp(what, "chest"))
                ConsoleLine(CONSOLE_OUT, "Vl2: the reward tray shows a chest for reward %u", id);
            else if (!std::strcmp(what, "raise"))
                ConsoleLine(CONSOLE_OUT, "Vl2: reward %u is raised to be opened", id);
            else if (!std::strcmp(what, "announcement"))
                ConsoleLine(CONSOLE_OUT, "Vl2: the banner tray plays announcement %u", id);
            else if (!std::strcmp(what, "card"))
                ConsoleLine(CONSOLE_OUT, "Vl2: the reward-progress card of alert %u is pressed: it goes at once", id);
            else if (!std::strcmp(what, "invitation"))
                ConsoleLine(CONSOLE_OUT, "Vl2: an invitation comes up at the scene's child %u", id);
            else if (!std::strcmp(what, "icon"))
                ConsoleLine(CONSOLE_OUT, "Vl2: recurring notification %u is due: its icon shows", id);
            else
                ConsoleLine(CONSOLE_OUT, "Vl2: recurring notification %u is seen", id);
        });
        // An invitation's buttons answer the party that invites.
        Ui::AlSetInviteAnswer([](const Alert::CAlert& alert, bool accept) {
            const bool asked = Alert::AlertAnswerInvite(alert, accept);
            ConsoleLine(CONSOLE_OUT, "Vl2: the party invitation of alert %u (\"%S\") is %s%s", alert.GetId(),
                        alert.GetText(), accept ? "accepted" : "declined", asked ? "" : ": nothing to answer");
        });
        // The credits roll the game server names.
        GameplaySetPanel(GP_CHILD_CREDITS, Ui::CreditsProc);
        // Definition announcements through the scene's announcement queue.
        GpAnnouncementSetDefProc(Ui::AnnouncementDefProc);
        // The world map (M, the pad's Back).
        GameplaySetPanel(GP_CHILD_WORLD_MAP, Ui::WorldMap::WorldMapProc);
        // Quit, leave the full screen and minimise, with the game menu.
        GameplaySetPanel(GP_CHILD_WINDOW_BUTTONS, Ui::WorldMap::WmWindowButtonsProc);
        // The button out of an instance, an activity or another mode's map.
        GameplaySetPanel(GP_CHILD_TRAVEL, DlgInstanceTravelButtonProc);
        DlgInstanceTravelSetReport([](const char* what) {
            ConsoleLine(CONSOLE_OUT, "Vl2: the travel button %s", what);
            if (std::strcmp(what, "shows") == 0)
                ConsoleLine(CONSOLE_OUT, "Vl2: the travel button leads back to map %u (name text %u)",
                            MissionCliGetLastPublicMapId(), DlgInstanceFindReturnMapNameText());
        });
        // The compass in the right-hand corner the compass manager names.
        GameplaySetPanel(GP_CHILD_COMPASS, Ui::Compass::CompassProc);
        // The map info anchor beside it and the HUD's map info frame.
        GameplaySetPanel(GP_CHILD_MAP_INFO_ANCHOR, Ui::MapInfo::MiAnchorProc);
        GameplaySetPanel(GP_CHILD_MAP_INFO, Ui::MapInfo::MiFrameProc);
        UpdateGround();
        AgentSelection::AgentSelectionContext()->RegisterNotify(this);
        // The interface's flags the scene follows (24: the performance overlay).
        if (Ui::CContext* ui = UiContextGet())
            ui->AddNotify(this);
    }
    ~CMainGameplayGame() override {
        AgentSelection::AgentSelectionContext()->UnregisterNotify(this);
        if (Ui::CContext* ui = UiContextGet())
            ui->RemoveNotify(this);
        Ui::SkillbarSetSelection(nullptr);
        GameplaySetPanel(GP_CHILD_HUD, nullptr);
        GameplaySetPanel(GP_PANEL_HUD_CLOCK, nullptr);
        for (Ui::HudPanel panel : {Ui::HUD_PANEL_MODE_HEALTH, Ui::HUD_PANEL_MODE_ENDURANCE, Ui::HUD_PANEL_MODE_LIVES,
                                   Ui::HUD_PANEL_MODE_ORBS})
            Ui::HudPanelSet(panel, nullptr);
        GameplaySetPanel(GP_CHILD_INVENTORY_ANNOUNCEMENT, nullptr);
        GameplaySetPanel(GP_CHILD_HUD2, nullptr);
        GameplaySetPanel(GP_CHILD_HINTS, nullptr);
        GameplaySetPanel(GP_CHILD_PARTY, nullptr);
        Ui::QlSquadSetListingSource(nullptr);
        Ui::QlDailiesSetCountListener(nullptr);
        Ui::QlTraySetWvwPendingListener(nullptr);
        Ui::HudPanelSet(Ui::HUD_PANEL_BUFF_BAR, nullptr);
        Ui::HudPanelSet(Ui::HUD_PANEL_BREAK_BAR, nullptr);
        Ui::HudPanelSet(Ui::HUD_PANEL_PROFESSION_BAR, nullptr);
        Ui::HudPanelSet(Ui::HUD_PANEL_RANGER_PET, nullptr);
        GameplaySetPanel(GP_CHILD_SKILL_PROGRESS, nullptr);
        GameplaySetPanel(GP_CHILD_INTERACT, nullptr);
        GameplaySetPanel(GP_CHILD_SURVEY, nullptr);
        GameplaySetPanel(GP_CHILD_WORLD_PROGRESS, nullptr);
        GameplaySetPanel(GP_CHILD_CHAT, nullptr);
        Ui::ChatWindowSetSizeHook(nullptr);
        GpConversationSetProc(nullptr);
        GameplaySetPanel(GP_CHILD_FLOATERS, nullptr);
        GameplaySetPanel(GP_CHILD_NAMES, nullptr);
        Ui::AgentStatus::AsTargetHostSetOpenedHook(nullptr);
        GpWorldTrimmingSetProcs(nullptr, nullptr);
        for (const auto& [code, proc] : ALERT_TRAYS)
            GameplaySetPanel(code, nullptr);
        Ui::AlSetHeldReport(nullptr);
        Ui::AlSetInviteAnswer(nullptr);
        Ui::ExperienceContextGet()->UnregisterNotify(&s_experienceLog);
        if (Ui::AcController* anim = Ui::AnimControllerGet())
            anim->Unregister(&s_trayAttentionLog);
        if (Ui::CContext* ui = UiContextGet())
            ui->RemoveNotify(&s_trayAttentionLog);
        GameplaySetPanel(GP_CHILD_CREDITS, nullptr);
        GpAnnouncementSetDefProc(nullptr);
        GameplaySetPanel(GP_CHILD_WORLD_MAP, nullptr);
        GameplaySetPanel(GP_CHILD_WINDOW_BUTTONS, nullptr);
        GameplaySetPanel(GP_CHILD_TRAVEL, nullptr);
        DlgInstanceTravelSetReport(nullptr);
        GameplaySetPanel(GP_CHILD_COMPASS, nullptr);
        GameplaySetPanel(GP_CHILD_MAP_INFO_ANCHOR, nullptr);
        GameplaySetPanel(GP_CHILD_MAP_INFO, nullptr);
        GameplaySetGame(nullptr);
        GpHostedUninstall();
        m_ground.SetLayers(nullptr);
        if (DecalServiceGet() == m_decals)
            DecalServiceSet(nullptr);
        MemDelete(m_decals);
        m_decalEnv.SetScene(nullptr);
        // The environments stay, with nothing of this game in them.
        m_downed.SetGame(nullptr);
        Envs().rally.Uninstall();
        m_ground.SetCaster(nullptr);
        m_ground.ClearPointerRay();
        m_ground.SetPointer(false, Coord2f{0, 0});
        m_ground.m_say = false;
        m_ground.ReleaseModels();
        m_watched.Clear(this);
        ListenToSkillbar(nullptr);
        if (m_view)
            m_view->UnregisterNotify(this);
        InputBindingContext()->RemoveNotify(this);
        LfgClient::CContext::SetOpenDialogHook(nullptr);
        LfgClient::LfgSetTransactionWatch(nullptr);
        if (MailClient::CContext* mail = MailClientContext())
            mail->RemoveNotify(this);
        if (GuildClient::CContext* guilds = GuildClientContext()) {
            MainEmblemStopListening(guilds);
            guilds->RemoveNotify(this);
        }
        if (CharClient::CContext* context = CharClientContext())
            context->RemoveNotify(this);
        m_adventure.Follow(nullptr);
        m_windows.Follow(nullptr);
        GameplaySetAdventureOpener(nullptr);
    }

    // A portal transaction whose failure the player reads.
    static void WatchPortalTransaction(uint32_t transactionId) {
        (void)Ui::ErrorContextGet()->RegisterPortalTransaction(transactionId);
    }

    // The game server offers group finding: the contacts dialog opens on its
    // group-finding page with the reason (or none).
    static void OpenGroupFinding(const LfgClient::LfgReasonRecord* reason) {
        const LfgClient::CContext* lfg = LfgClientContext();
        ConsoleLine(CONSOLE_OUT, "Vl2: group finding is offered for reason %d (the server's availability %u)",
                    LfgClient::LfgConstGetReasonIndex(reason), lfg ? lfg->GetServerAvailability() : 0u);
        ScnDialogArgs args;
        args.a = LfgClient::LFG_DIALOG_ARGUMENT;
        args.b = reinterpret_cast<uintptr_t>(reason);
        if (Ui::CDialogManager* dialogs = Ui::DialogManagerGet())
            dialogs->Open(LfgClient::LFG_DIALOG_KIND, args);
    }

    // ---- the mailbox: a new parcel may start the parcel cinematic, one
    // read or deleted may end it ----
    void OnMailReset() override {
        MailClientContext()->RemoveNotify(this);
        GameplaySceneEvent(GameplayEvent{GP_EVENT_MAIL_CLOSING, 0, 0, 0, nullptr});
    }
    void OnParcelAdded(MailClient::CParcel* parcel) override {
        char sender[3 * MailClient::PARCEL_SENDER_CHARS + 1], subject[3 * MailClient::PARCEL_SUBJECT_CHARS + 1];
        StrConvertWideToUtf8(sender, parcel->GetSenderRaw(), sizeof sender);
        StrConvertWideToUtf8(subject, parcel->GetSubjectRaw(), sizeof subject);
        ConsoleLine(CONSOLE_OUT, "Vl2: mail: parcel %u from \"%s\", \"%s\": %u coins, %u items", parcel->GetId(), sender,
                    subject, parcel->GetCoins(), parcel->GetItemCount());
        GameplaySceneEvent(GameplayEvent{GP_EVENT_PARCEL, parcel->GetFlags() & 0xFF, 0, 0, nullptr});
    }
    void OnParcelRead(MailClient::CParcel* parcel) override {
        GameplaySceneEvent(GameplayEvent{GP_EVENT_MAIL_CHANGED, parcel->GetId(), 0, 0, nullptr});
    }
    void OnParcelDeleted(MailClient::CParcel* parcel) override {
        GameplaySceneEvent(GameplayEvent{GP_EVENT_MAIL_CHANGED, parcel->GetId(), 0, 0, nullptr});
    }
    // ---- the guild bank: a complete session opens the vault or the
    // treasury refund store ----
    void OnBankSessionReady(GuildClient::CBankSession* session) override {
        unsigned bags = 0, items = 0, cursor = 0;
        uint64_t coins = 0;
        for (uint32_t bag; session->EnumBags(&cursor, &bag); ++bags) {
            coins += session->GetBagCoins(bag);
            unsigned slots = 0;
            for (uint32_t slot; session->EnumBagItems(&slots, bag, &slot);)
                ++items;
        }
        const uint32_t kind = session->GetSessionKind();
        ConsoleLine(CONSOLE_OUT, "Vl2: guild bank: the %s is open (bags %u, coins %llu, item stacks %u)",
                    kind == GuildClient::BANK_SESSION_VAULT ? "guild vault" : "treasury refund store", bags,
                    static_cast<unsigned long long>(coins), items);
        GameplaySceneEvent(GameplayEvent{GP_EVENT_BANK_SESSION, kind, 0, 0, nullptr});
    }

    // ---- a guild's invitation (its notice, dialog 24, answers it) ----
    void OnGuildInvited(GuildClient::CGuild* guild) override {
        TString<char> name;
        name.AssignToUtf8(guild->GetName());
        ConsoleLine(CONSOLE_OUT, "Vl2: the guild %s invites the player", name.Str());
    }

    // ---- the guild's teams (the team panels read them) ----
    void OnTeamNamed(GuildClient::CGuild* guild, uint32_t number, const char16_t* standIn,
                     GuildClient::CTeam* team) override {
        TString<char> name, guildName;
        guildName.AssignToUtf8(guild->GetName());
        if (!team) {
            name.AssignToUtf8(standIn);
            ConsoleLine(CONSOLE_OUT, "Vl2: guild team %u of %s will be called \"%s\" once the portal shows it", number,
                        guildName.Str(), name.Str());
            return;
        }
        name.AssignToUtf8(team->GetShownName());
        unsigned captains = 0;
        for (unsigned i = 0; i < team->MemberCount(); ++i)
            captains += team->MemberAt(i)->GetRole() == TEAM_ROLE_CAPTAIN ? 1 : 0;
        ConsoleLine(CONSOLE_OUT, "Vl2: guild team %u of %s is called \"%s\" (teams %u, members %u, captains %u)",
                    number, guildName.Str(), name.Str(), guild->GetTeams().TeamCount(), team->MemberCount(), captains);
    }

    // ---- the guild missions on offer (the missions panel reads them) ----
    void OnMissionSlotsComplete(const GuildClient::MissionSlotLists& lists) override {
        unsigned slots = 0, targets = 0;
        for (const TArray<GuildClient::MissionSlot>& list : lists)
            for (const GuildClient::MissionSlot& slot : list)
                ++slots, targets += slot.targets.Count();
        ConsoleLine(CONSOLE_OUT, "Vl2: guild missions: %u on offer in %u categories (%u targets)", slots, lists.Count(),
                    targets);
    }

    // The scaled dungeon's view stays off for accounts with flag 54.
    bool AccountConfigFlag54() override { return AccountCliTestConfigFlag(54); }
    // The Delvane HUD entry: the hub's button or the run's status panel.
    bool MapFlag11() override { return MainDelvanesMap(); }
    int32_t InstanceLevel() override { return MainDelvanesRunLevel(); }
    bool SeasonScaledDungeon() override { return MainDelvanesInHub(); }
    // The compass's corner, size and room come from the compass manager.
    bool CompassAtTop() override { return Ui::Compass::CompassIsAtTop(); }
    Coord2f CompassSize() override { return Ui::CompassManager()->GetSize(); }
    void CompassRoom(float bottomWidth, float topWidth, float maxHeight) override {
        Ui::CompassManager()->SetMaxSizeBottom({bottomWidth, maxHeight});
        Ui::CompassManager()->SetMaxSizeTop({topWidth, maxHeight});
    }
    // The parcel delivery plays through the cinema context, when it runs.
    IGpCinematic* CreateCinematic(uint32_t sequence, IGpCinematicNotify* notify) override {
        if (!notify || !Cinema::CinemaContextGet()->IsInitialized())
            return nullptr;
        return new CMainParcelCinematic(sequence, notify);
    }
    void DeleteCinematic(IGpCinematic* cinematic) override {
        if (cinematic)
            ConsoleLine(CONSOLE_OUT, "Vl2: the parcel sequence is let go");
        delete cinematic;
    }
    bool MailHasUnopenedParcel() override {
        const MailClient::CContext* mail = MailClientContext();
        return mail && mail->HasUnopenedParcel();
    }
    // The mail notice's text is the body of the content's notice record.
    bool MailRecord(GpMailRecord* record) override {
        if (!MailCliNoticeText(&m_mailNotice))
            return false;
        record->type = MailClient::CONTENT_TYPE_MAIL_TEMPLATE;
        record->text = m_mailNotice.Data();
        return true;
    }

    // ---- each frame: ground targeting's world ----
    void OnAdvance(float, float seconds, float) override {
        ListenToSkillbar(ControlledSkillbar());
        UpdateGround();
        UpdateWorld(seconds);
        SayActionCamera();
        DumpFloaters(seconds);
        SayHud();
    }
    // The HUD's experience bar and death-penalty icon, told when they
    // change: the experience the bar heads for and the gains still flying
    // into it, the shown character's level, the penalty's level and whether
    // its tint is on.
    void SayHud() {
        const uint32_t scene = GameplaySceneFrame();
        const uint32_t hud = scene ? FrameGetChild(scene, GP_CHILD_HUD) : 0;
        if (hud && FrameHasClass(hud, Ui::HudModeRootProc)) {
            SayModeHud(hud);
            return;
        }
        const uint32_t bar = hud ? FrameGetChild(hud, Ui::HUD_CHILD_EXPERIENCE) : 0;
        const uint32_t icon = hud ? FrameGetChild(hud, Ui::HUD_CHILD_DEATH_PENALTY) : 0;
        if (!bar || !icon || !FrameHasClass(bar, Ui::AgentStatus::AsExperienceBarProc) ||
            !FrameHasClass(icon, Ui::AgentStatus::AsDeathPenaltyProc)) {
            // Out of play: the next game's HUD is told from its first state.
            m_hudSaid.clear();
            return;
        }
        const auto* experience = static_cast<const Ui::AgentStatus::CAsExperienceBar*>(FrameGetInstance(bar));
        const auto* penalty = static_cast<const Ui::AgentStatus::CAsDeathPenalty*>(FrameGetInstance(icon));
        const CharClient::CCharacter* character = experience->GetCharacter();
        const CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
        if (!stats) {
            m_hudSaid.clear();
            return;
        }
        const CharClient::CDeathPenalty* record = penalty->GetRecord();
        char line[200];
        StrPrintf(line, sizeof line,
                  "Vl2: the HUD: the experience bar heads for %u (%u in flight), level %u; death penalty level %u%s",
                  experience->TargetAmount(), experience->GetFlyingTotal(), stats->GetLevel(),
                  record ? record->GetValue() : 0u, penalty->IsActive() ? ", tinted" : "");
        // The centre meter and the key prompt while they show.
        const uint32_t meterFrame = FrameGetChild(hud, Ui::HUD_CHILD_METER);
        const auto* meter = meterFrame && FrameHasClass(meterFrame, Ui::HudMeterProc)
                                ? static_cast<const Ui::CHudMeter*>(FrameGetInstance(meterFrame))
                                : nullptr;
        if (meter && (meter->GetWipeState() == Ui::WIPE_STATE_IN || meter->GetWipeState() == Ui::WIPE_STATE_SHOWN)) {
            // In tenths: the reserve moves every step, the line only as it
            // passes one.
            const double tenths = std::round(static_cast<double>(character->GetMeterValue()) * 10) / 10;
            const size_t used = std::strlen(line);
            StrPrintf(line + used, static_cast<unsigned>(sizeof line - used), "; the centre meter at %.1f%s", tenths,
                      character->IsBusy() ? ", busy" : "");
        }
        const uint32_t promptFrame = FrameGetChild(hud, Ui::HUD_CHILD_KEY_PROMPT);
        const auto* prompt = promptFrame && FrameHasClass(promptFrame, Ui::HudKeyPromptProc)
                                 ? static_cast<const Ui::CHudKeyPrompt*>(FrameGetInstance(promptFrame))
                                 : nullptr;
        if (prompt && prompt->IsArmed()) {
            const size_t used = std::strlen(line);
            StrPrintf(line + used, static_cast<unsigned>(sizeof line - used), "; the key prompt asks for the jump key");
        }
        // The ornament about the orb once both its models have loaded.
        const auto* root = FrameHasClass(hud, Ui::HudRootProc) ? static_cast<const Ui::CHudRoot*>(FrameGetInstance(hud))
                                                               : nullptr;
        const auto loaded = [hud](uint32_t code) {
            const uint32_t child = FrameGetChild(hud, code);
            const auto* model = child && FrameHasClass(child, CtlModelProc) ? CtlModelGet(child) : nullptr;
            return model && model->GetModel() && model->GetModel()->IsLoaded() && model->GetAnimation();
        };
        if (root && root->GetOrnamentModel() && loaded(Ui::HUD_CHILD_MODEL_BACK) && loaded(Ui::HUD_CHILD_MODEL_FRONT)) {
            const size_t used = std::strlen(line);
            StrPrintf(line + used, static_cast<unsigned>(sizeof line - used),
                      "; the ornament 0x%X behind and in front of the bars", root->GetOrnamentModel());
        }
        SayHudLine(line);
    }
    // The mode region's HUD: the hearts of the shown character's health and
    // the counters it holds.
    void SayModeHud(uint32_t hud) {
        const auto* root = static_cast<const Ui::CHudModeRoot*>(FrameGetInstance(hud));
        const CharClient::CCharacter* character = root ? root->GetCharacter() : nullptr;
        const CharClient::CHealth* health = character ? character->GetHealth() : nullptr;
        if (!health)
            return;
        const Ui::AgentStatus::AsSabHearts hearts =
            Ui::AgentStatus::AsSabHeartsOf(health->GetHealth(), health->GetMaxHealth());
        char line[200];
        const bool counters = FrameGetChild(hud, Ui::HUD_MODE_CHILD_LIVES) && FrameGetChild(hud, Ui::HUD_MODE_CHILD_ORBS);
        char values[64] = "";
        if (counters)
            StrPrintf(values, sizeof values, " (%lld lives, %lld orbs)",
                      static_cast<long long>(Ui::AgentStatus::AsLivesValue()),
                      static_cast<long long>(Ui::AgentStatus::AsOrbsValue()));
        StrPrintf(line, sizeof line, "Vl2: the HUD: the mode HUD shows %u of %u hearts%s, %s the lives and orbs counters%s",
                  hearts.full, hearts.containers, hearts.half ? " and a half" : "", counters ? "with" : "without",
                  values);
        SayHudLine(line);
    }
    void SayHudLine(const char* line) {
        if (m_hudSaid == line)
            return;
        m_hudSaid = line;
        ConsoleLine(CONSOLE_OUT, "%s", line);
    }
    // With VL_RUN_DUMP, the floaters' panel's frame tree once a second of
    // play, when it changed.
    void DumpFloaters(float seconds) {
        if (!MainUiDumpWanted() || !(seconds > 0))
            return;
        m_floaterDumpSeconds += seconds;
        if (m_floaterDumpSeconds < 1)
            return;
        m_floaterDumpSeconds = 0;
        const uint32_t scene = GameplaySceneFrame();
        const uint32_t panel = scene ? FrameGetChild(scene, GP_CHILD_FLOATERS) : 0;
        if (!panel)
            return;
        std::string tree;
        UiDumpFrameTree(
            panel, 0,
            [](void* self, const char* line) { *static_cast<std::string*>(self) += std::string(line) + "\n"; }, &tree);
        if (tree == m_floaterDump)
            return;
        m_floaterDump = tree;
        ConsoleLine(CONSOLE_OUT, "Vl2: the floaters' panel (%u):", static_cast<unsigned>(GP_CHILD_FLOATERS));
        for (size_t at = 0, end; at < tree.size(); at = end + 1) {
            end = tree.find('\n', at);
            ConsoleLine(CONSOLE_OUT, "%s", tree.substr(at, end - at).c_str());
        }
    }
    void UpdateGround() {
        // The effects' decals belong to a loaded map: their manager comes and
        // goes with the map's collision scene.
        CCollideScene* scene = MapScene();
        if (scene != m_mapScene) {
            m_ground.SetLayers(nullptr);
            if (DecalServiceGet() == m_decals)
                DecalServiceSet(nullptr);
            MemDelete(std::exchange(m_decals, nullptr));
            m_decalEnv.SetScene(scene);
            if (scene) {
                m_decals = DecalManagerCreate(&m_decalEnv, GROUND_DECALS);
                // The effects' decals lie on this map too.
                DecalServiceSet(m_decals);
            }
            m_mapScene = scene;
        }
        m_ground.SetLayers(scene);
        m_ground.SetModelScene(MainWorldRenderScene());
        // The area lies over the drawn ground and casts no shadow.
        m_ground.SetDecalScene(MainWorldArtScene(MAIN_KIND_GROUND_COVER));
        GpGroundCaster caster;
        const uint32_t controlled = static_cast<uint32_t>(ControlledCharacter());
        if (controlled && AgentPosition(controlled, &caster.position)) {
            m_ground.SetCaster(&caster);
            // The character looks from the top of its height.
            CAgentWorld* world = AgentWorldGet();
            CAgent* agent = world ? world->GetAgent(controlled) : nullptr;
            m_ground.SetSightHeight(agent && agent->AsChar() ? agent->AsChar()->GetHeight() : 0);
        }
        else
            m_ground.SetCaster(nullptr);
    }
    // The camera, the pointer's ray and what it picks.
    void UpdateWorld(float seconds) {
        // A cancel the skill bar had nothing to let go of for.
        if (m_ground.TakeCancel())
            if (const uint64_t aimed = AimQuery(GP_QUERY_AIM_SKILL_SLOT))
                Parts(GP_NOTIFY_SKILL_RELEASED, aimed - 1);
        WvCameraPose pose;
        CWvContext* view = WorldViewPeek();
        const bool camera = view && view->GetRenderCamera(WV_EYE_CENTER, &pose);
        if (camera)
            m_ground.SetCamera(pose.eye, pose.lookAt);
        if (seconds > 0)
            m_decalSeconds += seconds;
        UpdatePointer();
    }
    // The pointer's ray through the last frame's view and the agent it
    // picks: each frame, and again when the pointer moves, so that a press
    // that comes with its motion in one frame's input acts on what is under
    // the pointer where it was pressed.
    void UpdatePointer() {
        Coord3f from, to;
        m_ground.SetPointer(m_hasCursor, PointerScreen());
        if (!m_hasCursor || !MainPickRay(PointerScreen(), &from, &to)) {
            m_ground.ClearPointerRay();
            m_hovered = 0;
            return;
        }
        m_ground.SetPointerRay(from, to);
        // Agents behind the ground are not under the pointer.
        Coord3f ground;
        if (m_ground.CastRay(from, to, GP_WORLD_RAY_MASK, &ground))
            to = ground;
        m_hovered = AgentUnderRay(from, to, static_cast<uint32_t>(ControlledCharacter()));
    }
    // Where the pointer points: the cursor, or in reticle targeting the
    // reticle's point below the middle of the screen.
    Coord2f PointerScreen() const { return m_reticle ? Coord2f{0, -m_reticleOffset} : m_cursor; }
    // Draws the decals after the map's scene and keeps the frame's view for
    // the pointer.
    void DrawWorld(GrCamera* camera) {
        MainPickCapture(camera);
        // The decals' time and the cells around the eye, brought up to date
        // here, after the advance.
        WvCameraPose pose;
        CWvContext* view = WorldViewPeek();
        if (m_decals && view && view->GetRenderCamera(WV_EYE_CENTER, &pose))
            m_decals->Update(m_decalSeconds, pose.eye, GROUND_DECAL_VIEW_RADIUS);
        m_decalSeconds = 0;
        m_decalModelsDrawn = MainDecalsDraw(&m_decalEnv, m_decals, camera);
    }
    CGroundEnv& Ground() { return m_ground; }
    CDecalManager* Decals() { return m_decals; }

    // ---- the scene's questions ----
    // The mission client's "other mode" has no answer in the world's map
    // query: it stays neutral.
    bool MapNonDefaultMode() override { return CharWorld().IsCurrentMapNonDefaultMode(); }
    bool UiFlag(uint32_t flag) override {
        const Ui::CContext* ui = UiContextGet();
        return ui && ui->IsUiFlagSet(flag);
    }
    void OnUiFlagChanged(unsigned flag, bool value) override {
        GameplaySceneEvent(GameplayEvent{GP_EVENT_UI_FLAG, flag, value ? 1u : 0u, 0, nullptr});
    }
    // The game master's keys are the server's to grant (the account's
    // user type until it says); the scene's developer keys set the
    // development context's flags (T: the agent debug floaters).
    bool VaraMaster() override { return MissionCliIsVaraMaster(); }
    void SetDevelopmentFlag(uint32_t flag, uint32_t value) override {
        if (Development::CContext* development = DevelopmentContext())
            development->SetFlag(flag, value != 0);
    }
    // The marked region's answer is the map's: asked once per map (the
    // scene asks on every layout, and a map outside any region logs).
    bool InMarkedRegion() override {
        const void* map = MissionCliGetMapDef();
        if (map != m_regionMap) {
            m_regionMap = map;
            m_inMarkedRegion = map && MissionIsCurrentMapInSpecialRegion();
        }
        return m_inMarkedRegion;
    }
    uint64_t ControlledCharacter() override {
        CharClient::CContext* context = CharClientContext();
        const CCharacter* character = context ? context->GetControlledCharacter() : nullptr;
        return character ? character->GetAgentId() : 0;
    }
    uint64_t PlayerOf(uint64_t id) override {
        const CCharacter* character = Character(id);
        const CPlayer* player = character ? character->GetPlayer() : nullptr;
        return player ? MAIN_GAMEPLAY_PLAYER_TAG | player->GetPlayerId() : 0;
    }
    void Listen(uint64_t object, bool on) override {
        // The player's changes reach the scene through the context.
        if (object & MAIN_GAMEPLAY_PLAYER_TAG)
            return;
        Watch(static_cast<uint32_t>(object), on);
    }
    // Query 0 is whether the character lives; a downed or dead character is
    // busy, and a living one may watch the parcel's delivery. The others
    // have no answer in the character context yet.
    bool CharacterState(uint64_t id, uint32_t query) override {
        const CCharacter* character = Character(id);
        if (!character)
            return false;
        switch (query) {
        case GP_STATE_ALIVE:
        case GP_STATE_MAY_WATCH: return character->IsAlive();
        case GP_STATE_BUSY: return character->IsDowned() || character->IsDead();
        default: return false;
        }
    }

    // Binding 121 leaves gameplay for the editor's view.
    void SwitchView(uint32_t view) override {
        if (m_view)
            m_view->SetView(view);
    }

    // ---- the agent selection ----
    void SetSelectionCursor(Coord2f normalised) override {
        const bool moved = !m_hasCursor || normalised.x != m_cursor.x || normalised.y != m_cursor.y;
        m_cursor = normalised;
        m_hasCursor = true;
        if (moved && !m_reticle)
            UpdatePointer();
        const Coord2f pointer = PointerScreen();
        AgentSelection::AgentSelectionContext()->SetCursorPosition(pointer.x, pointer.y);
    }
    uint64_t AgentUnderCursor() override {
        CAgentWorld* world = AgentWorldGet();
        return m_hovered && world && world->GetAgent(m_hovered) ? m_hovered : 0;
    }
    void SetReticleMode(bool on) override {
        m_reticle = on;
        AgentSelection::AgentSelectionContext()->SetReticleMode(on);
    }
    bool CursorDepth(float* depth) override {
        return m_hasCursor && MainPickDepth(m_mapScene, PointerScreen(), depth);
    }

    // ---- the world camera ----
    // The action camera turns the camera with the pointer's every motion;
    // mouse look (a held button, binding 14) with the motion while it is on.
    // The pointer is captured when the input layer can (a window with the
    // focus); without one the camera still follows the motion it is given.
    bool BeginMouseLook() override {
        m_captured = InputBeginMouseLook();
        m_actionLook = true;
        return true;
    }
    void EndMouseLook() override {
        if (m_captured)
            InputEndMouseLook();
        m_captured = false;
        m_actionLook = false;
    }
    void SetMouseLook(bool on) override { m_mouseLook = on; }
    void SetWorldOption(uint32_t option, bool on) override {
        if (option < 32)
            m_worldOptions = on ? m_worldOptions | 1u << option : m_worldOptions & ~(1u << option);
    }
    // The pointer's motion turns the camera in mouse look (a held left
    // button, binding 14) and while a drag steers it (world-view option 8:
    // a right-button drag, the action camera).
    void RotateByMotion(float dx, float dy) override {
        CWvCameraManager* camera = CameraManager();
        if (camera && (m_mouseLook || (m_worldOptions & 1u << WORLD_OPTION_STEER)))
            camera->MouseLook(0, dx, dy);
    }
    void Zoom(int32_t steps) override {
        if (CWvCameraManager* camera = CameraManager())
            camera->Wheel(static_cast<float>(steps));
    }
    bool CameraAvailable() override { return CameraManager() != nullptr; }
    float CameraDistance() override { return CameraManager() ? CameraManager()->GetDistance() : 0; }
    // Whether the action camera holds the camera, and the pointer with it.
    bool ActionLook() const { return m_actionLook; }
    float ReticleOffset() override { return m_reticleOffset; }
    void SetReticleOffset(float offset) override { m_reticleOffset = offset; }
    // The scene's selection is the agent selection's lock; an agent the
    // world no longer has is selected no more.
    uint64_t Target() override {
        AgentSelection::CContext* selection = AgentSelection::AgentSelectionContext();
        CAgentWorld* world = AgentWorldGet();
        const uint32_t locked = selection->GetLockedSelection();
        if (locked && (!world || !world->GetAgent(locked)))
            selection->DropAgent(locked);
        return selection->GetLockedSelection();
    }
    // Only what the selection's rule allows is locked.
    bool SelectTarget(uint64_t agent) override {
        if (agent == Target() || agent >= MAIN_GAMEPLAY_PLAYER_TAG)
            return false;
        AgentSelection::CContext* selection = AgentSelection::AgentSelectionContext();
        selection->SetLockedSelection(static_cast<uint32_t>(agent));
        return selection->GetLockedSelection() == agent;
    }
    // Every change of the lock, whoever made it (a click, the targeting
    // keys, the selection's own advance), is the scene's.
    void OnLockedSelectionChanged(uint32_t) override {
        const uint32_t agent = AgentSelection::AgentSelectionContext()->GetLockedSelection();
        Parts(GP_NOTIFY_AGENT_SELECTED, agent);
        if (!agent) {
            Line("Vl2: the selection is cleared");
            return;
        }
        char name[64] = "";
        if (const CCharacter* character = Character(agent); character && character->GetName())
            StrConvertWideToUtf8(name, character->GetName(), sizeof name);
        ConsoleLine(CONSOLE_OUT, "Vl2: agent %u (%s) selected", agent, name[0] ? name : "no name");
    }
    // The ground under the cursor, as far as the movement looks (the ray
    // of the world's last frame, cast through the map's collision scene);
    // without ground there nothing happens.
    void MoveToCursor() override {
        MovementClient::CContext* movement = MovementClientContext();
        Coord3f from, to;
        if (!movement || !m_hasCursor || !MainPickRay(PointerScreen(), &from, &to))
            return;
        Coord3f direction = to - from;
        if (!direction.Normalize(1e-6f))
            return;
        const Coord3f end = from + direction * MOVE_RAY_LENGTH;
        Coord3f hit;
        if (!m_ground.CastRay(from, end, GP_WORLD_RAY_MASK, &hit))
            return;
        const float rayFrom[3] = {from.x, from.y, from.z}, rayTo[3] = {end.x, end.y, end.z};
        const float point[3] = {hit.x, hit.y, hit.z};
        movement->MoveToScreenPoint(rayFrom, rayTo, point);
    }
    static constexpr float MOVE_RAY_LENGTH = 100000.0f;

    bool ClearSelection() override {
        AgentSelection::CContext* selection = AgentSelection::AgentSelectionContext();
        const uint32_t before = selection->GetLockedSelection();
        if (!before)
            return false;
        selection->SetLockedSelection(0);
        return selection->GetLockedSelection() != before;
    }

    void Watch(uint32_t id, bool on) {
        if (on)
            m_watched.Add(this, id);
        else
            m_watched.Remove(this, id);
    }

    // ---- the character context ----
    void OnControlledCharacterChanged(CCharacter* previous) override {
        GameplaySceneEvent(GameplayEvent{GP_EVENT_CHARACTER_CHANGED, previous ? previous->GetAgentId() : 0u, 0, 0,
                                         nullptr});
    }
    // The player comes after its character when the local player joins:
    // the scene follows the character again to find its player.
    void OnControlledPlayerChanged(CPlayer* previous) override {
        CharClient::CContext* context = CharClientContext();
        if (!context)
            return;
        m_adventure.Follow(context->GetControlledPlayer());
        m_windows.Follow(context->GetControlledPlayer());
        if (!context->GetControlledPlayer()) {
            if (previous)
                GameplaySceneEvent(GameplayEvent{GP_EVENT_PLAYER_GOING, 0, 0, 0, nullptr});
            return;
        }
        GameplaySceneEvent(GameplayEvent{GP_EVENT_CHARACTER_CHANGED, ControlledCharacter(), 0, 0, nullptr});
    }
    void OnCharacterRemoved(CCharacter* character) override {
        m_watched.Forget(this, character);
        AgentSelection::AgentSelectionContext()->OnCharacterRemoved(character->GetAgentId());
    }
    // The game server's letter notice: the scene shows the mail notice.
    void OnShowLetter() override {
        ConsoleLine(CONSOLE_OUT, "Vl2: the mail notice is raised (%s)",
                    MailCliNoticeRecord() ? "its record found" : "the content has no record for it");
        GameplaySceneEvent(GameplayEvent{GP_EVENT_MAIL_NOTICE, 0, 0, 0, nullptr});
    }
    void OnCreditsReceived(uint32_t creditsId) override {
        ConsoleLine(CONSOLE_OUT, "Vl2: the credits %u roll", creditsId);
        GameplaySceneEvent(GameplayEvent{GP_EVENT_CREDITS, creditsId, 0, 0, nullptr});
    }

    // ---- a watched character ----
    void OnDowned(CCharacter* character, uint32_t) override {
        Parts(GP_NOTIFY_CHARACTER_DOWNED, character->GetAgentId());
        SayDowned("downed", character->GetAgentId());
    }
    void OnDied(CCharacter* character, uint32_t) override {
        Parts(GP_NOTIFY_CHARACTER_DEFEATED, character->GetAgentId());
        SayDowned("defeated", character->GetAgentId());
    }
    void OnRevived(CCharacter* character, uint32_t, uint8_t kind) override {
        Parts(GP_NOTIFY_CHARACTER_REVIVED, character->GetAgentId(), kind);
        SayDowned("revived", character->GetAgentId());
    }
    void OnCharacterDestroyed(CCharacter* character) override { m_watched.Forget(this, character); }

    // ---- the input bindings: actions start and stop ----
    // The scene hears every action; the targeting actions (the agent
    // selection's) are the game's own.
    void OnActionActivate(uint32_t action) override {
        GameplaySceneEvent(GameplayEvent{GP_EVENT_BINDING, action, 1, 0, nullptr});
        AgentSelection::AgentSelectionContext()->OnActionPressed(action);
        if (action == ACTION_CAMERA_ACTION_MODE)
            m_cameraToSay = true;
        if (action == ACTION_UI_COMMERCE)
            OpenStore();
    }
    void OnActionRelease(uint32_t action) override {
        GameplaySceneEvent(GameplayEvent{GP_EVENT_BINDING, action, 0, 0, nullptr});
        AgentSelection::AgentSelectionContext()->OnActionReleased(action);
    }

    // ---- the skill bar ----
    // A press of a slot's key: the skill bar uses the skill in the slot on
    // the selected agent, or for a ground-targeted skill holds the press
    // and tells that aiming begins (OnToggleSkillUsed). A weapon or utility
    // slot without a skill sends the use to the game server as the orders
    // send an unknown skill's use, and the server decides. An empty
    // profession slot (11 to 16) or special-action slot (18) sends nothing:
    // professions without skills there (the Ranger's pet bar) give those
    // keys to their own controls.
    void PressSkill(uint32_t slot, uint32_t, uint32_t) override {
        CharClient::CContext* context = CharClientContext();
        CCharacter* character = context ? context->GetControlledCharacter() : nullptr;
        if (!character)
            return;
        CAgentWorld* world = AgentWorldGet();
        const uint64_t selected = Target();
        CAgent* target = selected && world ? world->GetAgent(static_cast<uint32_t>(selected)) : nullptr;
        CharClient::CSkillbar* bar = character->GetSkillbar();
        // A ground-targeted press aims from where the caster stands now.
        ListenToSkillbar(bar);
        UpdateGround();
        if (const void* skill = bar ? bar->GetSlotSkillDef(slot) : nullptr) {
            const bool ground = CharClient::SkillGetFlags(skill) & CharClient::SkillFlag::GROUND_TARGETED;
            // A skill used on an agent turns the character toward it (not
            // while a movement key steers it).
            if (!ground && target)
                FaceAgent(target->GetAgentId());
            bar->PressActivationInput(slot, target, false);
            if (!ground)
                ConsoleLine(CONSOLE_OUT, "Vl2: the skill in slot %u (skill %u) is used on agent %u", slot,
                            CharClient::SkillGetId(skill), target ? target->GetAgentId() : 0u);
            return;
        }
        if (!character->GetOrders().IsControlled() || IsProfessionOrSpecialSlot(slot))
            return;
        if (target)
            FaceAgent(target->GetAgentId());
        character->GetOrders().RequestUseSkill(false, slot, target ? target->GetAgentId() : 0);
        ConsoleLine(CONSOLE_OUT, "Vl2: the skill in slot %u is used on agent %u", slot,
                    target ? target->GetAgentId() : 0u);
    }
    static void FaceAgent(uint32_t agentId) {
        MovementClient::CContext* movement = MovementClientContext();
        if (!movement)
            return;
        float before[3], after[3];
        movement->GetFacing(before);
        movement->FaceAgent(agentId);
        movement->GetFacing(after);
        if (std::fabs(after[0] - before[0]) + std::fabs(after[1] - before[1]) > 1e-3f)
            ConsoleLine(CONSOLE_OUT, "Vl2: the character turns to agent %u, facing (%.2f, %.2f)", agentId,
                        after[0], after[1]);
    }
    void ReleaseSkill(uint32_t slot) override {
        CharClient::CContext* context = CharClientContext();
        CCharacter* character = context ? context->GetControlledCharacter() : nullptr;
        CharClient::CSkillbar* bar = character ? character->GetSkillbar() : nullptr;
        if (bar && bar->GetSlotSkillDef(slot))
            bar->ReleaseActivationInput(slot);
    }

    // ---- the controlled character's skill bar ----
    // Ground targeting hears the bar: a ground-targeted press begins the
    // aim, a second press of its slot confirms the area, and the slot let
    // go of (cast, cancelled, or holding another skill) ends it.
    void OnToggleSkillUsed(CCharacter*, uint32_t slot, const void* skill) override {
        Parts(GP_NOTIFY_SKILL_PRESSED, slot, CharClient::SkillGetId(skill));
        ConsoleLine(CONSOLE_OUT, "Vl2: the ground skill in slot %u (skill %u) is aimed: aiming %s", slot,
                    CharClient::SkillGetId(skill), AimQuery(GP_QUERY_AIMING) ? "yes" : "no");
    }
    void OnToggleSkillRepeated(CCharacter*) override { Parts(GP_NOTIFY_SKILL_PLACE, 0); }
    // A cancel ends the aim whichever slot the bar held (none, after a
    // refused area).
    void OnActivationInputCancelled(CCharacter*, uint32_t) override {
        if (m_ground.KeepsAiming())
            return;
        if (const uint64_t aimed = AimQuery(GP_QUERY_AIM_SKILL_SLOT))
            Parts(GP_NOTIFY_SKILL_RELEASED, aimed - 1);
    }
    void OnActivationInputReleased(CCharacter*, uint32_t slot) override { Parts(GP_NOTIFY_SKILL_RELEASED, slot); }
    void OnSlotSkillChanged(CCharacter*, uint32_t slot, const void*) override {
        Parts(GP_NOTIFY_SKILL_RELEASED, slot);
    }
    // The bar goes: its listeners leave it first.
    void OnSkillbarDestroyed(CCharacter*) override { ListenToSkillbar(nullptr); }
    static CharClient::CSkillbar* ControlledSkillbar() {
        CharClient::CContext* context = CharClientContext();
        CCharacter* character = context ? context->GetControlledCharacter() : nullptr;
        return character ? character->GetSkillbar() : nullptr;
    }
    // The bar listened to follows the controlled character's (null: none).
    void ListenToSkillbar(CharClient::CSkillbar* bar) {
        if (bar == m_skillbar)
            return;
        if (m_skillbar)
            m_skillbar->RemoveNotify(this);
        m_skillbar = bar && bar->AddNotify(this) ? bar : nullptr;
    }

    // ---- the cancel chain and the game menu ----
    bool StopAutoMove() override {
        MovementClient::CContext* movement = MovementClientContext();
        if (!movement || !movement->IsAutoRunning())
            return false;
        movement->StopAutoRun();
        return true;
    }
    // Dialog 0, the game menu, toggled through the interface's dialog manager.
    void OpenGameMenu() override {
        Ui::CDialogManager* dialogs = Ui::DialogManagerGet();
        const bool wasOpen = dialogs->IsDialogOpen(MAIN_GAMEPLAY_MENU_DIALOG);
        dialogs->Toggle(MAIN_GAMEPLAY_MENU_DIALOG);
        if (!wasOpen && dialogs->IsDialogOpen(MAIN_GAMEPLAY_MENU_DIALOG))
            Line("Vl2: the game menu opens");
    }
    // The map instance's redirect countdown (dialog 58): the buff's skill
    // and seconds, then the time left.
    void ShowCountdown(uint32_t a, uint32_t b, uint32_t seconds) override {
        ConsoleLine(CONSOLE_OUT, "Vl2: the map instance redirects in %u s (buff %u for %u s)", seconds, a, b);
        ScnDialogArgs args;
        args.a = seconds;
        args.b = a;
        args.c = b;
        Ui::DialogManagerGet()->Open(Ui::MapInstanceRedirect::MIR_SLOT, args);
    }
    void CloseDialog(uint32_t dialogId) override { Ui::DialogManagerGet()->CloseDialog(dialogId); }
    // The scene's openers reach the dialog manager for the dialogs the play
    // has a panel for: the Delvane hub adjuster, a window the game server
    // opens in the hub, and the economy restriction prompt. The scene's
    // other kinds have no panel here yet. The guild's donation and hall
    // upgrade dialogs need the guild server's request record, which a plain
    // number cannot carry: they open only from OnDialogRequested.
    void OpenDialog(uint32_t kind, uint64_t argument) override {
        (void)argument;
        if (kind == MainDelvanesHubAdjusterSlot() || kind == Ui::GUILD_BANK_DIALOG_SLOT) {
            Ui::DialogManagerGet()->Open(kind);
            return;
        }
        if (kind == GuildClient::GUILD_OPEN_ECONOMY_PROMPT)
            OpenGuildDialog(kind, ScnDialogArgs{});
    }
    // The guild server's dialogs with their request: the economy
    // restriction prompt, the guild's donation dialog (the guild) and the
    // guild hall's upgrade dialog (the record itself, read within the call).
    void OnDialogRequested(const GuildClient::GuildDialogRequest& request) override {
        ScnDialogArgs args;
        switch (request.kind) {
        case GuildClient::GUILD_OPEN_ECONOMY_PROMPT: break;
        case GuildClient::GUILD_OPEN_DONATION: args.a = reinterpret_cast<uintptr_t>(&request.guild); break;
        case GuildClient::GUILD_OPEN_HALL_UPGRADE: args.a = reinterpret_cast<uintptr_t>(&request); break;
        default: return;
        }
        OpenGuildDialog(request.kind, args);
    }
    static void OpenGuildDialog(uint32_t kind, const ScnDialogArgs& args) {
        if (!Ui::DialogManagerGet()->Open(kind, args))
            ConsoleLine(CONSOLE_OUT, "Vl2: the guild's dialog of kind %u did not open", kind);
    }
    bool MapAnchorHasContent() override { return Ui::MapInfo::MiInfoAvailable(); }
    void OpenDialogs(uint64_t bits[2]) override {
        bits[0] = bits[1] = 0;
        const Ui::CDialogManager* dialogs = Ui::DialogManagerGet();
        for (uint32_t id = 0; id < Ui::DIALOGS; ++id)
            if (dialogs->IsDialogOpen(id))
                bits[id / 64] |= uint64_t{1} << (id % 64);
    }

    // ---- the game pad ----
    uint32_t PadButtonTable(const FramePadMapEntry** entries) override {
        // Pad codes: A 4, B 2, X 3, Y 1, left and right shoulders 5 and 8,
        // Back 6, Start 9, the right trigger 73, the direction pad's right
        // and left 46 and 47.
        static constexpr FramePadMapEntry MAP[] = {
            {MAIN_GAMEPLAY_PAD_JUMP, 4, FRAME_PAD_NO_MODIFIER},
            {131, 2, FRAME_PAD_NO_MODIFIER},
            {142, 3, FRAME_PAD_NO_MODIFIER},
            {143, 1, FRAME_PAD_NO_MODIFIER},
            {144, 5, FRAME_PAD_NO_MODIFIER},
            {145, 8, FRAME_PAD_NO_MODIFIER},
            {146, 73, FRAME_PAD_NO_MODIFIER},
            {133, 6, FRAME_PAD_NO_MODIFIER},
            {MAIN_GAMEPLAY_PAD_MENU, 9, FRAME_PAD_NO_MODIFIER},
            {MAIN_GAMEPLAY_PAD_NEXT_TARGET, 46, FRAME_PAD_NO_MODIFIER},
            {MAIN_GAMEPLAY_PAD_PREVIOUS_TARGET, 47, FRAME_PAD_NO_MODIFIER},
        };
        *entries = MAP;
        return sizeof MAP / sizeof *MAP;
    }
    uint32_t WorldViewPadButtons(const uint32_t** ids) override {
        static constexpr uint32_t IDS[] = {MAIN_GAMEPLAY_PAD_MENU, MAIN_GAMEPLAY_PAD_JUMP,
                                           MAIN_GAMEPLAY_PAD_NEXT_TARGET, MAIN_GAMEPLAY_PAD_PREVIOUS_TARGET};
        *ids = IDS;
        return sizeof IDS / sizeof *IDS;
    }
    void WorldViewPadButton(uint32_t id, bool down) override {
        if (!down)
            return;
        if (id == MAIN_GAMEPLAY_PAD_MENU)
            OpenGameMenu();
        else if (id == MAIN_GAMEPLAY_PAD_NEXT_TARGET)
            AgentSelection::AgentSelectionContext()->OnActionPressed(AgentSelection::ACTION_TARGET_ENEMY_NEXT);
        else if (id == MAIN_GAMEPLAY_PAD_PREVIOUS_TARGET)
            AgentSelection::AgentSelectionContext()->OnActionPressed(AgentSelection::ACTION_TARGET_ENEMY_PREV);
    }
    // A jumps as the jump action does.
    void MovementPadButton(uint32_t id, bool down) override {
        MovementClient::CContext* movement = MovementClientContext();
        if (id != MAIN_GAMEPLAY_PAD_JUMP || !movement)
            return;
        if (down)
            movement->OnActionActivate(MovementClient::ACTION_MOVE_JUMP);
        else
            movement->OnActionRelease(MovementClient::ACTION_MOVE_JUMP);
    }
    // The movement reads the stick each frame; a stick that leaves or comes
    // to rest wakes or idles it as a key would.
    void StickMoved(Coord2f) override {
        if (MovementClient::CContext* movement = MovementClientContext())
            movement->RecomputeIdle();
    }

    // ---- movement by the mouse ----
    // Both steering buttons held move the character forward.
    void MovementButton(uint32_t button, bool down) override {
        const uint32_t bit = button == GP_MOUSE_LEFT ? 1u : button == GP_MOUSE_RIGHT ? 4u : 0u;
        if (!bit)
            return;
        m_moveButtons = down ? m_moveButtons | bit : m_moveButtons & ~bit;
        if (MovementClient::CContext* movement = MovementClientContext())
            movement->SetMouseButtons(m_moveButtons);
    }

private:
    static constexpr uint32_t ACTION_CAMERA_ACTION_MODE = 18;
    static constexpr uint32_t ACTION_UI_COMMERCE = 49;
    static bool IsProfessionOrSpecialSlot(uint32_t slot) { return (slot >= 11 && slot <= 16) || slot == 18; }

    // The store's key: this build has no store panel to open; what the
    // panel asks for as it opens is asked all the same, the records of the
    // store's own kind (0), which the portal answers.
    static void OpenStore() {
        if (CommerceCommon::CCommerceContext* commerce = CommerceContext()) {
            commerce->RequestKind(0);
            Line("Vl2: the store's records of kind 0 are asked for");
        }
    }
    // The action camera's toggle says what the player asked for; whether
    // the camera is on also depends on what the scene lets it (open
    // windows, held bindings): said once the scene has had its update.
    void SayActionCamera() {
        if (!m_cameraToSay || !GameplaySceneFrame())
            return;
        if (++m_cameraFrames < 2)
            return;
        m_cameraToSay = false;
        m_cameraFrames = 0;
        ConsoleLine(CONSOLE_OUT, "Vl2: the action camera is toggled %s, %s",
                    GameplaySceneFlags() & GP_FLAG_ACTION_CAMERA_OFF ? "off" : "on",
                    GameplaySceneFlags() & GP_FLAG_ACTION_ACTIVE ? "active" : "not active");
    }
    void SayDowned(const char* what, uint32_t id) {
        const auto* part = static_cast<const CGpDownedManager*>(GpHostedGet(GP_PART_DOWNED));
        ConsoleLine(CONSOLE_OUT, "Vl2: character %u is %s; the downed part is %s", id, what,
                    part ? DownedStateName(part->GetState()) : "left out");
    }

    CDownedEnv& m_downed = Envs().downed;
    CSkillbarSelection m_skillbarSelection;
    CWatchList m_watched;
    CharClient::CSkillbar* m_skillbar = nullptr;
    CMainDecalEnv m_decalEnv;
    CDecalManager* m_decals = nullptr;
    const void* m_regionMap = nullptr;
    bool m_inMarkedRegion = false;
    CCollideScene* m_mapScene = nullptr;
    // The ring of dynamic decals, as large as a map's.
    static constexpr uint32_t GROUND_DECALS = 100;
    CGroundEnv& m_ground = Envs().ground;
    CPvpEnv& m_pvp = Envs().pvp;
    CGpNeutralPexEnv& m_pvpExternal = Envs().pvpExternal;
    CTournamentEnv& m_tournament = Envs().tournament;
    CWvwEnv& m_wvw = Envs().wvw;
    CGpNeutralDebugPropEnv& m_debugProp = Envs().debugProp;
    View::CContext* m_view = nullptr;
    CMainAdventureWatch m_adventure;
    CMainWindowWatch m_windows;
    bool m_cameraToSay = false;
    uint32_t m_cameraFrames = 0;
    float m_floaterDumpSeconds = 0;
    std::string m_hudSaid;
    std::string m_floaterDump;
    // The shown mail notice's coded text.
    TArray<char16_t> m_mailNotice;
    uint32_t m_moveButtons = 0;
    Coord2f m_cursor{0, 0};
    bool m_hasCursor = false;
    bool m_reticle = false;
    float m_reticleOffset = 0;
    uint32_t m_hovered = 0;
    // World-view option 8: the camera steers with the pointer.
    static constexpr uint32_t WORLD_OPTION_STEER = 8;
    uint32_t m_worldOptions = 0;
    uint32_t m_decalModelsDrawn = 0;
    float m_decalSeconds = 0;
    bool m_mouseLook = false;
    bool m_actionLook = false;
    bool m_captured = false;
};


void CDownedEnv::Watch(uint32_t id, bool on) {
    if (m_game)
        m_game->Watch(id, on);
}

CMainGameplayGame* s_game = nullptr;

void DrawWorld(GrCamera* camera) {
    if (s_game)
        s_game->DrawWorld(camera);
}

}  // namespace

// Exit on the game menu ends the client in order, after the prompt manager
// asked whether a pending PvP match may go.
void Quit() {
    ClientTellEnd("Exit was chosen on the game menu");
    EvtPostQuitEvent();
}
void QuitFromMenu() { Ui::PromptManagerGet()->RequestQuit(); }

// The party requests the prompts carry out: invite (6), join (7), leave
// (9) and join a squad (10), through the portal.
void PartyUserAction(uint32_t kind, const Ui::PromptUserRef& user) {
    PortalClient::CContext* portal = PortalClientContextGet();
    if (!portal)
        return;
    const bool byId = user.HasUserId();
    uint32_t sent = 0;
    switch (kind) {
    case Ui::PROMPT_USER_6: sent = byId ? portal->InviteToPartyById(user.id) : portal->InviteToPartyByName(user.name); break;
    case Ui::PROMPT_USER_7:
        sent = byId ? portal->JoinPartyOfUserById(user.id) : portal->JoinPartyOfUserByName(user.name);
        break;
    case Ui::PROMPT_ACTION_9:
        if (portal->GetClientUser())
            sent = portal->RemoveFromParty(portal->GetClientUserId());
        break;
    case Ui::PROMPT_USER_JOIN:
        sent = byId ? portal->JoinSquadOfUserById(user.id) : portal->JoinSquadOfUserByName(user.name);
        break;
    default: return;
    }
    ConsoleLine(CONSOLE_OUT, "Vl2: party request %u (%s)", static_cast<unsigned>(kind), sent ? "sent" : "not sent");
}
// The exit prompt's character selection and log out.
void LeaveToCharSelect() {
    Line("Vl2: the game menu returns to character selection");
    if (View::CContext* view = ViewContextGet())
        view->ReturnToCharSelect();
}
void LogOutFromMenu() {
    LoginClient::CContext* login = LoginClientGet();
    if (!login || login->IsBusy())
        return;
    Line("Vl2: the game menu logs out");
    login->Logout();
}
// The game menu's account button: the account's support page.
void OpenAccountPage() { (void)UrlOpen(MAIN_GAMEPLAY_ACCOUNT_URL); }

// The player waits in a roster of the PvP service outside the world that
// has no match yet: the party and user requests ask first, and taking a
// current offer warns of the roster it leaves.
bool PvpRosterWithoutMatch() {
    const PvpExternalClient::CContext* pvp = PvpExternalClientContext();
    return pvp && pvp->IsInRosterWithoutMatch();
}

// The mission client's countdown for the gameplay scene (the offers reach
// the prompt manager through its own listener).
class COfferPrompts final : public MissionClient::IMissionClientNotify {
public:
    // The server's countdown out of the map instance (its two values: the
    // buff's skill and seconds).
    void OnMessage799(bool on, uint32_t delay, uint32_t a, uint32_t b) override {
        GameplaySceneEvent(GameplayEvent{GP_EVENT_COUNTDOWN, on ? 1u : 0u, uint64_t{delay} * 1000,
                                         uint64_t{b} << 32 | a, nullptr});
    }
};
COfferPrompts s_offerPrompts;
bool s_offerPromptsListening = false;

// The quality-assurance context's support request (the chat's support
// commands) opens the support dialog. A bug report's screenshot goes to the
// upload server the run's configuration names in VL_BUG_UPLOAD_SERVER
// ("host" or "host:port"); without one the report goes without it.
class CSupportHost final : public QaClient::IQaHost {
public:
    bool OpenSupportDialog() override { return Ui::DialogManagerGet()->Open(DLG_SUPPORT_SLOT); }
    const char16_t* GetUploadHost() override { return (Configure(), m_host); }
    uint16_t GetUploadPort() override { return (Configure(), m_port); }

private:
    void Configure() {
        if (m_configured)
            return;
        m_configured = true;
        char16_t text[2 * QaClient::BUG_UPLOAD_HOST_MAX_CHARS] = {};
        const unsigned length = EnvGetVariable(u"VL_BUG_UPLOAD_SERVER", std::size(text), text);
        if (!length)
            return;
        if (length >= std::size(text) || !QaClient::BugParseUploadServer(text, m_host, &m_port))
            LogPrintfA(LOG_ERROR, "support: VL_BUG_UPLOAD_SERVER is not a host name with an optional port: "
                                  "reports go without their screenshots");
    }
    char16_t m_host[QaClient::BUG_UPLOAD_HOST_MAX_CHARS + 1] = {};
    uint16_t m_port = 80;
    bool m_configured = false;
};
CSupportHost s_supportHost;

namespace {

// The contacts dialog's view of the controlled character: below the level
// of group finding, and group finding offered to it.
bool ContactsLevelRestricted() { return CharClient::CharClientControlledLevelRestricted(Ui::CNT_LEVEL_RESTRICTION_LFG); }
bool ContactsGroupFindingAllowed() {
    const LfgClient::CContext* lfg = LfgClientContext();
    const CharClient::CContext* characters = CharClientContext();
    return lfg && lfg->IsAvailable() && characters && characters->GetControlledCharacter() &&
           characters->GetControlledPlayer() && !ContactsLevelRestricted();
}

// The looking-for-group panels' questions: the controlled character's
// level (the portal model does not carry the party members' levels), and
// the squad's leader as the portal model holds it.
uint32_t LfgGroupLevel() {
    const PortalClient::CContext* portal = PortalClientContextGet();
    const CharClient::CContext* characters = CharClientContext();
    const CharClient::CCharacter* character = characters ? characters->GetControlledCharacter() : nullptr;
    const CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
    if (!portal || !portal->GetClientUser() || !stats)
        return 0;
    return stats->GetLevel();
}
const PortalClient::CUser* LfgSquadLeader(bool* inSquad) {
    const PortalClient::CContext* portal = PortalClientContextGet();
    const PortalClient::CChannel* squad = portal ? portal->GetClientChannel(PORTAL_CHANNEL_TYPE_SQUAD2) : nullptr;
    *inSquad = squad != nullptr;
    return squad ? portal->GetLeaderMember(squad) : nullptr;
}
const char16_t* LfgPlayerName() {
    const CharClient::CContext* characters = CharClientContext();
    const CharClient::CCharacter* character = characters ? characters->GetControlledCharacter() : nullptr;
    return character ? character->GetName() : nullptr;
}
// A portal value the user has not sent yet reads as the lowest rank.
Ui::LfgMemberProgress LfgProgressOf(const PortalClient::CUser* user, const char16_t* name) {
    Ui::LfgMemberProgress member;
    member.name = name;
    if (user) {
        const auto& game = user->GetGameData();
        member.first = game.xP[0] == INT32_MAX ? 1 : game.xP[0];
        member.second = game.xP[1] == INT32_MAX ? 0 : game.xP[1];
    }
    return member;
}
unsigned LfgPartyProgress(Ui::LfgMemberProgress* out, unsigned max) {
    const PortalClient::CContext* portal = PortalClientContextGet();
    const PortalClient::CChannel* party = portal ? portal->GetClientChannel(PORTAL_CHANNEL_TYPE_PARTY) : nullptr;
    unsigned count = 0;
    for (unsigned i = 0; party && i < party->MemberCount() && count < max; ++i)
        if (const PortalClient::CUser* user = party->MemberAt(i).user)
            out[count++] = LfgProgressOf(user, user->GetDisplayName());
    return count;
}
Ui::LfgMemberProgress LfgOwnProgress() {
    const PortalClient::CContext* portal = PortalClientContextGet();
    return LfgProgressOf(portal ? portal->GetClientUser() : nullptr, LfgPlayerName());
}
bool LfgAccountFlag(uint32_t flag) { return AccountCliTestConfigFlag(flag); }
bool LfgSquadLedByOther() {
    bool inSquad = false;
    const PortalClient::CUser* leader = LfgSquadLeader(&inSquad);
    const PortalClient::CContext* portal = PortalClientContextGet();
    return inSquad && leader && portal && leader != portal->GetClientUser();
}
bool LfgMayInviteToSquad() {
    bool inSquad = false;
    const PortalClient::CUser* leader = LfgSquadLeader(&inSquad);
    const PortalClient::CContext* portal = PortalClientContextGet();
    return inSquad && leader && portal && leader == portal->GetClientUser();
}

// The account's VIP skills that open a dialog of the interface: the
// megaphone (4) without an item; the teleport to a friend (1) has no dialog
// in this client yet.
void OpenVipSkillDialog(uint32_t skill, uint32_t) {
    if (skill == 4)
        (void)DlgMegaphoneOpen(nullptr);
    else
        LogPrintfA(LOG_ERROR, "Vl2: VIP skill %u has no dialog", skill);
}

}  // namespace

namespace {

// The instance's own dialogs and their slots.
constexpr std::pair<uint32_t, FrameProc> MAIN_GAMEPLAY_INSTANCE_PANELS[] = {
    {DLG_INSTANCE_PENDING_SLOT, DlgInstancePendingProc},
    {DLG_INSTANCE_KICK_SLOT, DlgInstanceKickProc},
    {DLG_INSTANCE_BOUNDARY_SLOT, DlgInstanceBoundaryProc},
    {DLG_INSTANCE_CLOSING_SLOT, DlgInstanceClosingProc},
};

}  // namespace

void MainGameplayInstall() {
    if (!s_game && CharClientContext()) {
        MainAgentSelectionInstall();
        MainInteractionInstall();
        s_game = MemNew<CMainGameplayGame>(MemCategoryGetUI());
        MainWorldRenderSetDecalDraw(DrawWorld);
        // The hints read the controlled player and keep what it has seen.
        MainHintHostInstall();
        // The Delvanes' HUD entry and dialogs.
        MainDelvanesInstall();
        ScnDialogPanel menu;
        menu.proc = DlgVaraMenuProc;
        ScnDialogKindSetPanel(MAIN_GAMEPLAY_MENU_SLOT, menu);
        // The soulbind confirmation the inventory's and the hero's item
        // slots ask for.
        ScnDialogKindSetPanel(DLG_ITEM_SOULBIND_SLOT, ScnDialogPanel{DlgItemSoulbindProc});
        // The upgrade confirmation an upgrade component dropped on an item
        // asks for.
        ScnDialogKindSetPanel(DLG_ITEM_UPGRADE_SLOT, ScnDialogPanel{DlgItemUpgradeProc});
        // The support dialog the game menu's Support button and the chat's
        // support commands open.
        ScnDialogKindSetPanel(DLG_SUPPORT_SLOT, ScnDialogPanel{DlgSupportProc});
        QaClient::QaSetHost(&s_supportHost);
        // The conduct report the user menu's Report entry (and the mail,
        // group-finder and server lists) open.
        for (const uint32_t slot : {DLG_CONDUCT_REPORT_SLOT_PARCEL, DLG_CONDUCT_REPORT_SLOT_SERVER,
                                    DLG_CONDUCT_REPORT_SLOT_CHANNEL, DLG_CONDUCT_REPORT_SLOT_USER})
            ScnDialogKindSetPanel(slot, ScnDialogPanel{DlgConductReportProc});
        // The guild context's invitations of the player.
        ScnDialogKindSetPanel(DLG_GUILD_INVITE_SLOT, ScnDialogPanel{DlgGuildInviteProc});
        DlgGuildInviteStartUp();
        // The inventory overflow's notice and items, which the dialog
        // manager opens as the controlled character's overflow fills.
        ScnDialogKindSetPanel(DLG_OVERFLOW_NOTICE_SLOT, ScnDialogPanel{DlgOverflowNoticeProc});
        ScnDialogKindSetPanel(DLG_OVERFLOW_SLOT, ScnDialogPanel{DlgOverflowProc});
        // The container window the server asks for (the inventory's
        // message 212).
        ScnDialogKindSetPanel(DLG_CONTAINER_UI_SLOT, ScnDialogPanel{DlgContainerUiProc});
        CharClient::CharCliSetContainerDialogOpener(DlgContainerUiOpen);
        // The economy restriction prompt (the dialog manager's request 16).
        ScnDialogKindSetPanel(ER_DIALOG_SLOT, ScnDialogPanel{ErDialogPromptProc, ErDialogPageOp});
        // The map entry popups and the waypoint travel confirmation.
        ScnDialogKindSetPanel(DLG_MAP_ENTRY_POPUP_SLOT, ScnDialogPanel{DlgMapEntryPopupProc});
        ScnDialogKindSetPanel(DLG_MAP_ENTRY_NOTICE_SLOT, ScnDialogPanel{DlgMapEntryNoticeProc});
        ScnDialogKindSetPanel(DLG_WAYPOINT_SLOT,
                              ScnDialogPanel{DlgWaypointConfirmationProc, DlgWaypointConfirmationPageOp});
        // The instance context's offers of plain and quest-step instances.
        ScnDialogKindSetInstanceJoinPanel(SCN_INSTANCE_JOIN_DEFAULT, ScnDialogPanel{DlgInstanceJoinProc});
        ScnDialogKindSetInstanceJoinPanel(SCN_INSTANCE_JOIN_DUNGEON, ScnDialogPanel{DlgDungeonInstanceJoinProc});
        ScnDialogKindSetInstanceJoinPanel(SCN_INSTANCE_JOIN_GUILD_HALL, ScnDialogPanel{DlgGuildHallJoinProc});
        // The server's votes and the map queue's prompt and ready place.
        ScnDialogKindSetPanel(DLG_GENERIC_VOTE_SLOT, ScnDialogPanel{DlgGenericVoteProc, DlgGenericVotePageOp});
        ScnDialogKindSetPanel(DLG_REDIRECT_QUEUE_SLOT, ScnDialogPanel{DlgRedirectQueueProc});
        ScnDialogKindSetPanel(DLG_REDIRECT_READY_SLOT, ScnDialogPanel{DlgRedirectQueueReadyProc});
        // The megaphone (an item's or the account's skill 4) and the active
        // quest's guest completion.
        ScnDialogKindSetPanel(DLG_MEGAPHONE_SLOT, ScnDialogPanel{DlgMegaphoneProc});
        // The appearance dialogs by the kit's kind: the appearance change,
        // the random appearance and the name change.
        ScnDialogKindSetAppearancePanel(SCN_APPEARANCE_CHANGE,
                                        ScnDialogPanel{ChangeAppearanceDialogProc, ChangeAppearanceDialogPageOp});
        ScnDialogKindSetAppearancePanel(SCN_APPEARANCE_RANDOM,
                                        ScnDialogPanel{RandomAppearanceDialogProc, RandomAppearanceDialogPageOp});
        ScnDialogKindSetAppearancePanel(SCN_APPEARANCE_NAME_CHANGE,
                                        ScnDialogPanel{NameChangeDialogProc, NameChangeDialogPageOp});
        NameChangeDialogSetAnswerListener(LogNameAnswer);
        AppearanceDialogSetRolledLookListener(LogRolledLook);
        Ui::DeathBreakdown::DeathBreakdownSetPageListener(LogDeathBreakdownPage);
        ScnDialogKindSetPanel(DLG_GUEST_COMPLETION_SLOT, ScnDialogPanel{DlgQuestGuestCompletionProc});
        CharClient::CharCliSetVipSkillDialogOpener(OpenVipSkillDialog);
        // The skills the characters' combat events name (their hits' floaters
        // and log lines take them).
        CharClient::CharCliSetContentResolver(CharClient::SkillFind);
        ScnDialogKindSetInstanceJoinPanel(SCN_INSTANCE_JOIN_COPIES, ScnDialogPanel{DlgMInstanceJoinProc});
        // The instance's entry vote, removal dialog and its boundary and
        // closing notices.
        for (const auto& [slot, proc] : MAIN_GAMEPLAY_INSTANCE_PANELS)
            ScnDialogKindSetPanel(slot, ScnDialogPanel{proc});
        // They, and the travel button, name the last public map the session
        // entered: where leaving the instance (227) takes the player.
        DlgInstanceReturnSources returnMap;
        returnMap.lastPublicMapId = MissionCliGetLastPublicMapId;
        DlgInstanceSetReturnSources(returnMap);
        for (uint32_t slot : {Ui::MapInstanceRedirect::MIR_SLOT, Ui::MapInstanceRedirect::MIR_SLOT_GUILD_HALL})
            ScnDialogKindSetPanel(slot, ScnDialogPanel{Ui::MapInstanceRedirect::MapInstanceRedirectProc,
                                                       Ui::MapInstanceRedirect::MapInstanceRedirectPageOp});
        // The death breakdown (dialog 13), which the downed bar's button toggles.
        ScnDialogKindSetPanel(MAIN_GAMEPLAY_DEATH_BREAKDOWN_SLOT,
                              ScnDialogPanel{Ui::DeathBreakdown::DeathBreakdownMainProc});
        DlgVaraMenuSetQuit(QuitFromMenu);
        DlgVaraMenuHooks menuHooks;
        menuHooks.accountPage = OpenAccountPage;
        DlgVaraMenuSetHooks(menuHooks);
        Ui::PromptServices prompts;
        prompts.quit = Quit;
        prompts.leaveVara = LeaveToCharSelect;
        prompts.logOut = LogOutFromMenu;
        Ui::PromptLeaveFillServices(&prompts);
        prompts.pvpQueuedWithoutOffer = PvpRosterWithoutMatch;
        Ui::PromptOffersFillServices(&prompts);
        Ui::PromptGuildTeamFillServices(&prompts);
        prompts.userAction = PartyUserAction;
        Ui::PromptManagerGet()->SetServices(prompts);
        (void)Ui::PromptOffersStart();
        s_offerPromptsListening = MissionCliAddNotify(&s_offerPrompts);
        // The hero dialog, the inventory, the loot window, the vendor and
        // group finding show stand-in pages.
        ScnDialogKindSetPanel(MAIN_GAMEPLAY_HERO_SLOT, ScnDialogPanel{DlgSampleHeroProc});
        ScnDialogKindSetPanel(MAIN_GAMEPLAY_INVENTORY_SLOT, ScnDialogPanel{DlgSampleInventoryProc});
        ScnDialogKindSetPanel(MAIN_GAMEPLAY_LOOT_SLOT, ScnDialogPanel{DlgSampleLootProc});
        ScnDialogKindSetPanel(MAIN_GAMEPLAY_VENDOR_SLOT, ScnDialogPanel{DlgSampleVendorProc});
        // The ranger's kennel and its pet rename; the kennel is handed the
        // controlled player's character.
        ScnDialogHooks dialogHooks;
        dialogHooks.ownedCharacter = [] {
            const CharClient::CContext* characters = CharClientContext();
            return static_cast<uint64_t>(
                reinterpret_cast<uintptr_t>(characters ? characters->GetControlledCharacter() : nullptr));
        };
        // A content unlock asks whether it gets the unlock notice (dialog 82).
        dialogHooks.hasUnlockNotice = [](uint64_t content) {
            return Ui::UnlockNoticeWanted(reinterpret_cast<const void*>(static_cast<uintptr_t>(content)));
        };
        ScnDialogSetHooks(dialogHooks);
        ScnDialogKindSetPanel(Ui::UNLOCK_OPEN_SLOT, Ui::UnlockPanel());
        // The trait dialogs: a trait not unlocked yet (dialog 78) and a
        // trait's preview at the top right (dialog 79).
        ScnDialogKindSetPanel(Ui::TRAIT_UNLOCK_OPEN_SLOT, Ui::TraitUnlockPanel());
        ScnDialogKindSetPanel(Ui::TRAIT_PREVIEW_OPEN_SLOT, Ui::TraitPreviewPanel());
        // The adventure's leaderboard as a dialog (dialog 51): the adventure
        // prompt in its dialog mode (close only) over the definition.
        {
            ScnDialogPanel adventure;
            adventure.createPrompt = Ui::AdvPromptOpenDialog;
            ScnDialogKindSetPanel(MAIN_GAMEPLAY_ADVENTURE_SLOT, adventure);
        }
        ScnDialogKindSetPanel(MAIN_GAMEPLAY_KENNEL_SLOT, ScnDialogPanel{Ui::KenDialogProc});
        ScnDialogKindSetPanel(Ui::KEN_RENAME_OPEN_SLOT, ScnDialogPanel{Ui::KenPetRenameProc});
        // The notice of a companion the server unlocked (dialog 7).
        ScnDialogKindSetPanel(Ui::KEN_UNLOCKED_OPEN_SLOT, ScnDialogPanel{Ui::KenCompanionUnlockedProc});
        // The contacts dialog, whose group-finding tab hosts the
        // looking-for-group panels; the dialog's value (the reason the game
        // server offers) chooses that reason.
        Ui::CntDialogHooks contacts;
        contacts.levelRestricted = ContactsLevelRestricted;
        contacts.groupFindingAllowed = ContactsGroupFindingAllowed;
        contacts.groupFindingPanel = Ui::LookingForGroupProc;
        contacts.groupFindingValue = Ui::LookingForGroupValue;
        Ui::CntDialogSetHooks(contacts);
        Ui::LfgPanelServices lfgPanels;
        lfgPanels.groupLevel = LfgGroupLevel;
        lfgPanels.squadLedByOther = LfgSquadLedByOther;
        lfgPanels.mayInviteToSquad = LfgMayInviteToSquad;
        lfgPanels.playerName = LfgPlayerName;
        lfgPanels.partyProgress = LfgPartyProgress;
        lfgPanels.ownProgress = LfgOwnProgress;
        lfgPanels.accountFlag = LfgAccountFlag;
        Ui::LfgPanelSetServices(lfgPanels);
        ScnDialogKindSetPanel(LfgClient::LFG_DIALOG_KIND, ScnDialogPanel{Ui::CntDialogProc, Ui::CntDialogPageOp});
        // The mail window (dialog 56), which the tray's mail button toggles.
        ScnDialogKindSetPanel(Ui::MAIL_DIALOG_SLOT, ScnDialogPanel{Ui::MailDialogProc, Ui::MailDialogPageOp});
        // The hints dialog (31), which the tray's hints button toggles.
        ScnDialogKindSetPanel(Ui::HINTS_DIALOG_SLOT, ScnDialogPanel{Ui::HintsDialogProc});
        // The daily achievements (dialog 12), which the tray's dailies button toggles.
        ScnDialogKindSetPanel(Ui::DAILY_ACHIEVEMENT_DIALOG_SLOT, ScnDialogPanel{Ui::DailyAchievementDialogProc});
        Ui::DlAchievementsSetTabListener([](uint32_t tab, uint32_t rows) {
            ConsoleLine(CONSOLE_OUT, "Vl2: the daily achievements list %u on tab %u", rows, tab);
        });
        // The in-game web view (dialog 2): an address panel over a page.
        ScnDialogKindSetPanel(WB_DIALOG_SLOT, ScnDialogPanel{WbDialogProc});
        // The guild window (dialog 25: the tray's guild button, the guild
        // key, the invitation notice) and the guild vault (dialog 22, which
        // the scene opens once the server's bank session is complete).
        ScnDialogKindSetPanel(Ui::GUILD_DIALOG_SLOT, ScnDialogPanel{Ui::GuildDialogProc});
        ScnDialogKindSetPanel(Ui::GUILD_BANK_DIALOG_SLOT, ScnDialogPanel{Ui::GuildBankProc});
        // The guild server's donation and guild hall upgrade dialogs.
        ScnDialogKindSetPanel(Ui::GUILD_DONATION_DIALOG_SLOT,
                              ScnDialogPanel{Ui::GuildDonationDialogProc, Ui::GuildDonationPageOp});
        ScnDialogKindSetPanel(Ui::GUILD_UPGRADE_DIALOG_SLOT,
                              ScnDialogPanel{Ui::GuildUpgradeDialogProc, Ui::GuildUpgradePageOp});
        Ui::DialogManagerGet()->AddNotify(&s_dialogLog);
    }
    // The agent views follow the scene's selection.
    if (s_game)
        MainAvSelectionInstall();
}

void MainGameplayGameLeft() {
    MailClient::CContext* mail = MailClientContext();
    if (!mail)
        return;
    mail->Reset();
    if (s_game)
        mail->AddNotify(s_game);
}

void MainGameplayUninstall() {
    MainAvSelectionRemove();
    if (s_game) {
        MainWorldRenderSetDecalDraw(nullptr);
        MainDelvanesUninstall();
        MainHintHostRemove();
        ScnDialogKindSetPanel(MAIN_GAMEPLAY_MENU_SLOT, ScnDialogPanel{});
        ScnDialogKindSetPanel(Ui::MAIL_DIALOG_SLOT, ScnDialogPanel{});
        ScnDialogKindSetPanel(Ui::HINTS_DIALOG_SLOT, ScnDialogPanel{});
        ScnDialogKindSetPanel(Ui::DAILY_ACHIEVEMENT_DIALOG_SLOT, ScnDialogPanel{});
        Ui::DlAchievementsSetTabListener(nullptr);
        ScnDialogKindSetPanel(Ui::GUILD_DIALOG_SLOT, ScnDialogPanel{});
        ScnDialogKindSetPanel(Ui::GUILD_BANK_DIALOG_SLOT, ScnDialogPanel{});
        ScnDialogKindSetPanel(Ui::GUILD_DONATION_DIALOG_SLOT, ScnDialogPanel{});
        ScnDialogKindSetPanel(Ui::GUILD_UPGRADE_DIALOG_SLOT, ScnDialogPanel{});
        ScnDialogKindSetPanel(DLG_ITEM_SOULBIND_SLOT, ScnDialogPanel{});
        ScnDialogKindSetPanel(DLG_ITEM_UPGRADE_SLOT, ScnDialogPanel{});
        ScnDialogKindSetPanel(DLG_SUPPORT_SLOT, ScnDialogPanel{});
        QaClient::QaSetHost(nullptr);
        DlgGuildInviteShutDown();
        ScnDialogKindSetPanel(DLG_GUILD_INVITE_SLOT, ScnDialogPanel{});
        ScnDialogKindSetPanel(MAIN_GAMEPLAY_DEATH_BREAKDOWN_SLOT, ScnDialogPanel{});
        CharClient::CharCliSetContainerDialogOpener(nullptr);
        for (uint32_t slot : {DLG_OVERFLOW_NOTICE_SLOT, DLG_OVERFLOW_SLOT, DLG_CONTAINER_UI_SLOT, ER_DIALOG_SLOT,
                              DLG_CONDUCT_REPORT_SLOT_PARCEL, DLG_CONDUCT_REPORT_SLOT_SERVER,
                              DLG_CONDUCT_REPORT_SLOT_CHANNEL, DLG_CONDUCT_REPORT_SLOT_USER})
            ScnDialogKindSetPanel(slot, ScnDialogPanel{});
        for (uint32_t slot : {DLG_MAP_ENTRY_POPUP_SLOT, DLG_MAP_ENTRY_NOTICE_SLOT, DLG_WAYPOINT_SLOT, DLG_GENERIC_VOTE_SLOT,
                              DLG_REDIRECT_QUEUE_SLOT, DLG_REDIRECT_READY_SLOT, DLG_MEGAPHONE_SLOT,
                              DLG_GUEST_COMPLETION_SLOT,
                              Ui::MapInstanceRedirect::MIR_SLOT, Ui::MapInstanceRedirect::MIR_SLOT_GUILD_HALL})
            ScnDialogKindSetPanel(slot, ScnDialogPanel{});
        for (uint32_t member : {SCN_INSTANCE_JOIN_DEFAULT, SCN_INSTANCE_JOIN_DUNGEON, SCN_INSTANCE_JOIN_GUILD_HALL,
                                SCN_INSTANCE_JOIN_COPIES})
            ScnDialogKindSetInstanceJoinPanel(member, ScnDialogPanel{});
        for (const auto& [slot, proc] : MAIN_GAMEPLAY_INSTANCE_PANELS)
            ScnDialogKindSetPanel(slot, ScnDialogPanel{});
        DlgInstanceSetReturnSources({});
        ScnDialogKindSetPanel(MAIN_GAMEPLAY_HERO_SLOT, ScnDialogPanel{});
        ScnDialogKindSetPanel(MAIN_GAMEPLAY_INVENTORY_SLOT, ScnDialogPanel{});
        ScnDialogKindSetPanel(MAIN_GAMEPLAY_LOOT_SLOT, ScnDialogPanel{});
        ScnDialogKindSetPanel(MAIN_GAMEPLAY_VENDOR_SLOT, ScnDialogPanel{});
        ScnDialogKindSetPanel(MAIN_GAMEPLAY_KENNEL_SLOT, ScnDialogPanel{});
        ScnDialogKindSetPanel(Ui::KEN_RENAME_OPEN_SLOT, ScnDialogPanel{});
        ScnDialogKindSetPanel(Ui::KEN_UNLOCKED_OPEN_SLOT, ScnDialogPanel{});
        ScnDialogKindSetPanel(Ui::UNLOCK_OPEN_SLOT, ScnDialogPanel{});
        ScnDialogKindSetPanel(Ui::TRAIT_UNLOCK_OPEN_SLOT, ScnDialogPanel{});
        ScnDialogKindSetPanel(Ui::TRAIT_PREVIEW_OPEN_SLOT, ScnDialogPanel{});
        ScnDialogSetHooks({});
        ScnDialogKindSetPanel(LfgClient::LFG_DIALOG_KIND, ScnDialogPanel{});
        Ui::CntDialogSetHooks({});
        Ui::LfgPanelSetServices({});
        CharClient::CharCliSetVipSkillDialogOpener(nullptr);
        CharClient::CharCliSetContentResolver(nullptr);
        Ui::DialogManagerGet()->RemoveNotify(&s_dialogLog);
        DlgVaraMenuSetQuit(nullptr);
        DlgVaraMenuSetHooks({});
        if (std::exchange(s_offerPromptsListening, false))
            MissionCliRemoveNotify(&s_offerPrompts);
        Ui::PromptOffersStop();
        Ui::PromptManagerGet()->SetServices({});
    }
    MemDelete(std::exchange(s_game, nullptr));
    MainInteractionRemove();
    MainAgentSelectionRemove();
    MainPickForget();
}

void MainGameplayReleaseModels() {
    if (s_game)
        s_game->Ground().ReleaseModels();
}

IGameplayGame* MainGameplayGame() { return s_game; }

uint64_t MainGameplaySelected() { return s_game ? s_game->Target() : 0; }


void MainGameplayDumpParts(void (*line)(const char* text)) {
    char text[96];
    for (uint32_t slot = 0; slot < GP_PART_SLOTS; ++slot) {
        const auto part = static_cast<GpPartSlot>(slot);
        StrPrintf(text, sizeof text, "part %s: %s", GpPartSlotName(part),
                  GameplaySceneGetPart(part) ? "present" : "left out");
        line(text);
    }
}
