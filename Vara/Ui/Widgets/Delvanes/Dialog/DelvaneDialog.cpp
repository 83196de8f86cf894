// The Delvane dialog with its two tabs, the HUD entry button and the HUD
// status panel, and the answers the Delvane panels share.

#include <cstdlib>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogTabs.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Delvanes/Delvanes.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Season/SeasonContext.h"

namespace Ui::Delvanes {

namespace DelvaneDialogFile {

// The one hook table that the shared answers below consult. It starts with every hook null, so
// until DelvaneSetSources is called the answers come from the game's contexts or from a fixed
// fallback such as 0.
constinit DelvaneSources s_sources{};

// The scales of the instance world's table: one scale per entry, numbered
// by the highest level the entry serves.
uint32_t WorldScales(const DelvaneScale** out) {
    // The list lives in a static array so that the pointer handed out stays valid after the
    // return. The next call clears and refills the same array, so a caller must finish with the
    // list, or copy it, before asking again.
    static TArray<DelvaneScale> s_scales;
    s_scales.Clear();
    unsigned count = 0;
    const InstanceClient::InsScaleEntry* entries = InstanceClient::InstanceClientGetWorld()->GetInfiniteDungeonScales(&count);
    // A null table gives an empty list, whatever count says. Entries keep the table's order and
    // duplicates are not merged; the island stays null because only the level is read here.
    for (unsigned i = 0; entries && i < count; ++i)
        s_scales.Add(DelvaneScale{entries[i].level, nullptr});
    *out = s_scales.Data();
    return s_scales.Count();
}

}  // namespace DelvaneDialogFile
using namespace DelvaneDialogFile;

// Replaces the whole table rather than merging: a hook left null in the new set falls back again,
// even if the previous set had filled it.
void DelvaneSetSources(const DelvaneSources& sources) { s_sources = sources; }
const DelvaneSources& DelvaneGetSources() { return s_sources; }

bool DelvaneAccountFlag54() {
    return s_sources.accountFlag54 ? s_sources.accountFlag54()
                                   : AccountCliTestConfigFlag(DELVANE_ACCOUNT_FLAG_NO_SEASON);
}

bool DelvaneSeasonActive() {
    // The flag is tested before the hook, so a set flag 54 wins even when seasonRunning would
    // answer true.
    if (DelvaneAccountFlag54())
        return false;
    if (s_sources.seasonRunning)
        return s_sources.seasonRunning();
    const SeasonClient::CContext* seasons = SeasonClient::SeasonContext();
    const SeasonClient::CSeason* season = seasons ? seasons->GetActiveSeason(DELVANE_SEASON_TYPE) : nullptr;
    // Without a hook, three things must hold: a season of the type exists, it is active, and it
    // has its definition. A missing season context counts as no season.
    return season && season->IsActive() && season->GetDef();
}

uint32_t DelvaneRunLevel() {
    if (s_sources.runLevel)
        return s_sources.runLevel();
    const InstanceClient::CContext* instance = InstanceClientContext();
    return instance ? instance->GetInfiniteDungeonD() : 0;
}

int32_t DelvaneRunScore() {
    if (s_sources.runScore)
        return s_sources.runScore();
    const InstanceClient::CContext* instance = InstanceClientContext();
    // The cast makes the value signed: a score held as the unsigned word 4294967289 comes out as
    // -7. Without an instance context the score is 0, which the status panel writes as "0".
    return instance ? static_cast<int32_t>(instance->GetInfiniteDungeonE()) : 0;
}

uint32_t DelvaneScales(const DelvaneScale** out) {
    const DelvaneScale* none = nullptr;
    // A caller that only wants the count may pass null; the list pointer then goes into a local.
    // The output is nulled before the source is asked, so a hook that writes nothing leaves null
    // and not a stale pointer.
    if (!out)
        out = &none;
    *out = nullptr;
    return s_sources.scales ? s_sources.scales(out) : WorldScales(out);
}

int32_t DelvaneScalingFigure(uint32_t scale) {
    // The threshold is applied before the hook is asked, so a hook is never called for scale 19 or
    // lower. From 20 up, a missing hook still gives 0.
    if (scale < DELVANE_SCALING_FIRST)
        return 0;
    return s_sources.scalingFigure ? s_sources.scalingFigure(scale) : 0;
}

void DelvaneSignedText(int32_t score, char16_t* out, unsigned chars) {
    // Widened to 64 bits before the sign is dropped, because the magnitude of the lowest int32_t,
    // 2147483648, does not fit in 32 bits. The sign is then written by the format, so -7 becomes
    // "-" followed by 7.
    const long long magnitude = std::llabs(static_cast<long long>(score));
    if (score > 0)
        StrPrintf(out, chars, u"+%lld", magnitude);
    else if (score < 0)
        StrPrintf(out, chars, u"-%lld", magnitude);
    else
        StrPrintf(out, chars, u"0");
}

namespace DelvaneDialogFile {

constexpr uint32_t STYLES = 0x30, PAGE_STYLES = 0x10, BAR_STYLES = 0x30;
constexpr uint32_t MOUSE_INPUT = 0x11F;
constexpr uint32_t COLUMN = 146, CHILD = 274, GROUP = 404, SPACER = 272;
constexpr uint32_t HUD_FONT = 6;
constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr float DIALOG_WIDTH = 950, DIALOG_HEIGHT = 700;

// Makes a text child that takes no mouse input. A color of 0 means the control's own color is
// kept, so 0 can't be used to ask for a color. Returns 0 when the frame could not be created.
uint32_t CreateText(uint32_t parent, uint32_t styles, uint32_t code, uint32_t font, uint32_t color) {
    const uint32_t text = FrameCreate(parent, styles, code, CtlTextProc, nullptr);
    if (!text)
        return 0;
    FrameSetMouseInput(text, 0);
    CtlTextSetFont(text, static_cast<int32_t>(font));
    if (color)
        CtlTextSetColor(text, color);
    return text;
}

uint32_t CreateButton(uint32_t parent, uint32_t styles, uint32_t code, const char16_t* label) {
    // The coded label is the button's create parameter and lives only until this function returns,
    // so it must be built before FrameCreate and can't be fetched from here later.
    TArray<char16_t> coded;
    UiLiteral(&coded, label);
    const uint32_t button = FrameCreate(parent, styles, code, CtlBtnNormalProc, coded.Data());
    if (button)
        FrameSetMouseInput(button, MOUSE_INPUT);
    return button;
}

// ---- the HUD entry button ----

class CHudButton final : public CCtlController {
public:
    void OnCreate(void*) override {
        if (const uint32_t button = CreateButton(m_frameId, STYLES, DELVANE_HUD_BUTTON, u"Delvanes"))
            FrameSetDepth(button, 2);
        FrameSetMouseInput(m_frameId, MOUSE_INPUT);
    }
    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->BeginColumn(COLUMN);
        layout->AddFrame(DELVANE_HUD_BUTTON, CHILD);
        layout->End();
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        auto* record = static_cast<FrameNotifyRecord*>(in);
        // Only notification 3 of the button's own child code is taken and marked handled;
        // everything else passes through untouched. Toggle means that a second press closes the
        // dialog again.
        if (record->childCode == DELVANE_HUD_BUTTON && record->notifyId == 3) {
            record->handled = 1;
            Ui::DialogManagerGet()->Toggle(DELVANE_DIALOG_ID);
        }
    }
};

// ---- the HUD status panel ----

class CHudStatus final : public CCtlController, private InstanceClient::IInfiniteDungeonNotify {
public:
    void OnCreate(void*) override {
        // The context is kept in m_instance so that OnDestroy unregisters from the very object it
        // registered with. With no context the panel is still built, but no event will refresh it.
        if ((m_instance = InstanceClientContext()))
            m_instance->AddListener(static_cast<InstanceClient::IInfiniteDungeonNotify*>(this));
        FrameCreate(m_frameId, BAR_STYLES, DELVANE_HUD_BAR, SsScoreBarProc, nullptr);
        CreateText(m_frameId, STYLES, DELVANE_HUD_LEVEL, HUD_FONT, WHITE);
        CreateText(m_frameId, STYLES, DELVANE_HUD_SCORE, HUD_FONT, WHITE);
        // Must follow the creation of the three children, since Refresh finds them by child code
        // and fills in their first values.
        Refresh();
        FrameSetMouseInput(m_frameId, MOUSE_INPUT);
    }
    void OnDestroy() override {
        if (m_instance)
            m_instance->RemoveListener(static_cast<InstanceClient::IInfiniteDungeonNotify*>(this));
        m_instance = nullptr;
    }
    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->BeginColumn(GROUP);
        layout->BeginRow(GROUP);
        layout->BeginColumn(GROUP);
        // The markers hang below the bar's lower edge: room for them.
        layout->AddFrame(DELVANE_HUD_BAR, CHILD);
        layout->AddSpace(8, SPACER);
        layout->AddFrame(DELVANE_HUD_SCORE, CHILD);
        layout->AddFrame(DELVANE_HUD_LEVEL, CHILD);
        layout->End();
        layout->End();
        layout->AddSpace(0, SPACER);
        layout->End();
    }

