// The companion choice grid a kennel portrait opens.

#include "Engine/Controls/CtlMsg.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/SkillDescription/SdFactText.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Kennel/KenDialog.h"

namespace Ui {

namespace KenSelectFile {

// Builds the grid of companion tiles and turns a click on a tile into a choice for the portrait
// that opened it. AddCompanion makes a child tile under a running code, and Set gives the tile its
// entry and look. A click goes from the tile's OnFrameMsg to its parent's TileChosen, which finds
// the tile again by code and hands the companion to the portrait in m_notifyTarget. The codes 0 to
// m_count - 1 tie measuring, arranging and choosing together, so a tile must be a direct child of
// the list.
constexpr uint32_t TILE_STYLES = 0x130;
constexpr uint32_t TILE_MOUSE_INPUT = 0x11F;
constexpr uint32_t HOVER_FILE = 0x305EE;
constexpr Coord2f TILE_SIZE{118, 120};
// Tiles per row of the grid.
constexpr uint32_t COLUMNS = 4;
// The grid lays its tiles out at half their native size, so 118 by 120 becomes 59 by 60.
constexpr float TILE_SCALE = 0.5f;
constexpr uint32_t LOCKED_COLOR = 0xFF464646, IN_USE_COLOR = 0xFFA0A0A0, UNLOCKED_COLOR = 0xFFFFFFFF;

constexpr uint32_t TILE_LINE_BREAK = 49801, TILE_SPECIAL_TEXT = 143103, TILE_NO_SPECIAL = 49789;

// The cast is unchecked, so code must name a child made as a SimpleImage. Callers test the result
// for null.
SimpleImage* TileImage(uint32_t tile, uint32_t code) {
    return static_cast<SimpleImage*>(FrameGetInstance(FrameGetChild(tile, code)));
}

}  // namespace KenSelectFile
using namespace KenSelectFile;

void KenPetCompanionSelectProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCompanionList>::Proc(hdr, in, out);
}

void KenCompanionTileProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCompanionTile>::Proc(hdr, in, out);
}

// The code is the tile's place in the grid, row by row from the top left. The list is measured
// again because a new tile can add a column or a row.
void CCompanionList::AddCompanion(const KenCompanionEntry& entry) {
    const uint32_t code = m_count++;
    const uint32_t frame = FrameCreate(m_frameId, 0x30, code, KenCompanionTileProc, nullptr);
    if (auto* tile = static_cast<CCompanionTile*>(FrameGetInstance(frame)))
        tile->Set(entry);
    FrameInvalidateMeasure(m_frameId);
}

void CCompanionList::TileChosen(uint32_t code) {
    const auto* tile = static_cast<const CCompanionTile*>(FrameGetInstance(GetTile(code)));
    if (!tile || tile->GetEntry().locked)
        return;
    if (auto* portrait = static_cast<CPetPortraitButton*>(m_notifyTarget))
        portrait->Chosen(tile->GetEntry().companion);
}

void CCompanionList::OnMeasure(FrameMeasureRecord* record) {
    // Fewer than four tiles narrow the grid, and a part-filled row counts as a whole one: 3 tiles
    // give 177 by 60, 6 tiles give 236 by 120.
    const uint32_t columns = m_count < COLUMNS ? m_count : COLUMNS;
    const uint32_t rows = (m_count + COLUMNS - 1) / COLUMNS;
    *record->nativeSize = Coord2f{columns * TILE_SIZE.x * TILE_SCALE, rows * TILE_SIZE.y * TILE_SCALE};
}

void CCompanionList::OnArrange(FrameArrangeRecord* record) {
    const Coord2f size{TILE_SIZE.x * TILE_SCALE, TILE_SIZE.y * TILE_SCALE};
    // y grows upward, so row 0 hangs from the top edge: at a height of 120, code 5 is column 1 of
    // row 1 and lands at x 59, y 0.
    for (uint32_t code = 0; code < m_count; ++code)
        FrameSetPosSize(GetTile(code),
                        Coord2f{(code % COLUMNS) * size.x, record->height - (code / COLUMNS + 1) * size.y}, size);
}

void CCompanionTile::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, TILE_MOUSE_INPUT);
    // Set later changes the texture without giving a size or crop, so the ones given here must
    // suit the companions' portraits too.
    if (auto* image = CtlInstanceCreateChild<SimpleImage>(m_frameId, TILE_STYLES, KEN_TILE_CHILD_IMAGE, this))
        image->SetImage(CtlArtFileName(KEN_PORTRAIT_EMPTY).chars, KEN_PORTRAIT_ART, KEN_PORTRAIT_RECT);
    if (auto* hover = CtlInstanceCreateChild<SimpleImage>(m_frameId, TILE_STYLES, KEN_TILE_CHILD_HOVER, this)) {
        hover->SetImage(CtlArtFileName(HOVER_FILE).chars, KEN_PORTRAIT_ART, KEN_PORTRAIT_RECT);
        FrameSetDepth(FrameGetChild(m_frameId, KEN_TILE_CHILD_HOVER), 1);
        FrameShow(FrameGetChild(m_frameId, KEN_TILE_CHILD_HOVER), false);
    }
}

