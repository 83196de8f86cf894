// The support dialog, its help page and its bug report form.

#include "Vara/Ui/Widgets/Dialog/DlgSupport.h"

#include <algorithm>
#include <iterator>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Language.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Param/Param.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogTabs.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Controls/CtlGameDropList.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Services/Screenshot/Screenshot.h"
#include "Vara/Ui/Widgets/PopupNotice/PopupNotice.h"
#include "Vara/View/ViewContext.h"
#include "Vara/View/ViewTypes.h"
#include "Vara/World/Qa/QaCliContext.h"

// Runs a support dialog with two pages: help texts whose buttons open web addresses, and a bug
// report form sent with a screenshot. CSupport creates both pages hidden, gives each a tab and
// shows one at a time through SelectPage. Showing the form starts a capture whose bytes come back
// to Captured; SubmitReport then passes texts and picture to the quality-assurance client.
// OnBugReportEnded raises a notice, and closing it after a sent report opens the forum thread and
// rebuilds the form. The free helpers ask s_hooks first and fall back to the real services.
const char16_t* const DLG_SUPPORT_FORUM_THREAD =
    u"https://forum.vorlane.net/forum.php?mod=viewthread&tid=13316&extra=page%3D1";

namespace DlgSupportFile {

// ---- the category tree ----

constexpr DlgSupportSubCategory PVE[] = {
    {u"Dynamic Events & Renown Hearts", 191024}, {u"Terrain", 191203}, {u"Portals & Zone Transitions", 191180},
    {u"Resource Node", 191143}, {u"Skill Challenge", 573068}, {u"Vista", 191167}, {u"Point of Interest", 191169},
    {u"Waypoint", 191178}, {u"Story Journal", 539503}, {u"Cinematics", 557835},
};
// In these tables the literal name goes into the report's subject, whatever the game language,
// while the number is the text id shown in the drop list.
constexpr DlgSupportSubCategory INTERFACE[] = {
    {u"Map/Minimap", 191807}, {u"Hero Panel", 431210}, {u"Inventory", 191819}, {u"Guild", 191829},
    {u"PvP Scoreboard", 430558}, {u"Contacts/Friends", 441197}, {u"Art/Visual", 191885}, {u"Party", 435958},
    {u"Chats", 491077}, {u"Mail", 476183}, {u"WvW Panel", 396069}, {u"sPvP Panel", 518580},
    {u"Text and Translation", 370286},
};
constexpr DlgSupportSubCategory INVENTORY[] = {
    {u"Player Inventory", 541810}, {u"Bank", 480171}, {u"Currency", 522951}, {u"Wardrobe Storage", 415380},
};
constexpr DlgSupportSubCategory PLAYER[] = {
    {u"Character Creation", 428363}, {u"Weapons and Abilities", 412830}, {u"Clipping/Art/Visual", 538749},
    {u"Animations", 474664}, {u"Crafting", 403939},
};
constexpr DlgSupportSubCategory NPCS[] = {
    {u"Creatures/Combat NPCs", 503440}, {u"World Bosses", 368996}, {u"Merchants and Vendors", 545557},
    {u"Event NPCs", 512497},
};
constexpr DlgSupportSubCategory AUDIO[] = {
    {u"Ambient", 539488}, {u"Cinematic", 421239}, {u"Voiceover", 436735}, {u"Sound Effects", 515527},
    {u"Music", 395539},
};
constexpr DlgSupportSubCategory COMPETITIVE[] = {
    {u"sPvP Maps", 530419}, {u"sPvP Build Template", 436853}, {u"sPvp Reward Tracks", 491252},
    {u"WvW Central Map", 462613}, {u"WvW Borderlands", 416448}, {u"WvW Ability Systems", 481434},
};
constexpr DlgSupportSubCategory TRADING[] = {
    {u"Trading Post", 422486}, {u"Gem Store", 461635}, {u"Currency Exchange", 371628}, {u"Pick-Up Tab", 489985},
    {u"MTX Items", 528223}, {u"Other", 395673},
};
// Some names here also occur under other categories, such as Crafting under Player and Music under
// Audio. The subject carries both levels, which keeps such reports apart.
constexpr DlgSupportSubCategory BETA[] = {
    {u"Profession: Reckoner", 371104}, {u"Skills, Traits, and Specialization", 473382}, {u"UI", 425792},
    {u"Merchants and Vendors", 461200}, {u"Creatures/Combat NPCs", 530355}, {u"Crafting", 465044},
    {u"Text and Translation", 379113}, {u"Expansion Regions", 425090}, {u"Masteries", 442568}, {u"Music", 546143},
};

// Takes the row count from the array itself, so subCount follows when a subcategory is added or
// removed.
template <size_t N>
constexpr DlgSupportCategory Top(const char16_t* name, uint32_t label, uint32_t second,
                                 const DlgSupportSubCategory (&subs)[N]) {
    return DlgSupportCategory{name, label, second, subs, static_cast<uint32_t>(N)};
}
// The order matters: the category list uses the row index plus one as its entry value, and
// FillSubCategories and SubmitReport subtract one to get back to the row.
constexpr DlgSupportCategory TREE[DLG_SUPPORT_CATEGORIES] = {
    Top(u"PvE", 191017, 192544, PVE),
    Top(u"User Interface", 191806, 192671, INTERFACE),
    Top(u"Inventory", 484037, 537426, INVENTORY),
    Top(u"Player", 461971, 539897, PLAYER),
    Top(u"NPCs", 191685, 192541, NPCS),
    Top(u"Audio", 426447, 495667, AUDIO),
    Top(u"Competitive", 406437, 437306, COMPETITIVE),
    Top(u"Trading Company", 439129, 464560, TRADING),
    Top(u"Beta", 477602, 544079, BETA),
};

// Indexed by the account's user type, so the order must not change. Type 2 gives RetailUser; 8 is
// past the end and DlgSupportUserTypeName answers an empty string.
constexpr const char16_t* USER_TYPES[] = {u"None",          u"TolmUser",    u"RetailUser",       u"PressDemo",
                                          u"PublisherUser", u"AlphaTester", u"PublisherService", u"OmegaTester"};

// ---- settings ----

constexpr uint32_t PAGE_TITLES[DLG_SUPPORT_PAGES] = {35010, 35018};
// Indexed by page like PAGE_TITLES and PAGE_PROCS; the three must keep the same order.
constexpr uint32_t TAB_ICONS[DLG_SUPPORT_PAGES] = {197303, 197316};
constexpr uint32_t TITLE_ICON = 145, CORNER_ICON = 25, BACKGROUND_BASE = 3, MASK = 2, MASK2 = 3;
// The dialog's content and both pages report this same size, so changing tabs asks for no new
// size.
constexpr float PAGE_MARGIN = 15, WIDTH = 430, HEIGHT = 450;
constexpr uint32_t BUTTON_MOUSE_INPUT = 0x11F, STYLES = 0x30;
constexpr uint32_t HEADING_FONT = 11, STATUS_FONT = 3, NOTE_FONT = 15, DRAW_WRAP = 64;
constexpr uint32_t URL_HELP = 6, URL_ACCOUNT = 18;
// The notification id on which the form treats a drop list's choice as changed.
constexpr uint32_t LIST_CHOSEN = 3;
// At the native width of 430 the fields span 15 to 415. The two check boxes then take 15 to 195
// and 235 to 415, leaving 40 between them.
constexpr float FIXED_CHECK_WIDTH = 180, GAP = 15;

// The text ids of one help section. Section i owns three child codes: 3i for the heading, 3i + 1
// for the body and 3i + 2 for the button.
struct HelpSection {
    uint32_t heading, body, button, tooltip;
};
// The row order is fixed by the code below: row 1 is handled as the forum section, and the click
// handler ties button codes 2, 5 and 8 to their addresses.
constexpr HelpSection HELP[DLG_SUPPORT_HELP_SECTIONS] = {
    {117573, 117575, 117654, 16416},
    {117598, 274850, 117655, 16572},
    {117634, 117636, 117658, 16573},
};

// A null member means the real service is used, so the zeroed default hooks nothing.
DlgSupportHooks s_hooks = {};

// Without a view context the answer is no, which also keeps the report tab disabled.
bool InGameplay() {
    if (s_hooks.inGameplay)
        return s_hooks.inGameplay();
    const View::CContext* view = ViewContextGet();
    return view && view->GetView() == View::VIEW_GAMEPLAY;
}
// The conditional binds last, so a hook's answer stands alone; the gameplay and flag tests apply
// only when there is no hook.
bool ReportAllowed() {
    return s_hooks.reportAllowed ? s_hooks.reportAllowed() : InGameplay() && !ParamGetFlag(PARAM_FLAG_YOTD);
}
bool OpenUrlById(unsigned id) { return s_hooks.openUrlById ? s_hooks.openUrlById(id) : Ui::UiOpenUrlById(id); }
bool OpenUrl(const char16_t* url) { return s_hooks.openUrl ? s_hooks.openUrl(url) : Ui::UiOpenUrl(url); }
// An unknown language becomes an empty string rather than null, because the result goes to Printf,
// which measures each argument with StrLen.
const char16_t* LanguageCode() {
    if (s_hooks.languageCode)
        return s_hooks.languageCode();
    const char16_t* code = LanguageGetCode(static_cast<int>(TextGetLanguage()));
    return code ? code : u"";
}
uint32_t UserType() { return s_hooks.userType ? s_hooks.userType() : NetVaraClientAccountGetUserType(); }

// False when the report has nowhere to go.
bool Submit(const QaClient::BugReportTexts& texts, const TArray<uint8_t>& screenshot,
            QaClient::IBugReportNotify* notify) {
    // A hook has no way to refuse a report, so handing it over counts as success.
    if (s_hooks.submit) {
        s_hooks.submit(texts, screenshot, notify);
        return true;
    }
    QaClient::CContext* qa = QaClientContext();
    if (!qa) {
        LogPrintfA(LOG_ERROR, "support: no quality-assurance context for the report");
        return false;
    }
    // The client is given the caller's notify object by pointer, which is why the form calls
    // Forget before it goes away.
    qa->SubmitBugReport(texts, screenshot.Data(), screenshot.Count(), notify);
    return true;
}

// Withdraws the notify object from the client. With a submit hook set the client is left alone,
// since Submit hands reports to the hook instead.
void Forget(QaClient::IBugReportNotify* notify) {
    if (!s_hooks.submit)
        if (QaClient::CContext* qa = QaClientContext())
            qa->ForgetBugReportNotify(notify);
}

// Carries the caller's callback and its argument across a capture. The lambda given to the
// screenshot service captures nothing, so it has to find them in s_relay.
struct CaptureRelay {
    void (*done)(TArray<uint8_t>*, void*);
    void* user;
};
CaptureRelay s_relay = {};
// Starts a capture and answers false if it could not. There is a single relay slot, so a capture
// already running must be refused before the slot is written.
bool Capture(void (*done)(TArray<uint8_t>*, void*), void* user) {
    if (s_hooks.capture)
        return s_hooks.capture(done, user);
    if (Ui::ScreenshotIsCapturing())
        return false;
    // Stored before the service is called, so that the relay is in place even if the callback runs
    // inside that call.
    s_relay = {done, user};
    return Ui::ScreenshotTakeWithCallback(
        0,
        [](TArray<uint8_t>* bytes, void*) {
            // The slot is emptied before the callback runs, so a capture started from within it
            // can store its own relay without losing it afterwards.
            const CaptureRelay relay = std::exchange(s_relay, CaptureRelay{});
            if (relay.done)
                relay.done(bytes, relay.user);
        },
        nullptr);
}

// Does nothing for frame 0, so a child lookup can be passed in directly.
void SetText(uint32_t frame, uint32_t textId) {
    if (!frame)
        return;
    TArray<char16_t> coded;
    TextSetBufferStr(&coded, textId);
    CtlTextSetCodedText(frame, coded.Data());
}
// Creates a wrapped label that takes no mouse input. Text id 0 leaves it empty to be filled later,
// as the screenshot status is, and a negative font keeps the control's own.
uint32_t Text(uint32_t parent, uint32_t code, uint32_t textId, int32_t font = -1) {
    const uint32_t frame = FrameCreate(parent, STYLES, code, CtlDialogTextProc, nullptr);
    if (!frame)
        return 0;
    FrameSetMouseInput(frame, 0);
    CtlTextSetDrawFlags(frame, DRAW_WRAP);
    if (font >= 0)
        CtlTextSetFont(frame, font);
    if (textId)
        SetText(frame, textId);
    return frame;
}
uint32_t Button(uint32_t parent, uint32_t code, uint32_t styles, uint32_t textId) {
    TArray<char16_t> label;
    TextSetBufferStr(&label, textId);
    const uint32_t button = FrameCreate(parent, styles, code, CtlBtnNormalProc, label.Data());
    if (button)
        FrameSetMouseInput(button, BUTTON_MOUSE_INPUT);
    return button;
}
// Text id 0 removes the tooltip, which Validate relies on once the form is complete.
void SetToolTip(uint32_t button, uint32_t textId) {
    if (!button)
        return;
    if (!textId) {
        CtlBtnNormalSetToolTipText(button, nullptr);
        return;
    }
    TArray<char16_t> coded;
    TextSetBufferStr(&coded, textId);
    CtlBtnNormalSetToolTipText(button, coded.Data());
}
// A missing frame measures as zero, so layouts close up around it and need no separate case.
Coord2f Measure(uint32_t frame, float w, float h) { return frame ? FrameMeasure(frame, Coord2f{w, h}) : Coord2f{0, 0}; }
// Places a child at the top-left of the free band whose top is top
// (coordinates grow upwards), and answers its height.
float PlaceTop(uint32_t frame, float left, float top, float width, bool fill) {
    if (!frame)
        return 0;
    const Coord2f size = Measure(frame, width, top);
    // Coordinates grow upwards, so the position is the lower edge: with top 435 and a height of 20
    // the child sits at y 415. Without fill it keeps its own width, capped at the given one.
    FrameSetPosSize(frame, Coord2f{left, top - size.y}, Coord2f{fill ? width : std::min(size.x, width), size.y});
    return size.y;
}

// ---- the help page ----

class CHelpPage final : public CCtlController {
public:
    void OnCreate(void*) override {
        // Read once when the page is made; the forum button is not updated if the view changes
        // later.
        const bool play = InGameplay();
        for (uint32_t i = 0; i < DLG_SUPPORT_HELP_SECTIONS; ++i) {
            Text(m_frameId, 3 * i, HELP[i].heading, HEADING_FONT);
            Text(m_frameId, 3 * i + 1, HELP[i].body);
            const uint32_t button = Button(m_frameId, 3 * i + 2, STYLES, HELP[i].button);
            const bool forum = i == 1;
            // Outside gameplay the forum button is disabled, and its tooltip gives the reason
            // instead of the usual hint.
            SetToolTip(button, forum && !play ? DLG_SUPPORT_TEXT_OUTSIDE_PLAY : HELP[i].tooltip);
            if (forum && !play)
                FrameEnable(button, false);
        }
    }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{WIDTH, HEIGHT}; }
    void OnArrange(FrameArrangeRecord* record) override {
        const float left = 18, width = std::max(record->width - 36, 0.0f);
        float top = record->height - 15;
        for (uint32_t i = 0; i < DLG_SUPPORT_HELP_SECTIONS; ++i) {
            // The constant after each call is the gap below that child. A heading 20 high at top
            // 435 leaves 435 - 20 - 10 = 405 as the top of the body.
            top -= PlaceTop(FrameGetChild(m_frameId, 3 * i), left, top, width, false) + 10;
            top -= PlaceTop(FrameGetChild(m_frameId, 3 * i + 1), left, top, width, true) + 8;
            // The button starts 5 left of the texts, and 35 separates it from the next section.
            top -= PlaceTop(FrameGetChild(m_frameId, 3 * i + 2), std::max(left - 5, 0.0f), top, width, false) + 35;
        }
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        auto* record = static_cast<FrameNotifyRecord*>(in);
        if (record->notifyId != CTL_BTN_NOTIFY_CLICKED)
            return;
        bool opened = true;
        // These are the button codes 3i + 2 of the three sections. A click from another child
        // returns without being marked as handled.
        switch (record->childCode) {
        case 2: opened = OpenUrlById(URL_HELP); break;
        case 5: opened = OpenUrl(DLG_SUPPORT_FORUM_THREAD); break;
        case 8: opened = OpenUrlById(URL_ACCOUNT); break;
        default: return;
        }
        // The click counts as handled even when the address does not open; that failure is only
        // logged.
        record->handled = 1;
        // Dividing by three turns the button code back into its section: 5 / 3 is 1, the forum.
        if (!opened)
            LogPrintfA(LOG_ERROR, "support: the help page's address %u did not open", record->childCode / 3);
    }
};
void HelpPageProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CHelpPage>::Proc(hdr, in, out); }

