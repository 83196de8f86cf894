// The PvP hero tooltip: two lines made once from the hero's record, placed
// in a column.

#include "Vara/Ui/Widgets/ToolTip/TtPvpHero.h"

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliContent.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Widgets/ToolTip/TtItemInt.h"

namespace Ui {

namespace {

// Fills a two-line tooltip once, at creation: OnCreate takes the hero's record from the creation
// parameter, makes both text children and sets their texts, and BuildLayout stacks them by child
// code. Nothing here sets the texts again, so a status that changes later shows only in a newly
// made tooltip.
class CTtPvpHero final : public CtlInstanceBase {
public:
    void OnCreate(void* createParam) override {
        const auto* data = static_cast<const TtPvpHeroData*>(createParam);
        m_pvpHeroDef = data ? data->pvpHeroDef : nullptr;
        ASSERTMSG(m_pvpHeroDef, "createParams->pvpHeroDef != NULL");
        // Both children are made before the record is tested, so the frames that BuildLayout names
        // exist even when the record is null and OnCreate returns early.
        const uint32_t name = TtTextChild(m_frameId, TT_PVP_HERO_CHILD_NAME, TT_FONT_NAME);
        const uint32_t description = TtTextChild(m_frameId, TT_PVP_HERO_CHILD_DESCRIPTION, TT_FONT_TEXT);
        FrameSetMouseInput(m_frameId, 0);
        if (!m_pvpHeroDef)
            return;
        CtlTextSetCodedText(name, TtRecordPlainName(m_pvpHeroDef).words);
        const CharClient::CContext* characters = CharClientContext();
        const CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
        // Without a client context or a controlled player the name still shows and the description
        // is left without a text.
        if (player) {
            const uint32_t heroId = CharClient::CharCliContentWord(m_pvpHeroDef, ContentSchema::RECORD_DATA_ID);
            CtlTextSetCodedText(description, player->GetPvpHeroCollection().GetHeroStatusText(heroId).words);
        }
    }

    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->BeginColumnPlaced(0, 0, true);
        layout->AddFramePlaced(TT_PVP_HERO_CHILD_NAME, 0, 0, true);
        layout->AddFramePlaced(TT_PVP_HERO_CHILD_DESCRIPTION, 0, 0, true);
        layout->End();
    }

private:
    const void* m_pvpHeroDef = nullptr;
};

}  // namespace

void TtPvpHeroProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CTtPvpHero>::Proc(hdr, in, out); }

}  // namespace Ui
