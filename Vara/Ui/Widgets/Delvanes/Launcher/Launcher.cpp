// The Delvane launcher (an entrance's offer: pick a scale and enter) and the
// hub adjuster (the scale the hub leads to), and the root panel with its
// scale selector that both show.

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlGameDropList.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Delvanes/Delvanes.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Instance/InsConst.h"

namespace Ui::Delvanes {

namespace LauncherFile {

// Lets the player choose a scale and either enter a Delvane from an entrance's offer or set the
// scale of the hub. CLauncher and CHubAdjuster are the two dialogs; each implements ILchSource and
// passes itself as the creation target of a CLchRoot, which calls Enter or Close back on it. On
// Enter the dialog asks the root for its Selection, which is read from the CScaleSelector child,
// sends it and closes. Answers come from the DelvaneGetSources hooks where they are set, otherwise
// from the game's contexts or a default.
constexpr uint32_t STYLES = 0x30, CHILD_STYLES = 0x30;
constexpr uint32_t MOUSE_INPUT = 0x11F;
constexpr uint32_t COLUMN = 148, CHILD = 274, HALF = 134, FILL = 276;
constexpr float ROOT_WIDTH = 400, SELECTOR_WIDTH = 350;
constexpr uint32_t BACKGROUND = 19;
constexpr uint32_t SLOT_CONTACTS = 27;

uint32_t Text(uint32_t parent, uint32_t styles, uint32_t code, int32_t font) {
    const uint32_t text = FrameCreate(parent, styles, code, CtlTextProc, nullptr);
    if (text) {
        FrameSetMouseInput(text, 0);
        CtlTextSetFont(text, font);
    }
    return text;
}

// The coded label is handed to FrameCreate as its creation parameter, so the array has to live
// until that call returns. The result is 0 if the frame could not be made.
uint32_t Button(uint32_t parent, uint32_t styles, uint32_t code, const char16_t* label) {
    TArray<char16_t> coded;
    UiLiteral(&coded, label);
    const uint32_t button = FrameCreate(parent, styles, code, CtlBtnNormalProc, coded.Data());
    if (button)
        FrameSetMouseInput(button, MOUSE_INPUT);
    return button;
}

// What the root panel asks of the dialog around it and what it hands back.
class ILchSource {
public:
    virtual void Enter() = 0;
    virtual void Close() = 0;
    // Coded text, or null for none.
    virtual const char16_t* GetDescription() = 0;
    virtual const char16_t* GetEnterLabel() = 0;

protected:
    // Protected and not virtual: the root panel only borrows its source, and nobody can delete a
    // dialog through this interface.
    ~ILchSource() = default;
};

// ---- the answers: hooks or the game's contexts ----

uint32_t GroupHighest() {
    // At least 1, even when the hook is absent or answers 0, so the selector's limit always admits
    // scale 1.
    const DelvaneSources& s = DelvaneGetSources();
    return std::max<uint32_t>(1, s.groupHighestLevel ? s.groupHighestLevel() : 1);
}
// The player's portal party, the player counted; 1 without a party.
uint32_t PartySize() {
    const DelvaneSources& s = DelvaneGetSources();
    if (s.partySize)
        return s.partySize();
    const PortalClient::CContext* portal = PortalClientContextGet();
    const PortalClient::CChannel* party = portal ? portal->GetClientParty() : nullptr;
    // A party that reports no members still counts as the player alone.
    return party ? std::max(1u, party->MemberCount()) : 1;
}
// The result is 0 when there is no instance context; the selector then starts from the group's
// highest level instead.
uint32_t HubScale() {
    const DelvaneSources& s = DelvaneGetSources();
    if (s.hubScale)
        return s.hubScale();
    const InstanceClient::CContext* instance = InstanceClientContext();
    return instance ? instance->GetInfiniteDungeonC() : 0;
}
// A join hook replaces the real request completely, and its answer is returned as it is. Without
// one, the request goes to the instance context, and the result is false if there is no context.
bool SendJoin(int group, uint32_t entry, const DelvaneSelection& selection) {
    const DelvaneSources& s = DelvaneGetSources();
    if (s.join)
        return s.join(group, entry, selection);
    InstanceClient::CContext* instance = InstanceClientContext();
    // The join takes a 16-bit entry, so the range is tested before the cast; otherwise 65537 would
    // be sent as entry 1.
    return instance && entry <= UINT16_MAX &&
           instance->JoinWithOwnerRecord(group, static_cast<uint16_t>(entry), selection.scale, selection.teamOption,
                                         InstanceClient::OwnerRecord{selection.teamGuid, selection.teamValue});
}
// Takes the same route as SendJoin, but needs no group or entry because it concerns the hub the
// player already has.
bool SendAdjust(const DelvaneSelection& selection) {
    const DelvaneSources& s = DelvaneGetSources();
    if (s.adjustHub)
        return s.adjustHub(selection);
    InstanceClient::CContext* instance = InstanceClientContext();
    return instance && instance->HubAdjust(selection.scale, selection.teamOption,
                                           InstanceClient::OwnerRecord{selection.teamGuid, selection.teamValue});
}

// ---- the scale selector ----

class CScaleSelector final : public CtlInstanceBase, public PortalClient::IPartyNotify {
public:
    // The context is compared with the current one first, so a portal context that has gone away
    // or been replaced since OnCreate is not called through the old pointer.
    ~CScaleSelector() {
        if (m_portal && m_portal == PortalClientContextGet())
            m_portal->UnregisterPartyNotify(this);
    }