// ---- the report form ----

class CReportForm final : public CCtlController, private QaClient::IBugReportNotify {
public:
    // Repeats the teardown of OnDestroy, so that neither s_capturer nor the client keeps a pointer
    // to a form that no longer exists. After OnDestroy there is no capture left for Detach to
    // undo.
    ~CReportForm() override {
        Detach();
        Forget(this);
    }
    // The page is made hidden: its first showing takes the first picture.
    void OnCreate(void*) override { Build(false); }
    void OnDestroy() override {
        // Set first, because the notice is a child of this frame: its own end must not start a
        // rebuild now, and a late result from the client must be ignored.
        m_destroying = true;
        Detach();
        Forget(this);
    }

    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{WIDTH, HEIGHT}; }
    // Works from both ends. The button row and the note stack up from the bottom, the other fields
    // stack down from the top, and the description takes what remains between.
    void OnArrange(FrameArrangeRecord* record) override {
        const float left = GAP, right = std::max(record->width - GAP, left), width = right - left;
        float top = record->height - 5, bottom = 0;
        // The bottom row: the screenshot button and its status at the left,
        // Submit at the right.
        const uint32_t shot = Child(DLG_SUPPORT_FORM_SCREENSHOT), submit = Child(DLG_SUPPORT_FORM_SUBMIT);
        const Coord2f shotSize = Measure(shot, width, top), submitSize = Measure(submit, width, top);
        if (shot)
            FrameSetPosSize(shot, Coord2f{left, bottom}, shotSize);
        if (submit)
            FrameSetPosSize(submit, Coord2f{right - submitSize.x, bottom}, submitSize);
        if (const uint32_t status = Child(DLG_SUPPORT_FORM_STATUS)) {
            // The status gets the space between the two buttons, less 2 on either side, and never
            // a negative width.
            const float room = std::max(width - shotSize.x - submitSize.x - 4, 0.0f);
            const Coord2f size = Measure(status, room, shotSize.y);
            FrameSetPosSize(status, Coord2f{left + shotSize.x + 2, bottom + 2}, Coord2f{room, size.y});
        }
        // The taller of the two buttons sets where the note begins.
        bottom += std::max(shotSize.y, submitSize.y) + 6;
        if (const uint32_t note = Child(DLG_SUPPORT_FORM_NOTE)) {
            const Coord2f size = Measure(note, width, top);
            FrameSetPosSize(note, Coord2f{left, bottom}, Coord2f{width, size.y});
            bottom += size.y;
        }
        top -= PlaceTop(Child(DLG_SUPPORT_FORM_CATEGORY), left, top, width, true) + GAP;
        top -= PlaceTop(Child(DLG_SUPPORT_FORM_SUBCATEGORY), left, top, width, true) + GAP;
        const float blocking = PlaceTop(Child(DLG_SUPPORT_FORM_BLOCKING), left, top, FIXED_CHECK_WIDTH, true);
        const float exploit =
            PlaceTop(Child(DLG_SUPPORT_FORM_EXPLOIT), right - FIXED_CHECK_WIDTH, top, FIXED_CHECK_WIDTH, true);
        top -= std::max(blocking, exploit) + GAP;
        top -= PlaceTop(Child(DLG_SUPPORT_FORM_SUMMARY), left, top, width, true) + GAP;
        if (const uint32_t description = Child(DLG_SUPPORT_FORM_DESCRIPTION)) {
            // With top at 250 and bottom at 60 the description is 250 - 60 - 15 = 175 high and
            // starts at 75, one gap above the note. When there is no room it shrinks to zero.
            const float height = std::max(top - bottom - GAP, 0.0f);
            FrameSetPosSize(description, Coord2f{left, top - height}, Coord2f{width, height});
        }
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_SHOW) {
            // A form that already holds a picture keeps it when its tab is shown again; one whose
            // capture failed tries once more. Nothing is captured while a report is on its way.
            if (FrameIsShown(m_frameId) && !m_screenshot.Count() && !m_submitted)
                StartCapture();
            return;
        }
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        auto* record = static_cast<FrameNotifyRecord*>(in);
        switch (record->childCode) {
        case DLG_SUPPORT_FORM_CATEGORY:
            if (record->notifyId == LIST_CHOSEN) {
                // The refill must come before Validate. It puts the subcategory back to its
                // placeholder, so Submit stays disabled until a new one is chosen.
                FillSubCategories();
                Validate();
            }
            break;
        case DLG_SUPPORT_FORM_SUBCATEGORY:
            if (record->notifyId == LIST_CHOSEN)
                Validate();
            break;
        case DLG_SUPPORT_FORM_SUMMARY:
        case DLG_SUPPORT_FORM_DESCRIPTION:
            if (record->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
                Validate();
            } else if (record->notifyId == CTL_EDIT_NOTIFY_TAB) {
                // Tab moves the focus back and forth between the summary and the description,
                // skipping the other controls.
                record->handled = 1;
                FrameSetFocus(Child(record->childCode == DLG_SUPPORT_FORM_SUMMARY ? DLG_SUPPORT_FORM_DESCRIPTION
                                                                                   : DLG_SUPPORT_FORM_SUMMARY));
            }
            break;
        case DLG_SUPPORT_FORM_SUBMIT:
            if (record->notifyId == CTL_BTN_NOTIFY_CLICKED) {
                record->handled = 1;
                SubmitReport();
            }
            break;
        case DLG_SUPPORT_FORM_SCREENSHOT:
            if (record->notifyId == CTL_BTN_NOTIFY_CLICKED) {
                record->handled = 1;
                StartCapture();
            }
            break;
        case DLG_SUPPORT_FORM_NOTICE:
            // After a report that went: the forum, and a fresh form. One
            // that did not go leaves the form to be sent again.
            if (record->notifyId == FRAME_NOTIFY_DESTROYING && !m_destroying && m_sent) {
                // Cleared before the rebuild, so that one sent report leads to one fresh form.
                m_sent = false;
                (void)OpenUrl(DLG_SUPPORT_FORUM_THREAD);
                Build();
            }
            break;
        default: break;
        }
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    // Throws away the form's controls and state and makes them anew, for the first creation as
    // well as after a sent report. OnCreate passes false because the page is still hidden then.
    void Build(bool capture = true) {
        // Comes first, so that a capture still running for the old form is dropped by Captured and
        // cannot put its picture into the new one.
        Detach();
        m_submitted = false;
        m_screenshot.Clear();
        m_hadScreenshot = false;
        // The notice is not in this list: a rebuild runs from the notice's own destroying message.
        // On the first build no children exist and nothing is destroyed.
        for (const uint32_t code : {DLG_SUPPORT_FORM_DESCRIPTION, DLG_SUPPORT_FORM_CATEGORY, DLG_SUPPORT_FORM_SUBCATEGORY,
                                    DLG_SUPPORT_FORM_SUMMARY, DLG_SUPPORT_FORM_SUBMIT, DLG_SUPPORT_FORM_SCREENSHOT,
                                    DLG_SUPPORT_FORM_STATUS, DLG_SUPPORT_FORM_NOTE, DLG_SUPPORT_FORM_BLOCKING,
                                    DLG_SUPPORT_FORM_EXPLOIT})
            FrameDestroyIfValid(Child(code));
        // The edit boxes are handed bare pointers into these buffers. They are therefore members,
        // and they are cleared only after the old boxes are gone.
        m_summaryHint.Clear(), m_descriptionHint.Clear();
        TextSetBufferStr(&m_summaryHint, 192376);
        TextSetBufferStr(&m_descriptionHint, 192384);
        Edit(DLG_SUPPORT_FORM_SUMMARY, 0x2010, DLG_SUPPORT_SUMMARY_CHARS, m_summaryHint);
        if (const uint32_t list = FrameCreate(m_frameId, STYLES, DLG_SUPPORT_FORM_CATEGORY, CtlDropListStdProc, nullptr)) {
            // Value 0 is the placeholder and real categories start at 1, so a value above 0 means
            // that something was chosen.
            AddEntry(list, 0, DLG_SUPPORT_TEXT_NO_CATEGORY);
            for (uint32_t k = 0; k < DLG_SUPPORT_CATEGORIES; ++k)
                AddEntry(list, static_cast<int32_t>(k + 1), TREE[k].label);
            CtlDropListSetSelection(list, 0);
        }
        FrameCreate(m_frameId, STYLES, DLG_SUPPORT_FORM_SUBCATEGORY, CtlDropListStdProc, nullptr);
        Button(m_frameId, DLG_SUPPORT_FORM_BLOCKING, 0x810, 192503);
        Button(m_frameId, DLG_SUPPORT_FORM_EXPLOIT, 0x810, 192504);
        Edit(DLG_SUPPORT_FORM_DESCRIPTION, 0xE010, DLG_SUPPORT_DESCRIPTION_CHARS, m_descriptionHint);
        Button(m_frameId, DLG_SUPPORT_FORM_SUBMIT, STYLES, 192371);
        SetToolTip(Button(m_frameId, DLG_SUPPORT_FORM_SCREENSHOT, STYLES, 192343), 192238);
        Text(m_frameId, DLG_SUPPORT_FORM_STATUS, 0, STATUS_FONT);
        Text(m_frameId, DLG_SUPPORT_FORM_NOTE, 192102, NOTE_FONT);
        // Needs both lists to exist, as it reads the category and fills the subcategories.
        // Validate follows because it reads every required field and sets the Submit button.
        FillSubCategories();
        Validate();
        FrameInvalidateArrange(m_frameId);
        // If the form is hidden during a rebuild, no capture starts here; the next show message
        // starts it.
        if (capture && FrameIsShown(m_frameId))
            StartCapture();
    }
    void Edit(uint32_t code, uint32_t styles, uint32_t chars, const TArray<char16_t>& hint) {
        if (const uint32_t edit = FrameCreate(m_frameId, styles, code, CtlEditBoxProc, nullptr)) {
            CtlEditSendValue(edit, CTL_EDIT_MSG_SET_HINT, reinterpret_cast<uintptr_t>(hint.Data()));
            CtlEditSendValue(edit, CTL_EDIT_MSG_SET_MAX_CHARS, chars);
        }
    }
    static void AddEntry(uint32_t list, int32_t value, uint32_t textId) {
        TArray<char16_t> label;
        TextSetBufferStr(&label, textId);
        CtlDropListAddText(list, value, TextCoded{label.Data()});
    }
    // Answers 0 for a missing list, for no selection and for the placeholder alike, so callers
    // need only test for a value above 0.
    int32_t Chosen(uint32_t code) const {
        const uint32_t list = Child(code);
        int32_t value = 0;
        return list && CtlDropListGetSelection(list, &value) ? value : 0;
    }
    void FillSubCategories() {
        const uint32_t list = Child(DLG_SUPPORT_FORM_SUBCATEGORY);
        if (!list)
            return;
        CtlDropListClear(list);
        AddEntry(list, 0, DLG_SUPPORT_TEXT_NO_SUBCATEGORY);
        // Entry values are one above the table index: category 3 reads TREE[2], Inventory, and
        // adds its four subcategories after the placeholder.
        if (const int32_t k = Chosen(DLG_SUPPORT_FORM_CATEGORY); k > 0) {
            const uint32_t index = static_cast<uint32_t>(k - 1);
            ASSERTMSG(index < DLG_SUPPORT_CATEGORIES, "index < m_count");
            if (index < DLG_SUPPORT_CATEGORIES)
                for (uint32_t s = 0; s < TREE[index].subCount; ++s)
                    AddEntry(list, static_cast<int32_t>(s + 1), TREE[index].subs[s].label);
        }
        // Back to the placeholder, since an old subcategory value would point at a different entry
        // under the new category.
        CtlDropListSetSelection(list, 0);
    }
    uint32_t TextLength(uint32_t code) const {
        const uint32_t box = Child(code);
        return box ? CtlEditGetTextLength(box) : 0;
    }
    void Validate() {
        const uint32_t submit = Child(DLG_SUPPORT_FORM_SUBMIT);
        // While a report is on its way the button must stay disabled, whatever the fields hold.
        if (!submit || m_submitted)
            return;
        // The check boxes and the screenshot are optional and do not count towards a complete
        // form.
        const bool complete = TextLength(DLG_SUPPORT_FORM_SUMMARY) && TextLength(DLG_SUPPORT_FORM_DESCRIPTION) &&
                              Chosen(DLG_SUPPORT_FORM_CATEGORY) > 0 && Chosen(DLG_SUPPORT_FORM_SUBCATEGORY) > 0;
        FrameEnable(submit, complete);
        SetToolTip(submit, complete ? 0 : DLG_SUPPORT_TEXT_INCOMPLETE);
    }

    // ---- the screenshot ----
    void StartCapture() {
        if (m_capturing)
            return;
        // Two levels up: the form's parent is the support content, and the parent of that is the
        // dialog window.
        const uint32_t dialog = FrameGetParent(FrameGetParent(m_frameId));
        // Both are set before Capture is called, because the callback may run inside that call and
        // Captured answers only the form named in s_capturer.
        m_capturing = true;
        s_capturer = this;
        if (!Capture(&CReportForm::Captured, this)) {
            m_capturing = false;
            s_capturer = nullptr;
            return;
        }
        // The dialog stays out of the picture (unless the bytes came at once).
        if (m_capturing && dialog)
            FrameShow(m_dialog = dialog, false);
    }
    // Gives up a running capture and brings the dialog back. The capture itself goes on, but
    // Captured then finds no form waiting and drops the bytes.
    void Detach() {
        // Another form may be the one waiting, so only this form's own claim is cleared.
        if (s_capturer == this)
            s_capturer = nullptr;
        if (m_dialog && FrameIsValid(m_dialog))
            FrameShow(m_dialog, true);
        m_dialog = 0;
        m_capturing = false;
    }
    static void Captured(TArray<uint8_t>* bytes, void* user) {
        auto* form = static_cast<CReportForm*>(user);
        ASSERTMSG(bytes, "screenshotBytes");
        // The form may have gone (or been rebuilt) while the capture ran:
        // only the form still waiting is answered.
        if (!form || s_capturer != form)
            return;
        form->m_capturing = false;
        s_capturer = nullptr;
        if (form->m_dialog && FrameIsValid(form->m_dialog))
            FrameShow(form->m_dialog, true);
        form->m_dialog = 0;
        uint32_t status = DLG_SUPPORT_TEXT_SCREENSHOT_NONE;
        if (bytes && bytes->Count()) {
            // m_hadScreenshot remembers an earlier picture even if a later capture failed and
            // emptied the bytes, so the next good one still reads as taken again.
            status = form->m_screenshot.Count() || form->m_hadScreenshot ? DLG_SUPPORT_TEXT_SCREENSHOT_AGAIN
                                                                         : DLG_SUPPORT_TEXT_SCREENSHOT_TAKEN;
            form->m_screenshot = *bytes;
            form->m_hadScreenshot = true;
        } else {
            // A failed retake also drops the previous picture. The report would then go without
            // one, which matches the status text.
            form->m_screenshot.Clear();
        }
        SetText(form->Child(DLG_SUPPORT_FORM_STATUS), status);
    }

    // ---- the submission ----
    TArray<char16_t> EditText(uint32_t code) const {
        TArray<char16_t> text;
        if (const uint32_t box = Child(code))
            CtlEditGetTextArray(box, &text);
        // Makes sure the text ends in a zero. A missing or empty box gives an array holding just
        // the terminator, so Data() can be used as a string.
        if (!text.Count() || text[text.Count() - 1] != 0)
            text.Add(0);
        return text;
    }
    void SubmitReport() {
        if (m_submitted)
            return;
        const int32_t type = Chosen(DLG_SUPPORT_FORM_CATEGORY), sub = Chosen(DLG_SUPPORT_FORM_SUBCATEGORY);
        ASSERTMSG(type > 0, "typeSelectionIndex");
        ASSERTMSG(sub > 0, "subTypeSelectionIndex");
        // The tests run in this order because TREE[type - 1] may be read only once type is known
        // to lie between 1 and the category count.
        if (type <= 0 || sub <= 0 || static_cast<uint32_t>(type) > DLG_SUPPORT_CATEGORIES ||
            static_cast<uint32_t>(sub) > TREE[type - 1].subCount)
            return;
        const DlgSupportCategory& top = TREE[type - 1];
        const bool blocking = CtlBtnIsChecked(Child(DLG_SUPPORT_FORM_BLOCKING));
        const bool exploit = CtlBtnIsChecked(Child(DLG_SUPPORT_FORM_EXPLOIT));
        const TArray<char16_t> summary = EditText(DLG_SUPPORT_FORM_SUMMARY);
        const TArray<char16_t> description = EditText(DLG_SUPPORT_FORM_DESCRIPTION);
        TArray<char16_t> subject, billing;
        // With category 1, subcategory 2, language code en and only the blocking box checked, the
        // subject reads "[PvE:Terrain:en] [Blocking] " followed by the summary.
        Printf(&subject, u"[%s:%s:%s] %s%s%s", top.name, top.subs[sub - 1].name, LanguageCode(),
               blocking ? u"[Blocking] " : u"", exploit ? u"[Exploit] " : u"", summary.Data());
        Printf(&billing, u"Billing Info: %s", DlgSupportUserTypeName(UserType()));
        // A report with nowhere to go leaves the form as it was: the player
        // is not told it went.
        if (!Submit(QaClient::BugReportTexts{subject.Data(), description.Data(), u"", billing.Data()}, m_screenshot,
                    this))
            return;
        // Read-only while it is on its way; the notice follows its end.
        EnableEntries(false);
        // From here Validate and SubmitReport return at once, until a failed report clears the
        // flag or Build makes a new form.
        m_submitted = true;
    }
    // Turning the entries on enables Submit outright, so the caller has to run Validate afterwards
    // to match it to the fields.
    void EnableEntries(bool on) {
        for (const uint32_t code : {DLG_SUPPORT_FORM_SUMMARY, DLG_SUPPORT_FORM_DESCRIPTION, DLG_SUPPORT_FORM_CATEGORY,
                                    DLG_SUPPORT_FORM_SUBCATEGORY, DLG_SUPPORT_FORM_SUBMIT})
            if (const uint32_t child = Child(code))
                FrameEnable(child, on);
    }
    // The report went, or did not: thanks and a fresh form after the
    // notice, or "not sent" and the form as the player left it.
    void OnBugReportEnded(bool sent) override {
        // A result counts only while a report is outstanding, so a second one after a failure is
        // ignored.
        if (m_destroying || !m_submitted)
            return;
        // An earlier "not sent" goes first, without a fresh form.
        if (const uint32_t old = Child(DLG_SUPPORT_FORM_NOTICE))
            FrameDestroy(old);
        // Stored after the old notice is destroyed. That notice's destroying message tests m_sent,
        // and a true value would rebuild the form at once.
        m_sent = sent;
        if (!sent) {
            // Must be cleared before Validate, which otherwise returns early. After a sent report
            // it stays set until the rebuild, so the same report cannot go twice.
            m_submitted = false;
            EnableEntries(true);
            Validate();
        }
        TArray<char16_t> notice;
        TextSetBufferStr(&notice, sent ? DLG_SUPPORT_TEXT_SUBMITTED : DLG_SUPPORT_TEXT_NOT_SENT);
        // The notice is made a child of the form, so its closing reaches OnFrameMsg, where the
        // rebuild happens.
        if (const uint32_t popup = Ui::PopupNoticeCreate(m_frameId, DLG_SUPPORT_FORM_NOTICE, 1, notice.Data()))
            FrameShow(popup, true);
    }
    // Formats into an array sized from the lengths of the arguments and the format plus 64 spare.
    // "Billing Info: %s" with RetailUser reserves 64 + 10 + 16 = 90, then trims to 24 characters
    // and the terminator, a count of 25. The arguments must be strings and not null.
    template <class... A>
    static void Printf(TArray<char16_t>* out, const char16_t* format, A... args) {
        unsigned chars = 64;
        for (const char16_t* a : {args...})
            chars += StrLen(a);
        out->SetCount(chars + StrLen(format));
        StrPrintf(out->Data(), out->Count(), format, args...);
        out->SetCount(StrLen(out->Data()) + 1);
    }

    // The one form waiting for a picture, shared by all instances. Captured compares it with its
    // user pointer before touching the form, since that pointer may outlive the form.
    static inline CReportForm* s_capturer = nullptr;
    TArray<uint8_t> m_screenshot;
    TArray<char16_t> m_summaryHint, m_descriptionHint;
    // Set only while this form keeps the dialog hidden for a capture; 0 means there is nothing to
    // show again.
    uint32_t m_dialog = 0;
    // Whether any capture has succeeded since the last Build.
    bool m_hadScreenshot = false;
    bool m_capturing = false;
    bool m_submitted = false;
    // The result of the last report, read when its notice closes.
    bool m_sent = false;
    bool m_destroying = false;
};
void ReportFormProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CReportForm>::Proc(hdr, in, out); }

