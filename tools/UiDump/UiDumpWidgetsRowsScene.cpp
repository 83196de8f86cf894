// The rows page of the common widgets (UiDumpWidgetsRowsScene.h).

#include "tools/UiDump/UiDumpWidgetsRowsScene.h"

#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"

using namespace Ui;

namespace {

// Builds a 480 x 320 page of tabs, a paged picture row and typed meters under the root frame, and
// takes it down again. The build creates the page frame first, then each group the requested page
// selects, and stores the widget pointers in the caller's scene struct. Those widgets sit in
// frames under the page, so the pointers are good until the destroy call, which removes the page
// and clears the struct. Groups share nothing but the page, so one can be built without the
// others.
constexpr uint32_t TEXT_ROSTER = 7301, TEXT_RANKS = 7302, TEXT_LOG = 7303, TEXT_MARKS = 7304;
// The pictures of the paged row: the skills' icons and the item's.
constexpr uint32_t ROW_ART[UI_WIDGETS_ROWS_ITEMS] = {0x30260, 0x30261, 0x30262, 0x30263, 198183};

}  // namespace

const UiWidgetsRowsText UI_WIDGETS_ROWS_TEXTS[] = {
    {TEXT_ROSTER, u"Roster"}, {TEXT_RANKS, u"Ranks"},   {TEXT_LOG, u"Log"},       {TEXT_MARKS, u"Marks"},
    {49780, u"%num1%"},       {233229, u"Karma"},       {46357, u"Gems"},         {46240, u"Laurels"},
};
// Counted here because the header declares the array without a bound, so other files can't apply
// sizeof to it.
const size_t UI_WIDGETS_ROWS_TEXT_COUNT = sizeof UI_WIDGETS_ROWS_TEXTS / sizeof UI_WIDGETS_ROWS_TEXTS[0];

// The scene is filled in place and not cleared first: members of a group that isn't built keep
// their old values. Pass a fresh or destroyed scene, or the id of an earlier page is overwritten.
void UiWidgetsRowsSceneBuild(UiWidgetsRowsScene* s, ITabsNotify* tabs, IHorizontalListNotify* list,
                             UiWidgetsRowsPage which) {
    const auto on = [which](UiWidgetsRowsPage p) { return which == UiWidgetsRowsPage::All || which == p; };
    s->page = FrameCreate(FrameGetRootId(), 0, 0, FrameDefaultProc, nullptr);
    FrameSetRect(s->page, Rect2f{0, 0, 480, 320});

    if (on(UiWidgetsRowsPage::Tabs)) {
        // Three tabs along the top, left-aligned, the first selected.
        CtlCreateParam tabParam{tabs, 0};
        s->tabs = TabsGet(FrameCreate(s->page, 0x100 | TABS_STYLE_LEFT, 1, TabsProc, &tabParam));
        for (uint32_t text : {TEXT_ROSTER, TEXT_RANKS, TEXT_LOG})
            s->tabs->AddTabText(Coord2f{90, 30}, text);
        FrameSetPosSize(s->tabs->m_frameId, Coord2f{10, 270}, Coord2f{460, 40});
        // Comes after the loop because there is no first tab to select until one has been added.
        s->tabs->SelectFirst();
    }

    if (on(UiWidgetsRowsPage::HorizontalList)) {
        // Five 48-unit pictures, three at a time, one column a click.
        CtlCreateParam listParam{list, 0};
        s->list = HorizontalListGet(FrameCreate(s->page, 0x100, 2, HorizontalListProc, &listParam));
        s->list->SetSpacing(6);
        s->list->SetViewCount(3);
        for (uint32_t i = 0; i < UI_WIDGETS_ROWS_ITEMS; ++i) {
            const uint32_t item = s->list->AddItem(UI_WIDGETS_ROWS_ITEM_FIRST + i, SimpleImageProc);
            // The cast holds because the item was created with SimpleImageProc one line earlier.
            auto* image = static_cast<SimpleImage*>(FrameGetInstance(item));
            const CtlArtName name = CtlArtFileName(ROW_ART[i]);
            image->SetImageWhole(name.chars, Coord2f{48, 48});
        }
        FrameSetPosSize(s->list->m_frameId, Coord2f{10, 160}, Coord2f{300, 80});
    }

    if (on(UiWidgetsRowsPage::Meters)) {
        // Typed meters: karma and gems at size 1, laurels at size 2 with the
        // icon above, a currency of the caller's, and one the content lacks.
        const auto meter = [&](uint32_t code, float x, float y, float w, float h) {
            // The code tells the page's children apart: the tabs have 1, the row 2 and the meters
            // 3 to 7.
            Meter* m = CtlInstanceCreateChild<Meter>(s->page, 0, code, nullptr);
            FrameSetPosSize(m->m_frameId, Coord2f{x, y}, Coord2f{w, h});
            return m;
        };
        s->karma = meter(3, 10, 100, 100, 32);
        s->karma->SetMeter(0, 1, 1250, 0, nullptr);
        s->gems = meter(4, 120, 100, 100, 32);
        s->gems->SetMeter(2, 1, 400, 0, nullptr);
        s->laurels = meter(5, 230, 60, 80, 90);
        s->laurels->SetMeter(5, 2, 12, 0, nullptr);
        // Static because the currency record below holds a pointer into this buffer; it is
        // refilled on each build.
        static TArray<char16_t> marks;
        TextSetBufferStr(&marks, TEXT_MARKS);
        const MeterCurrency currency{marks.Data(), 196286, 0xFF40C8F0};
        s->currency = meter(6, 10, 40, 100, 32);
        s->currency->SetMeter(METER_TYPE_CURRENCY, 1, 75, 0, &currency);
        s->unknown = meter(7, 120, 40, 100, 32);
        s->unknown->SetMeter(METER_TYPE_CURRENCY, 1, 9, 0, nullptr);
    }
}

void UiWidgetsRowsSceneDestroy(UiWidgetsRowsScene* s) {
    // A page id of 0 means nothing was built, and the reset makes a repeated call harmless.
    if (s->page)
        FrameDestroy(s->page);
    *s = UiWidgetsRowsScene{};
}