    // The portal tells of the client's own party alone: a member joining or
    // leaving, or the player's own party coming or going, refreshes the
    // selector (the find-group button follows the party's size).
    void OnClientJoined(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) override { Refresh(false); }
    void OnClientLeft(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) override { Refresh(false); }
    void OnUserJoined(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) override { Refresh(false); }
    void OnUserLeft(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) override { Refresh(false); }

    void OnCreate(void*) override {
        // Kept in a member because the destructor must unregister from the same context that was
        // registered with here.
        m_portal = PortalClientContextGet();
        if (m_portal)
            m_portal->RegisterPartyNotify(this);
        Text(m_frameId, STYLES, LCH_SEL_HEADER, 3);
        UiSetLiteralText(FrameGetChild(m_frameId, LCH_SEL_HEADER), u"Choose a scale for a party of 5");
        FrameCreate(m_frameId, 0x430, LCH_SEL_SCALES, CtlDropListStdProc, nullptr);
        Button(m_frameId, STYLES, LCH_SEL_FIND_GROUP, u"Find a group");
        Text(m_frameId, STYLES, LCH_SEL_PERSONAL, 5);
        Text(m_frameId, STYLES, LCH_SEL_SEASON_NUMBER, 5);
        Text(m_frameId, CHILD_STYLES, LCH_SEL_TEAM, 5);
        Text(m_frameId, STYLES, LCH_SEL_FIGURE, 3);
        // SetMode and Refresh find the children by code, so both must come after all the frames
        // above. Refresh(true) also picks the starting scale.
        SetMode(0);
        Refresh(true);
    }
    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->BeginColumnSized(COLUMN, Coord2f{SELECTOR_WIDTH, 0}, CTL_DIMS_FIXED);
        layout->AddSpace(5, 0x110);
        layout->AddFrame(LCH_SEL_HEADER, CHILD);
        layout->AddSpace(2, 0x110);
        layout->AddFrame(LCH_SEL_FIND_GROUP, CHILD);
        layout->AddSpace(2, 0x110);
        layout->AddFrame(LCH_SEL_SEASON_NUMBER, CHILD);
        layout->AddFrame(LCH_SEL_PERSONAL, CHILD);
        layout->AddSpace(5, 0x110);
        layout->AddFrame(LCH_SEL_TEAM, CHILD);
        layout->AddFrame(LCH_SEL_SCALES, CHILD);
        layout->AddSpace(5, 0x110);
        layout->AddFrame(LCH_SEL_FIGURE, CHILD);
        layout->AddSpace(5, 0x110);
        layout->End();
    }

    // Mode 0 shows the scale list, the damage figure and the player's level; mode 1 shows the
    // season number and the team instead. The header belongs to both modes, and the find-group
    // button follows the party's size in Refresh, not the mode.
    void SetMode(uint32_t mode) {
        m_mode = mode;
        for (uint32_t code : {LCH_SEL_SCALES, LCH_SEL_FIGURE, LCH_SEL_PERSONAL})
            DelvaneShow(FrameGetChild(m_frameId, code), mode == 0);
        for (uint32_t code : {LCH_SEL_SEASON_NUMBER, LCH_SEL_TEAM})
            DelvaneShow(FrameGetChild(m_frameId, code), mode == 1);
        FrameInvalidateArrange(m_frameId);
    }