    // Reads level and score anew on each call, so the listeners below can ignore their arguments.
    // The one text buffer serves both labels in turn: for level 12 and score -7 it holds "Scale
    // 12", then "-7". The bar receives the signed number itself.
    void Refresh() {
        char16_t text[32];
        StrPrintf(text, 32, u"Scale %u", DelvaneRunLevel());
        UiSetLiteralText(FrameGetChild(m_frameId, DELVANE_HUD_LEVEL), text);
        const int32_t score = DelvaneRunScore();
        DelvaneSignedText(score, text, 32);
        UiSetLiteralText(FrameGetChild(m_frameId, DELVANE_HUD_SCORE), text);
        SsScoreBarSetTarget(FrameGetChild(m_frameId, DELVANE_HUD_BAR), score);
    }

private:
    // The score set and the score an event changed refresh the panel.
    void OnValueE(uint32_t) override { Refresh(); }
    // The event's values are not used; Refresh asks DelvaneRunLevel and DelvaneRunScore instead,
    // so installed hooks keep priority over what the event carries.
    void OnMessage699(uint8_t, uint32_t, uint32_t) override { Refresh(); }

    InstanceClient::CContext* m_instance = nullptr;
};

// ---- the dialog ----

struct TabInfo {
    uint32_t tabId;
    FrameProc proc;
    uint32_t iconFile;
    const char16_t* label;
};
// ShowTab indexes this table by tab id, so each row must stand at the position of its own id. A
// new tab also needs DELVANE_DIALOG_TABS raised.
constexpr TabInfo TABS[DELVANE_DIALOG_TABS] = {
    {DELVANE_TAB_LEADERBOARD, DelvaneLeaderboardTabProc, 0x0103097B, u"Leaderboard"},
    {DELVANE_TAB_SCALES, ScaleListProc, 0x0103097F, u"Scales"},
};

