// The quick-launch tray.

#include "Vara/Ui/Widgets/QuickLaunch/QlTray.h"

#include <algorithm>

#include "Vara/Char/CharConstRules.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Content/Content.h"
#include "Vara/Param/Param.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlButtons.h"
#include "Vara/View/ViewContext.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Wvw/WvwConst.h"

namespace Ui {

namespace {

// Builds and runs the row of quick-launch buttons. A static table holds each button's rules,
// QlTrayGatherFacts takes a snapshot of the game state, and two predicates over row and snapshot
// decide which buttons are made and which are enabled. The buttons are not stored: the code finds
// them again by child code under the tray's frame. Notifications from the game either rebuild the
// row, when the set of buttons may differ, or just recompute the opacities. The tray registers
// with up to six sources, and OnDestroy must undo whatever is still registered.
void (*s_qlFactsHook)(QlTrayFacts*) = nullptr;
bool (*s_qlWvwMapHook)(uint32_t) = nullptr;
void (*s_qlWvwPendingListener)(uint32_t) = nullptr;

// The restrictions QlTrayGatherFacts asks about. A table row that waits for a restriction missing
// from this list gets no bit set by the gathering and so counts as unrestricted.
constexpr uint32_t QL_RESTRICTIONS_READ[] = {QL_RESTRICTION_DAILIES, QL_RESTRICTION_PVP, QL_RESTRICTION_WVW,
                                     QL_RESTRICTION_GUILD, QL_RESTRICTION_HINTS};

// Tests one bit: with restricted = 1 << 17 the guild button (17) is held back and PvP (14) is not.
// The bound comes first because shifting a 64-bit value by 64 or more is undefined.
bool QlRestricted(const QlTrayFacts& facts, uint32_t restriction) {
    return restriction < 64 && (facts.restricted >> restriction & 1);
}

// The attention value each button rises by (negative: the hover fade alone).
float QlAttention(uint32_t child) {
    const AcController* anim = AnimControllerGet();
    // A negative value means no attention, so without a controller the buttons follow the hover
    // fade.
    if (!anim)
        return -1;
    switch (child) {
        case QL_CHILD_GUILD: return anim->GetValue(12);
        case QL_CHILD_HERO: return anim->GetValue(14);
        case QL_CHILD_INVENTORY: return anim->GetValue(18);
        case QL_CHILD_MAIL: return anim->GetValue(19);
        case QL_CHILD_PVP: return anim->GetValue(22);
        // The WvW button lands here too, but UpdateOpacity puts its own value in place of this
        // one.
        default: return -1;
    }
}

}  // namespace

// Row order is the order on screen from left to right, and it differs from the child codes. The
// flag words combine views and hiding rules: 0x0E00 shows the menu in character select, gameplay
// and login, while 0x0461 is gameplay alone (0x400), hidden by flag 12 (0x40), by flag 10 without
// 12 (0x20) and by the map rule (0x01). No row carries 0x0100, so the row is empty during
// character creation.
const QlTrayButtonDef QL_TRAY_TABLE[QL_TRAY_BUTTONS] = {
    {QL_CHILD_MENU, QlButtonMenuProc, 0x0E00, QL_NO_RESTRICTION, nullptr, nullptr, false, true},
    {QL_CHILD_CONTACTS, QlButtonContactsProc, 0x0600, QL_NO_RESTRICTION, nullptr, nullptr, false, true},
    {QL_CHILD_HERO, QlButtonHeroProc, 0x0400, QL_NO_RESTRICTION, nullptr, nullptr, false, true},
    {QL_CHILD_INVENTORY, QlButtonInventoryProc, 0x0400, QL_NO_RESTRICTION, nullptr, nullptr, false, true},
    {QL_CHILD_MAIL, QlButtonMailProc, 0x0400, QL_NO_RESTRICTION, nullptr, nullptr, false, true},
    {QL_CHILD_COMMERCE, QlButtonCommerceProc, 0x0460, QL_NO_RESTRICTION, nullptr, nullptr, false, true},
    {QL_CHILD_GUILD, QlButtonGuildProc, 0x0460, QL_RESTRICTION_GUILD, nullptr, nullptr, false, true},
    {QL_CHILD_WVW, QlButtonWvwProc, 0x0461, QL_RESTRICTION_WVW, QlTrayCheckWvwAbilities, QlTrayCheckWvwUnavailable,
     false, true},
    {QL_CHILD_PVP, QlButtonPvpProc, 0x0421, QL_RESTRICTION_PVP, QlTrayCheckPvpProgress, nullptr, false, true},
    {QL_CHILD_HINTS, QlButtonHintsProc, 0x0400, QL_RESTRICTION_HINTS, nullptr, nullptr, true, true},
    {QL_CHILD_DAILIES, QlButtonDailiesProc, 0x0461, QL_RESTRICTION_DAILIES, nullptr, nullptr, false, true},
};

bool QlTrayCheckWvwAbilities(const QlTrayFacts& facts) { return facts.wvwAbilities; }
bool QlTrayCheckWvwUnavailable(const QlTrayFacts& facts) { return facts.nonDefaultMode && facts.flag12; }
bool QlTrayCheckPvpProgress(const QlTrayFacts& facts) { return facts.pvpProgress; }

// A level restriction counts only while there is a controlled character and the row's lifts check
// does not waive it: a WvW button below its level stays enabled once ability points are spent. The
// disables check runs afterwards and applies even when the restriction was lifted.
bool QlTrayButtonIsDisabled(const QlTrayButtonDef& def, const QlTrayFacts& facts) {
    if (def.restriction != QL_NO_RESTRICTION && facts.hasCharacter && QlRestricted(facts, def.restriction) &&
        !(def.lifts && def.lifts(facts)))
        return true;
    return def.disables && def.disables(facts);
}

// Each test can only hide the button; one that passes them all is still shown only if its flags
// name the current view.
bool QlTrayButtonIsVisible(const QlTrayButtonDef& def, const QlTrayFacts& facts) {
    const uint32_t f = def.flags;
    if (!def.present || (f & (QL_FLAG_NEVER_2 | QL_FLAG_NEVER_80)))
        return false;
    // With both flags on this rule steps aside and the next one decides. PvP (0x0421) is hidden by
    // flag 10 alone but stays with 10 and 12 together, as it lacks 0x40.
    if (facts.flag10 && !facts.flag12 && (f & QL_FLAG_NO_FLAG_10))
        return false;
    if (facts.flag12 && (f & QL_FLAG_NO_FLAG_12))
        return false;
    if (f & QL_FLAG_NEVER_10)
        return false;
    if ((f & QL_FLAG_STAFF) && facts.userType != 1)
        return false;
    // In the table this concerns the hints button, which disappears below its level instead of
    // standing there disabled.
    if (def.hideWhenDisabled && QlTrayButtonIsDisabled(def, facts))
        return false;
    if (facts.hasMap && (f & QL_FLAG_MAP_HIDES) && facts.mapType7Flag26 && !facts.nonDefaultMode)
        return false;
    switch (facts.view) {
        case View::VIEW_CHAR_CREATE: return (f & QL_FLAG_VIEW_CREATE) != 0;
        case View::VIEW_CHAR_SELECT: return (f & QL_FLAG_VIEW_SELECT) != 0;
        case View::VIEW_GAMEPLAY: return (f & QL_FLAG_VIEW_GAMEPLAY) != 0;
        case View::VIEW_LOGIN: return (f & QL_FLAG_VIEW_LOGIN) != 0;
        // A view with no flag of its own, including the 0 left when there is no view context,
        // shows no buttons.
        default: return false;
    }
}

// Opening or closing one of these windows makes the tray recompute its opacities; other kinds are
// ignored.
bool QlTrayIsTrackedDialog(uint32_t kind) {
    switch (kind) {
        case 0: case 6: case 9: case 25: case 30: case 31: case 42: case 56: case 89: return true;
        default: return false;
    }
}

// Maps a level of 0 to 1 onto 0.3 to 1: a fade of 0.3 gives 0.3 * 0.7 + 0.3 = 0.51, and an
// attention of 1 gives 1 whatever the fade. A full HUD hide brings the fade part to 0, which still
// leaves 0.3, and attention can rise above it. The group's hide value caps the result last, so at
// 1 it takes the button to 0.
float QlTrayOpacity(float fade, float hudHide, float groupHide, float attention) {
    const float b = std::min(fade, 1 - hudHide);
    const float level = attention >= 0 ? std::max(attention, b) : b;
    return std::clamp(std::min(level * 0.7f + 0.3f, 1 - groupHide), 0.0f, 1.0f);
}

// Every context may be absent, in which case the matching facts keep their defaults: no view, no
// character, nothing restricted.
QlTrayFacts QlTrayGatherFacts() {
    QlTrayFacts facts;
    if (const View::CContext* view = ViewContextGet())
        facts.view = view->GetView();
    facts.flag10 = ParamGetFlag(QL_PARAM_FLAG_10) != 0;
    facts.flag12 = ParamGetFlag(QL_PARAM_FLAG_12) != 0;
    facts.userType = NetVaraClientAccountGetUserType();
    facts.mapType7Flag26 = MissionIsCurrentMapType7WithFlag26();
    facts.hasMap = facts.mapType7Flag26;  // the query answers false without a map
    facts.nonDefaultMode = MissionIsCurrentMapNonDefaultMode();
    CharClient::CContext* characters = CharClientContext();
    CharClient::CCharacter* character = characters ? characters->GetControlledCharacter() : nullptr;
    const CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
    facts.hasCharacter = character != nullptr;
    // A character without stats sets hasCharacter but no restriction bits, so its buttons are not
    // held back by level.
    if (stats) {
        const CharClient::CCoreStatsLevelSubject subject(character->IsPlayer(), *stats);
        for (uint32_t restriction : QL_RESTRICTIONS_READ)
            if (CharIsLevelRestricted(restriction, subject))
                facts.restricted |= uint64_t{1} << restriction;
    }
    if (CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr) {
        facts.wvwAbilities = player->GetWvwAbilityMgr().GetSpentPoints() != 0;
        Guid guid{};
        GuidFromStr(QL_PVP_PROGRESS_GUID, &guid);
        // The account may have no such record yet; a null result then reads as no progress.
        const CharClient::CProgress* pvp = player->GetProgressMgr().FindByDef(
            CharClient::ProgressContentFindByGuid(guid, CharProgressSchema::CONTENT_TYPE_PROGRESS));
        facts.pvpProgress = pvp && pvp->IsSet(CharClient::PROGRESS_LIFETIME_ACCOUNT);
    }
    // Runs last, on the filled structure, so a hook can change single facts and leave the others
    // as gathered.
    if (s_qlFactsHook)
        s_qlFactsHook(&facts);
    return facts;
}

// There is one slot for the hook: a new one replaces the former.
void QlTraySetFactsHook(void (*hook)(QlTrayFacts* facts)) { s_qlFactsHook = hook; }

bool QlTrayIsWvwMap(uint32_t mapId) {
    if (s_qlWvwMapHook)
        return s_qlWvwMapHook(mapId);
    const Content::CContext* content = ContentContext();
    // Id 0 is turned away before the lookup, and a map without a definition counts as not WvW.
    const void* mapDef = content && mapId ? content->GetMapDef(mapId) : nullptr;
    return mapDef && WvwConstMapIndexOfType(MissionMapDefGetType(mapDef)) != WVW_MAP_NONE;
}

void QlTraySetWvwMapHook(bool (*hook)(uint32_t mapId)) { s_qlWvwMapHook = hook; }
void QlTraySetWvwPendingListener(void (*listener)(uint32_t mapId)) { s_qlWvwPendingListener = listener; }

// ---- the frame ----

void CQlTray::OnCreate(void* createParam) {
    // The tray takes nothing from its creator; all it needs comes from the contexts.
    ASSERTMSG(!createParam, "!*hdr.param");
    // Each flag records that the registration took place, so OnDestroy removes the tray only from
    // where it was added.
    if (CharClient::CContext* context = CharClientContext()) {
        context->AddNotify(this);
        m_contextRegistered = true;
    }
    FollowStats();
    if (CDialogManager* dialogs = DialogManagerGet()) {
        dialogs->AddNotify(this);
        m_dialogRegistered = true;
    }
    if (AcController* anim = AnimControllerGet()) {
        anim->Register(this);
        m_animRegistered = true;
    }
    m_missionRegistered = MissionCliAddNotify(this);
    FollowWvw();
    CreateButtons();
    FrameSetMouseInput(m_frameId, 0x100);
    UpdateOpacity();
}

// The contexts are fetched again instead of remembered, because one may have gone since OnCreate.
// The stats and the ability manager are held by pointer, so their own notifications clear those
// pointers when they go away, and the mission context's end clears its flag.
void CQlTray::OnDestroy() {
    if (m_coreStats)
        m_coreStats->UnregisterNotify(this);
    if (m_wvw)
        m_wvw->RemoveNotify(this);
    m_coreStats = nullptr;
    m_wvw = nullptr;
    if (m_contextRegistered)
        if (CharClient::CContext* context = CharClientContext())
            context->RemoveNotify(this);
    if (m_dialogRegistered)
        if (CDialogManager* dialogs = DialogManagerGet())
            dialogs->RemoveNotify(this);
    if (m_animRegistered)
        if (AcController* anim = AnimControllerGet())
            anim->Unregister(this);
    if (m_missionRegistered)
        MissionCliRemoveNotify(this);
    m_contextRegistered = m_dialogRegistered = m_animRegistered = m_missionRegistered = false;
}

// Moves the stats registration to the current character. Safe to repeat: with the same stats it
// returns early, which prevents a second registration, and with no character it just drops the old
// one.
void CQlTray::FollowStats() {
    CharClient::CContext* context = CharClientContext();
    CharClient::CCharacter* character = context ? context->GetControlledCharacter() : nullptr;
    CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
    if (stats == m_coreStats)
        return;
    if (m_coreStats)
        m_coreStats->UnregisterNotify(this);
    m_coreStats = stats;
    if (m_coreStats)
        m_coreStats->RegisterNotify(this);
}

// Works as FollowStats does, for the controlled player's WvW ability manager, whose gains can
// bring the missing WvW button.
void CQlTray::FollowWvw() {
    CharClient::CContext* context = CharClientContext();
    CharClient::CPlayer* player = context ? context->GetControlledPlayer() : nullptr;
    CharClient::CWvwAbilityMgr* wvw = player ? &player->GetWvwAbilityMgr() : nullptr;
    if (wvw == m_wvw)
        return;
    if (m_wvw)
        m_wvw->RemoveNotify(this);
    m_wvw = wvw;
    if (m_wvw)
        m_wvw->AddNotify(this);
}

void CQlTray::CreateButtons() {
    ASSERTMSG(!m_created, "!m_flags.TestBits(FLAG_BUTTONS_CREATED)");
    // One snapshot serves the whole row, so every button is judged by the same state.
    const QlTrayFacts facts = QlTrayGatherFacts();
    for (const QlTrayButtonDef& def : QL_TRAY_TABLE) {
        if (!QlTrayButtonIsVisible(def, facts))
            continue;
        const uint32_t button = FrameCreate(m_frameId, 48, def.childCode, def.proc, nullptr);
        if (button)
            FrameEnable(button, !QlTrayButtonIsDisabled(def, facts));
    }
    // OnMeasure and OnArrange skip the row until this is set.
    m_created = true;
    ++m_builds;
    FrameInvalidateMeasure(m_frameId);
    // A new WvW button takes the map still pending (UpdateOpacity shows it).
    UpdateWvwPendingMap();
    UpdateOpacity();
}

void CQlTray::DestroyButtons() {
    ASSERTMSG(m_created, "m_flags.TestBits(FLAG_BUTTONS_CREATED)");
    // Goes through the whole table because no list of made buttons is kept; rows that
    // CreateButtons left out have no child to find.
    for (const QlTrayButtonDef& def : QL_TRAY_TABLE)
        FrameDestroyIfValid(FrameGetChild(m_frameId, def.childCode));
    m_created = false;
    FrameInvalidateMeasure(m_frameId);
}

// The buttons are made anew, so the old WvW button's pending map is not carried over;
// CreateButtons takes it from the mission queue again.
void CQlTray::Rebuild() {
    if (m_created)
        DestroyButtons();
    CreateButtons();
}

void CQlTray::UpdateOpacity() {
    const AcController* anim = AnimControllerGet();
    const float h = anim && anim->IsInterfaceHidden() ? 1.0f : 0.0f;
    const float g = anim ? anim->GetHidableFrameTween(QL_TRAY_HIDABLE_GROUP) : 0.0f;
    // Here the loop runs over child codes 0 to 10, not table rows, so a new button's code must
    // stay below QL_TRAY_BUTTONS.
    for (uint32_t child = 0; child < QL_TRAY_BUTTONS; ++child) {
        const uint32_t button = FrameGetChild(m_frameId, child);
        if (!button)
            continue;
        float a = QlAttention(child);
        // A pending map holds the WvW button at full level. The 0 otherwise acts like no
        // attention, since the larger of 0 and the fade is taken.
        if (child == QL_CHILD_WVW) {
            const auto* wvw = static_cast<const CQlButtonWvw*>(FrameGetInstance(button));
            a = wvw && wvw->GetPendingMapId() ? 1.0f : 0.0f;
        }
        FrameSetOpacity(button, QlTrayOpacity(m_fade.value, h, g, a));
    }
}

CQlButtonWvw* CQlTray::WvwButton() const {
    const uint32_t button = FrameGetChild(m_frameId, QL_CHILD_WVW);
    // The cast relies on the table making this child code with the WvW button's procedure.
    return button ? static_cast<CQlButtonWvw*>(FrameGetInstance(button)) : nullptr;
}

// The button must not be null; the callers check it. The listener hears of real changes only, so
// handing over the same map twice tells it once.
void CQlTray::SetWvwPendingMap(CQlButtonWvw* button, uint32_t mapId) {
    const bool changed = button->GetPendingMapId() != mapId;
    button->SetPendingMap(mapId);
    if (changed && s_qlWvwPendingListener)
        s_qlWvwPendingListener(mapId);
}

namespace {
// The first WvW map of the mission context's queue, 0 for none.
uint32_t QlFirstPendingWvwMap() {
    const MissionClient::CContext* mission = MissionClientContext();
    // Takes the queue in its own order and passes over maps of other kinds. Without a mission
    // context the loop does not start.
    for (unsigned i = 0; mission && i < mission->QueueGetCount(); ++i)
        if (const uint32_t mapId = mission->QueueGetEntry(i)->mapId; QlTrayIsWvwMap(mapId))
            return mapId;
    return 0;
}
}  // namespace

void CQlTray::UpdateWvwPendingMap() {
    CQlButtonWvw* button = WvwButton();
    if (!button)
        return;
    // An empty queue leaves the button as it is; clearing it is the work of OnQueueEntryRemoved.
    if (const uint32_t mapId = QlFirstPendingWvwMap())
        SetWvwPendingMap(button, mapId);
}

void CQlTray::OnMeasure(FrameMeasureRecord* record) {
    Coord2f size{0, 0};
    // Only the visible buttons exist (CreateButtons decides, and the events
    // that change what is visible rebuild them): the measure sums what the
    // arrange places.
    if (m_created) {
        for (const QlTrayButtonDef& def : QL_TRAY_TABLE) {
            const uint32_t button = FrameGetChild(m_frameId, def.childCode);
            if (!button)
                continue;
            const Coord2f native = FrameGetNativeSizeOrZero(button);
            // Widths add up and the tallest button sets the height: 30 by 30 and 30 by 36 give 60
            // by 36.
            size.x += native.x;
            size.y = std::max(size.y, native.y);
        }
    }
    *record->nativeSize = size;
}

void CQlTray::OnArrange(FrameArrangeRecord* record) {
    if (!m_created)
        return;
    // The space still free. It is shared by the whole loop: each placed button uses up its width
    // on the left, so the next one lands beside it.
    Rect2f rect = record->content;
    for (const QlTrayButtonDef& def : QL_TRAY_TABLE)
        if (const uint32_t button = FrameGetChild(m_frameId, def.childCode)) {
            FrameSetMargins(button, FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_CENTER | FRAME_MARGINS_CONSUME_HORIZONTAL,
                            &rect, nullptr);
            FrameMarginsInset(FRAME_MARGINS_PLACE_LEFT, &rect, 0);
        }
}

void CQlTray::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
        case FRAME_MSG_UPDATE: {
            const auto* update = static_cast<const FrameUpdateRecord*>(in);
            const float before = m_fade.value;
            m_fade.Advance(update ? update->elapsed : 0);
            // Updates keep coming after the fade has settled, and the opacities are then left
            // alone.
            if (m_fade.value != before)
                UpdateOpacity();
            break;
        }
        case FRAME_MSG_MOUSE_FOCUS_MOVED: {
            const uint32_t focus = static_cast<const FrameFocusMovedRecord*>(in)->newId;
            // The tray itself and anything below it count as over; no focus, or a frame that is
            // gone, counts as away.
            const bool over = focus && FrameIsValid(focus) && (focus == m_frameId || FrameIsAncestor(m_frameId, focus));
            // Only the target changes here, and the value follows over the next updates. Both
            // start at 0, which gives 0.3; after the first focus message away from the tray they
            // settle at 0.3, which gives 0.51.
            m_fade.target = over ? 1.0f : QL_TRAY_FADE_AWAY;
            UpdateOpacity();
            break;
        }
        default: break;
    }
}

