#pragma once
// A creation source for the step panels' tests: no questionnaire, presets
// or armour, level 1, every appearance allowed; the steps' tests bring the
// biography they ask.

#include "Vara/World/CharCreate/CcContext.h"

class CCharCreatePlainContent final : public CharCreate::ICharCreateContent {
public:
    unsigned CountQuestionnaires() override { return 0; }
    const CharCreate::CcQuestionnaire* GetQuestionnaire() override { return nullptr; }
    unsigned GetPresets(uint32_t, uint32_t, const CharCreate::CcPreset** presets) override {
        *presets = nullptr;
        return 0;
    }
    uint32_t GetDefaultLevel(uint32_t, bool, bool, bool) override { return 1; }
    bool CheckAppearance(uint32_t, const uint8_t*, int32_t*) override { return true; }
    bool HasSlider(uint32_t, uint32_t, uint32_t) override { return false; }
    bool IsColor(uint32_t) override { return false; }
    bool GetArmorSkin(uint32_t, CharCreate::CcArmorSkin*) override { return false; }
};