// Indexed by page number, which is also the child code of the page's frame.
constexpr FrameProc PAGE_PROCS[DLG_SUPPORT_PAGES] = {HelpPageProc, ReportFormProc};

// ---- the dialog ----

class CSupport final : public CCtlController {
public:
    void OnCreate(void*) override {
        // Paired with the release in OnDestroy; m_held keeps that release to a single call.
        Ui::DialogManagerGet()->HoldDialog(DLG_SUPPORT_DIALOG);
        m_held = true;
        const uint32_t dialog = FrameGetParent(m_frameId);
        if (dialog) {
            CtlDialogSetBackgroundBase(dialog, BACKGROUND_BASE);
            CtlDialogSetBackgroundMask(dialog, MASK);
            CtlDialogSetBackgroundMask2(dialog, MASK2);
            CtlDialogSetContentMargins(dialog, Rect2f{0, PAGE_MARGIN, 0, PAGE_MARGIN});
            TArray<char16_t> title;
            TextSetBufferStr(&title, DLG_SUPPORT_TEXT_TITLE);
            CtlDialogSetTitle(dialog, TextCoded{title.Data()}, TITLE_ICON);
            CtlDialogSetCornerIcon(dialog, CORNER_ICON);
        }
        // The pages stay hidden until SelectPage shows one, so making the form does not yet take a
        // picture.
        for (uint32_t page = 0; page < DLG_SUPPORT_PAGES; ++page)
            if (const uint32_t frame = FrameCreate(m_frameId, 0, page, PAGE_PROCS[page], nullptr))
                FrameShow(frame, false);
        // The tabs follow the pages, so the frames already exist when selecting a tab reports a
        // page change.
        if (dialog) {
            for (uint32_t page = 0; page < DLG_SUPPORT_PAGES; ++page) {
                TArray<char16_t> tip;
                TextSetBufferStr(&tip, PAGE_TITLES[page]);
                const CtlArtName icon = CtlArtFileName(TAB_ICONS[page]);
                CtlDialogAddTab(dialog, CtlDialogTabRecord{page, icon.chars, tip.Data(), 0, 0});
            }
            // The report tab stays visible but disabled, with a text saying why.
            if (!ReportAllowed()) {
                CtlDialogSetTabState(dialog, DLG_SUPPORT_PAGE_REPORT, true);
                TArray<char16_t> why;
                TextSetBufferStr(&why, DLG_SUPPORT_TEXT_OUTSIDE_PLAY);
                CtlDialogSetTabText(dialog, DLG_SUPPORT_PAGE_REPORT, why.Data());
            }
            CtlDialogSelectTab(dialog, DLG_SUPPORT_PAGE_HELP);
        }
        // If no page change has arrived by now, for instance because there is no parent dialog,
        // the help page is selected directly.
        if (m_page >= DLG_SUPPORT_PAGES)
            SelectPage(DLG_SUPPORT_PAGE_HELP);
    }
    void OnDestroy() override {
        if (m_held)
            Ui::DialogManagerGet()->ReleaseDialog(DLG_SUPPORT_DIALOG);
        m_held = false;
    }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{WIDTH, HEIGHT}; }
    void OnArrange(FrameArrangeRecord* record) override {
        for (uint32_t page = 0; page < DLG_SUPPORT_PAGES; ++page)
            if (const uint32_t frame = FrameGetChild(m_frameId, page))
                FrameSetPosSize(frame, Coord2f{0, 0}, Coord2f{record->width, record->height});
    }
    // The message carries a pointer to the new page number, and a null one is ignored.
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) override {
        if (hdr->msgId == CTL_DIALOG_PAGE_TAB_CHANGED && in)
            SelectPage(*static_cast<const uint32_t*>(in));
    }