// ---- notifications ----

void CQlTray::OnControlledCharacterChanged(CharClient::CCharacter*) {
    // The old row goes even when no character follows, and then none is made here, unlike in
    // OnCreate, which builds one without a character too.
    if (m_created)
        DestroyButtons();
    FollowStats();
    CharClient::CContext* context = CharClientContext();
    if (context && context->GetControlledCharacter()) {
        CreateButtons();
        FollowWvw();
    }
}

void CQlTray::OnControlledPlayerChanged(CharClient::CPlayer*) { FollowWvw(); }

void CQlTray::OnLevelChanged(CharClient::CCharacter* character, uint32_t) {
    // The server's level may lie beyond the players' cap: the row is made
    // for whatever level it names.
    if (!character)
        return;
    // Enabling the existing buttons would not do: the hints button does not exist below its level
    // and has to be made.
    Rebuild();
}

// The stats are about to go out of reach, so the pointer is dropped; the next FollowStats
// registers with whatever stats it finds.
void CQlTray::OnCoreStatsUnreport(CharClient::CCharacter*) {
    if (m_coreStats)
        m_coreStats->UnregisterNotify(this);
    m_coreStats = nullptr;
}

void CQlTray::DialogOpened(uint32_t kind) {
    if (QlTrayIsTrackedDialog(kind))
        UpdateOpacity();
}

