// The item images: the slot they draw for a definition, the count, the
// overlay, modifier clicks into chat, the tooltip, and a live item followed
// through its listener.

#include <gtest/gtest.h>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemDefImage.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemImage.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemInt.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Widgets/Common/WidgetTestSupport.h"

namespace {

using namespace Ui;

// Checks two item image controls by the art pieces they draw, the child frames they open and the
// messages they put into chat. ItemDefImage is given a definition directly, while ItemImage holds
// an ItemDefImage child and keeps it in step with a live item it listens to. ClickCounter stands
// in for the owner of an ItemDefImage, and chat output lands in the fixture's m_chat. Clicks go
// through the input dispatcher at fixed screen points, so they depend on where each test places
// its image.
struct ClickCounter final : IItemDefImageNotify {
    void OnItemDefImageClicked(uint32_t) override { ++clicks; }
    int clicks = 0;
};

class ItemImageTest : public WidgetContentTest {
protected:
    // The frame covers 10 to 64 on both axes, so the point (30, 30) used by the tests lies inside
    // it. Its size of 54 is the base of the edge positions checked later.
    ItemDefImage* MakeDefImage(void* notify = nullptr) {
        ItemDefImage* image = CtlInstanceCreateChild<ItemDefImage>(m_parent, 0, 3, notify);
        FrameSetPosSize(image->m_frameId, Coord2f{10, 10}, Coord2f{54, 54});
        Update();
        Update();
        return image;
    }
    // A press and release of the button with the modifier word.
    static void Press(uint32_t button, uint32_t modifiers, float x, float y) {
        // Positions go in as fractions of a 1024 x 768 screen: (30, 30) becomes about (0.029,
        // 0.039). The held mask has the button's bit on the press and is empty on the release,
        // while the modifiers are sent with both.
        FrameMouseEvent down{button, 0, x / 1024.0f, y / 768.0f, 1u << button, modifiers};
        FrameDispatchInput(EVENT_MOUSE_DOWN, &down, sizeof down);
        FrameMouseEvent up{button, 0, x / 1024.0f, y / 768.0f, 0, modifiers};
        FrameDispatchInput(EVENT_MOUSE_UP, &up, sizeof up);
    }
    static std::u16string CountText(const ItemDefImage* image) {
        TArray<char16_t> text;
        CtlTextGetPlainText(FrameGetChild(image->m_frameId, ITEM_DEF_IMAGE_CHILD_COUNT), &text);
        // The array counts its terminator, so the last element is dropped. An empty array is
        // handled apart, as Count() - 1 would then be no valid length.
        return std::u16string(text.begin(), text.Count() ? text.Count() - 1 : 0);
    }
};

TEST_F(ItemImageTest, ASlotShowsGreyWithoutADefinitionTheIconWithOneAndMagentaWithoutIcon) {
    ItemDefImage* image = MakeDefImage();
    std::vector<CtlArtPiece> pieces = Pieces(image->m_frameId);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].layer, 0u);
    EXPECT_EQ(pieces[0].color, ITEM_IMAGE_EMPTY_COLOR);
    // The native size is 64 although the frame was set to 54; the two are independent here.
    EXPECT_EQ(FrameGetNativeSize(image->m_frameId).x, 64);
    // No definition, no tooltip.
    MoveTo(30, 30);
    Update();
    EXPECT_FALSE(FrameGetChild(image->m_frameId, ITEM_DEF_IMAGE_CHILD_TOOLTIP));

    image->SetDef(ItemDef(ITEM_WITH_ICON), nullptr);
    Update();
    const CtlArtPiece* icon = CtlArtFindPiece(image->m_frameId, 1, ICON_FILE);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->color, 0xFFFFFFFFu);
    // Piece rectangles are relative to the frame: the right edge is 54, not the 64 it has on the
    // parent.
    EXPECT_FLOAT_EQ(icon->rect.x1, 54);
    // Disabling keeps the same icon file on the same layer and changes its colour only.
    image->SetEnabled(false);
    Update();
    EXPECT_EQ(CtlArtFindPiece(image->m_frameId, 1, ICON_FILE)->color, ITEM_IMAGE_DISABLED_COLOR);

    // The image is still disabled here, and the no-icon colour is expected all the same. A single
    // piece also proves that the earlier icon is gone.
    image->SetDef(ItemDef(ITEM_WITHOUT_ICON), nullptr);
    Update();
    pieces = Pieces(image->m_frameId);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].layer, 1u);
    EXPECT_EQ(pieces[0].color, ITEM_IMAGE_NO_ICON_COLOR);
}

