// The world map's points of interest and their tooltip.

#include "Vara/Ui/Widgets/WorldMap/WmPointOfInterest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Services/VaraServices.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/WorldMapRenderer/WorldMapRules.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"

namespace Ui::WorldMap {

namespace {

// Shows a point's name while the pointer rests on it, adds the distance from the controlled
// character when the point is on the current map, and links the point on a modified click. The
// item hands title, position and mode to a tooltip, which stacks a title over a distance line.
// That line subscribes to the update message and measures again each time, but touches its texts
// and layout only when the whole distance or the height relation differs from what it last showed.
// Children are found by code, so they must be created before Set, and the line needs Init before
// Update.
constexpr uint32_t POI_CHILD_STYLES = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
constexpr uint32_t TOOLTIP_TITLE_CODE = 0, TOOLTIP_LINE_CODE = 1;
constexpr uint32_t POI_TOOLTIP_CODE = 0;
constexpr uint32_t POI_ICON_ART_KIND = 2;
constexpr float POI_LINE_GAP = 4.0f;
constexpr float MIN_DISTANCE = 0.000001f;

// Carries three values through the single untyped create parameter. WmPoiTooltipCreate keeps it as
// a local, so the tooltip must take what it needs during creation and never hold the pointer.
struct PoiTooltipParams {
    TextCoded title;
    Coord3f position;
    uint32_t mode;
};

}  // namespace

// ---- the item ----

void CWmPointOfInterest::OnCreate(void* createParam) {
    // The item is copied, so the caller's record need not outlive the creation.
    if (createParam)
        m_item = *static_cast<const WmPoiItem*>(createParam);
    // Only the pointer's resting: presses go on to the map under it.
    FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER);
}

bool WmPointOfInterestLink(uint32_t poiId, uint32_t button, uint32_t modifiers) {
    constexpr uint32_t MOD_CTRL = 2, MOD_SHIFT = 4;
    // The modifiers are compared for equality, so Ctrl and Shift held together (2 | 4 = 6) link
    // nothing, and neither does a plain click. The result tells the caller whether a link was
    // made.
    if (button != 0 || (modifiers != MOD_CTRL && modifiers != MOD_SHIFT) || !poiId)
        return false;
    IWorldMapEnv* env = WorldMapGetEnv();
    // Ctrl passes true and Shift false; that flag is the only difference between the two clicks.
    env->LinkPointOfInterest(poiId, modifiers == MOD_CTRL);
    char line[96];
    std::snprintf(line, sizeof line, "Vl2: the world map links point of interest %u", unsigned(poiId));
    env->Line(line);
    uint32_t show = 0;
    FrameBroadcastMsg(WORLD_MAP_MSG_SHOW, &show, nullptr);
    return true;
}

void CWmPointOfInterest::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_MOUSE_DOWN && in) {
        const auto* mouse = static_cast<const FrameMouseRecord*>(in);
        // The record's extra field is read as the modifiers. The result is not needed here,
        // because a press that does not qualify simply has no effect.
        WmPointOfInterestLink(m_item.poiId, mouse->button, mouse->extra);
        return;
    }
    if (msgId != FRAME_MSG_MOUSE_OVER)
        return;
    // The old tooltip goes before anything is decided. This frees its child code for a new one,
    // and it is also how the tooltip disappears when the focus test below fails.
    if (const uint32_t old = FrameGetChild(m_frameId, POI_TOOLTIP_CODE))
        FrameDestroy(old);
    // A point without a name text gets no tooltip at all, not even the distance.
    if (!FrameHasMouseFocus(m_frameId) || !m_item.nameTextId)
        return;
    IWorldMapEnv* env = WorldMapGetEnv();
    const TextCoded name = TextEncodeStr(m_item.nameTextId);
    // A point on another map names itself only.
    if (m_item.mapId != env->GetCurrentMapId()) {
        CtlTooltipCreateText(m_frameId, POI_TOOLTIP_CODE, CtlTooltipText{name.words, 0});
        env->Line("Vl2: the world map names a point of interest of another map");
        return;
    }
    WmPoiTooltipCreate(m_frameId, POI_TOOLTIP_CODE, name, m_item.worldPosition, WM_DISTANCE_WORLD);
    env->Line("Vl2: the world map shows a point of interest's distance");
}

void WmPointOfInterestProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CWmPointOfInterest>::Proc(hdr, in, out);
}

// ---- the tooltip ----

uint32_t WmPoiTooltipCreate(uint32_t parentId, uint32_t childCode, TextCoded title, Coord3f position,
                            uint32_t mode) {
    PoiTooltipParams params{title, position, mode};
    return CtlTooltipCreate(parentId, childCode, CtlTooltipContent{0, WmPoiTooltipProc, &params});
}

void CWmPoiTooltip::OnCreate(void* createParam) {
    // Both children must exist before Set below, which looks them up by their codes.
    const uint32_t title = FrameCreate(m_frameId, POI_CHILD_STYLES, TOOLTIP_TITLE_CODE, CtlTextProc, nullptr);
    const uint32_t line = FrameCreate(m_frameId, POI_CHILD_STYLES, TOOLTIP_LINE_CODE, WmDistanceLineProc, nullptr);
    (void)title, (void)line;
    if (createParam) {
        const auto* params = static_cast<const PoiTooltipParams*>(createParam);
        Set(params->title, params->position, params->mode);
    }
}

void CWmPoiTooltip::Set(TextCoded title, Coord3f position, uint32_t mode) {
    if (const uint32_t text = FrameGetChild(m_frameId, TOOLTIP_TITLE_CODE)) {
        // An empty title hides the frame and leaves its old words in place, so a tooltip can
        // consist of the distance line alone.
        if (!title.IsEmpty())
            CtlTextSetCodedText(text, title.words);
        FrameShow(text, !title.IsEmpty());
    }
    if (const uint32_t line = FrameGetChild(m_frameId, TOOLTIP_LINE_CODE)) {
        auto* distance = static_cast<CWmDistanceLine*>(FrameGetInstance(line));
        // Init only stores the mode and the target, and Update measures against them, so the order
        // matters. Updating at once fills the line before the tooltip is measured, without waiting
        // for the next update message.
        distance->Init(mode, position);
        distance->Update();
    }
    FrameInvalidateMeasure(m_frameId);
}

void CWmPoiTooltip::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f title = FrameGetShownNativeSize(FrameGetChild(m_frameId, TOOLTIP_TITLE_CODE));
    const Coord2f line = FrameGetShownNativeSize(FrameGetChild(m_frameId, TOOLTIP_LINE_CODE));
    *record->nativeSize = {std::max(title.x, line.x), title.y + (line.y > 0 ? POI_LINE_GAP + line.y : 0.0f)};
}

void CWmPoiTooltip::OnArrange(FrameArrangeRecord* record) {
    float top = record->height;
    for (uint32_t code : {TOOLTIP_TITLE_CODE, TOOLTIP_LINE_CODE})
        if (const uint32_t child = FrameGetChild(m_frameId, code)) {
            const Coord2f size = FrameGetShownNativeSize(child);
            FrameSetPosSize(child, {0, top - size.y}, {std::min(size.x, record->width), size.y});
            // In a height of 48, a title of 20 lands at y 28; top then drops to 24, and a line of
            // 24 lands at y 0.
            top -= size.y + POI_LINE_GAP;
        }
}

void WmPoiTooltipProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CWmPoiTooltip>::Proc(hdr, in, out); }

// ---- the distance line ----

