// The interface's start-up and shutdown, which the view brackets the game
// with: the shared services, the frame layer's size and visibility, the text
// styles, cursors and message-box art, the root frame and the view listener.

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlImgList.h"
#include "Engine/Controls/CtlMessageBox.h"
#include "Engine/Frame/FrameText.h"
#include "Services/Token/Token.h"
#include "Vara/Const/ConstMisc.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Controls/CtlGameHooks.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/UiInt.h"
#include "Vara/Ui/UiRoot.h"
#include "Vara/Ui/Widgets/ToolTip/TtCollectible.h"
#include "Vara/Ui/Widgets/ToolTip/TtItem.h"
#include "Vara/Ui/Widgets/ToolTip/TtSkin.h"
#include "Vara/View/ViewContext.h"
#include "Vara/World/Input/IbContext.h"

namespace Ui {
namespace {

// The ten services in their start order; they stop in the same order but
// with the material cache, which starts last, first.
constexpr UiService START_ORDER[] = {
    UI_SERVICE_COMPASS,        UI_SERVICE_DIALOG_MANAGER, UI_SERVICE_PORTRAITS,        UI_SERVICE_ERROR_CONTEXT,
    UI_SERVICE_DYE_MANAGER,    UI_SERVICE_WORLD_MAP,      UI_SERVICE_PVP_SCOREBOARD,   UI_SERVICE_PVP_SERVER_FILTER,
    UI_SERVICE_RECURRING_NOTIFICATIONS, UI_SERVICE_MATERIAL_CACHE,
};

// The interface's visibility count: the interface shows while it is above 0.
int s_visibility = 1;

// A file named by its two 16-bit characters, the second in the high half.
struct FileIdName {
    char16_t units[3];
};
FileIdName FileName(uint32_t fileId) {
    return {{static_cast<char16_t>(fileId & 0xFFFF), static_cast<char16_t>(fileId >> 16), 0}};
}

// The material cache is the interface's own module; every service's start
// and stop also goes to the hook.
void RunService(UiService service, bool start) {
    if (service == UI_SERVICE_MATERIAL_CACHE) {
        if (start)
            MaterialCacheGet()->Initialize();
        else
            MaterialCacheGet()->Shutdown();
    }
    if (const UiHooks& hooks = UiGetHooks(); hooks.serviceRun)
        hooks.serviceRun(service, start);
}

void RunServices(bool start) {
    if (!start)
        RunService(UI_SERVICE_MATERIAL_CACHE, false);
    for (UiService service : START_ORDER)
        if (start || service != UI_SERVICE_MATERIAL_CACHE)
            RunService(service, start);
}

// The view context's listener list, unless a hook stands in for it.
void RegisterWithView(View::IViewContextNotify* notify, bool add) {
    const UiHooks& hooks = UiGetHooks();
    if (hooks.viewRegister) {
        hooks.viewRegister(notify, add);
    } else if (View::CContext* view = ViewContextGet()) {
        if (add)
            view->RegisterNotify(notify);
        else
            view->UnregisterNotify(notify);
    }
}

}  // namespace

int UiGetInterfaceVisibility() { return s_visibility; }
void UiResetInterfaceVisibility() { s_visibility = 1; }

void UiRegisterTextStyles() {
    // The frame layer's styles take a size; the interface's fonts are drawn
    // at the layer's standard size.
    constexpr uint32_t FONT_SIZE = 16;
    for (unsigned i = 0; i < CONST_TEXT_STYLES; ++i) {
        const ConstTextStyle& style = ConstTxtStyleGet(i);
        const char* name = UiConstFontName(style.second);
        ASSERTMSG(name, "false");
        const Token64 font(name ? name : "");
        // Blue, green, red, alpha from the low byte up.
        const uint32_t color = 0xFF000000u | (style.red & 0xFF) << 16 | (style.green & 0xFF) << 8 | (style.blue & 0xFF);
        FrameRegisterTextStyle(style.index, style.second, style.flags, font.Bits(), FONT_SIZE, color);
    }
}

void UiCreateMessageBoxArt() {
    FrameImgList* list =
        FrameImgListCreate(0, Coord2u{64, 64}, Coord2u{256, 64}, FileName(UI_ART_MESSAGE_BOX).units, 3);
    CtlMessageBoxSetImageList(list);
    // The control holds its own reference now.
    ASSERTMSG(list->RefCount() > 1, "m_refCount");
    list->Release();
}

void UiRegisterLinkTooltips(bool on) {
    CtlUiSetTooltipProc(CTL_DATA_LINK_ITEM, on ? TtItemLinkProc : nullptr);
    CtlUiSetTooltipProc(CTL_DATA_LINK_SKIN, on ? TtSkinLinkProc : nullptr);
    CtlUiSetTooltipProc(CTL_DATA_LINK_OUTFIT, on ? TtOutfitLinkProc : nullptr);
}

void UiRegisterCursors() {
    for (uint32_t cursor = 0; cursor < UI_CURSORS; ++cursor) {
        const FileIdName name = FileName(UI_ART_CURSORS[cursor]);
        const uint32_t hot = cursor < 2 ? 0 : 16;
        FrameSetSystemCursorArt(cursor, name.units, Coord2u{hot, hot});
    }
}

namespace {

// The game controls read the context's flags and hear their changes.
struct CControlFlagRelay final : IUiManagerNotify {
    void OnUiFlagChanged(unsigned flag, bool value) override { CtlUiNotifyFlagChanged(flag, value); }
};
CControlFlagRelay s_controlFlags;

bool ControlFlagIsSet(uint32_t flag) { return UiContextGet()->IsUiFlagSet(flag); }

// Every binding event of the input-binding context reaches the controls
// that carry a key binding (the icon buttons), while the interface lives.
struct CControlBindingRelay final : InputBinding::IContextNotify {
    void OnActionActivate(uint32_t action) override { CtlUiNotifyKeyBinding(static_cast<int32_t>(action), true); }
    void OnActionRelease(uint32_t action) override { CtlUiNotifyKeyBinding(static_cast<int32_t>(action), false); }
};
CControlBindingRelay s_controlBindings;

}  // namespace

void CContext::VaraInitialize() {
    ASSERTMSG(!(m_state & FLAG_VARA_INITIALIZE), "!m_state.TestBits(FLAG_VARA_INITIALIZE)");
    const UiHooks& hooks = UiGetHooks();
    RunServices(true);
    if (hooks.setInterfaceSize)
        hooks.setInterfaceSize(static_cast<int32_t>(m_uiScale) - 1);
    if (hooks.noUi && hooks.noUi())
        --s_visibility;
    UiRegisterTextStyles();
    if (hooks.createMessageBoxArt)
        hooks.createMessageBoxArt();
    else
        UiCreateMessageBoxArt();
    UiRegisterCursors();
    const uint32_t root = FrameCreate(0, 0, 0, UiRootFrameProc, nullptr);
    if (root && s_visibility <= 0)
        FrameShow(root, false);
    RegisterWithView(ViewNotify(), true);
    CtlUiSetFlagSource(&ControlFlagIsSet);
    UiRegisterLinkTooltips(true);
    AddNotify(&s_controlFlags);
    InputBinding::InputBindingContext()->AddNotify(&s_controlBindings);
    m_state |= FLAG_VARA_INITIALIZE;
}

void CContext::LeaveVara() {
    if (!(m_state & FLAG_ENTER_VARA))
        return;
    // The root frame lives only while the interface is initialised.
    if (m_state & FLAG_VARA_INITIALIZE)
        if (const uint32_t root = UiRootFrame())
            FrameSendMsg(root, FRAME_MSG_EX, nullptr, nullptr);
    UiTellServices(false);
    m_state &= ~FLAG_ENTER_VARA;
}

void CContext::VaraShutdown() {
    ASSERTMSG(m_state & FLAG_VARA_INITIALIZE, "m_state.TestBits(FLAG_VARA_INITIALIZE)");
    FrameDestroyIfValid(UiRootFrame());
    // The message boxes' art goes with the interface: its textures belong
    // to the device the interface ran on, which may go before the process.
    CtlMessageBoxSetImageList(nullptr);
    RunServices(false);
    RegisterWithView(ViewNotify(), false);
    RemoveNotify(&s_controlFlags);
    InputBinding::InputBindingContext()->RemoveNotify(&s_controlBindings);
    CtlUiSetFlagSource(nullptr);
    UiRegisterLinkTooltips(false);
    m_state &= ~FLAG_VARA_INITIALIZE;
    RemovePrefListenerIfDone();
}

}  // namespace Ui