    // The first call takes its scale from the hub; later calls keep the player's choice as far as
    // the group's level still allows. The order matters: the old selection is read, the list is
    // refilled, the scale is settled, and only then is the figure written from it.
    void Refresh(bool initial) {
        DelvaneShow(FrameGetChild(m_frameId, LCH_SEL_FIND_GROUP), PartySize() <= DELVANE_FIND_GROUP_PARTY_MAX);
        const uint32_t highest = GroupHighest();
        const uint32_t list = FrameGetChild(m_frameId, LCH_SEL_SCALES);
        if (initial) {
            // A hub scale of 0 means none is known, and the group's highest takes its place.
            m_scale = HubScale();
            if (!m_scale)
                m_scale = highest;
        } else {
            int32_t v = -1;
            // The selection must be read before Fill clears the list. Value 6 stands for scale 7;
            // if the group's highest has dropped to 5, the choice becomes 5. With nothing
            // selected, m_scale stays as it was.
            if (CtlDropListGetSelection(list, &v) && v >= 0)
                m_scale = std::min(highest, static_cast<uint32_t>(v) + 1);
        }
        // Fill reports how many entries it added. With none, no selection is set and m_scale is
        // left alone.
        const uint32_t n = Fill(highest);
        if (n > 0) {
            // Brings the scale into the range 1 to n so that m_scale - 1 is a valid place in the
            // list: a hub scale of 9 with six entries becomes 6.
            if (m_scale == 0 || m_scale > n)
                m_scale = n;
            CtlDropListSetSelection(list, static_cast<int32_t>(m_scale - 1));
        }
        const DelvaneSources& s = DelvaneGetSources();
        char16_t text[96];
        StrPrintf(text, 96, u"Your Delvane level: %u", s.personalLevel ? s.personalLevel() : 0u);
        UiSetLiteralText(FrameGetChild(m_frameId, LCH_SEL_PERSONAL), text);
        const uint32_t own = s.seasonNumber ? s.seasonNumber() : 0;
        // The team is one above the group's highest season number, or one above the player's own
        // without that hook. With an own number of 3 and a group highest of 5, the texts read
        // "Season number 4" and "Team 6".
        m_team = (s.groupHighestSeasonNumber ? s.groupHighestSeasonNumber() : own) + 1;
        StrPrintf(text, 96, u"Season number %u", own + 1);
        UiSetLiteralText(FrameGetChild(m_frameId, LCH_SEL_SEASON_NUMBER), text);
        StrPrintf(text, 96, u"Team %u", m_team);
        UiSetLiteralText(FrameGetChild(m_frameId, LCH_SEL_TEAM), text);
        UpdateFigure();
        FrameInvalidateMeasure(m_frameId);
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        auto* record = static_cast<FrameNotifyRecord*>(in);
        if (record->notifyId != 3)
            return;
        // The list's value is a place counted from 0, hence the + 1. The figure is rewritten at
        // once, because nothing calls Refresh for a plain change of selection.
        if (record->childCode == LCH_SEL_SCALES) {
            int32_t v = -1;
            if (CtlDropListGetSelection(FrameGetChild(m_frameId, LCH_SEL_SCALES), &v) && v >= 0)
                m_scale = static_cast<uint32_t>(v) + 1;
            UpdateFigure();
        } else if (record->childCode == LCH_SEL_FIND_GROUP) {
            const DelvaneSources& s = DelvaneGetSources();
            // The hook is given the chosen scale; the contacts dialog opened in its place is not
            // told of it.
            if (s.findGroup) {
                s.findGroup(m_scale);
            } else {
                ScnDialogArgs args;
                args.a = 1;
                Ui::DialogManagerGet()->Open(SLOT_CONTACTS, args);
            }
        }
    }

