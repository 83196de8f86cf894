#pragma once
// A player for the effect tests that ask about one: the controlled
// character's and the focus's positions, character flags by agent and the
// selection.

#include <map>

#include "Vara/Effect/Cli/EfxBudget.h"

namespace EfxTest {

class CFakePlayer final : public EffectClient::IEffectPlayerWorld {
public:
    bool GetFocusPosition(Coord3f* out) override {
        *out = focus;
        return hasFocus;
    }
    bool GetControlledPosition(Coord3f* out) override {
        *out = controlledAt;
        return controlled != 0;
    }
    uint32_t GetCharacterFlags(uint32_t agentId) override {
        auto it = flags.find(agentId);
        return it == flags.end() ? 0 : it->second;
    }
    uint32_t GetControlledAgentId() override { return controlled; }
    uint32_t GetSelectedAgentId() override { return selected; }

    Coord3f focus{0, 0, 0};
    bool hasFocus = true;
    Coord3f controlledAt{0, 0, 0};
    uint32_t controlled = 1;
    uint32_t selected = 0;
    std::map<uint32_t, uint32_t> flags;
};

}  // namespace EfxTest
