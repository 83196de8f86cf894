// The page of the shared panel helpers (UiDumpServicesScene.h).

#include "tools/UiDump/UiDumpServicesScene.h"

#include <cstdio>
#include <map>

#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Services/Common/Common.h"
#include "Vara/Ui/Services/Sizing/Sizing.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"

namespace {

// The order matters: PartProc uses the value as an index into its NAMES, so a new kind needs its
// name at the same place there.
enum Kind : uint32_t { BACKDROP, NINE_SLICE, BORDER, WELL, WIPE, GRID, ROW, CELL };

// What PartProc knows of one frame. Each kind reads only some of it: Draw takes color for cells
// and wipe for wipes, while native answers the measure message and is set only for the row's
// children.
struct Part {
    Kind kind;
    uint32_t color = 0xFFFFFFFF;
    Coord2f native{0, 0};
    Ui::CWipeTransition wipe;
};
// Keyed by frame id. Make adds an entry and the frame's destroy message removes it. References
// into a std::map survive later insertions, so one may be held while other parts are made.
std::map<uint32_t, Part> s_parts;

constexpr uint32_t BUTTON_ART = 0x01030657;  // a framed plate: its rim makes the slices plain
constexpr uint32_t DIALOG_BASE = 197240, DIALOG_WIPE = 197255;
// Child codes within their parents: the grid's seven cells take 10 to 16, with GRID_END one past
// the last, and the row's children take 20 to 22.
constexpr uint32_t GRID_FIRST = 10, GRID_END = 17, ROW_FIRST = 20;
constexpr Coord2f GRID_CELL{24, 24};

// Adds a plain fill: the file list is empty, so only the colour tells one such piece from another.
void Solid(uint32_t frame, uint32_t layer, const Rect2f& r, uint32_t color) {
    CtlArtAddFiles(frame, layer, r, color, 2, {}, Coord2f{4, 4});
}

// Rebuilds the frame's art for one content message. CtlArtBeginContent comes before any piece is
// added, and the kind then picks the pieces.
void Draw(uint32_t frame, Part& part, const Rect2f& r) {
    CtlArtBeginContent(frame);
    switch (part.kind) {
        case BACKDROP:
            // The backdrop stands its margins outside the rect it frames.
            Ui::UiCommonAddBackdrop(frame, 0, 1,
                                    Ui::UiCommonRectInset(r, Ui::UI_COMMON_BACKDROP_MARGIN_X, Ui::UI_COMMON_BACKDROP_MARGIN_X,
                                                          Ui::UI_COMMON_BACKDROP_MARGIN_Y, Ui::UI_COMMON_BACKDROP_MARGIN_Y),
                                    1.0f);
            break;
        case NINE_SLICE: {
            FrameContentParams params;
            params.SetLayer(0);
            params.SetModelRect(r);
            params.materialDims = Coord2f{256, 128};
            Ui::UiCommonAddNineSlice(frame, params, Ui::UiCommonArt{2, {BUTTON_ART}, 1}, 24, 24);
            break;
        }
        case BORDER:
            Solid(frame, 0, r, 0xFF304860);
            // At 150 x 90 the part leaves the border a rect of 130 x 70, with the fill showing 10
            // units wide around it.
            Ui::UiCommonAddTiledBorder(frame, Ui::UiCommonRectInset(r, 10, 10, 10, 10), 0xFFFFFFFF, 1);
            break;
        // Three layers: the rim's fill at 0, the dark inside at 1 and the border at 2. The last
        // two share the rect inset by 8, so the border follows the edge of the dark part.
        case WELL: {
            const Rect2f inner = Ui::UiCommonRectInset(r, 8, 8, 8, 8);
            Solid(frame, 0, r, 0xFF606870);
            Solid(frame, 1, inner, 0xFF101418);
            Ui::UiCommonAddTiledBorder(frame, inner, 0xFF000000, 2);
            break;
        }
        case WIPE: {
            FrameContentParams params;
            params.SetLayer(0);
            params.SetModelRect(r);
            params.materialDims = Coord2f{1024, 1024};
            MaterialParams wipe;
            // The wipe's present state becomes the quad's inner rect. Drawing does not advance the
            // wipe, so a redraw gives the same picture.
            part.wipe.GetParams(&wipe);
            params.SetInnerRect(wipe.AsRect());
            const uint32_t files[] = {DIALOG_BASE, DIALOG_WIPE};
            CtlArtAddQuad(frame, &params, 10, files, 2);
            break;
        }
        case GRID:
        case ROW:
            Solid(frame, 0, r, 0xFF283038);
            break;
        case CELL:
            Solid(frame, 0, r, part.color);
            break;
    }
}

// Places the children of a grid or a row; the other kinds have none to place. The helpers write an
// extent into size, which nothing here needs.
void Arrange(uint32_t frame, const Part& part, const Rect2f& r) {
    Coord2f size{};
    if (part.kind == GRID) {
        // At 140 x 80 the inset of 6 leaves 128 x 68. Four cells of 24 with gaps of 4 take 108 and
        // a fifth would need 136, so the seven cells fall into rows of four and three.
        Ui::SizingGridArrange(&size, frame, GRID_FIRST, GRID_END, GRID_CELL, Ui::UiCommonRectInset(r, 6, 6, 6, 6), 4, 4,
                              true, false, true);
    } else if (part.kind == ROW) {
        // The first child at least 50 wide, the second 20 high whatever it
        // measures; centred both ways with 6 between.
        FrameMarginsParams atLeast{FrameMarginsParams::INPUT_WIDTH_MIN, 50, 0};
        FrameMarginsParams fixedHeight{FrameMarginsParams::INPUT_HEIGHT_FIXED, 0, 20};
        // Runs parallel to codes, with null for a child without a rule. The native sizes 30 x 40,
        // 60 x 50 and 40 x 30 become 50 x 40, 60 x 20 and 40 x 30. With two gaps of 6 that is 162
        // of the row's 300, leaving 69 on either side.
        FrameMarginsParams* rules[] = {&atLeast, &fixedHeight, nullptr};
        const uint32_t codes[] = {ROW_FIRST, ROW_FIRST + 1, ROW_FIRST + 2};
        Ui::SizingStackChildren(&size, frame, r, codes, 3, FRAME_MARGINS_PLACE_CENTER, FRAME_MARGINS_PLACE_CENTER, 6,
                                false, rules);
    }
}

// Serves every part of the page. A frame without an entry in s_parts goes straight to the default
// procedure, as do messages sent while FrameCreate is still running, because Make adds the entry
// only afterwards.
void PartProc(const FrameMsgHeader* hdr, void* in, void* out) {
    const auto found = s_parts.find(hdr->frameId);
    if (found != s_parts.end()) {
        Part& part = found->second;
        switch (hdr->msgId) {
            case FRAME_MSG_CONTENT:
                Draw(hdr->frameId, part, static_cast<const FrameContentRecord*>(in)->rect);
                return;
            case FRAME_MSG_ARRANGE:
                Arrange(hdr->frameId, part, static_cast<const FrameArrangeRecord*>(in)->content);
                return;
            case FRAME_MSG_MEASURE:
                *static_cast<FrameMeasureRecord*>(in)->nativeSize = part.native;
                return;
            case FRAME_MSG_GET_CLASS_NAME: {
                static const char16_t* const NAMES[] = {u"Backdrop", u"NineSlice", u"TiledBorder", u"FramedWell",
                                                        u"Wipe",     u"Grid",      u"Row",         u"Cell"};
                *static_cast<const char16_t**>(out) = NAMES[part.kind];
                return;
            }
            // Drops the art and the entry, then leaves the switch so that the default procedure
            // sees the message too. The part reference is dead after the erase and must not be
            // read below.
            case FRAME_MSG_DESTROY:
                CtlArtForget(hdr->frameId);
                s_parts.erase(found);
                break;
            default:
                break;
        }
    }
    FrameDefaultProc(hdr, in, out);
}

// Invalidates the frame last, once its kind and rect are known, so that it is drawn as the right
// part.
uint32_t Make(uint32_t parent, uint32_t code, Kind kind, const Rect2f& rect) {
    const uint32_t id = FrameCreate(parent, 0, code, PartProc, nullptr);
    s_parts[id].kind = kind;
    FrameSetRect(id, rect);
    FrameInvalidate(id);
    return id;
}

}  // namespace

