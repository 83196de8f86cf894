#pragma once
// The persistent scene, the UI root's child 6: it lives beside every
// scene and answers the development context's menu, whose item-fabricator
// entry opens the web UI's fabricator tool with the searched text.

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
};
void ScnPersistentSetHost(const ScnPersistentHost& host);
// The menu of the item fabricator, the only menu the scene answers.
constexpr uint32_t SCN_DEV_MENU_ITEM_FABRICATOR = 5;
