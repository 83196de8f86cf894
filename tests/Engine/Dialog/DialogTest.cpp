// The owner-drawn dialog framework on SDL's offscreen driver: focus rules,
// presses and commands from synthetic keys and mouse events, and the pixels
// each control draws.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Dialog/Dialog.h"
#include "Engine/Input/Input.h"
#include "Services/Compress/CmpApi.h"
#include "tests/Support/TestDisplay.h"

namespace {

class CTestDialog : public DialogDialog {
public:
    CTestDialog() : DialogDialog("test", 200, 100, false, false, 0) {}
    void OnCommand(uint32_t id) override { commands.push_back(id); }
    std::vector<uint32_t> commands;
};

template <class T, class... A>
T* Make(A&&... args) {
    return MemNew<T>(MemCategoryGetUIAssets(), static_cast<A&&>(args)...);
}

// Pixel as 0xRRGGBB from the last painted canvas.
uint32_t Pixel(const DialogDialog& dialog, int32_t x, int32_t y) {
    const uint8_t* p = dialog.GetCanvas() + (y * dialog.GetWidth() + x) * 3;
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

void PushKey(uint32_t window, SDL_Scancode scancode, bool down) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = window;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
}

void Tap(uint32_t window, SDL_Scancode scancode) {
    PushKey(window, scancode, true);
    PushKey(window, scancode, false);
}

void PushButton(uint32_t window, bool down, int32_t x, int32_t y) {
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = window;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

void PushMove(uint32_t window, int32_t x, int32_t y) {
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

// Everything queued, including what the handling queues: SDL ends a run of
// polls at the mark it set when it last read the system's events.
void Pump() {
    for (int round = 0; round < 3; ++round) {
        while (WinCountWindows() && InputWaitMessage(0))
            WinPumpMessage(false);
    }
}

class Dialog : public testing::Test {
protected:
    // Three tab stops: a button, a link, a button, with the second button
    // the default.
    void AddThree(CTestDialog& dialog) {
        dialog.AddControls({
            Make<DialogFill>(WinRect{0, 0, 200, 100}, 0xFFFFFFFFu),
            Make<DialogButton>(10u, WinRect{10, 10, 60, 30}, 0u, 0xFFD4D0C8u, 0xFF000000u, "One"),
            Make<DialogLink>(11u, WinRect{10, 40, 100, 56}, 0xFF003399u, 0xFFFF3300u, 0u, "help"),
            Make<DialogButton>(12u, WinRect{120, 70, 190, 94}, DIALOG_FLAG_DEFAULT, 0xFFD4D0C8u, 0xFF000000u, "Two"),
        });
    }
    uint32_t FocusId(CTestDialog& dialog) {
        DialogControl* c = dialog.FindControl(DIALOG_FLAG_FOCUS, DIALOG_FLAG_FOCUS);
        return c ? c->GetId() : 0;
    }
    CTestOffscreen m_display;
};

TEST_F(Dialog, TabWrapsForwardAndShiftTabWrapsBackward) {
    CTestDialog dialog;
    ASSERT_TRUE(dialog.IsOpen());
    AddThree(dialog);
    EXPECT_EQ(FocusId(dialog), 10u);
    const uint32_t window = dialog.GetWindowId();
    Tap(window, SDL_SCANCODE_TAB);
    Tap(window, SDL_SCANCODE_TAB);
    Pump();
    EXPECT_EQ(FocusId(dialog), 12u);
    Tap(window, SDL_SCANCODE_TAB);
    Pump();
    EXPECT_EQ(FocusId(dialog), 10u) << "from the last stop to the first";
    SDL_SetModState(KMOD_LSHIFT);
    Tap(window, SDL_SCANCODE_TAB);
    Pump();
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(FocusId(dialog), 12u) << "from the first stop back to the last";
    Tap(window, SDL_SCANCODE_LEFT);
    Pump();
    EXPECT_EQ(FocusId(dialog), 11u);
}

TEST_F(Dialog, EnterPressesTheFocusedButtonOrElseTheEnterTarget) {
    CTestDialog dialog;
    AddThree(dialog);
    const uint32_t window = dialog.GetWindowId();
    Tap(window, SDL_SCANCODE_RETURN);
    Pump();
    EXPECT_EQ(dialog.commands, (std::vector<uint32_t>{10}));
    // A focus that is not a button leaves the default button the Enter target.
    dialog.commands.clear();
    DialogControl* link = dialog.GetControl(2);
    link->SetFlags(0, DIALOG_FLAG_BUTTON);
    Tap(window, SDL_SCANCODE_TAB);
    Pump();
    EXPECT_EQ(FocusId(dialog), 11u);
    EXPECT_TRUE(dialog.GetControl(3)->GetFlags() & DIALOG_FLAG_ENTER_TARGET);
    Tap(window, SDL_SCANCODE_RETURN);
    Pump();
    EXPECT_EQ(dialog.commands, (std::vector<uint32_t>{12}));
}

TEST_F(Dialog, PressingOnAButtonAndReleasingOutsideGivesNoCommand) {
    CTestDialog dialog;
    AddThree(dialog);
    const uint32_t window = dialog.GetWindowId();
    PushButton(window, true, 20, 20);
    Pump();
    EXPECT_TRUE(dialog.GetControl(1)->GetFlags() & DIALOG_FLAG_PRESSED);
    // While it is pressed, Tab and the arrows do nothing.
    Tap(window, SDL_SCANCODE_TAB);
    Tap(window, SDL_SCANCODE_DOWN);
    Pump();
    EXPECT_EQ(FocusId(dialog), 10u);
    PushButton(window, false, 150, 20);
    Pump();
    EXPECT_TRUE(dialog.commands.empty());
    EXPECT_FALSE(dialog.GetControl(1)->GetFlags() & DIALOG_FLAG_PRESSED);
    PushButton(window, true, 20, 20);
    PushButton(window, false, 22, 21);
    Pump();
    EXPECT_EQ(dialog.commands, (std::vector<uint32_t>{10}));
}

TEST_F(Dialog, HoveringHalfASecondOverALinkMovesTheFocusToIt) {
    CTestDialog dialog;
    AddThree(dialog);
    PushMove(dialog.GetWindowId(), 20, 45);
    Pump();
    EXPECT_TRUE(dialog.GetControl(2)->GetFlags() & DIALOG_FLAG_HOVER);
    EXPECT_EQ(FocusId(dialog), 10u);
    for (int i = 0; i < 300 && FocusId(dialog) != 11u; ++i) {
        InputWaitMessage(10);
        Pump();
    }
    EXPECT_EQ(FocusId(dialog), 11u);
}

TEST_F(Dialog, ControlsDrawTheirPixels) {
    CTestDialog dialog;
    const uint32_t stripes[2] = {0xFF102030, 0xFF405060};
    dialog.AddControls({
        Make<DialogFill>(WinRect{0, 0, 200, 100}, 0xFF000000u),
        Make<DialogFill>(WinRect{0, 0, 10, 10}, 0x80FF0000u),
        Make<DialogPattern>(WinRect{10, 0, 20, 10}, stripes, 2u),
        Make<DialogProgress>(WinRect{20, 0, 60, 10}, 0xFF00FF00u, 2048u),
        Make<DialogFrame>(WinRect{60, 0, 80, 20}, 0xFF0000FFu),
    });
    dialog.Repaint();
    // (255 × 128 + 0 × 127 + 128) / 255 = 128.
    EXPECT_EQ(Pixel(dialog, 5, 5), 0x800000u);
    EXPECT_EQ(Pixel(dialog, 10, 3), 0x102030u);
    EXPECT_EQ(Pixel(dialog, 11, 3), 0x405060u);
    EXPECT_EQ(Pixel(dialog, 12, 7), 0x102030u) << "every row starts with the first colour";
    EXPECT_EQ(Pixel(dialog, 39, 5), 0x00FF00u);
    EXPECT_EQ(Pixel(dialog, 40, 5), 0x000000u) << "half of 40 pixels";
    EXPECT_EQ(Pixel(dialog, 61, 10), 0x0000FFu);
    EXPECT_EQ(Pixel(dialog, 62, 10), 0x000000u) << "a border of two pixels";
}

TEST_F(Dialog, AFocusedButtonShowsItsEnterBorderAndDottedFocus) {
    CTestDialog dialog;
    dialog.AddControls({
        Make<DialogFill>(WinRect{0, 0, 200, 100}, 0xFFFFFFFFu),
        Make<DialogButton>(1u, WinRect{10, 10, 90, 40}, 0u, 0xFFD4D0C8u, 0xFF000000u, ""),
    });
    dialog.Repaint();
    EXPECT_EQ(Pixel(dialog, 10, 25), 0x000000u) << "the Enter target's black border";
    EXPECT_EQ(Pixel(dialog, 14, 14), 0x000000u) << "the dotted focus rectangle";
    EXPECT_EQ(Pixel(dialog, 50, 25), 0xD4D0C8u) << "the face";
}

TEST_F(Dialog, APictureSmallerThanItsControlTiles) {
    // An 8 × 4 picture: a red block and a blue one.
    uint8_t blocks[16] = {};
    const uint16_t red = 0xF800;
    const uint16_t blue = 0x001F;
    blocks[0] = red & 0xFF;
    blocks[1] = red >> 8;
    blocks[8] = blue & 0xFF;
    blocks[9] = blue >> 8;
    uint8_t compressed[16];
    uint32_t compressedBytes = 0;
    CmpCompress(compressed, &compressedBytes, blocks, 16, nullptr, 0, 0);
    const DialogImageDesc image = {8, 4, compressedBytes, compressed, 16};
    CTestDialog dialog;
    auto* picture = Make<DialogImage>(WinRect{0, 0, 24, 8}, image);
    ASSERT_TRUE(picture->IsValid());
    dialog.AddControls({picture});
    dialog.Repaint();
    EXPECT_EQ(Pixel(dialog, 1, 1), 0xFF0000u);
    EXPECT_EQ(Pixel(dialog, 5, 1), 0x0000FFu);
    EXPECT_EQ(Pixel(dialog, 9, 1), 0xFF0000u) << "repeated across";
    EXPECT_EQ(Pixel(dialog, 13, 6), 0x0000FFu) << "repeated down";
}

TEST_F(Dialog, DamagedPictureDataDrawsNothing) {
    const uint8_t junk[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const DialogImageDesc image = {8, 4, sizeof(junk), junk, 16};
    CTestDialog dialog;
    auto* picture = Make<DialogImage>(WinRect{0, 0, 24, 8}, image);
    EXPECT_FALSE(picture->IsValid());
    dialog.AddControls({picture});
    dialog.Repaint();
    EXPECT_EQ(Pixel(dialog, 1, 1), WIN_BUTTON_FACE);
}

TEST_F(Dialog, TheBuiltInPictureFillsTheErrorDialog) {
    const DialogImageDesc* picture = DialogGetBuiltInPicture();
    EXPECT_EQ(picture->width, 512u);
    EXPECT_EQ(picture->height, 360u);
    EXPECT_EQ(picture->bytes, 92160u);
    EXPECT_LT(picture->compressedBytes, picture->bytes);
}

}  // namespace