    // Public because CLchRoot::Selection and LchScaleSelectorGetScale read the scale and team
    // straight from here.
    uint32_t m_scale = 0, m_team = 1, m_mode = 0;
    PortalClient::CContext* m_portal = nullptr;

private:
    // The scales at or below the limit, valued by their place in the list.
    uint32_t Fill(uint32_t limit) {
        const uint32_t list = FrameGetChild(m_frameId, LCH_SEL_SCALES);
        // The list is rebuilt from nothing, so its selection does not survive; Refresh reads it
        // before and sets it again after.
        CtlDropListClear(list);
        const DelvaneScale* scales = nullptr;
        const uint32_t count = DelvaneScales(&scales);
        uint32_t added = 0;
        for (uint32_t i = 0; scales && i < count; ++i) {
            // Scales above the limit are left out and do not use up a value. Ten scales numbered
            // from 1 with a limit of 6 give the values 0 to 5.
            if (scales[i].scale > limit)
                continue;
            char16_t text[128];
            if (scales[i].island)
                StrPrintf(text, 128, u"Scale %u - %s", scales[i].scale, scales[i].island);
            else
                StrPrintf(text, 128, u"Scale %u", scales[i].scale);
            TArray<char16_t> coded;
            UiLiteral(&coded, text);
            // The value is the place among the added entries. Refresh and OnFrameMsg turn it back
            // into a scale by adding 1, which relies on the table holding scales 1, 2, 3 and so
            // on, in order and without gaps.
            CtlDropListAddText(list, static_cast<int32_t>(added), TextCoded(coded.Data()));
            ++added;
        }
        return added;
    }
    void UpdateFigure() {
        char16_t text[64];
        // The figure is printed as zero or a negative number whatever sign the lookup gives: both
        // 40 and -40 read "Scaling damage -40".
        StrPrintf(text, 64, u"Scaling damage %d", -std::abs(DelvaneScalingFigure(m_scale)));
        UiSetLiteralText(FrameGetChild(m_frameId, LCH_SEL_FIGURE), text);
    }
};

// The class is checked before the cast, so frame 0 or a frame of another kind gives null instead
// of a wrongly typed pointer.
CScaleSelector* Selector(uint32_t frame) {
    return frame && FrameHasClass(frame, LchScaleSelectorProc) ? static_cast<CScaleSelector*>(FrameGetInstance(frame))
                                                               : nullptr;
}

// ---- the root panel ----

class CLchRoot final : public CtlInstanceBase, private AccountClient::IAccountFeatureNotify {
public:
    void OnCreate(void*) override {
        // The source is the dialog that put itself into the CtlCreateParam when it created this
        // frame. The cast is valid only because the dialogs convert to ILchSource* before storing
        // the pointer.
        m_source = static_cast<ILchSource*>(m_notifyTarget);
        ASSERTMSG(m_source, "source");
        AccountCliRegisterFeatureNotify(this);
        // The description and the enter label are asked for once, here, so the dialog must have
        // them ready before it creates the root. A null answer leaves the corresponding child out.
        if (const char16_t* description = m_source ? m_source->GetDescription() : nullptr) {
            Text(m_frameId, STYLES, LCH_ROOT_DESCRIPTION, 4);
            CtlTextSetCodedText(FrameGetChild(m_frameId, LCH_ROOT_DESCRIPTION), description);
        }
        CtlCreateParam param{this, 0};
        FrameCreate(m_frameId, CHILD_STYLES | FRAME_STYLE_INSTANCE_PRESET, LCH_ROOT_SELECTOR, LchScaleSelectorProc, &param);
        if (const char16_t* label = m_source ? m_source->GetEnterLabel() : nullptr)
            Button(m_frameId, STYLES, LCH_ROOT_ENTER, label);
        // The mode buttons depend on account flags that can change while the panel is open, so
        // they have a method of their own that the notifications call again.
        UpdateModeButtons();
        Button(m_frameId, STYLES, LCH_ROOT_CLOSE, u"Close");
    }
    // Ends the registration made in OnCreate; without it the account would go on notifying a panel
    // that no longer exists.
    void OnDestroy() override { AccountCliUnregisterFeatureNotify(this); }
    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->BeginColumnSized(COLUMN, Coord2f{ROOT_WIDTH, 0}, CTL_DIMS_FIXED);
        // The description, the mode buttons and the enter button may not exist; the layout names
        // them by code all the same, so one made later already has its place.
        layout->AddFrame(LCH_ROOT_DESCRIPTION, CHILD);
        layout->AddSpace(10, 0x110);
        layout->BeginRow(CHILD);
        layout->AddFrame(LCH_ROOT_NORMAL_MODE, HALF);
        layout->AddFrame(LCH_ROOT_SEASON_MODE, HALF);
        layout->End();
        layout->AddSpace(6, 0x110);
        layout->AddFrame(LCH_ROOT_SELECTOR, CHILD);
        layout->AddSpace(5, 0x110);
        layout->BeginRow(CHILD);
        layout->AddFrame(LCH_ROOT_ENTER, HALF);
        layout->AddFrame(LCH_ROOT_CLOSE, HALF);
        layout->End();
        layout->AddSpace(0, 0x110);
        layout->End();
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY || !m_source)
            return;
        auto* record = static_cast<FrameNotifyRecord*>(in);
        // The close and enter buttons act on notification 3, the two mode buttons on notification
        // 4. Close and Enter both end by closing the dialog around this panel, so nothing should
        // touch the panel after those calls.
        switch (record->childCode) {
        case LCH_ROOT_CLOSE:
            if (record->notifyId == 3)
                m_source->Close();
            break;
        case LCH_ROOT_ENTER:
            // The guild-team prompt of the season mode has no guild teams
            // to offer in this build: the enter button enters at once.
            if (record->notifyId == 3)
                m_source->Enter();
            break;
        case LCH_ROOT_SEASON_MODE:
            if (record->notifyId == 4)
                SetMode(1);
            break;
        case LCH_ROOT_NORMAL_MODE:
            if (record->notifyId == 4)
                SetMode(0);
            break;
        default: break;
        }
    }

    // Gathers what the dialog sends. Without a selector the selection keeps its default values.
    DelvaneSelection Selection() const {
        DelvaneSelection selection;
        const CScaleSelector* selector = Selector(FrameGetChild(m_frameId, LCH_ROOT_SELECTOR));
        ASSERTMSG(selector, "iFace");
        if (!selector)
            return selection;
        selection.scale = selector->m_scale;
        // The team goes along only in season mode, and the season is checked again at this moment,
        // because it may have ended since the button was pressed. The option is 8 bits wide, so a
        // team of 300 is sent as 255.
        if (m_mode == 1 && DelvaneSeasonActive())
            selection.teamOption = static_cast<uint8_t>(std::min<uint32_t>(selector->m_team, 0xFF));
        return selection;
    }

