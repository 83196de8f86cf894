#pragma once
// The squad section at the bottom of the party popup. Without a squad it
// offers to create one; a member sees the commander's name and may leave
// (or take command of a squad without one); the commander sees the icon
// he created it under at both sides of the title and sets the squad's
// size, its join mode and two options. It reads the portal's user
// and squad and the squad context, sends their requests and keeps only the
// mode it showed last. A right click opens the subgroup menu (CmSubgroup)
// for the player's own subgroup. Client context thread only.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlSquadIconCell.h"
#include "Vara/World/Squad/SquadCli.h"

namespace Ui {

enum : uint32_t {
    // The commander icon at each side of the title.
    QL_SQUAD_CHILD_ICON_LEFT = 0,
    QL_SQUAD_CHILD_ICON_RIGHT = 1,
    QL_SQUAD_CHILD_TITLE = 2,
    QL_SQUAD_CHILD_CREATE = 3,
    QL_SQUAD_CHILD_TAKE = 4,
    QL_SQUAD_CHILD_LEAVE = 5,
    QL_SQUAD_CHILD_ICON_PICKER = 6,
    QL_SQUAD_CHILD_SIZE = 7,
    QL_SQUAD_CHILD_JOIN_MODE = 8,
    QL_SQUAD_CHILD_OPTION_A = 9,
    QL_SQUAD_CHILD_OPTION_A_LABEL = 10,
    QL_SQUAD_CHILD_OPTION_15 = 11,
    QL_SQUAD_CHILD_OPTION_15_LABEL = 12,
    QL_SQUAD_CHILD_ROLE = 13,
    QL_SQUAD_CHILD_DISPLAY = 14,
    QL_SQUAD_CHILD_MESSAGE = 15,
    QL_SQUAD_CHILD_SUBGROUP_MENU = 16,
};
enum : uint32_t { QL_SQUAD_MODE_NONE = 0, QL_SQUAD_MODE_MEMBER = 1, QL_SQUAD_MODE_COMMANDER = 2 };
constexpr uint32_t QL_SQUAD_TEXT_TITLE_NONE = 29562, QL_SQUAD_TEXT_TITLE_MEMBER = 191811,
                   QL_SQUAD_TEXT_TITLE_COMMANDER = 191812, QL_SQUAD_TEXT_COMMANDER_NAME = 49787,
                   QL_SQUAD_TEXT_NO_COMMANDER = 179817, QL_SQUAD_TEXT_CREATE = 192922, QL_SQUAD_TEXT_TAKE = 619835,
                   QL_SQUAD_TEXT_LEAVE = 191814, QL_SQUAD_TEXT_DISPLAY = 636881;
constexpr uint32_t QL_SQUAD_TEXT_ROLE_COMMANDER_ON = 627307, QL_SQUAD_TEXT_ROLE_COMMANDER_OFF = 621937,
                   QL_SQUAD_TEXT_ROLE_MEMBER_ON = 630113, QL_SQUAD_TEXT_ROLE_MEMBER_OFF = 630641;
constexpr uint32_t QL_SQUAD_TEXT_SIZE_LARGE = 628565, QL_SQUAD_TEXT_SIZE_SMALL = 629317,
                   QL_SQUAD_TEXT_MODES[3] = {625135, 627626, 625688}, QL_SQUAD_TEXT_OPTION_A = 633902,
                   QL_SQUAD_TEXT_OPTION_15 = 638313;
constexpr uint32_t QL_SQUAD_TEXT_LISTING_TITLE = 704612, QL_SQUAD_TEXT_LISTING_SIZE = 703668,
                   QL_SQUAD_TEXT_LISTING_MODE = 704804, QL_SQUAD_TEXT_LISTING_OK = 47251;
constexpr uint32_t QL_SQUAD_SIZE_LARGE = 50, QL_SQUAD_SIZE_SMALL = 10;
constexpr uint32_t QL_SQUAD_OPTION_15 = 15;
// The title row: an icon, the gap, the title, the gap, the icon.
constexpr float QL_SQUAD_TITLE_ICON = 30, QL_SQUAD_TITLE_GAP = 5;
// The icon of a squad that names none.
constexpr char QL_SQUAD_DEFAULT_ICON[] = "52CDAD20-A09B-4B12-98F8-4D431E87DE91";

// What the panel reads of the game, gathered once per decision.
struct QlSquadFacts {
    bool inSquad = false;
    bool commands = false;  // the user is the squad's commander
    bool hasCommander = false;
    char16_t commanderName[72] = {};
    uint32_t members = 0;
    uint32_t squadType = 0;  // the squad channel's type (7: run by the game server)
    uint32_t size = QL_SQUAD_SIZE_LARGE;
    bool accountFlag32 = false;
    bool mapFlag25 = false;
    bool unlockStore = false;  // a controlled player (whose unlocks hold the icons)
    bool roleToggle = false;  // the squad context's toggle of the user's role
    uint32_t joinMode = 0;
    bool optionA = false, option15 = false;
    bool listed = false;  // the player's group is listed in the group finder
};

// What the panel shows for the facts.
struct QlSquadLook {
    uint32_t mode = QL_SQUAD_MODE_NONE;
    uint32_t title = QL_SQUAD_TEXT_TITLE_NONE;
    // Bit n: child n is shown.
    uint32_t shown = 0;
    uint32_t roleText = 0;
    bool roleEnabled = false;
    bool largeSizeOffered = true;  // the 50-member entry of the size list
    int32_t sizeEntry = 0;
};
QlSquadLook QlSquadPanelDecide(const QlSquadFacts& facts);
// The size a choice of the size list asks for (0: nothing to send: the
// squad already has it, or the map allows only the small size).
uint32_t QlSquadSizeRequest(const QlSquadFacts& facts, int32_t entry);
// The icon a squad names: a zero Guid is the default icon.
Guid QlSquadIconGuid(const Guid& named);
// The icon record to use of the one a squad names and the default one: the
// named record when it is an icon (content type 121), else the default
// when that is one, else none.
const void* QlSquadIconChoose(const void* named, const void* fallback);
// The icon record of a Guid by the content (QlSquadIconChoose over the
// records of the Guid and of the default icon) and the value a squad
// request carries for it (its uid; 0 without a record).
const void* QlSquadIconRecord(const Guid& named);
uint32_t QlSquadIconValue(const void* record);

QlSquadFacts QlSquadGatherFacts();
void QlSquadSetFactsHook(void (*hook)(QlSquadFacts* facts));
// Whether the player's group is listed in the group finder (the game sets
// it; none: never).
void QlSquadSetListingSource(bool (*listed)());

void QlPartySquadPanelProc(const FrameMsgHeader* hdr, void* in, void* out);

class CQlPartySquadPanel final : public CtlInstanceBase, private SquadClient::ISquadBroadcastNotify {
public:
    static constexpr FrameProc FRAME_PROC = QlPartySquadPanelProc;
    uint32_t GetMode() const { return m_mode; }
    // The commander icon the title's images show (null: none yet).
    const void* GetTitleIcon() const { return m_titleIcon; }
    const QlSquadLook& GetLook() const { return m_look; }
    void Update();
    // The subgroup menu at a point of the panel (0: none qualified).
    uint32_t OpenSubgroupMenu(Coord2f point);

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void SubgroupAdded(uint32_t, uint32_t) override { Update(); }
    void SubgroupRemoved(uint32_t, uint32_t) override { Update(); }
    void LeaderChanged() override { Update(); }
    void ReadyCheckBegun() override { Update(); }
    void ReadyCheckEnded() override { Update(); }
    void SquadCapacityChanged(uint32_t) override { Update(); }
    void Listing(uint32_t bodyText);
    void Child(uint32_t code, bool shown);
    // The icon a create or take-command request carries: the picker's
    // choice, else the default icon (null without icon records).
    const void* RequestIcon() const;
    // Shows the icon's marker art in the title's two images (none when the
    // marker has no art).
    void ShowTitleIcon(const void* icon);
    float TitleRowHeight() const;

    uint32_t m_mode = QL_SQUAD_MODE_NONE;
    bool m_noCommander = true;
    bool m_built = false;
    QlSquadLook m_look;
    const void* m_titleIcon = nullptr;
    SquadClient::CContext* m_squad = nullptr;
};

CQlPartySquadPanel* QlPartySquadPanelGet(uint32_t frameId);

}  // namespace Ui
