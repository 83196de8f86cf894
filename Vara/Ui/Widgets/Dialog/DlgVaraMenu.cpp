// The game menu's page and the exit prompt.

#include "Vara/Ui/Widgets/Dialog/DlgVaraMenu.h"

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Services/PromptManager/PromptManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Dialog/DlgAccessButton.h"
#include "Vara/View/ViewContext.h"

namespace DlgVaraMenuFile {

using QuitFn = void (*)();
// Null until the program sets it; the Exit button tests it after closing the menu.
constinit QuitFn s_menuQuit = nullptr;
// Read at each use, not captured by the menu: accountPage is tested when the buttons are made and
// again at the click, so a page cleared in between leaves a button that does nothing.
constinit DlgVaraMenuHooks s_menuHooks{};

// The code is the button's child code and also its index into DLG_VARA_MENU_ICONS, so a new button
// needs a code within that table or a longer table.
struct MenuButton {
    uint32_t code;
    const char16_t* label;
};
// In the order they are made.
constexpr MenuButton BUTTONS[] = {{DLG_VARA_MENU_ACCOUNT, u"Account"},
                                 {DLG_VARA_MENU_RETURN, u"Return"},
                                 {DLG_VARA_MENU_OPTIONS, u"Options"},
                                 {DLG_VARA_MENU_LOG_OUT, u"Log out"},
                                 {DLG_VARA_MENU_SUPPORT, u"Support"},
                                 {DLG_VARA_MENU_QUIT, u"Exit"}};
// From the top down.
constexpr uint32_t PLACE_ORDER[] = {DLG_VARA_MENU_RETURN,  DLG_VARA_MENU_OPTIONS, DLG_VARA_MENU_ACCOUNT,
                                    DLG_VARA_MENU_SUPPORT, DLG_VARA_MENU_LOG_OUT, DLG_VARA_MENU_QUIT};

constexpr uint32_t BACKGROUND_BASE = 6, BACKGROUND_MASK = 5;
constexpr int32_t EXIT_PROMPT_DEPTH = 10;

// Character creation, character selection and play.
bool FullView(uint32_t view) {
    return view == View::VIEW_CHAR_CREATE || view == View::VIEW_CHAR_SELECT || view == View::VIEW_GAMEPLAY;
}

// Return, Options and Exit fall to the default and exist in every view. The account button needs
// both a full view and a page to open.
bool Exists(uint32_t code, uint32_t view) {
    switch (code) {
    case DLG_VARA_MENU_ACCOUNT: return FullView(view) && s_menuHooks.accountPage;
    case DLG_VARA_MENU_LOG_OUT: return FullView(view);
    case DLG_VARA_MENU_SUPPORT: return ScnDialogKindHasPanel(DLG_VARA_MENU_SUPPORT_SLOT);
    default: return true;
    }
}

// Which buttons exist is settled in OnCreate and nowhere stored: measuring and arranging walk
// PLACE_ORDER and skip the codes that have no child, so a missing button leaves no hole. Clicks
// arrive in OnFrameMsg, the exit prompt's answers in OnPromptButton.
class CVaraMenu final : public CCtlController, private ICtlPromptNotify {
public:
    void OnCreate(void*) override {
        // The look is set on the surrounding dialog, not on this page. Under a parent of another
        // class the step is skipped and the buttons are still made.
        if (const uint32_t dialog = FrameGetParent(m_frameId); dialog && FrameHasClass(dialog, CtlDialogProc)) {
            CtlDialogSetBackgroundBase(dialog, BACKGROUND_BASE);
            CtlDialogSetBackgroundWipe(dialog, 0);
            CtlDialogSetBackgroundMask(dialog, BACKGROUND_MASK);
            CtlDialogSetBackgroundMask2(dialog, BACKGROUND_MASK);
            CtlDialogSetBorder(dialog, 0);
        }
        const uint32_t view = DlgVaraMenuView();
        for (const MenuButton& button : BUTTONS) {
            if (!Exists(button.code, view))
                continue;
            // A named local, because params holds a pointer into it until FrameCreate has run; a
            // temporary would be gone before the call.
            const TArray<char16_t> label = UiLiteral(button.label);
            DlgAccessButtonParams params{label.Data(), DLG_VARA_MENU_ICONS[button.code]};
            FrameCreate(m_frameId, 16, button.code, DlgAccessButtonProc, &params);
        }
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        float height = 0;
        unsigned count = 0;
        for (uint32_t code : PLACE_ORDER)
            if (const uint32_t button = FrameGetChild(m_frameId, code)) {
                height += FrameGetNativeSize(button).y;
                ++count;
            }
        // One gap fewer than there are buttons: six of height 40 give 240 + 5 * 1.83732 = 249.19.
        // The test keeps the unsigned count - 1 from wrapping when there is no button.
        if (count)
            height += (count - 1) * DLG_VARA_MENU_GAP;
        *record->nativeSize = Coord2f{DLG_VARA_MENU_WIDTH, height};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        // From the top of the page down (y grows upward), centred.
        float top = record->height;
        for (uint32_t code : PLACE_ORDER) {
            const uint32_t button = FrameGetChild(m_frameId, code);
            if (!button)
                continue;
            const float height = FrameGetNativeSize(button).y;
            // A position is the lower left corner, hence top - height. In a page 250 high and 200
            // wide, a first button of height 40 lands at (12.5, 210), and the next one starts down
            // from 250 - 40 - 1.83732 = 208.16.
            FrameSetPosSize(button, Coord2f{(record->width - DLG_VARA_MENU_WIDTH) / 2, top - height},
                            Coord2f{DLG_VARA_MENU_WIDTH, height});
            top -= height + DLG_VARA_MENU_GAP;
        }
        // The exit prompt stands over the middle of the menu.
        if (const uint32_t prompt = FrameGetChild(m_frameId, DLG_VARA_MENU_EXIT_PROMPT)) {
            // Measured against four times the page's height, so a low menu does not squeeze the
            // prompt. If the prompt is the taller one, its y turns negative and it stands out
            // equally above and below.
            const Coord2f size = FrameMeasure(prompt, Coord2f{CTL_PROMPT_WIDTH, record->height * 4});
            FrameSetPosSize(prompt, Coord2f{(record->width - size.x) / 2, (record->height - size.y) / 2}, size);
        }
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        auto* record = static_cast<FrameNotifyRecord*>(in);
        // The prompt is a child too, but it answers through OnPromptButton, so its notifications
        // are left alone here.
        if (record->notifyId != DLG_ACCESS_BUTTON_NOTIFY_CLICKED || record->childCode == DLG_VARA_MENU_EXIT_PROMPT)
            return;
        record->handled = 1;
        switch (record->childCode) {
        case DLG_VARA_MENU_ACCOUNT:
            // The menu stays.
            if (s_menuHooks.accountPage)
                s_menuHooks.accountPage();
            break;
        case DLG_VARA_MENU_RETURN: Close(); break;
        case DLG_VARA_MENU_OPTIONS:
            Close();
            // The options open through the dialog manager, as their key does.
            Ui::DialogManagerGet()->Toggle(Ui::DIALOG_OPTIONS);
            break;
        case DLG_VARA_MENU_SUPPORT:
            Ui::DialogManagerGet()->Open(DLG_VARA_MENU_SUPPORT_SLOT);
            Close();
            break;
        case DLG_VARA_MENU_LOG_OUT:
            // One prompt at a time: a further click on Log out while it is up does nothing.
            if (!FrameGetChild(m_frameId, DLG_VARA_MENU_EXIT_PROMPT))
                if (CtlPrompt* prompt = ExitPromptCreate(m_frameId, DLG_VARA_MENU_EXIT_PROMPT, this)) {
                    // Over the buttons.
                    FrameSetDepth(prompt->m_frameId, EXIT_PROMPT_DEPTH);
                    // The prompt gets its size and place in OnArrange, so a new arrange pass is
                    // needed once it exists.
                    FrameInvalidateArrange(m_frameId);
                }
            break;
        case DLG_VARA_MENU_QUIT:
            // The menu goes first; the quit follows.
            Close();
            if (s_menuQuit)
                s_menuQuit();
            break;
        default: break;
        }
    }

private:
    // Closes the dialog around the page, or the page itself when it has no parent. The callers
    // touch no member after this, and code added behind a Close should keep to that, since the
    // page may go with its dialog.
    void Close() {
        const uint32_t dialog = FrameGetParent(m_frameId);
        FrameClose(dialog ? dialog : m_frameId);
    }
    // Cancel closes the whole menu, not just the prompt, so the player is back in the view. The
    // other two answers pass a request to the prompt manager and do not close the menu here.
    void OnPromptButton(uint32_t promptChildCode, uint32_t buttonId) override {
        if (promptChildCode != DLG_VARA_MENU_EXIT_PROMPT)
            return;
        switch (buttonId) {
        case EXIT_PROMPT_LOG_OUT:
            Ui::PromptManagerGet()->RequestLogOut();
            break;
        case EXIT_PROMPT_CANCEL: Close(); break;
        case EXIT_PROMPT_CHARACTER_SELECT:
            Ui::PromptManagerGet()->RequestLeaveVara();
            break;
        default: break;
        }
    }
};

// The views in which the prompt offers no character selection: the loading
// views, character selection and the login.
bool NoCharacterSelect(uint32_t view) {
    // Character creation itself is not in the list, only its loading views, so the prompt offers
    // Characters there.
    switch (view) {
    case View::VIEW_CHAR_CREATE_CINEMA_LOAD:
    case View::VIEW_CHAR_CREATE_LOAD:
    case View::VIEW_CHAR_SELECT:
    case View::VIEW_CHAR_SELECT_LOAD:
    case View::VIEW_VARA_CINEMA_STORY_LOAD:
    case View::VIEW_VARA_LOAD:
    case View::VIEW_VARA_TELEPORT_LOAD:
    case View::VIEW_LOGIN: return true;
    default: return false;
    }
}

constexpr uint32_t BUTTON_CLOSES = 1;
constexpr uint32_t STYLE_CHARACTER_SELECT = 0x400, STYLE_CANCEL = 0x200;

}  // namespace DlgVaraMenuFile

void DlgVaraMenuProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgVaraMenuFile::CVaraMenu>::Proc(hdr, in, out);
}

// Passing null takes the quit away again.
void DlgVaraMenuSetQuit(void (*quit)()) { DlgVaraMenuFile::s_menuQuit = quit; }

// Replaces both hooks together: a caller that wants to change one must pass the other again, or it
// falls back to null.
void DlgVaraMenuSetHooks(const DlgVaraMenuHooks& hooks) { DlgVaraMenuFile::s_menuHooks = hooks; }

// The hook goes before the view context. With neither, the answer is VIEWS, which is none of the
// listed views: the menu then has no Account or Log out button, while an exit prompt made in that
// state does offer Characters.
uint32_t DlgVaraMenuView() {
    using namespace DlgVaraMenuFile;
    if (s_menuHooks.view)
        return s_menuHooks.view();
    const View::CContext* view = ViewContextGet();
    return view ? view->GetView() : View::VIEWS;
}

// The view is read when the prompt is made, which can be later than when the menu chose its
// buttons. The result is null if the prompt could not be created, and callers must test it before
// using its frame.
CtlPrompt* ExitPromptCreate(uint32_t parentId, uint32_t childCode, ICtlPromptNotify* notify) {
    using namespace DlgVaraMenuFile;
    CtlPrompt* prompt = CtlPromptCreate(parentId, childCode, notify);
    if (!prompt)
        return nullptr;
    // Each UiLiteral result is a temporary that ends with its statement, so the pointer handed
    // over is good for the length of the call.
    prompt->SetTitle(UiLiteral(u"Log out").Data());
    prompt->SetText(UiLiteral(u"Leave the game?").Data());
    prompt->AddButton(UiLiteral(u"Log out").Data(), EXIT_PROMPT_LOG_OUT, BUTTON_CLOSES);
    if (!NoCharacterSelect(DlgVaraMenuView()))
        prompt->AddButtonEx(UiLiteral(u"Characters").Data(), EXIT_PROMPT_CHARACTER_SELECT, BUTTON_CLOSES,
                            STYLE_CHARACTER_SELECT);
    prompt->AddButtonEx(UiLiteral(u"Cancel").Data(), EXIT_PROMPT_CANCEL, BUTTON_CLOSES, STYLE_CANCEL);
    return prompt;
}