private:
    // The mode is kept here for Selection and passed on to the selector, which swaps the visible
    // rows.
    void SetMode(uint32_t mode) {
        m_mode = mode;
        if (CScaleSelector* selector = Selector(FrameGetChild(m_frameId, LCH_ROOT_SELECTOR)))
            selector->SetMode(mode);
    }
    // Can be called any number of times. The buttons are first made when the account flag allows
    // them; after that they are only shown or hidden.
    void UpdateModeButtons() {
        const bool off = DelvaneAccountFlag54();
        if (!off) {
            for (uint32_t code : {LCH_ROOT_NORMAL_MODE, LCH_ROOT_SEASON_MODE}) {
                // An existing button is left alone, so a later call makes no second one and does
                // not disturb its checked state.
                if (FrameGetChild(m_frameId, code))
                    continue;
                const uint32_t button = Button(m_frameId, code == LCH_ROOT_NORMAL_MODE ? 0xC030 : 0x4030, code,
                                               code == LCH_ROOT_NORMAL_MODE ? u"Scales" : u"Season");
                // Both sides are compared as booleans so that one expression serves both buttons.
                // With m_mode 0, the normal button gives false == false and is checked, while the
                // season button gives true == false and is not.
                CtlBtnSetChecked(button, (code == LCH_ROOT_SEASON_MODE) == (m_mode == 1));
            }
            DelvaneEnable(FrameGetChild(m_frameId, LCH_ROOT_SEASON_MODE), DelvaneSeasonActive());
        }
        for (uint32_t code : {LCH_ROOT_NORMAL_MODE, LCH_ROOT_SEASON_MODE})
            DelvaneShow(FrameGetChild(m_frameId, code), !off);
        FrameInvalidateArrange(m_frameId);
    }
    void OnConfigFlagsChanged() override {
        UpdateModeButtons();
        if (!DelvaneSeasonActive() && m_mode == 1)
            if (CScaleSelector* selector = Selector(FrameGetChild(m_frameId, LCH_ROOT_SELECTOR)))
                selector->SetMode(0);
    }
    void OnFeaturesChanged() override { OnConfigFlagsChanged(); }

    ILchSource* m_source = nullptr;
    uint32_t m_mode = 0;
};

