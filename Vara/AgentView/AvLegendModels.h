#pragma once
// The legends' interface models for the character client's legend
// mechanics: the model file each legend names (the hooks give the names)
// is preloaded under the interface-model memory categories while a
// mechanic holds the legend, and released with it. The agent-view context
// installs the service when it connects; at its disconnect every preload
// still held is released.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"

namespace AgentView {

class CAvLegendModelPreloads final : public CharClient::ILegendModelPreloads {
public:
    CAvLegendModelPreloads() = default;
    ~CAvLegendModelPreloads() { ReleaseAll(); }
    CAvLegendModelPreloads(const CAvLegendModelPreloads&) = delete;
    CAvLegendModelPreloads& operator=(const CAvLegendModelPreloads&) = delete;

    // False without a model file manager or a file for the legend.
    bool PreloadLegendModel(uint32_t legend, uint64_t token) override;
    void ReleaseLegendModel(uint32_t legend, uint64_t token) override;
    void ReleaseAll();
    unsigned GetHeldCount() const { return m_held.Count(); }

private:
    struct Held {
        const char16_t* file;
        uint32_t legend;
        uint64_t token;
    };
    TArray<Held> m_held;
};

void AvLegendModelsConnect();
void AvLegendModelsDisconnect();
// The service the context installs.
CAvLegendModelPreloads& AvLegendModels();

}  // namespace AgentView
