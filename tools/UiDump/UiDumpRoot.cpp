// The root form of vl2-ui-dump: the game's interface started on the null
// device as the view starts it, views changing under it (each swap puts a
// placeholder scene in the root's child 10), a titled game dialog wiping
// open and closed, the connection-lost message box that a load clears with
// a flash, a prompt pressed once and fading out, a tooltip that shows one
// update after it is made, and the shutdown. After each step it prints what
// the shared steps print, then the outside calls the interface made, the
// game dialogs' wipe state and the artwork pieces each frame drew (with
// placeholder materials the pieces name the art files).

#include "tools/UiDump/UiDumpRoot.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlPrompt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/UiRoot.h"
#include "Vara/View/ViewTypes.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

std::vector<std::string> s_calls;
uint32_t s_view = View::VIEWS;

// The texts the form shows, by id.
constexpr TextEntry TEXTS[] = {
    {70, u"Inventory"},       {71, u"Bank"},          {72, u"Salvage the item?"}, {73, u"Salvage"},
    {74, u"Keep"},            {75, u"A rare sword"},  {49022, u"Connection lost."}, {274810, u"Quit"},
};

struct PromptOwner final : ICtlPromptNotify {
    void OnPromptButton(uint32_t childCode, uint32_t buttonId) override {
        s_calls.push_back("prompt " + std::to_string(childCode) + " button " + std::to_string(buttonId));
    }
};

// A page that asks for a fixed size.
void PageProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{300, 160};
        return;
    }
    if (hdr->msgId == FRAME_MSG_GET_CLASS_NAME) {
        *static_cast<const char16_t**>(out) = u"Page";
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

void RootStep(const char* what) {
    TextAdvance(1);
    Step(what);
    std::printf("calls:");
    for (const std::string& call : s_calls)
        std::printf(" [%s]", call.c_str());
    std::printf("%s\n", s_calls.empty() ? " none" : "");
    s_calls.clear();
    PrintArt(FrameGetRootId());
}

void ChangeView(uint32_t to) {
    View::ViewChangedMsg msg{s_view, to};
    s_view = to;
    FrameBroadcastMsg(View::VARA_MSG_VIEW_CHANGED, &msg, nullptr);
}

uint32_t Scene() { return FrameGetChild(UiRootFrame(), UI_ROOT_CHILD_SCENE); }

void InstallHooks() {
    Ui::UiHooks hooks = {};
    hooks.setDirty = [](EPrefLocation, unsigned) {};
    hooks.setInterfaceSize = [](int32_t size) { s_calls.push_back("interface size " + std::to_string(size)); };
    hooks.currentView = [] { return s_view; };
    hooks.flashWindow = [] { s_calls.push_back("flash"); };
    hooks.audioEvent = [](uint32_t event) { s_calls.push_back("audio " + std::to_string(event)); };
    hooks.serviceRun = [](unsigned service, bool start) {
        s_calls.push_back((start ? "start " : "stop ") + std::to_string(service));
    };
    // No archive to read the art file from.
    hooks.createMessageBoxArt = [] { s_calls.push_back("message-box art"); };
    hooks.viewRegister = [](View::IViewContextNotify*, bool add) { s_calls.push_back(add ? "view+" : "view-"); };
    Ui::UiSetHooks(hooks);
    CtlUiSetSoundHook([](uint32_t sound) { s_calls.push_back("sound " + std::to_string(sound)); });
}

}  // namespace

void UiDumpRootRun() {
    TextStartup();
    PropContext* props = PropContextCreate(0);
    PropContextSet(props);
    static CTextTable texts;
    texts.Publish(TEXTS, sizeof TEXTS / sizeof TEXTS[0]);
    UiStartup();
    InstallHooks();
    Ui::CContext* ui = UiContextGet();
    ui->VaraInitialize();
    RootStep("the interface started");

    ChangeView(View::VIEW_CHAR_SELECT);
    RootStep("view 4: the character-select scene");
    ChangeView(View::VIEW_GAMEPLAY);
    RootStep("view 16: the gameplay scene");

    TArray<char16_t> title;
    TextSetBufferStr(&title, 70);
    const uint32_t dialog =
        CtlDialogCreate(Scene(), CTL_DIALOG_STYLE_TITLE | CTL_DIALOG_STYLE_CLOSE, 3, 0, PageProc, nullptr);
    CtlDialogSetTitle(dialog, TextCoded(title.begin()));
    FrameSetPosSize(dialog, Coord2f{100, 150}, Coord2f{512, 400});
    RootStep("a titled dialog made 512 wide");
    RootStep("its wipe under way");
    for (int i = 0; i < 3; ++i)
        FrameUpdate(0.05f, 0, 0);
    RootStep("the dialog open");
    FrameClose(dialog);
    RootStep("the dialog closing");
    for (int i = 0; i < 4; ++i)
        FrameUpdate(0.05f, 0, 0);
    RootStep("the dialog's closing wipe ended");
    RootStep("the dialog gone");

    FrameBroadcastMsg(0x1000000F, nullptr, nullptr);
    RootStep("the connection lost: a message box as child 8");
    FrameUpdate(0.05f, 0, 0);
    RootStep("the message box open");
    ChangeView(View::VIEW_VARA_LOAD);
    RootStep("view 13: the load clears the box and flashes");
    ChangeView(View::VIEW_GAMEPLAY);

    PromptOwner owner;
    CtlPrompt* prompt = CtlPromptCreate(Scene(), 9, &owner);
    TArray<char16_t> promptTitle, body, yes, no;
    TextSetBufferStr(&promptTitle, 71);
    TextSetBufferStr(&body, 72);
    TextSetBufferStr(&yes, 73);
    TextSetBufferStr(&no, 74);
    prompt->SetTitle(promptTitle.begin());
    prompt->SetText(body.begin());
    prompt->AddButton(yes.begin(), 1, true);
    prompt->AddButton(no.begin(), 2, true);
    const uint32_t promptFrame = prompt->m_frameId;
    FrameSetPosSize(promptFrame, Coord2f{224, 200}, Coord2f{CTL_PROMPT_WIDTH, 240});
    RootStep("view 16 again, a prompt made");
    g_tweenNow += 400;
    RootStep("the prompt faded in");
    FrameSendMsg(prompt->GetButtonFrame(1), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    RootStep("its first button pressed");
    g_tweenNow += 400;
    FrameUpdate(0.05f, 0, 0);
    RootStep("the prompt faded out and gone");

    TArray<char16_t> tip;
    TextSetBufferStr(&tip, 75);
    const uint32_t tooltip = CtlTooltipCreateText(Scene(), 12, CtlTooltipText{tip.begin(), 0});
    std::printf("tooltip %u: opacity %.2f at creation\n", tooltip, FrameGetOpacity(tooltip));
    RootStep("a tooltip made");
    RootStep("the tooltip shown");

    ui->VaraShutdown();
    RootStep("the interface shut down");
    CtlUiSetSoundHook(nullptr);
    TextFrameEnd();
    PropContextSet(nullptr);
    PropContextDestroy(props);
}
