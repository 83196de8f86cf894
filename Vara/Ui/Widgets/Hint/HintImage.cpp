/*
 * Draws the picture half of a hint and the key labels written over it. HintImageSetHint finds the
 * image control behind a frame id and hands it the picture and, if the hint asks for one, an
 * action; the control keeps just the file id and paints it when the frame asks for content. Key
 * texts come from HintPrimaryKeyText and become child text frames, made by HintKeyLabelCreate for
 * both the image and the movement overlay. Both controls position their labels on arrange, in
 * coordinates whose y grows upward.
 */
#include "Vara/Ui/Widgets/Hint/HintImage.h"

#include "Core/Basics/DataCheck.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Services/File3/FileId.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Hint/HintText.h"
#include "Vara/World/Move/MvCliContext.h"

namespace Ui {

namespace {

constexpr uint32_t HI_LABEL_STYLES = 0x10;

// The overlay's keys by child code.
constexpr uint32_t HI_OVERLAY_ACTIONS[HINT_OVERLAY_CHILDREN] = {
    MovementClient::ACTION_MOVE_FORWARD,
    MovementClient::ACTION_MOVE_TURN_LEFT,
    MovementClient::ACTION_MOVE_BACKWARD,
    MovementClient::ACTION_MOVE_TURN_RIGHT,
};
// The row of turn-left, backward and turn-right keys starts this far left
// of the overlay's right edge and this far below its top; the forward key
// sits one key step right and one row up from the row's start.
constexpr float HI_ROW_LEFT = 166, HI_ROW_DOWN = 109, HI_KEY_STEP = 27.5f, HI_ROW_STEP = 29;

// Places the label at its own size with its corner at the point.
void PlaceLabel(uint32_t label, Coord2f at, Coord2f room) {
    // A child code without a label comes in as 0 and is skipped, so callers need not check which
    // keys were bound.
    if (label)
        FrameSetPosSize(label, at, FrameMeasureOrZero(label, room));
}

}  // namespace

uint32_t HintKeyLabelCreate(uint32_t parent, uint32_t childCode, uint32_t style, const char16_t* keyText) {
    const uint32_t label = FrameCreate(parent, style, childCode, CtlTextProc, nullptr);
    if (!label)
        return 0;
    CtlTextSetFont(label, HINT_KEY_FONT);
    CtlTextSetColor(label, HINT_KEY_COLOR);
    FrameSetMouseInput(label, 0);
    // The text control takes coded text, so the plain key is first wrapped as a literal.
    TArray<char16_t> coded;
    UiLiteral(&coded, keyText);
    CtlTextSetCodedText(label, coded.Data());
    return label;
}

// ---- the hint image ----

bool HintPictureUsable(const HintClient::HintDef* hint) {
    // The tests run in this order so that a missing hint or a picture id of 0 counts as "no
    // picture" without being reported.
    return hint && hint->image &&
           DATA_CHECK_OK(FileIdArtNameable(hint->image), "hint %u: image file %08x", hint->id, hint->image);
}

void HintImageSetHint(uint32_t imageFrame, const HintClient::HintDef* hint) {
    // The frame id may belong to another kind of control, so its class is checked before the
    // instance is cast.
    CHintImage* image =
        imageFrame && FrameHasClass(imageFrame, HintImageProc) ? static_cast<CHintImage*>(FrameGetInstance(imageFrame))
                                                               : nullptr;
    if (!image || !hint)
        return;
    image->SetPicture(hint->image);
    const bool keyed =
        (hint->flags & HintClient::HINT_FLAG_ACTION_KEY) && hint->firstAction != HintClient::HINT_ACTION_NONE;
    // Passing HINT_ACTION_NONE is deliberate: it removes a label left by an earlier hint.
    image->SetKeyLabel(keyed ? hint->firstAction : HintClient::HINT_ACTION_NONE);
}

// HINT_ACTION_NONE takes the label away.
void CHintImage::SetKeyLabel(uint32_t action) {
    // The old label goes first because the new one takes the same child code.
    FrameDestroyIfValid(FrameGetChild(m_frameId, HINT_IMAGE_CHILD_KEY));
    char16_t key[HINT_KEY_TEXT_CHARS];
    if (action != HintClient::HINT_ACTION_NONE && HintPrimaryKeyText(action, key, HINT_KEY_TEXT_CHARS))
        HintKeyLabelCreate(m_frameId, HINT_IMAGE_CHILD_KEY, HI_LABEL_STYLES, key);
    // A new label has no place until OnArrange runs again.
    FrameInvalidateArrange(m_frameId);
}

void CHintImage::SetPicture(uint32_t fileId) {
    if (fileId == m_picture)
        return;
    m_picture = fileId;
    FrameInvalidate(m_frameId);
}

void CHintImage::OnDestroy() { CtlArtForget(m_frameId); }

void CHintImage::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{HINT_IMAGE_SIZE, HINT_IMAGE_SIZE};
}