CLchRoot* Root(uint32_t frame) {
    return frame && FrameHasClass(frame, LchRootProc) ? static_cast<CLchRoot*>(FrameGetInstance(frame)) : nullptr;
}

// Styles the dialog frame around a page. The page may also sit in some other kind of parent, and
// then nothing is changed.
void DressDialog(uint32_t page, const char16_t* title) {
    const uint32_t dialog = FrameGetParent(page);
    if (!dialog || !FrameHasClass(dialog, CtlDialogProc))
        return;
    CtlDialogSetBackgroundBase(dialog, BACKGROUND);
    CtlDialogSetBackgroundMask(dialog, 0);
    CtlDialogSetBackgroundMask2(dialog, 0);
    // The temporary made by UiLiteral lives until the end of this statement, so its data is valid
    // for the duration of the call and no longer.
    CtlDialogSetTitle(dialog, TextCoded(UiLiteral(title).Data()));
}

void RootLayout(CtlWidgetLayout* layout) {
    layout->BeginColumn(COLUMN);
    layout->AddFrame(LCH_DIALOG_CHILD_ROOT, FILL);
    layout->End();
}

// ---- the launcher ----

class CLauncher final : public CCtlController, private ILchSource, private InstanceClient::IContextNotify {
public:
    void OnCreate(void* param) override {
        const auto* join = static_cast<const ScnInstanceJoin*>(param);
        ASSERTMSG(join && join->offer, "msg.createParam");
        // The hold is taken before anything can return early, and m_held records it, so OnDestroy
        // gives it back on every path.
        Ui::DialogManagerGet()->HoldDialog(DELVANE_LAUNCHER_ID);
        m_held = true;
        if (!join || !join->offer)
            return;
        const auto& offer = *static_cast<const InstanceClient::InstanceJoinable*>(join->offer);
        m_group = offer.instanceEntryGroupIndex;
        // The loop does not stop at the first match: if an offer lists several Delvane entries,
        // the last one is used. An entry without a definition is passed over.
        for (const InstanceClient::InstanceJoinableEntry& entry : offer.entries) {
            InstanceClient::InsEntryDef def;
            if (InstanceClient::InsFindEntryDef(entry.entryIndex, &def) &&
                def.kind == InstanceClient::INSTANCE_ENTRY_DUNGEON_INFINITE)
                m_entry = def;
        }
        // An offer without a Delvane entry has nothing to launch: it is said
        // and the launcher closes.
        if (!m_entry.id) {
            LogPrintfA(LOG_ERROR, "Delvane launcher: offer %d holds no Delvane entry", m_group);
            FrameClose(m_frameId);
            return;
        }
        // The entry's description, else the offer's words.
        if (m_entry.description)
            TextSetBufferStr(&m_description, m_entry.description);
        else if (offer.description[0])
            UiLiteral(&m_description, offer.description);
        // From here on the launcher hears when offers end. The context is kept so that OnDestroy
        // removes the listener from the same one.
        if ((m_instance = InstanceClientContext()))
            m_instance->AddListener(static_cast<InstanceClient::IContextNotify*>(this));
        DressDialog(m_frameId, offer.name[0] ? offer.name : u"Delvane");
        CtlCreateParam root{static_cast<ILchSource*>(this), 0};
        // The root comes last because its OnCreate calls GetDescription and GetEnterLabel at once;
        // m_description must be filled by then.
        FrameCreate(m_frameId, CHILD_STYLES | FRAME_STYLE_INSTANCE_PRESET, LCH_DIALOG_CHILD_ROOT, LchRootProc, &root);
    }
    // Each part is undone only if OnCreate got as far as doing it: an offer without a Delvane
    // entry leaves a hold but no listener.
    void OnDestroy() override {
        if (m_instance)
            m_instance->RemoveListener(static_cast<InstanceClient::IContextNotify*>(this));
        m_instance = nullptr;
        if (m_held)
            Ui::DialogManagerGet()->ReleaseDialog(DELVANE_LAUNCHER_ID);
        m_held = false;
    }
    void BuildLayout(CtlWidgetLayout* layout) override { RootLayout(layout); }

private:
    // The selection is read and sent before the frame closes, since it lives in the root's
    // children. The send's result is dropped, and the launcher closes whether or not the request
    // went out.
    void Enter() override {
        const CLchRoot* root = Root(FrameGetChild(m_frameId, LCH_DIALOG_CHILD_ROOT));
        ASSERTMSG(m_entry.id, "m_infiniteDungeon");
        ASSERTMSG(root, "rootFrame");
        if (m_entry.id && root)
            (void)SendJoin(m_group, m_entry.id, root->Selection());
        FrameClose(m_frameId);
    }
    void Close() override { FrameClose(m_frameId); }
    // An empty buffer is reported as null, which makes the root leave the description out instead
    // of showing a blank one.
    const char16_t* GetDescription() override { return m_description.Count() ? m_description.Data() : nullptr; }
    const char16_t* GetEnterLabel() override { return u"Enter the Delvane"; }
    // Other entrances' offers may end while this one is open; only the end of the launcher's own
    // group closes it.
    void OnJoinableEnded(int groupIndex) override {
        if (groupIndex == m_group)
            FrameClose(m_frameId);
    }

