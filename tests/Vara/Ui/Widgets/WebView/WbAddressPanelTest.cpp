// The web view's address panel: Enter and a click hand the typed text to
// the listener alike, the box and the button share the top row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Input/Input.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Widgets/WebView/WbAddressPanel.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace WbAddressPanelTestFile {

struct Listener final : IWbAddressPanelNotify {
    void OnAddressGo(const char16_t* address) override { addresses.emplace_back(address); }
    std::vector<std::u16string> addresses;
};

class WbAddressPanelTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        CtlCreateParam param{static_cast<IWbAddressPanelNotify*>(&m_listener), 0};
        m_panel = FrameCreate(m_parent, 0x30 | FRAME_STYLE_INSTANCE_PRESET, 0, WbAddressPanelProc, &param);
        FrameSetPosSize(m_panel, Coord2f{50, 50}, Coord2f{600, 40});
        Update();
        Update();
    }
    uint32_t Box() const { return FrameGetChild(m_panel, WB_ADDRESS_PANEL_CHILD_EDIT); }
    uint32_t Go() const { return FrameGetChild(m_panel, WB_ADDRESS_PANEL_CHILD_GO); }
    void Enter() {
        FrameKeyRecord key{INPUT_KEY_ENTER, 0, 0, 0};
        FrameMsgSend(FrameFromId(CtlEditBoxGetEdit(Box())), FRAME_MSG_KEYCODE_DOWN, &key, nullptr);
        Update();
    }
    // A press and release of the left button over the button.
    void Click() {
        FrameMouseRecord mouse{0, 0, 5, 5, 1, 0, 0};
        FrameMsgSend(FrameFromId(Go()), FRAME_MSG_MOUSE_DOWN, &mouse, nullptr);
        FrameMsgSend(FrameFromId(Go()), FRAME_MSG_MOUSE_UP, &mouse, nullptr);
        Update();
    }
    Listener m_listener;
    uint32_t m_panel = 0;
};

TEST_F(WbAddressPanelTest, EnterAndAClickHandTheTextAsTyped) {
    ASSERT_TRUE(Box());
    ASSERT_TRUE(Go());
    EXPECT_TRUE(FrameHasClass(Box(), CtlEditBoxProc));
    // An empty box still goes, with an empty address.
    Click();
    CtlEditSetText(Box(), u"  www.example.test/a b ");
    Enter();
    Click();
    EXPECT_EQ(m_listener.addresses, (std::vector<std::u16string>{u"", u"  www.example.test/a b ", u"  www.example.test/a b "}));

    // Enter is a click: a disabled button takes neither.
    FrameEnable(Go(), false);
    Enter();
    EXPECT_EQ(m_listener.addresses.size(), 3u);

    // Other notifications of the children change nothing.
    FrameEnable(Go(), true);
    FrameNotify(Box(), CTL_EDIT_NOTIFY_ESCAPE, 0, nullptr);
    FrameNotify(Go(), CTL_BTN_NOTIFY_CHECKED, 0, nullptr);
    EXPECT_EQ(m_listener.addresses.size(), 3u);
}

TEST_F(WbAddressPanelTest, TheNotifyTargetCanBeReplaced) {
    Listener other;
    FrameSetNotifyTarget(m_panel, static_cast<IWbAddressPanelNotify*>(&other));
    CtlEditSetText(Box(), u"x");
    Enter();
    EXPECT_TRUE(m_listener.addresses.empty());
    EXPECT_EQ(other.addresses, (std::vector<std::u16string>{u"x"}));
}

TEST_F(WbAddressPanelTest, TheBoxIsFourHundredWideAtTheLeftAndTheButtonFollowsIt) {
    const Coord2f button = FrameGetNativeSize(Go());
    ASSERT_GT(button.x, 0);
    const Coord2f native = FrameGetNativeSize(m_panel);
    EXPECT_FLOAT_EQ(native.x, button.x + WB_ADDRESS_PANEL_EDIT_WIDTH);
    EXPECT_FLOAT_EQ(native.y, button.y);
    for (const float width : {600.0f, 450.0f}) {
        FrameSetPosSize(m_panel, Coord2f{50, 50}, Coord2f{width, 40});
        Update();
        const Rect2f box = FrameGetRect(Box()), go = FrameGetRect(Go());
        SCOPED_TRACE(width);
        EXPECT_FLOAT_EQ(box.x0, 0);
        EXPECT_FLOAT_EQ(box.x1 - box.x0, WB_ADDRESS_PANEL_EDIT_WIDTH);
        EXPECT_FLOAT_EQ(go.x0, WB_ADDRESS_PANEL_EDIT_WIDTH);
        EXPECT_FLOAT_EQ(go.x1 - go.x0, button.x);
        // Both hang from the top (y grows upwards).
        EXPECT_FLOAT_EQ(box.y1, 40);
        EXPECT_FLOAT_EQ(go.y1, 40);
    }
}

}  // namespace WbAddressPanelTestFile
