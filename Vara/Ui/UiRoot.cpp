#include "Vara/Ui/UiRoot.h"

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Controls/CtlDialogMessageBox.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/View/ViewTypes.h"

namespace {

// The game-wide messages the root frame follows.
constexpr uint32_t MSG_LOGIN_ERROR = 0x1000000A;
constexpr uint32_t MSG_CONNECTED = 0x1000000C;
constexpr uint32_t MSG_DISCONNECT = 0x1000000D;
constexpr uint32_t MSG_CONNECTING = 0x1000000E;
constexpr uint32_t MSG_CONNECTION_LOST = 0x1000000F;
constexpr uint32_t MSG_LANGUAGE = 0x10000012;
constexpr uint32_t MSG_ERROR = 0x10000013;
constexpr uint32_t AUDIO_EVENT_LOADING = 42;
constexpr uint32_t TEXT_CONNECTION_LOST = 49022;
constexpr uint32_t TEXT_CONNECTION_LOST_BUTTON = 274810;
constexpr uint32_t STYLE_SCENE = 8;
constexpr uint32_t USER_TYPE_STAFF = 1;

// A view's scene until the scene modules land: an empty frame that knows
// its view.
// Scene kinds, one placeholder procedure each.
enum SceneKind : uint32_t {
    SCENE_CHAR_CREATE,
    SCENE_CINEMA_PLAY,
    SCENE_CINEMA_LOAD,
    SCENE_CINEMA_CHAR_CREATE_LOAD,
    SCENE_CHAR_SELECT,
    SCENE_GAME_LOAD_SECOND,
    SCENE_EDITOR,
    SCENE_GAME_LOAD,
    SCENE_MAP_CINEMATIC,
    SCENE_GAMEPLAY,
    SCENE_PERSISTENT,
    SCENE_KINDS,
};
// Class names, so that dumps of the frame tree tell the placeholders apart.
constexpr const char16_t* SCENE_NAMES[SCENE_KINDS] = {
    u"SceneCharCreate", u"SceneCinemaPlay", u"SceneCinemaLoad", u"SceneCinemaCharCreateLoad",
    u"SceneCharSelect", u"SceneGameLoadSecond", u"SceneEditor", u"SceneGameLoad",
    u"SceneMapCinematic", u"SceneGameplay", u"ScenePersistent",
};

template <uint32_t KIND>
void PlaceholderSceneProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == UI_SCENE_MSG_GET_VIEW) {
        *static_cast<uint32_t*>(out) = KIND;
        return;
    }
    if (hdr->msgId == FRAME_MSG_GET_CLASS_NAME) {
        *static_cast<const char16_t**>(out) = SCENE_NAMES[KIND];
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

constexpr FrameProc SCENES[View::VIEW_LOGIN] = {
    PlaceholderSceneProc<SCENE_CHAR_CREATE>,             // 0
    PlaceholderSceneProc<SCENE_CINEMA_PLAY>,             // 1
    PlaceholderSceneProc<SCENE_CINEMA_LOAD>,             // 2
    PlaceholderSceneProc<SCENE_CINEMA_CHAR_CREATE_LOAD>, // 3
    PlaceholderSceneProc<SCENE_CHAR_SELECT>,             // 4
    PlaceholderSceneProc<SCENE_CINEMA_LOAD>,             // 5
    PlaceholderSceneProc<SCENE_CINEMA_PLAY>,             // 6
    PlaceholderSceneProc<SCENE_CINEMA_LOAD>,             // 7
    PlaceholderSceneProc<SCENE_GAME_LOAD_SECOND>,        // 8
    PlaceholderSceneProc<SCENE_EDITOR>,                  // 9
    PlaceholderSceneProc<SCENE_CINEMA_PLAY>,             // 10
    PlaceholderSceneProc<SCENE_CINEMA_LOAD>,             // 11
    PlaceholderSceneProc<SCENE_CINEMA_LOAD>,             // 12
    PlaceholderSceneProc<SCENE_GAME_LOAD>,               // 13
    PlaceholderSceneProc<SCENE_MAP_CINEMATIC>,           // 14
    PlaceholderSceneProc<SCENE_GAME_LOAD>,               // 15
    PlaceholderSceneProc<SCENE_GAMEPLAY>,                // 16
};

uint32_t CurrentView() {
    const Ui::UiHooks& hooks = Ui::UiGetHooks();
    return hooks.currentView ? hooks.currentView() : View::VIEWS;
}

void DestroyChild(uint32_t frameId, uint32_t code) { FrameDestroyIfValid(FrameGetChild(frameId, code)); }

class CUiRoot;
CUiRoot* s_root = nullptr;

class CUiRoot : public CCtlController {
public:
    uint32_t m_nextWebViewCode = UI_ROOT_CHILD_WEB_UI_VIEWS;

    static constexpr uint32_t BROADCASTS[] = {View::VARA_MSG_VIEW_CHANGED, MSG_LOGIN_ERROR, MSG_CONNECTED,
                                              MSG_DISCONNECT,              MSG_CONNECTING,  MSG_CONNECTION_LOST,
                                              MSG_LANGUAGE,                MSG_ERROR};

    void OnCreate(void*) override {
        s_root = this;
        const Ui::UiHooks& hooks = Ui::UiGetHooks();
        if (hooks.accountUserType && hooks.accountUserType() == USER_TYPE_STAFF) {
            FrameRegisterKeyCode(m_frameId, 41, 33);
            FrameRegisterKeyCode(m_frameId, 41, 41);
            FrameRegisterKeyCode(m_frameId, 67, 41);
        }
        const uint32_t persistent = FrameCreate(m_frameId, STYLE_SCENE, UI_ROOT_CHILD_PERSISTENT_SCENE,
                                                PlaceholderSceneProc<SCENE_PERSISTENT>, nullptr);
        if (persistent)
            FrameSetDepth(persistent, 1);
    }

    void OnDestroy() override {
        if (s_root == this)
            s_root = nullptr;
    }

    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) override {
        switch (hdr->msgId) {
        case FRAME_MSG_EX:
            OnLeaveVara();
            break;
        case View::VARA_MSG_VIEW_CHANGED:
            SwapScene(static_cast<const View::ViewChangedMsg*>(in)->newView);
            break;
        case MSG_CONNECTION_LOST:
            ShowConnectionLost();
            break;
        case MSG_CONNECTED:
        case MSG_CONNECTING:
        case MSG_DISCONNECT:
            DestroyChild(m_frameId, UI_ROOT_CHILD_MESSAGE_BOX);
            break;
        default:
            break;
        }
    }

private:
    void OnLeaveVara() {
        const uint32_t view = CurrentView();
        ASSERTMSG(view != View::VIEW_CHAR_SELECT_LOAD, "");
        if (view != View::VIEW_VARA_LOAD)
            DestroyChild(m_frameId, UI_ROOT_CHILD_SCENE);
    }

    // The game's message box, offering only its second button.
    void ShowConnectionLost() {
        DestroyChild(m_frameId, UI_ROOT_CHILD_MESSAGE_BOX);
        TArray<char16_t> text, button;
        TextSetBufferStr(&text, TEXT_CONNECTION_LOST);
        TextSetBufferStr(&button, TEXT_CONNECTION_LOST_BUTTON);
        CtlMessageBoxCreateSecondButton(m_frameId, 0, UI_ROOT_CHILD_MESSAGE_BOX, text.Data(), button.Data());
    }

    void SwapScene(uint32_t view) {
        DestroyChild(m_frameId, UI_ROOT_CHILD_SCENE);
        const uint32_t box = FrameGetChild(m_frameId, UI_ROOT_CHILD_MESSAGE_BOX);
        if (box) {
            // The player waited on a lost connection: a load that follows
            // calls them back to the window.
            FrameDestroy(box);
            if (view == View::VIEW_CHAR_CREATE_LOAD || view == View::VIEW_VARA_LOAD) {
                const Ui::UiHooks& hooks = Ui::UiGetHooks();
                if (hooks.flashWindow)
                    hooks.flashWindow();
                if (hooks.audioEvent)
                    hooks.audioEvent(AUDIO_EVENT_LOADING);
            }
        }
        const FrameProc proc = UiRootSceneProc(view);
        if (proc)
            FrameCreate(m_frameId, STYLE_SCENE, UI_ROOT_CHILD_SCENE, proc, nullptr);
    }
};

}  // namespace

