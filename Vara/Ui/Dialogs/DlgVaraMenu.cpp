// The game menu's page.

#include "Vara/Ui/Dialogs/DlgVaraMenu.h"

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/UiConst.h"

namespace {

using QuitFn = void (*)();
// Shows the game menu as a column of buttons and carries out the one clicked. The button table
// drives creation, measuring and arranging alike, so a new entry gets its place by itself but
// needs its action in the message handler. A click first closes the menu, then runs the quit
// callback held here or toggles the options dialog; while the callback is null, the exit button
// only closes the menu.
constinit QuitFn s_quit = nullptr;

struct MenuButton {
    uint32_t code;
    const char16_t* label;
};
// From the top down.
constexpr MenuButton BUTTONS[] = {{DLG_VARA_MENU_RETURN, u"Return to the game"},
                                 {DLG_VARA_MENU_OPTIONS, u"Options"},
                                 {DLG_VARA_MENU_QUIT, u"Exit"}};

constexpr float MENU_BUTTON_WIDTH = 175;
constexpr float MENU_BUTTON_HEIGHT = 32;
constexpr float MENU_BUTTON_GAP = 1.83732f;
constexpr uint32_t MENU_BUTTON_MOUSE_INPUT = 0x11F;

class CVaraMenu final : public CCtlController {
public:
    void OnCreate(void*) override {
        for (const MenuButton& button : BUTTONS) {
            TArray<char16_t> label;
            TextSetBufferStrWithParams(&label, UI_TEXT_LITERAL_LINE,
                                       {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{button.label})});
            const uint32_t frame = FrameCreate(m_frameId, 16, button.code, CtlTextBtnProc, label.Data());
            CtlTextBtnSetFont(frame, 1);
            FrameSetMouseInput(frame, MENU_BUTTON_MOUSE_INPUT);
        }
    }
    // Three buttons and two gaps give 3 * 32 + 2 * 1.83732 = 99.67464 in height.
    void OnMeasure(FrameMeasureRecord* record) override {
        constexpr unsigned COUNT = sizeof BUTTONS / sizeof BUTTONS[0];
        *record->nativeSize = Coord2f{MENU_BUTTON_WIDTH, COUNT * MENU_BUTTON_HEIGHT + (COUNT - 1) * MENU_BUTTON_GAP};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        // From the top of the page down (y grows upward).
        float top = record->height;
        for (const MenuButton& button : BUTTONS) {
            // At the measured height the lower edges fall at 67.67464, 33.83732 and 0, so the last
            // button ends exactly at the bottom.
            FrameSetPosSize(FrameGetChild(m_frameId, button.code),
                            Coord2f{(record->width - MENU_BUTTON_WIDTH) / 2, top - MENU_BUTTON_HEIGHT},
                            Coord2f{MENU_BUTTON_WIDTH, MENU_BUTTON_HEIGHT});
            top -= MENU_BUTTON_HEIGHT + MENU_BUTTON_GAP;
        }
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        auto* record = static_cast<FrameNotifyRecord*>(in);
        if (record->notifyId != CTL_TEXT_BTN_NOTIFY_CLICKED)
            return;
        record->handled = 1;
        // The menu goes first; the quit follows.
        const uint32_t dialog = FrameGetParent(m_frameId);
        // Copied before the close, as nothing in the record or the page should be relied on
        // afterwards.
        const uint32_t code = record->childCode;
        // Closing the parent takes the whole dialog away; a page without a parent closes itself.
        FrameClose(dialog ? dialog : m_frameId);
        if (code == DLG_VARA_MENU_QUIT && s_quit)
            s_quit();
        // The options open through the dialog manager, as their key does.
        if (code == DLG_VARA_MENU_OPTIONS)
            Ui::DialogManagerGet()->Toggle(Ui::DIALOG_OPTIONS);
    }
};

}  // namespace

void DlgVaraMenuProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CVaraMenu>::Proc(hdr, in, out); }

// Replaces any earlier callback, and null removes it.
void DlgVaraMenuSetQuit(void (*quit)()) { s_quit = quit; }