constexpr uint32_t CORNER_ICON = 5, BACKGROUND = 18, WIPE = 1, LAYOUT_SLOT = 5;

class CDelvaneDialog final : public CCtlController, private Ui::IDialogMgrNotify {
public:
    void OnCreate(void*) override {
        Ui::CDialogManager* manager = Ui::DialogManagerGet();
        // The hold and the notification are paired with the release and removal in OnDestroy;
        // adding one here without its counterpart there would leave the manager with a pointer to
        // a destroyed page.
        manager->HoldDialog(DELVANE_DIALOG_ID);
        manager->AddNotify(this);
        const uint32_t dialog = FrameGetParent(m_frameId);
        if (dialog && FrameHasClass(dialog, CtlDialogProc)) {
            CtlDialogSetCornerIcon(dialog, CORNER_ICON);
            CtlDialogSetTitle(dialog, TextCoded(UiLiteral(u"Delvanes").Data()));
            CtlDialogSetBackgroundBase(dialog, BACKGROUND);
            CtlDialogSetBackgroundMask(dialog, 0);
            CtlDialogSetBackgroundMask2(dialog, 0);
            CtlDialogSetBackgroundWipe(dialog, WIPE);
            // The leaderboard is offered only while the season is on.
            for (const TabInfo& tab : TABS) {
                // Only flag 54 removes the tab. When the flag is clear but no season runs, the tab
                // stays and its page says that no season is running.
                if (tab.tabId == DELVANE_TAB_LEADERBOARD && DelvaneAccountFlag54())
                    continue;
                const CtlArtName icon = CtlArtFileName(tab.iconFile);
                TArray<char16_t> label;
                UiLiteral(&label, tab.label);
                CtlDialogAddTab(dialog, CtlDialogTabRecord{tab.tabId, icon.chars, label.Data(), 0, 0});
            }
        }
        // Set before the stored tab is applied, so that ShowTab may write a corrected choice back.
        // Until this point ShowTab leaves the dialog value alone, so a tab change during the setup
        // above can't overwrite the stored tab before it is read.
        m_built = true;
        // The signed value is read as unsigned, so one range test also catches negatives: -1
        // becomes 4294967295 and falls back to the scale list. A stored 0 does the same while flag
        // 54 is set, because that tab was not added.
        uint32_t tab = static_cast<uint32_t>(manager->GetDialogValue(DELVANE_DIALOG_VALUE_TAB));
        if (tab >= DELVANE_DIALOG_TABS || (tab == DELVANE_TAB_LEADERBOARD && DelvaneAccountFlag54()))
            tab = DELVANE_TAB_SCALES;
        if (dialog && FrameHasClass(dialog, CtlDialogProc)) {
            CtlDialogSelectTab(dialog, tab);
            CtlDialogSetLayoutSlot(dialog, LAYOUT_SLOT);
        }
        // Selecting the tab may already have brought the page here through OnMsgEx. The test
        // avoids building it twice, and still builds it when the parent is not a CtlDialog.
        // m_activeTab starts at DELVANE_DIALOG_TABS, which no valid tab equals.
        if (m_activeTab != tab)
            ShowTab(tab);
        FrameSetMouseInput(m_frameId, MOUSE_INPUT);
    }
    void OnDestroy() override {
        Ui::CDialogManager* manager = Ui::DialogManagerGet();
        manager->RemoveNotify(this);
        manager->ReleaseDialog(DELVANE_DIALOG_ID);
    }
    // Sizes the page so that page and dialog border together make 950 by 700. The content
    // rectangle is used as four margins: with 10, 40, 10 and 20 the page asks for 930 by 640.
    // Without a CtlDialog parent it asks for the full size.
    void OnMeasure(FrameMeasureRecord* record) override {
        const uint32_t dialog = FrameGetParent(m_frameId);
        Rect2f insets{0, 0, 0, 0};
        if (dialog && FrameHasClass(dialog, CtlDialogProc))
            insets = CtlDialogGetContentRect(dialog);
        *record->nativeSize = Coord2f{DIALOG_WIDTH - insets.x0 - insets.x1, DIALOG_HEIGHT - insets.y0 - insets.y1};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        if (const uint32_t page = FrameGetChild(m_frameId, DELVANE_DIALOG_CHILD_PAGE))
            FrameSetPosSize(page, Coord2f{0, 0}, Coord2f{record->width, record->height});
    }
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) override {
        if (hdr->msgId == CTL_DIALOG_PAGE_TAB_CHANGED && in)
            ShowTab(*static_cast<const uint32_t*>(in));
    }

    // Replaces the page with the tab's own, rebuilding it even if that tab is already shown;
    // callers that want to avoid this compare m_activeTab first. An id out of range leaves the
    // current page in place.
    void ShowTab(uint32_t tab) {
        ASSERTMSG(tab < DELVANE_DIALOG_TABS, "tab < DELVANE_DIALOG_TABS");
        if (tab >= DELVANE_DIALOG_TABS)
            return;
        // The old page goes first because the new one takes the same child code.
        FrameDestroyIfValid(FrameGetChild(m_frameId, DELVANE_DIALOG_CHILD_PAGE));
        // Updated before the dialog value is written below, so that a change notice for that write
        // finds the tab already active in DialogValueChanged and stops there.
        m_activeTab = tab;
        const TabInfo& info = TABS[tab];
        ASSERTMSG(info.tabId == m_activeTab, "tabInfo.tabId == m_activeTab");
        FrameCreate(m_frameId, PAGE_STYLES, DELVANE_DIALOG_CHILD_PAGE, info.proc, nullptr);
        const uint32_t dialog = FrameGetParent(m_frameId);
        if (dialog && FrameHasClass(dialog, CtlDialogProc))
            CtlDialogSetContentMargins(dialog, Rect2f{0, 0, 0, 0});
        FrameInvalidateArrange(m_frameId);
        if (m_built && Ui::DialogManagerGet()->GetDialogValue(DELVANE_DIALOG_VALUE_TAB) != static_cast<int32_t>(tab))
            Ui::DialogManagerGet()->SetDialogValue(DELVANE_DIALOG_VALUE_TAB, static_cast<int32_t>(tab));
    }

    uint32_t m_activeTab = DELVANE_DIALOG_TABS;