    // An id of 0 means that no Delvane entry was found; OnCreate and Enter both test for it.
    InstanceClient::InsEntryDef m_entry;
    int m_group = InstanceClient::JOINABLE_NONE;
    TArray<char16_t> m_description;
    InstanceClient::CContext* m_instance = nullptr;
    bool m_held = false;
};

// ---- the hub adjuster ----

class CHubAdjuster final : public CCtlController, private ILchSource {
public:
    // Needs no creation parameter and no listener: the adjuster depends on no offer, so no offer's
    // end can close it.
    void OnCreate(void*) override {
        Ui::DialogManagerGet()->HoldDialog(DELVANE_HUB_ADJUSTER_ID);
        m_held = true;
        DressDialog(m_frameId, u"Delvane hub");
        CtlCreateParam root{static_cast<ILchSource*>(this), 0};
        FrameCreate(m_frameId, CHILD_STYLES | FRAME_STYLE_INSTANCE_PRESET, LCH_DIALOG_CHILD_ROOT, LchRootProc, &root);
    }
    void OnDestroy() override {
        if (m_held)
            Ui::DialogManagerGet()->ReleaseDialog(DELVANE_HUB_ADJUSTER_ID);
        m_held = false;
    }
    void BuildLayout(CtlWidgetLayout* layout) override { RootLayout(layout); }

private:
    // As in the launcher, the selection is sent before the close and the result is not waited for.
    void Enter() override {
        const CLchRoot* root = Root(FrameGetChild(m_frameId, LCH_DIALOG_CHILD_ROOT));
        ASSERTMSG(root, "rootFrame");
        if (root)
            (void)SendAdjust(root->Selection());
        FrameClose(m_frameId);
    }
    void Close() override { FrameClose(m_frameId); }
    // With null the root creates no description text.
    const char16_t* GetDescription() override { return nullptr; }
    const char16_t* GetEnterLabel() override { return u"Set the hub's scale"; }
    bool m_held = false;
};

}  // namespace LauncherFile
using namespace LauncherFile;

void LauncherProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CLauncher>::Proc(hdr, in, out); }
void LchHubAdjusterProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CHubAdjuster>::Proc(hdr, in, out); }
void LchRootProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CLchRoot>::Proc(hdr, in, out); }
void LchScaleSelectorProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CScaleSelector>::Proc(hdr, in, out);
}

// For callers that hold only a frame: a frame that is not a root panel gives a default selection.
DelvaneSelection LchRootGetSelection(uint32_t root) {
    const CLchRoot* r = Root(root);
    return r ? r->Selection() : DelvaneSelection{};
}

// The result is 0 for a frame that is not a scale selector.
uint32_t LchScaleSelectorGetScale(uint32_t selector) {
    const CScaleSelector* s = Selector(selector);
    return s ? s->m_scale : 0;
}

}  // namespace Ui::Delvanes
