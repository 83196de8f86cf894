// The stand-in pages of the hero dialog, the inventory, the mail dialog,
// the loot window (with the slots of what it offers), the vendor and group
// finding.

#include "Vara/Ui/Dialogs/DlgSamplePage.h"

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemImage.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemInt.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/World/Loot/LootCliContext.h"

namespace {

struct SamplePage {
    const char16_t* title;
    const char16_t* line;
    uint32_t layout;
};
constexpr SamplePage HERO = {u"Hero", u"Equipment, skills and story", 4};
constexpr SamplePage INVENTORY = {u"Inventory", u"Bags and wallet", 7};
constexpr SamplePage MAIL = {u"Mail", u"A letter to write", 12};
// Dialogs without a saved layout open where their kind places them.
constexpr uint32_t NO_LAYOUT = UINT32_MAX;
constexpr SamplePage LOOT = {u"Loot", u"What was found, to take", NO_LAYOUT};
constexpr SamplePage VENDOR = {u"Vendor", u"Wares to buy and sell", NO_LAYOUT};
constexpr SamplePage GROUP_FINDING = {u"Group finding", u"Groups looking for members", NO_LAYOUT};

constexpr float PAGE_WIDTH = 360;
constexpr float PAGE_HEIGHT = 240;
constexpr float LINE_HEIGHT = 28;
constexpr float MARGIN = 12;

void SetLiteral(uint32_t frame, const char16_t* text) {
    CtlTextSetCodedText(frame, UiLiteral(text).Data());
}

template <const SamplePage& PAGE>
class CSamplePage : public CCtlController {
public:
    void OnCreate(void*) override {
        const uint32_t title = FrameCreate(m_frameId, 0, DLG_SAMPLE_PAGE_TITLE, CtlTextProc, nullptr);
        CtlTextSetFont(title, 1);
        SetLiteral(title, PAGE.title);
        const uint32_t line = FrameCreate(m_frameId, 0, DLG_SAMPLE_PAGE_LINE, CtlTextProc, nullptr);
        SetLiteral(line, PAGE.line);
        if (const uint32_t dialog = FrameGetParent(m_frameId); dialog && PAGE.layout != NO_LAYOUT)
            CtlDialogSetLayoutSlot(dialog, PAGE.layout);
    }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{PAGE_WIDTH, PAGE_HEIGHT}; }
    void OnArrange(FrameArrangeRecord* record) override {
        // From the top of the page down (y grows upward).
        const float width = record->width - 2 * MARGIN;
        FrameSetPosSize(FrameGetChild(m_frameId, DLG_SAMPLE_PAGE_TITLE),
                        Coord2f{MARGIN, record->height - MARGIN - LINE_HEIGHT}, Coord2f{width, LINE_HEIGHT});
        FrameSetPosSize(FrameGetChild(m_frameId, DLG_SAMPLE_PAGE_LINE),
                        Coord2f{MARGIN, record->height - MARGIN - 2 * LINE_HEIGHT}, Coord2f{width, LINE_HEIGHT});
    }
};

// The loot window's page also shows what the lootable being looted offers,
// one item slot each, whose hover shows the item's tooltip.
class CLootSamplePage final : public CSamplePage<LOOT> {
public:
    void OnCreate(void* createParam) override {
        CSamplePage<LOOT>::OnCreate(createParam);
        LootClient::CContext* loot = LootClient::LootClientContext();
        const LootClient::CLootable* lootable = loot ? loot->GetLootingLootable() : nullptr;
        ItemClient::CContext* items = ItemClient::ItemClientContext();
        for (unsigned i = 0; lootable && items && i < lootable->GetItemCount() && m_slots < LOOT_SLOTS_MAX; ++i)
            if (ItemClient::CItem* item = items->GetItem(lootable->GetItem(i)->itemId))
                if (auto* image = CtlInstanceCreateChild<Ui::ItemImage>(m_frameId, 0, DLG_SAMPLE_PAGE_LOOT_SLOT_FIRST + m_slots,
                                                                        nullptr)) {
                    image->SetItem(item);
                    ++m_slots;
                }
    }
    void OnArrange(FrameArrangeRecord* record) override {
        CSamplePage<LOOT>::OnArrange(record);
        const Coord2f slot = Ui::ItemIntGetSlotArtDims();
        for (uint32_t i = 0; i < m_slots; ++i)
            FrameSetPosSize(FrameGetChild(m_frameId, DLG_SAMPLE_PAGE_LOOT_SLOT_FIRST + i),
                            Coord2f{MARGIN + i * (slot.x + MARGIN), record->height - 2 * MARGIN - 2 * LINE_HEIGHT - slot.y},
                            slot);
    }

private:
    static constexpr uint32_t LOOT_SLOTS_MAX = 4;
    uint32_t m_slots = 0;
};

}  // namespace

void DlgSampleHeroProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSamplePage<HERO>>::Proc(hdr, in, out);
}

void DlgSampleInventoryProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSamplePage<INVENTORY>>::Proc(hdr, in, out);
}

void DlgSampleMailProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSamplePage<MAIL>>::Proc(hdr, in, out);
}

void DlgSampleLootProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CLootSamplePage>::Proc(hdr, in, out);
}

void DlgSampleVendorProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSamplePage<VENDOR>>::Proc(hdr, in, out);
}

void DlgSampleGroupFindingProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSamplePage<GROUP_FINDING>>::Proc(hdr, in, out);
}