TEST_F(ItemImageTest, TheOverlayBorderReachesPastTheFrameAndTheCountShowsAboveOne) {
    ItemDefImage* image = MakeDefImage();
    image->SetDef(ItemDef(ITEM_WITH_ICON), nullptr);
    const struct {
        uint32_t kind, file;
    } overlays[] = {{0, 0}, {1, ITEM_IMAGE_OVERLAY_FILE}, {2, ITEM_IMAGE_OVERLAY_FILE_2}};
    for (const auto& o : overlays) {
        image->SetOverlayKind(o.kind);
        Update();
        EXPECT_EQ(CountLayer(image->m_frameId, 2), o.file ? 1u : 0u) << o.kind;
        // The pointer is null both when no border is expected and when an expected one is not
        // found. The else branch tells them apart: for kind 1 without its piece, o.file is not 0
        // and the check fails.
        if (const CtlArtPiece* border = o.file ? CtlArtFindPiece(image->m_frameId, 2, o.file) : nullptr) {
            // The border reaches 5 past the frame on each side checked: from -5 to 54 + 5 = 59.
            EXPECT_FLOAT_EQ(border->rect.x0, -5) << o.kind;
            EXPECT_FLOAT_EQ(border->rect.y1, 59) << o.kind;
        } else {
            EXPECT_EQ(o.file, 0u) << o.kind;
        }
    }

    const uint32_t text = FrameGetChild(image->m_frameId, ITEM_DEF_IMAGE_CHILD_COUNT);
    image->SetCount(1);
    Update();
    EXPECT_FALSE(FrameIsShown(text));
    image->SetCount(2);
    Update();
    Update();
    EXPECT_TRUE(FrameIsShown(text));
    EXPECT_EQ(CountText(image), u"2");
    const Rect2f r = FrameGetRect(text);
    // The count ends 5 short of the right edge, at 49, but flush with the bottom edge.
    EXPECT_FLOAT_EQ(r.x1, 54 - 5);
    EXPECT_FLOAT_EQ(r.y1, 54);
}

TEST_F(ItemImageTest, ModifierClicksLinkTheItemIntoChatAndEveryLeftPressIsTold) {
    ClickCounter owner;
    // The owner travels as a void pointer, which has to be read back as the type it was stored
    // from, so it is cast to the interface first.
    ItemDefImage* image = MakeDefImage(static_cast<IItemDefImageNotify*>(&owner));
    image->SetDef(ItemDef(ITEM_WITH_ICON), nullptr);
    // A count of 0 is still linked as one item: the expected message below is encoded for count 1.
    image->SetCount(0);
    Press(0, ITEM_IMAGE_CLICK_LINK, 30, 30);
    ASSERT_EQ(m_chat.inserted.size(), 1u);
    // The chat's own encoder for count 1 of the same definition.
    WidgetTestChat expected;
    // The target is switched only to capture the expected message. It must go back to m_chat
    // before the next press, or that press would be recorded in the wrong chat.
    UiChatLinkSetTarget(&expected);
    UiChatLinkInsertItem(1, ItemDef(ITEM_WITH_ICON), nullptr, nullptr, nullptr);
    UiChatLinkSetTarget(&m_chat);
    ASSERT_EQ(expected.inserted.size(), 1u);
    EXPECT_EQ(m_chat.inserted[0], expected.inserted[0]);
    EXPECT_EQ(owner.clicks, 1);

    Press(0, ITEM_IMAGE_CLICK_SEND, 30, 30);
    EXPECT_EQ(m_chat.sent.size(), 1u);
    Press(0, 0, 30, 30);
    // The link, send and plain presses each counted once, while only the first inserted anything.
    EXPECT_EQ(owner.clicks, 3);
    EXPECT_EQ(m_chat.inserted.size(), 1u);
    // Other buttons are not the image's.
    Press(1, ITEM_IMAGE_CLICK_LINK, 30, 30);
    EXPECT_EQ(owner.clicks, 3);
    EXPECT_EQ(m_chat.inserted.size(), 1u);
}

