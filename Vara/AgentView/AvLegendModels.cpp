// The legends' interface models: preloads of the files the hooks name.

#include "Vara/AgentView/AvLegendModels.h"

#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Model/ModelFile.h"
#include "Vara/AgentView/AvHooks.h"

namespace AgentView {

namespace {

// The preload's memory tag and texture argument for interface models.
constexpr uint8_t LEGEND_MODEL_MEM_TAG = 1;
constexpr uint32_t LEGEND_MODEL_TEXTURE_ARGUMENT = 2;

CAvLegendModelPreloads s_legendModels;

ModelMemCategorySet LegendModelCategories() {
    return ModelMemCategorySet{{MemCategoryGetUIModels(), MemCategoryGetUIModelTex(), MemCategoryGetUIModelGeo(),
                                MemCategoryGetUIModelPackfile()}};
}

}  // namespace

// An entry is filed only after its preload was added, so a refused call leaves nothing to release.
// Repeated calls for the same legend and token each file an entry, and each needs its own release.
bool CAvLegendModelPreloads::PreloadLegendModel(uint32_t legend, uint64_t token) {
    const char16_t* file = AvHooks()->GetLegendModelFile(legend);
    if (!file || !ModelFileManagerExists())
        return false;
    if (!ModelFilePreloadAdd(file, LegendModelCategories(), token, LEGEND_MODEL_MEM_TAG, LEGEND_MODEL_TEXTURE_ARGUMENT))
        return false;
    // Held keeps the name's pointer, not a copy: the hook's string has to stay valid until the
    // release.
    m_held.Add(Held{file, legend, token});
    return true;
}

// Drops the first matching entry only; an unknown pair does nothing. The entry goes even when the
// file manager no longer exists, which lets ReleaseAll come to an end.
void CAvLegendModelPreloads::ReleaseLegendModel(uint32_t legend, uint64_t token) {
    for (unsigned i = 0; i < m_held.Count(); ++i) {
        if (m_held[i].legend == legend && m_held[i].token == token) {
            if (ModelFileManagerExists())
                ModelFilePreloadRelease(m_held[i].file, token);
            m_held.RemoveAt(i);
            return;
        }
    }
}

void CAvLegendModelPreloads::ReleaseAll() {
    while (m_held.Count())
        ReleaseLegendModel(m_held[m_held.Count() - 1].legend, m_held[m_held.Count() - 1].token);
}

CAvLegendModelPreloads& AvLegendModels() { return s_legendModels; }

void AvLegendModelsConnect() { CharClient::CharCliSetLegendModelPreloads(&s_legendModels); }

// The service is taken from the character client first, then whatever is still held is released.
void AvLegendModelsDisconnect() {
    CharClient::CharCliSetLegendModelPreloads(nullptr);
    s_legendModels.ReleaseAll();
}

}  // namespace AgentView