void CQlTray::DialogClosed(uint32_t kind) {
    if (QlTrayIsTrackedDialog(kind))
        UpdateOpacity();
}

void CQlTray::OnHidableFrame(uint32_t group) {
    if (group == QL_TRAY_HIDABLE_GROUP || group == UI_HIDABLE_FRAMES)
        UpdateOpacity();
}

void CQlTray::OnPointsGained(CharClient::CPlayer*, int32_t, uint32_t gain) {
    // A gain of nothing changes nothing.
    if (gain == 0 || FrameGetChild(m_frameId, QL_CHILD_WVW))
        return;
    Rebuild();
}

void CQlTray::OnQueueEntryUpdated(uint32_t mapId, bool existed) {
    // Only a map the server adds: a new word on one already pending
    // (its state) neither takes the button nor opens the window again.
    CQlButtonWvw* button = WvwButton();
    if (existed || !button || !QlTrayIsWvwMap(mapId))
        return;
    SetWvwPendingMap(button, mapId);
    UpdateOpacity();
    // The WvW window comes up on its first tab.
    if (CContext* ui = UiContextGet())
        ui->SetUnsaved(CContext::UNSAVED_WVW_DIALOG, QL_WVW_DIALOG_PENDING_TAB);
    // The tab is stored before the window opens, so it is in place when the window comes up.
    if (CDialogManager* dialogs = DialogManagerGet())
        dialogs->Open(QL_WVW_DIALOG_SLOT);
}

void CQlTray::OnQueueEntryRemoved(uint32_t mapId) {
    CQlButtonWvw* button = WvwButton();
    // Removing a map the button does not hold changes nothing. Id 0 is refused because it would
    // match a button that holds no map.
    if (!button || !mapId || button->GetPendingMapId() != mapId)
        return;
    // The button lets its map go; another one still pending marks it only
    // when the server adds one or the row is made again.
    SetWvwPendingMap(button, 0);
    UpdateOpacity();
}

void QlTrayProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CQlTray>::Proc(hdr, in, out); }

}  // namespace Ui