TEST_F(ItemImageTest, ChangingTheTooltipFlagsWhileOpenReplacesTheTooltip) {
    ItemDefImage* image = MakeDefImage();
    image->SetDef(ItemDef(ITEM_WITH_ICON), nullptr);
    MoveTo(30, 30);
    Update();
    const uint32_t first = FrameGetChild(image->m_frameId, ITEM_DEF_IMAGE_CHILD_TOOLTIP);
    ASSERT_TRUE(first);
    // No Update follows, so the old tooltip must be destroyed and the new one created within this
    // call.
    image->SetTooltipFlags(0x10);
    // The flags read back with bit 0x8000 set besides the 0x10 passed in.
    EXPECT_EQ(image->GetTooltipFlags(), 0x8010u);
    const uint32_t second = FrameGetChild(image->m_frameId, ITEM_DEF_IMAGE_CHILD_TOOLTIP);
    EXPECT_TRUE(second);
    EXPECT_FALSE(FrameIsValid(first));
}

TEST_F(ItemImageTest, AnItemImageFollowsItsItemAndTakesANewOneAfterItsItemWentAway) {
    ItemImage* image = CtlInstanceCreateChild<ItemImage>(m_parent, 0, 4, nullptr);
    FrameSetPosSize(image->m_frameId, Coord2f{100, 10}, Coord2f{64, 64});
    ItemDefImage* child = image->GetDefImage();
    ItemClient::CItem first(7, nullptr), second(8, nullptr);
    ASSERT_TRUE(first.ApplyFullState(ItMsgFullState{712, 7, ITEM_WITH_ICON, 0, nullptr}));
    ASSERT_TRUE(second.ApplyFullState(ItMsgFullState{712, 8, ITEM_WITHOUT_ICON, 0, nullptr}));
    image->SetItem(&first);
    Update();
    Update();
    EXPECT_EQ(child->GetItemDef(), ItemDef(ITEM_WITH_ICON));
    EXPECT_EQ(child->GetCount(), 1u);
    EXPECT_NE(CtlArtFindPiece(child->m_frameId, 1, ICON_FILE), nullptr);
    EXPECT_TRUE(first.HasListeners());

    // The notice is sent by hand while the item object still exists, so its listener list can be
    // inspected afterwards.
    first.Notify(&ItemClient::IItemNotify::OnItemDestroyed);
    Update();
    EXPECT_EQ(image->GetItem(), nullptr);
    EXPECT_FALSE(first.HasListeners());
    EXPECT_EQ(child->GetItemDef(), nullptr);
    EXPECT_EQ(Pieces(child->m_frameId)[0].color, ITEM_IMAGE_EMPTY_COLOR);

    image->SetItem(&second);
    Update();
    EXPECT_EQ(child->GetItemDef(), ItemDef(ITEM_WITHOUT_ICON));
    EXPECT_TRUE(second.HasListeners());
    // Hovering opens the item's own tooltip.
    MoveTo(130, 30);
    Update();
    EXPECT_TRUE(FrameGetChild(image->m_frameId, ITEM_IMAGE_CHILD_TOOLTIP));
    // Destroying the frame has to unregister the listener, since the item lives on and would
    // otherwise keep a pointer to an image that is gone.
    FrameDestroy(image->m_frameId);
    EXPECT_FALSE(second.HasListeners());
}

}  // namespace