void CHintImage::OnArrange(FrameArrangeRecord* record) {
    const float w = record->width, h = record->height;
    // At the native 96 x 96 the label's lower left corner lands at about (31.7, 43.2).
    PlaceLabel(FrameGetChild(m_frameId, HINT_IMAGE_CHILD_KEY), Coord2f{0.33f * w, 0.45f * h}, Coord2f{w, h});
}

void CHintImage::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_CONTENT || !in)
        return;
    // Runs before the picture test, so content is begun even when the picture is 0 and no file
    // follows.
    CtlArtBeginContent(m_frameId);
    if (!m_picture)
        return;
    const Rect2f& rect = static_cast<const FrameContentRecord*>(in)->rect;
    CtlArtAddFiles(m_frameId, 0, rect, 0xFFFFFFFF, SIMPLE_IMAGE_DEFAULT_SHADER, {m_picture},
                   Coord2f{HINT_IMAGE_MATERIAL_SIZE, HINT_IMAGE_MATERIAL_SIZE});
}

void HintImageProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CHintImage>::Proc(hdr, in, out); }

// ---- the movement-key overlay ----

void CHintMovementOverlay::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, 0);
    // The loop index is both the child code and the index into HI_OVERLAY_ACTIONS, so the table
    // must keep the order of HintOverlayChild.
    for (uint32_t code = 0; code < HINT_OVERLAY_CHILDREN; ++code) {
        // A key without a primary binding is left out.
        char16_t key[HINT_KEY_TEXT_CHARS];
        if (!HintPrimaryKeyText(HI_OVERLAY_ACTIONS[code], key, HINT_KEY_TEXT_CHARS))
            continue;
        HintKeyLabelCreate(m_frameId, code, HI_LABEL_STYLES, key);
    }
}

void CHintMovementOverlay::OnArrange(FrameArrangeRecord* record) {
    const float w = record->width, h = record->height;
    // In a 200 x 200 overlay the row starts at (34, 91): turn-left at x 34, backward at 61.5,
    // turn-right at 89, and forward at (61.5, 120).
    const float rowX = w - HI_ROW_LEFT, rowY = h - HI_ROW_DOWN;
    for (uint32_t code = 0; code < HINT_OVERLAY_CHILDREN; ++code) {
        // The forward key has code 0 and must take its own branch, since code - 1 is unsigned and
        // would wrap.
        const Coord2f at = code == HINT_OVERLAY_CHILD_FORWARD
                               ? Coord2f{rowX + HI_KEY_STEP, rowY + HI_ROW_STEP}
                               : Coord2f{rowX + (code - 1) * HI_KEY_STEP, rowY};
        PlaceLabel(FrameGetChild(m_frameId, code), at, Coord2f{w, h});
    }
}

void HintMovementOverlayProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CHintMovementOverlay>::Proc(hdr, in, out);
}

}  // namespace Ui