void CCompanionTile::Set(const KenCompanionEntry& entry) {
    m_entry = entry;
    if (SimpleImage* image = TileImage(m_frameId, KEN_TILE_CHILD_IMAGE)) {
        // In use: the companion's second portrait (or, without art, the
        // empty portrait in grey).
        const uint32_t file = KenPortraitFile(entry.companion, entry.inUse);
        image->SetTexture(CtlArtFileName(file).chars);
        // Both branches set the shader, its parameters and the colour, so a second Set leaves
        // nothing of the earlier look behind.
        if (entry.locked) {
            image->SetShader(16);
            image->SetShaderParams(Rect2f{1, 0, 0, 0});
            image->SetColor(LOCKED_COLOR);
        } else {
            image->SetShader(SIMPLE_IMAGE_DEFAULT_SHADER);
            image->SetShaderParams(Rect2f{1, 1, 1, 1});
            image->SetColor(entry.inUse && file == KEN_PORTRAIT_EMPTY ? IN_USE_COLOR : UNLOCKED_COLOR);
        }
    }
}

// A locked tile shows no highlight and takes no click.
// The pointer may leave while the tile goes (its children first).
void CCompanionTile::Hover(bool over) {
    if (const uint32_t hover = FrameGetChild(m_frameId, KEN_TILE_CHILD_HOVER))
        FrameShow(hover, over && !m_entry.locked);
}

// The tooltip names the species; an unlocked companion's adds its kind and
// its special skill (the controlled character's kennel answers for it).
void CCompanionTile::Tooltip(bool shown) {
    // The old tooltip goes first, whether or not a new one follows, so two never share the child
    // code.
    if (const uint32_t old = FrameGetChild(m_frameId, KEN_TILE_CHILD_TOOLTIP))
        FrameClose(old);
    if (!shown || !m_entry.companion)
        return;
    const CharClient::KennelCompanionLook look = KenCompanionLook(m_entry.companion);
    if (!look.hasSpecies)
        return;
    TArray<char16_t> text;
    TextEncodeStrToBuffer(&text, look.speciesNameText ? look.speciesNameText : 49800);
    if (!m_entry.locked) {
        TextEncodeStrToBuffer(&text, TILE_LINE_BREAK);
        TextEncodeStrToBuffer(&text, TILE_LINE_BREAK);
        TextEncodeStrToBuffer(&text, KenSpeciesKindText(look.speciesFlags));
        TextEncodeStrToBuffer(&text, TILE_LINE_BREAK);
        // KenCompanionSkills needs room for four skills. Entry 0 is the special one, and the other
        // three go unused here.
        const void* skills[4];
        KenCompanionSkills(KenControlledKennel(), m_entry.companion, skills);
        if (const void* special = skills[0])
            TextEncodeStrWithParamsToBuffer(&text, TILE_SPECIAL_TEXT,
                                            {TextParam::Coded(TEXT_PARAM_CODED_FIRST, SdSkillName(special))});
        else
            TextEncodeStrToBuffer(&text, TILE_NO_SPECIAL);
    }
    CtlTooltipCreateText(m_frameId, KEN_TILE_CHILD_TOOLTIP, CtlTooltipText{text.Data(), 0});
}

void CCompanionTile::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = TILE_SIZE; }

void CCompanionTile::OnArrange(FrameArrangeRecord* record) {
    for (uint32_t code : {KEN_TILE_CHILD_IMAGE, KEN_TILE_CHILD_HOVER})
        FrameSetPosSize(FrameGetChild(m_frameId, code), Coord2f{0, 0}, Coord2f{record->width, record->height});
}

void CCompanionTile::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_MOUSE_OVER) {
        Hover(CtlMsgUnsigned(in) != 0);
        Tooltip(CtlMsgUnsigned(in) != 0);
    } else if (msgId == FRAME_MSG_MOUSE_DOWN) {
        if (static_cast<const FrameMouseRecord*>(in)->button != 0 || m_entry.locked)
            return;
        // The tile passes on just its child code, and the list looks the entry up from that.
        if (auto* list = static_cast<CCompanionList*>(FrameGetInstance(FrameGetParent(m_frameId))))
            list->TileChosen(FrameGetChildCode(m_frameId));
    }
}

}  // namespace Ui
