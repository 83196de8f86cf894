#pragma once
// The pictures of the hints: the hint image (the hint's picture, 96 x 96,
// optionally with the key of the hint's first input action written on it),
// which the hint popups and the hints dialog's entries show, and the
// movement-key overlay that the movement hint's floating popup lays over
// itself: the keys of moving forward, turning left, moving backward and
// turning right, the forward key above the middle of the other three.
// Keys are read once, when a label is made.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/World/Hint/HintContext.h"

namespace Ui {

constexpr float HINT_IMAGE_SIZE = 96;
constexpr float HINT_IMAGE_MATERIAL_SIZE = 128;
constexpr uint32_t HINT_IMAGE_CHILD_KEY = 0;
constexpr int32_t HINT_KEY_FONT = 3;
constexpr uint32_t HINT_KEY_COLOR = 0xFF2E0C04;  // ARGB (255, 46, 12, 4)

// The overlay's labels, one per movement key.
enum HintOverlayChild : uint32_t {
    HINT_OVERLAY_CHILD_FORWARD = 0,
    HINT_OVERLAY_CHILD_TURN_LEFT = 1,
    HINT_OVERLAY_CHILD_BACKWARD = 2,
    HINT_OVERLAY_CHILD_TURN_RIGHT = 3,
    HINT_OVERLAY_CHILDREN = 4,
};

void HintImageProc(const FrameMsgHeader* hdr, void* in, void* out);
void HintMovementOverlayProc(const FrameMsgHeader* hdr, void* in, void* out);

class CHintImage final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = HintImageProc;
    // Writes the action's primary key on the picture, in place of any
    // earlier label; no label when the action has no primary key.
    void SetKeyLabel(uint32_t action);
    // The picture's art file id (0: none).
    void SetPicture(uint32_t fileId);
    uint32_t GetPicture() const { return m_picture; }

    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t m_picture = 0;
};

class CHintMovementOverlay final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = HintMovementOverlayProc;
    void OnCreate(void* createParam) override;
    void OnArrange(FrameArrangeRecord* record) override;
};

// Whether the hint has a picture the art can name; a file id that names no
// art (past the file ids, and no packed name) is reported and left out.
bool HintPictureUsable(const HintClient::HintDef* hint);
// Gives the hint image the hint's picture and, with HINT_FLAG_ACTION_KEY
// and a first input action, that action's key.
void HintImageSetHint(uint32_t imageFrame, const HintClient::HintDef* hint);

// A key label under the parent: the text in the key font and colour, not
// taking the mouse.
uint32_t HintKeyLabelCreate(uint32_t parent, uint32_t childCode, uint32_t style, const char16_t* keyText);

}  // namespace Ui