FrameProc UiRootSceneProc(uint32_t view) {
    if (view >= View::VIEW_LOGIN) {
        ASSERTMSG(false, "Invalid view selected.");
        return nullptr;
    }
    return SCENES[view];
}

void UiRootFrameProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_GET_CLASS_NAME) {
        *static_cast<const char16_t**>(out) = u"TCtlInstance";
        return;
    }
    TCtlInstance<CUiRoot>::Proc(hdr, in, out);
}

uint32_t UiRootFrame() { return FrameGetChild(0, 0); }

// Codes wrap round and skip views still open, so that a long session never
// runs out of them.
uint32_t UiRootNextWebViewCode() {
    ASSERT(s_root);
    uint32_t& next = s_root->m_nextWebViewCode;
    for (uint32_t tries = 0; tries < UI_ROOT_CHILD_WEB_UI_VIEWS_TERM - UI_ROOT_CHILD_WEB_UI_VIEWS; ++tries) {
        const uint32_t code = next++;
        if (next == UI_ROOT_CHILD_WEB_UI_VIEWS_TERM)
            next = UI_ROOT_CHILD_WEB_UI_VIEWS;
        if (!FrameGetChild(s_root->m_frameId, code))
            return code;
    }
    ASSERTMSG(false, "frameCode < CHILD_WEB_UI_VIEWS_TERM");
    return 0;
}
