#pragma once
// "vl2/input": a page follows the game's key-binding actions by name
// ("register", "unregister"; events "<action>Begin" and "<action>End",
// whatever key the player bound) and the modifier keys ("metaKeys",
// {shift, ctrl, alt}, with "changed"). Keys themselves never reach a page.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/TolmWeb/TwWebBinder.h"
#include "Vara/World/Input/IbContext.h"

namespace Ui {

// Modifier bits as the module keeps them.
constexpr uint32_t WEB_UI_META_ALT = 1, WEB_UI_META_CTRL = 2, WEB_UI_META_SHIFT = 4;

class WuModuleInput final : public IWebModule, private InputBinding::IContextNotify {
public:
    // input: null for the game's input-binding context.
    explicit WuModuleInput(InputBinding::CContext* input = nullptr);
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder* binder) override;

    // The modifiers of a key event (WEB_UI_META_* bits): every bound module
    // hears a change.
    static void OnModifiers(uint32_t bits);

private:
    ~WuModuleInput() override;
    void OnActionActivate(uint32_t action) override;
    void OnActionRelease(uint32_t action) override;
    InputBinding::CContext* Input() const;
    bool IsRegistered(uint32_t action) const;
    void Raise(uint32_t action, const char16_t* suffix);
    void PublishMeta();

    static void DoRegister(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoUnregister(void* user, TwWebArray* args, IWebPromise* promise);

    TwWebBinder* m_binder = nullptr;
    InputBinding::CContext* m_input;
    InputBinding::CContext* m_listening = nullptr;
    TArray<uint32_t> m_actions{8};
};

}  // namespace Ui
