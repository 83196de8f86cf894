// The persistent scene: the development menu's item fabricator.

#include "Vara/Ui/Scenes/ScnPersistent.h"

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/UiRoot.h"

namespace {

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
    void OnCreate(void*) override {
        if (s_persistentHost.devRegister)
            s_persistentHost.devRegister(this, true);
    }
    void OnDestroy() override {
        if (s_persistentHost.devRegister)
            s_persistentHost.devRegister(this, false);
    }
    void OnMsgEx(const FrameMsgHeader* hdr, void*, void* out) override {
        if (hdr->msgId == UI_SCENE_MSG_GET_VIEW)
            *static_cast<uint32_t*>(out) = UI_SCENE_PERSISTENT;
    }

private:
    void OnDevMenu(uint32_t menu, const char16_t* text) override {
        if (menu != SCN_DEV_MENU_ITEM_FABRICATOR) {
            ASSERTMSG(false, "No valid case for switch variable 'menu'");
            return;
        }
        ScnWebUiArgs args;
        args.Set(ARG_SEARCH, ScnWebUiValue{SCN_WEB_UI_VALUE_TEXT, TString<char16_t>(text ? text : u"")});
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
    m_values.Add(name, std::move(value));
    return true;
}

void ScnPersistentProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CPersistentScene>::Proc(hdr, in, out);
}

void ScnPersistentSetHost(const ScnPersistentHost& host) { s_persistentHost = host; }