// Returns only frame ids; the kinds, colours and wipes stay in s_parts. The page itself has the
// default procedure and no entry there.
UiServicesScene UiServicesSceneBuild() {
    UiServicesScene s;
    s.page = FrameCreate(FrameGetRootId(), 0, 0, FrameDefaultProc, nullptr);
    FrameSetRect(s.page, Rect2f{0, 0, 480, 320});
    s.backdrop = Make(s.page, 1, BACKDROP, Rect2f{10, 200, 150, 310});
    s.nineSlice = Make(s.page, 2, NINE_SLICE, Rect2f{170, 210, 300, 300});
    s.border = Make(s.page, 3, BORDER, Rect2f{320, 210, 470, 300});
    s.well = Make(s.page, 4, WELL, Rect2f{10, 110, 150, 180});
    // The dialog's wipe in, at 0, half and all of its second.
    for (uint32_t i = 0; i < 3; ++i) {
        const float x = 170 + 75.0f * static_cast<float>(i);
        s.wipes[i] = Make(s.page, 5 + i, WIPE, Rect2f{x, 110, x + 65, 180});
        Ui::CWipeTransition& wipe = s_parts[s.wipes[i]].wipe;
        // Init comes first, then the direction, then the one advance of 0, 0.5 or 1 s. Nothing
        // advances these wipes later, so they hold their places through any number of updates.
        wipe.Init(1.0f, 1.0f, nullptr);
        wipe.SetState(Ui::WIPE_STATE_IN);
        wipe.Advance(0.5f * static_cast<float>(i));
    }
    // A slot stays free beside the wipes (400, 110)-(470, 180).
    s.grid = Make(s.page, 8, GRID, Rect2f{10, 10, 150, 90});
    static const uint32_t CELL_COLORS[7] = {0xFFE0A030, 0xFF60B060, 0xFF4080E0, 0xFFC05050,
                                            0xFFB0B0B0, 0xFF8050C0, 0xFF40C0C0};
    for (uint32_t i = 0; i < 7; ++i) {
        // The 1 x 1 rect only stands in until the grid's arrange message places the cell; the
        // row's children below start the same way.
        s.gridCells[i] = Make(s.grid, GRID_FIRST + i, CELL, Rect2f{0, 0, 1, 1});
        s_parts[s.gridCells[i]].color = CELL_COLORS[i];
    }
    s.row = Make(s.page, 9, ROW, Rect2f{170, 10, 470, 90});
    const Coord2f natives[3] = {{30, 40}, {60, 50}, {40, 30}};
    for (uint32_t i = 0; i < 3; ++i) {
        s.rowChildren[i] = Make(s.row, ROW_FIRST + i, CELL, Rect2f{0, 0, 1, 1});
        s_parts[s.rowChildren[i]].native = natives[i];
        s_parts[s.rowChildren[i]].color = CELL_COLORS[i + 2];
    }
    return s;
}

// The parts leave s_parts through their own destroy messages, not here. Clearing the struct sets
// page to 0, so a second call destroys nothing.
void UiServicesSceneDestroy(UiServicesScene* scene) {
    if (scene->page)
        FrameDestroy(scene->page);
    *scene = UiServicesScene{};
}

void UiServicesScenePrintWipes(const UiServicesScene& scene) {
    for (uint32_t frame : scene.wipes) {
        const auto found = s_parts.find(frame);
        // A wipe whose frame has been destroyed has no entry and gets no line.
        if (found == s_parts.end())
            continue;
        const Ui::CWipeTransition& wipe = found->second.wipe;
        MaterialParams params;
        wipe.GetParams(&params);
        const Rect2f p = params.AsRect();
        std::printf("wipe %u: state %u in %.3f out %.3f params %.3f %.3f %.3f %.3f\n", frame, wipe.GetWipeState(),
                    wipe.InTween(), wipe.OutTween(), p.x0, p.y0, p.x1, p.y1);
    }
}
