// The archive error dialog and its picture.

#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/Dialog/Dialog.h"
#include "Services/Compress/CmpApi.h"

namespace {

constexpr uint32_t PICTURE_WIDTH = 512;
constexpr uint32_t PICTURE_HEIGHT = 360;
// BC1 stores each 4 by 4 pixel block in 8 bytes: 128 * 90 * 8 = 92160.
constexpr uint32_t PICTURE_BYTES = PICTURE_WIDTH / 4 * (PICTURE_HEIGHT / 4) * 8;

// Guards the two variables below while the picture is first built. Constant initialisation makes
// all three usable before any run-time initialisers have run.
constinit CCriticalSection s_pictureLock;
constinit DialogImageDesc s_picture = {};
constinit uint8_t* s_pictureData = nullptr;

// Keeps the top 5, 6 and 5 bits; inputs must not exceed 255. For example 255, 128, 0 gives 0xFC00.
uint16_t Pack565(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// The picture: a night-blue sky that lightens towards a horizon band, as BC1
// blocks, each a two-colour gradient from its top row to its bottom row.
void BuildPicture(uint8_t* blocks) {
    for (uint32_t by = 0; by < PICTURE_HEIGHT / 4; ++by) {
        for (uint32_t bx = 0; bx < PICTURE_WIDTH / 4; ++bx) {
            const uint32_t y = by * 4;
            // Rises to 200 at row 200 and falls again below it: y = 356 gives 44.
            const uint32_t horizon = y > 200 ? 400 - y : y;
            // Ranges from 20 to 85: up to 60 from the height and 0 to 5 from a pattern that varies
            // between neighbouring blocks.
            const uint32_t light = 20 + horizon * 60 / 200 + (bx * 7 + by * 3) % 6;
            const uint16_t top = Pack565(light / 2, light, 60 + light);
            const uint16_t bottom = Pack565(light / 2 + 8, light + 10, 72 + light);
            uint8_t* block = blocks + (by * (PICTURE_WIDTH / 4) + bx) * 8;
            // BC1 gives a block two blended colours only when its first colour is the greater
            // number; otherwise there is one blend and index 3 means black.
            const uint16_t c0 = top > bottom ? top : bottom;
            const uint16_t c1 = top > bottom ? bottom : top;
            block[0] = c0 & 0xFF;
            block[1] = static_cast<uint8_t>(c0 >> 8);
            block[2] = c1 & 0xFF;
            block[3] = static_cast<uint8_t>(c1 >> 8);
            // Rows 0 and 3 take the end colours, rows 1 and 2 the blends.
            constexpr uint8_t rows[4] = {0x00, 0xAA, 0xFF, 0x55};
            // Each byte repeats one two-bit index for its four pixels, so a row has a single
            // colour.
            for (int row = 0; row < 4; ++row)
                block[4 + row] = rows[row];
        }
    }
}

class CErrorDialog : public DialogDialog {
public:
    CErrorDialog(const char* title) : DialogDialog(title, 512, 360, false, false, 0) {}
    void OnCommand(uint32_t id) override {
        if (id == 1)
            SetDone();
    }
};

// Per axis: centred on [low, high), then kept inside [0, edge].
void Place(int32_t low, int32_t high, int32_t size, int32_t edge, int32_t* start, int32_t* end) {
    *start = (low + high) / 2 - size / 2;
    *end = *start + size;
    // Too far over the far edge: slide back. With low 28, high 488 and both size and edge 512, the
    // span 2 to 514 becomes 0 to 512.
    if (*end > edge) {
        *end = edge;
        *start = edge - size;
    }
    // The end is worked out first because it needs the old start for the length. With low 50, high
    // 186 and size and edge 360, the span -62 to 298 becomes 0 to 360.
    if (*start < 0) {
        *end = *end - *start < edge ? *end - *start : edge;
        *start = 0;
    }
}

}  // namespace

// Built on the first call and shared by later ones. The caller gets a pointer to static data and
// must not free it.
const DialogImageDesc* DialogGetBuiltInPicture() {
    CCriticalSectionScope scope(s_pictureLock);
    if (s_pictureData)
        return &s_picture;
    TArray<uint8_t> blocks;
    blocks.SetCount(PICTURE_BYTES);
    BuildPicture(blocks.Data());
    s_pictureData = static_cast<uint8_t*>(MEM_ALLOC(PICTURE_BYTES, MemCategoryGetUIAssets()));
    uint32_t compressed = 0;
    CmpCompress(s_pictureData, &compressed, blocks.Data(), PICTURE_BYTES, nullptr, 0, 0);
    // The description points at s_pictureData, so that block has to stay allocated as long as the
    // picture is in use.
    s_picture = DialogImageDesc{PICTURE_WIDTH, PICTURE_HEIGHT, compressed, s_pictureData, PICTURE_BYTES};
    return &s_picture;
}

// Blocks until the button's command arrives or the window is gone, and returns true for both.
// False means only that the window did not open.
bool DialogShowError(const char* title, const char* buttonText, const char* message) {
    CErrorDialog dialog(title);
    if (!dialog.IsOpen())
        return false;
    constexpr uint32_t stripes[4] = {0xFF737373, 0xFF737373, 0xFF7D7D7D, 0xFF7D7D7D};
    const DialogImageDesc* picture = DialogGetBuiltInPicture();
    WinRect image;
    Place(28, 488, static_cast<int32_t>(picture->width), 512, &image.left, &image.right);
    Place(50, 186, static_cast<int32_t>(picture->height), 360, &image.top, &image.bottom);
    // The order is the drawing order: stripes, picture, tinted panel, its frame, the message and
    // last the button, which HitTest therefore finds first.
    dialog.AddControls({
        MemNew<DialogPattern>(MemCategoryGetUIAssets(), WinRect{0, 0, 512, 360}, stripes, 4u),
        MemNew<DialogImage>(MemCategoryGetUIAssets(), image, *picture),
        MemNew<DialogFill>(MemCategoryGetUIAssets(), WinRect{32, 158, 480, 294}, 0xF0804040u),
        MemNew<DialogFrame>(MemCategoryGetUIAssets(), WinRect{32, 158, 480, 294}, 0xFF000000u),
        MemNew<DialogText>(MemCategoryGetUIAssets(), WinRect{36, 162, 476, 290}, 0xFFFFFFFFu,
                           DIALOG_TEXT_WRAP | DIALOG_TEXT_BOLD, message),
        MemNew<DialogButton>(MemCategoryGetUIAssets(), 1u, WinRect{388, 258, 468, 282}, 0u, 0xFFD4D0C8u, 0xFF000000u,
                             buttonText),
    });
    while (!dialog.IsDone() && dialog.HasWindow()) {
        WinPumpMessage(false);
        ThreadSleep(10);
    }
    return true;
}