private:
    void DialogValueChanged(uint32_t valueId, int32_t value) override {
        // Negative values are refused before the casts to unsigned. The tab already shown is
        // ignored too, which ends the round trip between this method and ShowTab.
        if (valueId != DELVANE_DIALOG_VALUE_TAB || value < 0 || static_cast<uint32_t>(value) == m_activeTab ||
            static_cast<uint32_t>(value) >= DELVANE_DIALOG_TABS)
            return;
        const uint32_t dialog = FrameGetParent(m_frameId);
        if (dialog && FrameHasClass(dialog, CtlDialogProc))
            CtlDialogSelectTab(dialog, static_cast<uint32_t>(value));
        // As in OnCreate, the selection may have switched the page already; ShowTab runs only if
        // it has not.
        if (m_activeTab != static_cast<uint32_t>(value))
            ShowTab(static_cast<uint32_t>(value));
    }

    bool m_built = false;
};

// ---- the leaderboard tab ----

enum LeaderboardChild : uint32_t { BOARD_SEASON = 0, BOARD_POINTS = 1 };

class CLeaderboardTab final : public CCtlController, private AccountClient::IAccountFeatureNotify {
public:
    void OnCreate(void*) override {
        AccountCliRegisterFeatureNotify(this);
        CreateText(m_frameId, 0x30, BOARD_SEASON, 4, 0);
        CreateText(m_frameId, 0x30, BOARD_POINTS, 0, 0);
        Refresh();
        FrameSetMouseInput(m_frameId, MOUSE_INPUT);
    }
    void OnDestroy() override {
        AccountCliUnregisterFeatureNotify(this);
    }
    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->BeginColumn(COLUMN);
        layout->AddFrame(BOARD_SEASON, CHILD);
        layout->AddFrame(BOARD_POINTS, CHILD);
        layout->End();
    }
    // The season's ladder: its name and the player's points in it.
    void Refresh() {
        const DelvaneSources& sources = DelvaneGetSources();
        const char16_t* name = sources.seasonName ? sources.seasonName() : nullptr;
        // The season's name appears only while DelvaneSeasonActive holds, even if the hook
        // supplies one. An active season without a name reads "Delvane season".
        UiSetLiteralText(FrameGetChild(m_frameId, BOARD_SEASON),
                   DelvaneSeasonActive() ? (name ? name : u"Delvane season") : u"No Delvane season is running.");
        char16_t points[64];
        StrPrintf(points, 64, u"Your points: %u", sources.seasonPoints ? sources.seasonPoints() : 0u);
        UiSetLiteralText(FrameGetChild(m_frameId, BOARD_POINTS), points);
    }