private:
    // Shows one page and hides the rest. The report page is checked against ReportAllowed again
    // here, because the tab's state was set only once, at creation.
    void SelectPage(uint32_t page) {
        ASSERTMSG(page < DLG_SUPPORT_PAGES, "childPage < CHILD_PAGES");
        if (page >= DLG_SUPPORT_PAGES)
            return;
        // A disabled report tab opens nothing.
        if (page == DLG_SUPPORT_PAGE_REPORT && !ReportAllowed())
            return;
        m_page = page;
        if (const uint32_t dialog = FrameGetParent(m_frameId)) {
            TArray<char16_t> title;
            TextSetBufferStr(&title, PAGE_TITLES[page]);
            CtlDialogSetSubtitle(dialog, TextCoded{title.Data()});
        }
        // The other pages are hidden before the chosen one is shown, so two are never visible
        // together.
        for (uint32_t other = 0; other < DLG_SUPPORT_PAGES; ++other)
            if (other != page)
                FrameShow(FrameGetChild(m_frameId, other), false);
        FrameShow(FrameGetChild(m_frameId, page), true);
    }

    // Starts one past the last page, meaning that none has been selected yet; OnCreate tests for
    // this.
    uint32_t m_page = DLG_SUPPORT_PAGES;
    bool m_held = false;
};

}  // namespace DlgSupportFile

// An index past the end trips the assert and, if execution goes on, is clamped to the last
// category, so the reference always names a real row.
const DlgSupportCategory& DlgSupportCategoryGet(uint32_t index) {
    ASSERTMSG(index < DLG_SUPPORT_CATEGORIES, "index < m_count");
    return DlgSupportFile::TREE[std::min(index, DLG_SUPPORT_CATEGORIES - 1)];
}

const char16_t* DlgSupportUserTypeName(uint32_t userType) {
    return userType < std::size(DlgSupportFile::USER_TYPES) ? DlgSupportFile::USER_TYPES[userType] : u"";
}

void DlgSupportProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgSupportFile::CSupport>::Proc(hdr, in, out);
}

// Replaces the whole set at once by copying it, so a member left null goes back to the real
// service.
void DlgSupportSetHooks(const DlgSupportHooks& hooks) { DlgSupportFile::s_hooks = hooks; }
