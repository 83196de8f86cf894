#pragma once
// "vl2/player": what a page knows of the logged-in account, the controlled
// player and character, the text language and the current map, as module
// properties, with "changed" after each publication. No functions.

#include <cstdint>

#include "Engine/TolmWeb/TwWebBinder.h"
#include "Vara/Char/Cli/CharCliContext.h"

namespace Ui {

// "redirect" ... "wvw" by the map type index; null past the table.
const char16_t* WebUiMapTypeName(uint32_t type);
// "English" ... "ChineseSimplified" by the text language (0 to 5).
const char16_t* WebUiLanguageName(unsigned language);

class WuModulePlayer final : public IWebModule, private CharClient::IContextNotify {
public:
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder* binder) override;
    // Sets every property anew, then raises "changed".
    void Publish();

private:
    ~WuModulePlayer() override;
    void OnControlledCharacterChanged(CharClient::CCharacter* previous) override;
    void OnControlledPlayerChanged(CharClient::CPlayer* previous) override;

    TwWebBinder* m_binder = nullptr;
    CharClient::CContext* m_context = nullptr;
};

}  // namespace Ui
