#pragma once
// The persistent scene, the UI root's child 6: it lives beside every
// scene and answers the development context's menu, whose item-fabricator
// entry opens the web UI's fabricator tool with the searched text. When the
// game-wide message that a network wait has begun arrives it makes the
// wait's cancel box at its child 1; the box's cancel disables the box and
// asks the host to cancel the wait; the wait's end takes the box away.
// While the view is the persistent view (View::VIEW_LOGIN), which has no
// scene of its own, it holds the quick-launch tray at its child 6, in its
// top left-hand corner.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Frame/Frame.h"

void ScnPersistentProc(const FrameMsgHeader* hdr, void* in, void* out);

// A value handed to a web UI tool. Kinds 3 and 4 are values the web UI
// hands out but takes no copy of.
struct ScnWebUiValue {
    uint32_t type = 0;
    TString<char16_t> text;
};
constexpr uint32_t SCN_WEB_UI_VALUE_TEXT = 1;

// A tool's arguments by name; names are the caller's texts.
class ScnWebUiArgs {
public:
    ScnWebUiArgs() : m_values(8) {}
    // False (with an assertion) for a kind that cannot be stored.
    bool Set(const char16_t* name, ScnWebUiValue value);
    const ScnWebUiValue* Get(const char16_t* name) const { return m_values.Get(name); }
    unsigned Count() const { return m_values.Count(); }

private:
    TDictionary<const char16_t*, ScnWebUiValue> m_values;
};

// The development context's menu as the scene hears it.
class IScnDevMenuNotify {
public:
    virtual void OnDevMenu(uint32_t menu, const char16_t* text) = 0;

protected:
    ~IScnDevMenuNotify() = default;
};

// The development context and the web UI as the scene uses them; empty
// hooks do nothing and know no tool.
struct ScnPersistentHost {
    void (*devRegister)(IScnDevMenuNotify* notify, bool add);
    void (*webUiRegisterTool)(const char16_t* tool, const char16_t* module);
    bool (*webUiKnowsTool)(const char16_t* tool);
    void (*webUiShowTool)(const char16_t* tool, const ScnWebUiArgs& args);
    // Cancels the pending network operation the cancel box stands for.
    void (*cancelNetWait)();
};
void ScnPersistentSetHost(const ScnPersistentHost& host);
// The game-wide message that a network wait has begun, and the child the
// cancel box stands at.
constexpr uint32_t SCN_PERSISTENT_MSG_NET_WAIT = 0x10000010;
constexpr uint32_t SCN_PERSISTENT_CHILD_NET_CANCEL = 1;
constexpr uint32_t SCN_PERSISTENT_CHILD_TRAY = 6;
// The wait is over: the cancel box goes.
void ScnPersistentEndNetWait(uint32_t sceneFrameId);
// The menu of the item fabricator, the only menu the scene answers.
constexpr uint32_t SCN_DEV_MENU_ITEM_FABRICATOR = 5;
