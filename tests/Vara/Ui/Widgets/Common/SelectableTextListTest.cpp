// The selectable text list: one entry selected from the first, clicks that
// select and tell the owner once, selection by code, disabled entries and
// other buttons, and the entries' drop lists.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Widgets/Common/SelectableTextList/SelectableTextList.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;

// Records what a `SelectableTextList` tells its owner, so the tests can check both which codes are
// reported and that nothing is reported when nothing should be. The fixture passes this owner to
// each list it makes, adds entries by code, and clicks on their frames with simulated mouse
// events. Selection is then read from the entry buttons, and the visibility of an entry's drop
// list is checked along with it, since it follows the selection.
struct ListOwner final : ISelectableTextListNotify {
    void OnSelected(uint32_t code) override { selected.push_back(code); }
    void OnDropListSelected(uint32_t index, int32_t value) override { drops.emplace_back(index, value); }
    std::vector<uint32_t> selected;
    std::vector<std::pair<uint32_t, int32_t>> drops;
};

class SelectableTextListTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        m_strings.Set(0, 40, u"Bank");
        m_strings.Set(0, 41, u"Materials");
        m_strings.Set(0, 42, u"All");
        // Entries take coded text, so both names are encoded once here and kept in the fixture for
        // the whole test.
        TextSetBufferStr(&m_bank, 40);
        TextSetBufferStr(&m_materials, 41);
    }
    SelectableTextList* Make() {
        SelectableTextList* list = CtlInstanceCreateChild<SelectableTextList>(m_parent, 0, 3, &m_owner);
        FrameSetPosSize(list->m_frameId, Coord2f{10, 10}, Coord2f{300, 400});
        return list;
    }
    // Presses and releases at the middle of the frame. The rectangle is read at the time of the
    // call, so the list must have been laid out by an update first.
    void ClickOn(uint32_t frameId, uint32_t button = 0) {
        const Rect2f r = FrameGetScreenRect(frameId);
        const float x = (r.x0 + r.x1) / 2, y = (r.y0 + r.y1) / 2;
        Down(button, x, y);
        Up(button, x, y);
    }
    ListOwner m_owner;
    TArray<char16_t> m_bank, m_materials;
};

TEST_F(SelectableTextListTest, TheOnlyEntryIsSelectedAtOnceAndClickingItSendsNothing) {
    SelectableTextList* list = Make();
    list->AddEntry(m_bank.begin(), 10);
    list->AddDropListText(TextEncodeStr(42), 10, 1);
    Update();
    Update();
    // Nothing has called `SetSelected`: the first entry added becomes the selected one.
    EXPECT_EQ(list->GetSelected(), 10u);
    SelectableTextListButton* bank = list->GetButton(10);
    EXPECT_TRUE(bank->IsSelected());
    EXPECT_TRUE(FrameIsShown(FrameGetChild(bank->m_frameId, 2)));
    ClickOn(bank->m_frameId);
    // Covers two things at once: neither the automatic first selection nor a click on the entry
    // already selected reaches the owner.
    EXPECT_TRUE(m_owner.selected.empty());
}

TEST_F(SelectableTextListTest, AClickOnAnotherEntrySelectsItAndTellsTheOwnerOnce) {
    SelectableTextList* list = Make();
    list->AddEntry(m_bank.begin(), 10);
    list->AddEntry(m_materials.begin(), 11);
    list->AddDropListText(TextEncodeStr(42), 11, 3, 7);  // only drop list 3: child 5
    Update();
    Update();
    SelectableTextListButton* materials = list->GetButton(11);
    EXPECT_TRUE(FrameGetChild(materials->m_frameId, 5));
    EXPECT_FALSE(FrameGetChild(materials->m_frameId, 2));
    // The drop list exists but stays hidden, because entry 10 was added first and holds the
    // selection.
    EXPECT_FALSE(FrameIsShown(FrameGetChild(materials->m_frameId, 5)));

    ClickOn(materials->m_frameId, 1);  // another button: nothing
    EXPECT_TRUE(m_owner.selected.empty());
    ClickOn(materials->m_frameId);
    EXPECT_EQ(m_owner.selected, (std::vector<uint32_t>{11}));
    EXPECT_TRUE(materials->IsSelected());
    EXPECT_FALSE(list->GetButton(10)->IsSelected());
    // Selecting the entry is what brings its drop list into view.
    EXPECT_TRUE(FrameIsShown(FrameGetChild(materials->m_frameId, 5)));
    ClickOn(materials->m_frameId);
    // The second click hits the entry that is now selected, so the count stays at 1.
    EXPECT_EQ(m_owner.selected.size(), 1u);

    // A disabled entry takes no click.
    FrameEnable(list->GetButton(10)->m_frameId, false);
    ClickOn(list->GetButton(10)->m_frameId);
    EXPECT_EQ(m_owner.selected.size(), 1u);
}

TEST_F(SelectableTextListTest, SelectingAnUnknownCodeUnselectsEveryEntrySilently) {
    SelectableTextList* list = Make();
    list->AddEntry(m_bank.begin(), 10);
    list->AddEntry(m_materials.begin(), 11);
    list->AddDropListText(TextEncodeStr(42), 10, 1);
    list->AddDropListText(TextEncodeStr(42), 99, 1);  // no such entry: nothing
    list->AddDropListText(TextCoded(), 11, 1);         // no text: nothing
    // The call without text must not have created a drop list on entry 11.
    EXPECT_FALSE(FrameGetChild(list->GetButton(11)->m_frameId, 2));
    // No entry has code 77, so the selection that entry 10 got on being added is cleared and its
    // drop list goes with it.
    list->SetSelected(77);
    EXPECT_FALSE(list->GetButton(10)->IsSelected());
    EXPECT_FALSE(list->GetButton(11)->IsSelected());
    EXPECT_FALSE(FrameIsShown(FrameGetChild(list->GetButton(10)->m_frameId, 2)));
    EXPECT_TRUE(m_owner.selected.empty());
    // An unknown code is not tolerated everywhere: `SetSelected` and `AddDropListText` accept one,
    // this call asserts.
    EXPECT_ASSERTION(list->SetDropListHoverColor(99, 0xFFFFFFFF), "frameId");

    // The selected entry's highlight sweeps in.
    list->SetSelected(11);
    // 20 steps of 0.05 add up to one second, by which time the sweep must have reached its end
    // value of 1.
    for (int i = 0; i < 20; ++i)
        Step(0.05f);
    EXPECT_FLOAT_EQ(list->GetButton(11)->GetSweep().current, 1);
}

}  // namespace