void CWmDistanceLine::OnCreate(void*) {
    // The icon is drawn by the line itself in its slot (child 0 holds its place).
    FrameCreate(m_frameId, POI_CHILD_STYLES, WM_DISTANCE_CHILD_ICON, FrameDefaultProc, nullptr);
    for (uint32_t code : {WM_DISTANCE_CHILD_ELEVATION, WM_DISTANCE_CHILD_SEPARATOR, WM_DISTANCE_CHILD_DISTANCE})
        FrameCreate(m_frameId, POI_CHILD_STYLES, code, CtlTextProc, nullptr);
    // The separator's text never changes, so it is set once here. The literal is wrapped in
    // WM_TEXT_SPACED because the control takes coded text and not plain characters.
    if (const uint32_t separator = FrameGetChild(m_frameId, WM_DISTANCE_CHILD_SEPARATOR))
        CtlTextSetCodedText(separator, TextEncodeStrWithParams(
                                           WM_TEXT_SPACED, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST,
                                                                               TextLiteral(u" | "))})
                                           .words);
    // Everything starts hidden until Update has a position to measure from. The loops from ICON to
    // DISTANCE rely on consecutive codes, whose order is also the order from left to right.
    for (uint32_t code = WM_DISTANCE_CHILD_ICON; code <= WM_DISTANCE_CHILD_DISTANCE; ++code)
        if (const uint32_t child = FrameGetChild(m_frameId, code))
            FrameShow(child, false);
    FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
}

// Ends the subscription made in OnCreate, so each line that is created has to be destroyed through
// this path.
void CWmDistanceLine::OnDestroy() { FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE); }

void CWmDistanceLine::Init(uint32_t mode, Coord3f position) {
    m_mode = mode;
    m_target = position;
}

void CWmDistanceLine::Update() {
    if (m_mode >= WM_DISTANCE_NONE)
        return;
    Coord3f agent;
    // Without a controlled position the line keeps showing what it last measured.
    if (!WorldMapGetEnv()->GetControlledWorldPosition(&agent))
        return;
    // Map positions are the world's ground plane here: both modes measure alike.
    Coord3f target = m_target;
    bool changed = false;
    // 1 means neither above (0) nor below (2), and it is what a flat measurement always yields.
    uint32_t elevation = 1;
    // A target of unknown height (NaN) is measured flat, like the flat style.
    if (!FrameTestStyles(m_frameId, WM_DISTANCE_STYLE_FLAT) && std::isfinite(target.z)) {
        const float dx = agent.x - target.x, dy = agent.y - target.y;
        // The relation depends on the signed height difference, character minus target, and on the
        // distance along the ground: offsets of 3 and 4 pass 5.
        elevation = WorldMapVerticalRelation(agent.z - target.z, std::sqrt(dx * dx + dy * dy));
    } else {
        // Taking the character's own height makes dz zero below, so the distance is the one along
        // the ground and a NaN height cannot spread into it.
        target.z = agent.z;
    }
    // Runs on each update message, so the texts are set again only when the relation really
    // changes.
    if (elevation != m_elevation) {
        m_elevation = elevation;
        changed = true;
        const bool shown = elevation == 0 || elevation == 2;
        if (shown)
            if (const uint32_t text = FrameGetChild(m_frameId, WM_DISTANCE_CHILD_ELEVATION)) {
                CtlTextSetCodedText(text, TextEncodeStr(elevation == 0 ? WM_TEXT_ABOVE : WM_TEXT_BELOW).words);
                CtlTextSetColor(text, elevation == 0 ? WM_COLOR_ABOVE : WM_COLOR_BELOW);
            }
        // Icon, word and separator appear and vanish together; on level ground only the distance
        // remains.
        for (uint32_t code : {WM_DISTANCE_CHILD_ICON, WM_DISTANCE_CHILD_ELEVATION, WM_DISTANCE_CHILD_SEPARATOR})
            if (const uint32_t child = FrameGetChild(m_frameId, code))
                FrameShow(child, shown);
    }
    // The height counts here as well: offsets of 3, 4 and 12 give a distance of 13.
    const float dx = agent.x - target.x, dy = agent.y - target.y, dz = agent.z - target.z;
    const float distance = std::max(std::sqrt(dx * dx + dy * dy + dz * dz), MIN_DISTANCE);
    // Converting NaN or a value beyond the integer's range would be undefined, so those become ~0u
    // - 1 = 4294967294. Other distances lose their fraction: 12.9 shows as 12.
    const uint32_t whole = std::isfinite(distance) && distance < 4294967040.0f ? uint32_t(distance) : ~0u - 1;
    if (whole != m_shown) {
        m_shown = whole;
        changed = true;
        if (const uint32_t text = FrameGetChild(m_frameId, WM_DISTANCE_CHILD_DISTANCE)) {
            TArray<char16_t> coded;
            // The text is joined from three coded parts: the number, a space and the unit. The
            // space goes through WM_TEXT_SPACED for the same reason as the separator in OnCreate.
            TextAppendCodedToBuffer(&coded, VaraServicesNumberText(0, float(whole)));
            TextAppendCodedToBuffer(
                &coded, TextEncodeStrWithParams(WM_TEXT_SPACED,
                                                {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(u" "))}));
            TextAppendCodedToBuffer(&coded, TextEncodeStr(WM_TEXT_DISTANCE_UNIT));
            CtlTextSetCodedText(text, coded.Data());
            FrameShow(text, true);
        }
    }
    // A new number or word can change the width. The redraw is needed too, since the line draws
    // the arrow icon itself and picks it by m_elevation.
    if (changed) {
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidate(m_frameId);
    }
}

