// The persistent scene: the development menu's item fabricator, the
// network wait's cancel box and the persistent view's quick-launch tray.

#include "Vara/Ui/Scenes/ScnPersistent.h"

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/UiRoot.h"
#include "Vara/Ui/Widgets/Dialog/DlgNetCancel.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlTray.h"
#include "Vara/View/ViewContext.h"

namespace {

// Keeps up to two optional children under one frame, the cancel box and the tray, and passes the
// development menu's request on to the web UI. Outside effects go through the hooks in this
// record, each tested before its call because all start null. OnMsgEx makes the box or follows the
// view, while the box's own notification comes back through OnFrameMsg. No child id is stored:
// FrameGetChild is asked each time, so whether a child exists is the state.
ScnPersistentHost s_persistentHost = {};
// The tool is registered with the web UI once a process.
bool s_fabricatorRegistered = false;

constexpr const char16_t* TOOL_FABRICATOR = u"tool_ItemFabricator";
constexpr const char16_t* MODULE_FABRICATOR = u"ItemFabricator";
constexpr const char16_t* ARG_SEARCH = u"searchStr";
constexpr uint32_t WEB_UI_VALUE_UNSTORABLE_A = 3;
constexpr uint32_t WEB_UI_VALUE_UNSTORABLE_B = 4;

class CPersistentScene final : public CCtlController, private IScnDevMenuNotify {
public:
    static constexpr uint32_t BROADCASTS[] = {SCN_PERSISTENT_MSG_NET_WAIT, View::VARA_MSG_VIEW_CHANGED};

    void OnCreate(void*) override {
        if (s_persistentHost.devRegister)
            s_persistentHost.devRegister(this, true);
        // A view set before this frame existed would bring no change message, so the present one
        // is applied once here.
        if (const View::CContext* view = ViewContextGet())
            FollowView(view->GetView());
    }
    void OnDestroy() override {
        // Pairs with the registration in OnCreate; a pointer left registered would outlive this
        // object.
        if (s_persistentHost.devRegister)
            s_persistentHost.devRegister(this, false);
    }
    // A second wait message while a box stands makes nothing, so a box already disabled by its
    // cancel stays disabled until ScnPersistentEndNetWait takes it away.
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override {
        if (hdr->msgId == UI_SCENE_MSG_GET_VIEW)
            *static_cast<uint32_t*>(out) = UI_SCENE_PERSISTENT;
        else if (hdr->msgId == View::VARA_MSG_VIEW_CHANGED && in)
            FollowView(static_cast<const View::ViewChangedMsg*>(in)->newView);
        else if (hdr->msgId == SCN_PERSISTENT_MSG_NET_WAIT &&
                 !FrameGetChild(m_frameId, SCN_PERSISTENT_CHILD_NET_CANCEL))
            DlgNetCancelCreate(m_frameId, SCN_PERSISTENT_CHILD_NET_CANCEL);
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        auto* record = static_cast<FrameNotifyRecord*>(in);
        if (record->childCode != SCN_PERSISTENT_CHILD_NET_CANCEL || record->notifyId != DLG_NET_CANCEL_NOTIFY_CANCEL)
            return;
        record->handled = 1;
        // Disabled first, so that the button cannot ask for a second cancel, and before the host
        // call, which could end the wait and destroy the box.
        if (const uint32_t box = FrameGetChild(m_frameId, SCN_PERSISTENT_CHILD_NET_CANCEL))
            FrameEnable(box, false);
        if (s_persistentHost.cancelNetWait)
            s_persistentHost.cancelNetWait();
    }

    void OnArrange(FrameArrangeRecord* record) override {
        CCtlController::OnArrange(record);
        // The tray in the top left-hand corner, at its own size.
        Rect2f rect = record->content;
        // FrameSetMargins takes the rectangle by pointer with a consume flag, so it gets the local
        // copy and the record's content stays unchanged.
        if (const uint32_t tray = FrameGetChild(m_frameId, SCN_PERSISTENT_CHILD_TRAY))
            FrameSetMargins(tray, FRAME_MARGINS_PLACE_TOP | FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_CONSUME_HORIZONTAL,
                            &rect, nullptr);
    }

private:
    // The persistent view has no scene of its own: its tray (the game menu
    // button) stands here while that view lasts. Every other view's scene
    // brings its own tray, so the scene keeps none beside it.
    void FollowView(uint32_t view) {
        const uint32_t tray = FrameGetChild(m_frameId, SCN_PERSISTENT_CHILD_TRAY);
        const bool wanted = view == View::VIEW_LOGIN;
        // Present and wanted are compared, so a repeated message for the same view neither makes a
        // second tray nor destroys one that is not there.
        if (wanted == (tray != 0))
            return;
        if (wanted)
            FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES, SCN_PERSISTENT_CHILD_TRAY, Ui::QlTrayProc, nullptr);
        else
            FrameDestroy(tray);
        // The tray is created with the parent-arranges style, so it gets its place only in
        // OnArrange.
        FrameInvalidateArrange(m_frameId);
    }

    void OnDevMenu(uint32_t menu, const char16_t* text) override {
        if (menu != SCN_DEV_MENU_ITEM_FABRICATOR) {
            ASSERTMSG(false, "No valid case for switch variable 'menu'");
            return;
        }
        ScnWebUiArgs args;
        args.Set(ARG_SEARCH, ScnWebUiValue{SCN_WEB_UI_VALUE_TEXT, TString<char16_t>(text ? text : u"")});
        // The flag is set only when the hook was there to be called, so a host installed later
        // still gets the registration. It comes before the question whether the tool is known.
        if (!s_fabricatorRegistered && s_persistentHost.webUiRegisterTool) {
            s_persistentHost.webUiRegisterTool(TOOL_FABRICATOR, MODULE_FABRICATOR);
            s_fabricatorRegistered = true;
        }
        if (s_persistentHost.webUiKnowsTool && s_persistentHost.webUiKnowsTool(TOOL_FABRICATOR) &&
            s_persistentHost.webUiShowTool)
            s_persistentHost.webUiShowTool(TOOL_FABRICATOR, args);
    }
};

}  // namespace

bool ScnWebUiArgs::Set(const char16_t* name, ScnWebUiValue value) {
    if (value.type == WEB_UI_VALUE_UNSTORABLE_A || value.type == WEB_UI_VALUE_UNSTORABLE_B) {
        ASSERTMSG(false, "Cannot store this type");
        return false;
    }
    // A refused kind has returned by now, leaving the arguments as they were.
    m_values.Add(name, std::move(value));
    return true;
}

void ScnPersistentProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CPersistentScene>::Proc(hdr, in, out);
}

// Replaces the whole record: a hook left null in the new host is switched off.
void ScnPersistentSetHost(const ScnPersistentHost& host) { s_persistentHost = host; }

void ScnPersistentEndNetWait(uint32_t sceneFrameId) {
    FrameDestroyIfValid(FrameGetChild(sceneFrameId, SCN_PERSISTENT_CHILD_NET_CANCEL));
}