private:
    // Flag 54 set closes the tab (the dialog then shows none until the
    // player picks the scale list).
    void OnConfigFlagsChanged() override {
        // Acts only when the flag is set; clearing it does not bring the tab back, since tabs are
        // added only in the dialog's OnCreate. OnFeaturesChanged runs the same test.
        if (DelvaneAccountFlag54())
            FrameClose(m_frameId);
    }
    void OnFeaturesChanged() override { OnConfigFlagsChanged(); }
};

}  // namespace DelvaneDialogFile
using namespace DelvaneDialogFile;

void DelvaneHudButtonProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CHudButton>::Proc(hdr, in, out); }
void DelvaneHudStatusProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CHudStatus>::Proc(hdr, in, out); }
// This procedure is also the page's class identity: DelvaneDialogActiveTab compares against it, so
// the dialog page must be created with this very function.
void DelvaneDialogProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CDelvaneDialog>::Proc(hdr, in, out); }
void DelvaneLeaderboardTabProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CLeaderboardTab>::Proc(hdr, in, out);
}

uint32_t DelvaneDialogActiveTab(uint32_t page) {
    // The class check is what makes the cast below valid, as the instance pointer carries no type.
    // A frame of 0 or of another class gives DELVANE_DIALOG_TABS, the same answer as a page that
    // has shown no tab yet.
    if (!page || !FrameHasClass(page, DelvaneDialogProc))
        return DELVANE_DIALOG_TABS;
    return static_cast<CDelvaneDialog*>(FrameGetInstance(page))->m_activeTab;
}

}  // namespace Ui::Delvanes