void CWmDistanceLine::OnMeasure(FrameMeasureRecord* record) {
    float width = 0, height = 0;
    for (uint32_t code = WM_DISTANCE_CHILD_ICON; code <= WM_DISTANCE_CHILD_DISTANCE; ++code) {
        const uint32_t child = FrameGetChild(m_frameId, code);
        // Hidden children take no room, so the line shrinks to the distance alone on level ground.
        if (!child || !FrameIsShown(child))
            continue;
        // The icon's child is an empty placeholder with no content to measure, so its size comes
        // from the constant.
        const Coord2f size =
            code == WM_DISTANCE_CHILD_ICON ? Coord2f{WM_DISTANCE_ICON, WM_DISTANCE_ICON} : FrameGetNativeSize(child);
        width += size.x;
        height = std::max(height, size.y);
    }
    *record->nativeSize = {width, height};
}

void CWmDistanceLine::OnArrange(FrameArrangeRecord* record) {
    float x = 0;
    for (uint32_t code = WM_DISTANCE_CHILD_ICON; code <= WM_DISTANCE_CHILD_DISTANCE; ++code) {
        const uint32_t child = FrameGetChild(m_frameId, code);
        // Skips the same children and uses the same sizes as OnMeasure; if the two differed, the
        // parts would overrun the measured width or leave a gap.
        if (!child || !FrameIsShown(child))
            continue;
        const Coord2f size =
            code == WM_DISTANCE_CHILD_ICON ? Coord2f{WM_DISTANCE_ICON, WM_DISTANCE_ICON} : FrameGetNativeSize(child);
        // Each part is centred on the line's height: a text 16 high in a line of 24 sits at y 4.
        FrameSetPosSize(child, {x, (record->height - size.y) * 0.5f}, size);
        x += size.x;
    }
}

void CWmDistanceLine::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_UPDATE: Update(); break;
    case FRAME_MSG_CONTENT: {
        // Comes before the test for the icon, so it runs even when nothing is drawn afterwards.
        CtlArtBeginContent(m_frameId);
        const uint32_t icon = FrameGetChild(m_frameId, WM_DISTANCE_CHILD_ICON);
        if (!icon || !FrameIsShown(icon) || !in)
            break;
        const Rect2f& rect = static_cast<const FrameContentRecord*>(in)->rect;
        const Rect2f r = FrameGetRect(icon);
        // The child's rectangle is shifted by the content's origin. With an origin of (10, 5), an
        // icon from (0, 4) to (24, 28) is drawn from (10, 9) to (34, 33).
        const Rect2f at{rect.x0 + r.x0, rect.y0 + r.y0, rect.x0 + r.x1, rect.y0 + r.y1};
        // The icon is shown only for the relations 0 and 2, so whatever is not 0 here means below.
        CtlArtAddFiles(m_frameId, 0, at, 0xFFFFFFFF, POI_ICON_ART_KIND, {m_elevation == 0 ? WM_ART_ABOVE : WM_ART_BELOW},
                       {WM_DISTANCE_ICON, WM_DISTANCE_ICON});
        break;
    }
    default: break;
    }
}

void WmDistanceLineProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CWmDistanceLine>::Proc(hdr, in, out);
}

}  // namespace Ui::WorldMap
