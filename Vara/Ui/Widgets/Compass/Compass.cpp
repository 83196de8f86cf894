// The compass: placement and sizing, input, the view's springs, zoom, the
// hover reveal and the frame art.

#include "Vara/Ui/Widgets/Compass/Compass.h"
#include "Vara/Ui/Widgets/Hud/HudClock.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlMotion.h"
#include "Vara/Ui/Controls/CtlSpring.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlButtons.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"

namespace Ui::Compass {

using WorldMapManagers::CWmRenderManager;

namespace {

constexpr float PI = 3.14159265f;
constexpr uint32_t MOUSE_MASK = 0x365;
constexpr uint32_t KEY_ALT = 0, KEY_SHIFT = 2;
constexpr uint32_t CURSOR_ARROW = 0, CURSOR_PAN = 2;
constexpr uint32_t ANCHOR_COMPASS = 22;
// The renderer's level at zoom scalar 0: the scalar takes detail from it.
constexpr float LEVEL_AT_SCALAR_0 = 1.125f;
// Passed to the reveal spring's Advance in Update as its tolerance for having arrived.
constexpr float REVEAL_EPSILON = 0.001f;
// The rim the items outside the compass are pinned to, in from the map's
// sides (the button column on the right besides).
constexpr float EDGE_INSET = 16.0f;
constexpr uint32_t ART_KIND = 2;
// The built-in material's image variant: the target times the quad's colour.
constexpr uint32_t TARGET_MATERIAL_VARIANT = 1;

// The frame art's files.
constexpr uint32_t ART_OUTER = 16975641, ART_TOP = 16975638, ART_SIDE = 16975639, ART_CORNER = 16975637;
constexpr uint32_t ART_CAPTION = 16975636, ART_COLUMN = 16975640, ART_GRIP = 16975538, ART_GRIP_LIT = 16975539;
constexpr uint32_t ART_NORTH = 16975651;
constexpr uint32_t TEXT_NO_SECTOR = 49789;
constexpr int32_t CAPTION_FONT = 6;

// Adds nothing to ICompassEnv, so the interface's own bodies are the defaults. It is instantiated
// below, so a pure virtual method added to ICompassEnv would stop this from compiling.
class CDefaultEnv final : public ICompassEnv {};
CDefaultEnv s_defaultEnv;
ICompassEnv* s_env = nullptr;

// Not a plain clamp: NaN and both infinities give 0, so +infinity ends at the low end rather than
// at 1.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// A strip's texture transform: repeats every 512 units along its length,
// a quarter turn for a strip along y, then more quarter turns (each a
// further (u, v) -> (v, 1 - u)).
Matrix43 StripTransform(float length, bool alongY, uint32_t turns) {
    // The result maps a quad's 0..1 coordinates to texture coordinates. A 1024-unit strip gets k =
    // 2 and shows the texture twice; a 256-unit strip gets 0.5 and shows half of it.
    Matrix43 m;
    m.SetIdentity();
    const float k = length / 512.0f;
    // (u, v) -> (k u, v) along x; (k v, 1 - u) along y.
    if (alongY) {
        m.m[0][0] = 0, m.m[0][1] = k, m.m[0][3] = 0;
        m.m[1][0] = -1, m.m[1][1] = 0, m.m[1][3] = 1;
    } else {
        m.m[0][0] = k;
    }
    // Masking with 3 drops full circles. Two turns give (s, t) -> (1 - s, 1 - t), a half turn,
    // which is how DrawArt uses the top strip's shape on the opposite side.
    for (uint32_t t = 0; t < (turns & 3); ++t) {
        // Compose (s, t) -> (t, 1 - s) after m.
        Matrix43 r = m;
        // Both rows are read from m and written to r: row 1 needs the old row 0, which has already
        // been replaced in r by then.
        for (int c = 0; c < 4; ++c) {
            r.m[0][c] = m.m[1][c];
            r.m[1][c] = -m.m[0][c];
        }
        r.m[1][3] += 1.0f;
        m = r;
    }
    return m;
}

void AddArt(uint32_t frameId, uint32_t layer, const Rect2f& rect, uint32_t alpha, uint32_t file, const Matrix43& uv,
            Coord2f dims) {
    // The comparisons are negated so that a NaN side is refused along with an empty or reversed
    // rectangle. An alpha of 0 adds no quad at all, so fully faded art costs nothing.
    if (!alpha || !(rect.x1 > rect.x0) || !(rect.y1 > rect.y0))
        return;
    FrameContentParams params;
    params.SetLayer(layer);
    params.SetModelRect(rect);
    // Alpha takes the top byte over white, which leaves the texture's colours as they are. The
    // caller must keep alpha within 0..255, as higher bits are lost in the shift.
    params.SetColor((alpha << 24) | 0xFFFFFF);
    params.SetTextureTransforms(uv);
    params.materialDims = dims;
    CtlArtAddQuad(frameId, &params, ART_KIND, &file, 1);
}


CCompass* Owner(uint32_t childId) {
    // The class is checked before the cast because a frame's instance is untyped. Null means the
    // child has no parent or its parent is no compass, and the child procs then draw nothing.
    const uint32_t parent = FrameGetParent(childId);
    return parent && FrameHasClass(parent, CompassProc) ? static_cast<CCompass*>(FrameGetInstance(parent)) : nullptr;
}

}  // namespace

// ---- the rules ----

float CompassMaxHeight(float screenHeight) {
    // The allowance grows in a straight line between screen heights of 768 and 1000: 768 or less
    // gives the minimum size itself, 884 adds 96, and 1000 or more adds 192.
    return COMPASS_MIN_SIZE + 192.0f * Clamp01((screenHeight - 768.0f) / 232.0f);
}

Coord2f CompassMeasure(Coord2f stored, float barHeight, float screenHeight) {
    // The bars' height is added before the clamp. A compass already at its greatest height
    // therefore does not grow for a bar; the map inside gives up the room instead.
    Coord2f size{stored.x, stored.y + barHeight};
    // The minimum is applied last and so wins over the maximum.
    size.x = std::max(std::min(size.x, COMPASS_MAX_WIDTH), COMPASS_MIN_SIZE);
    size.y = std::max(std::min(size.y, CompassMaxHeight(screenHeight)), COMPASS_MIN_SIZE);
    return size;
}

Coord2f CompassResizeQuery(Coord2f proposed, Coord2f limit, float screenHeight) {
    // Unlike CompassMeasure, the limit wins here: when it is below COMPASS_MIN_SIZE both bounds
    // become the limit. With the usual larger limit, a screen 768 high or less leaves no choice of
    // height, because CompassMaxHeight then equals the minimum.
    const float w = std::max(std::min(COMPASS_MIN_SIZE, limit.x), std::min(proposed.x, std::min(COMPASS_MAX_WIDTH, limit.x)));
    const float h = std::max(std::min(COMPASS_MIN_SIZE, limit.y),
                             std::min(proposed.y, std::min(CompassMaxHeight(screenHeight), limit.y)));
    return {w, h};
}

uint32_t CompassHitTest(Coord2f p, Coord2f size, bool atTop, uint32_t current) {
    // The point is in the compass's own units with y growing upward, so h is the top edge. The
    // compass is sized from its left side and from the edge facing the screen's middle: the top
    // when it sits at the bottom, the bottom when it sits at the top.
    const float w = size.x, h = size.y;
    auto in = [&](float x0, float y0, float x1, float y1) { return p.x >= x0 && p.y >= y0 && p.x < x1 && p.y < y1; };
    // The corners are tested first because they overlap the left and the top or bottom bands;
    // after those tests a corner could never be reached.
    if (!atTop && in(0, h - COMPASS_CORNER_GRIP, COMPASS_CORNER_GRIP, h))
        return FRAME_ELEMENT_TOP_LEFT;
    if (atTop && in(0, 0, COMPASS_CORNER_GRIP, COMPASS_CORNER_GRIP))
        return FRAME_ELEMENT_BOTTOM_LEFT;
    if (in(0, 0, COMPASS_EDGE_GRIP, h))
        return FRAME_ELEMENT_LEFT;
    if (!atTop && in(0, h - COMPASS_EDGE_GRIP, w, h))
        return FRAME_ELEMENT_TOP;
    if (atTop && in(0, 0, w, COMPASS_EDGE_GRIP))
        return FRAME_ELEMENT_BOTTOM;
    // The move strip on the right leaves out an edge grip's height at both ends, so it never
    // competes with the sizing bands. Anything not matched keeps the element passed in.
    if (in(w - COMPASS_MOVE_STRIP, COMPASS_EDGE_GRIP, w, h - COMPASS_EDGE_GRIP))
        return FRAME_ELEMENT_CAPTION;
    return current;
}

uint32_t CompassElementCursor(uint32_t element, bool panPress) {
    // The cases are frame element numbers and the results cursor numbers. Elements without a case
    // take the pan cursor while a pan press is held, so the cursor does not fall back to the arrow
    // in the middle of a drag.
    switch (element) {
    case 3:
    case 5: return 6;
    case 4:
    case 6: return 5;
    case 7:
    case 9: return 4;
    case 8:
    case 10: return 3;
    case 11: return 2;
    default: return panPress ? CURSOR_PAN : CURSOR_ARROW;
    }
}

Coord2u CompassTargetSize(int32_t maxTextureWidth, int32_t maxTextureHeight) {
    // A limit of zero or less counts as no limit known and gives the full size. The sides are
    // limited separately, so the target need not be square; DrawView copes by using shares of the
    // target instead of texels.
    const auto side = [](int32_t limit) {
        return limit > 0 ? std::min(COMPASS_TARGET_SIZE, uint32_t(limit)) : COMPASS_TARGET_SIZE;
    };
    return {side(maxTextureWidth), side(maxTextureHeight)};
}

Coord2f CompassNorthPoint(const Rect2f& map, float rotation) {
    // At rotation 0 the point is straight above the centre, and at a quarter turn (PI / 2)
    // straight to its left. On a 200 x 100 map the distance is 50 less the inset, as the shorter
    // side decides.
    const Coord2f c{(map.x0 + map.x1) * 0.5f, (map.y0 + map.y1) * 0.5f};
    const float r = std::min(map.x1 - map.x0, map.y1 - map.y0) * 0.5f - COMPASS_NORTH_INSET;
    return {c.x - std::sin(rotation) * r, c.y + std::cos(rotation) * r};
}

// With 780 units free below and none above, the compass counts as being at the top. Equal gaps
// count as the bottom.
bool CompassIsTopPlacement(float bottomGap, float topGap) { return std::fabs(bottomGap) > std::fabs(topGap); }

// Levels 0 to 3 give 0, 0.375, 0.75 and 1.125, and higher ones stay at 1.125. Callers subtract the
// result from LEVEL_AT_SCALAR_0, so level 3 asks the renderer for level 0 and level 0 asks for
// 1.125.
float CompassZoomScalar(uint32_t level, bool wholeMapOrFixed) {
    if (wholeMapOrFixed)
        return COMPASS_WHOLE_MAP_SCALAR;
    return std::clamp(float(level) * 0.375f, 0.0f, 1.125f);
}

void CompassZoomGesture(float amount, uint32_t* level, float* remainder) {
    // Ten units of gesture make one level, and the part left over is carried to the next call. Two
    // amounts of 7 from a zero remainder give 0.7 with no step, then 1.4: one step down and 0.4
    // kept.
    const float x = (std::isfinite(amount) ? amount : 0.0f) * 0.1f + *remainder;
    // Truncation works toward zero, so the remainder keeps the gesture's sign and both directions
    // need the same travel.
    const float whole = std::trunc(x);
    *remainder = x - whole;
    // A positive amount lowers the level. Whole steps are used up even when the clamp swallows
    // them, so pushing on past an end does not have to be undone before the level moves back.
    const float next = std::clamp(float(*level) - whole, 0.0f, float(CCompassManager::COMPASS_ZOOM_MAX));
    *level = uint32_t(next);
}

bool CompassFixedView(const Rect2f& area, Coord2f viewSize, Rect2f* out) {
    // On an empty, reversed or non-finite area or view it returns false and leaves *out untouched,
    // so the caller can keep its former view.
    const float w = area.x1 - area.x0, h = area.y1 - area.y0;
    if (!(w > 0.0f) || !(h > 0.0f) || !std::isfinite(w) || !std::isfinite(h) || !(viewSize.x > 0.0f) ||
        !(viewSize.y > 0.0f) || !std::isfinite(viewSize.x) || !std::isfinite(viewSize.y))
        return false;
    // The view's units per pixel: the larger of the two the area asks.
    const float unit = std::max(w / viewSize.x, h / viewSize.y);
    const Coord2f c{(area.x0 + area.x1) * 0.5f, (area.y0 + area.y1) * 0.5f};
    const Coord2f half{viewSize.x * unit * 0.5f, viewSize.y * unit * 0.5f};
    *out = {c.x - half.x, c.y - half.y, c.x + half.x, c.y + half.y};
    return true;
}

// The compass manager's bit 2 (its "at bottom" flag) is the placement the
// compass stores: set when the compass sits at the top, so that a fresh
// account's compass sits at the bottom.
bool CompassIsAtTop() { return CompassManager()->IsAtBottom(); }

void CompassSpring::Step(float seconds) {
    // A zero, negative or NaN time leaves position and velocity as they were, so a frame without
    // elapsed time cannot disturb the motion.
    if (!(seconds > 0.0f) || !std::isfinite(seconds))
        return;
    CtlSpringStep(&position.x, target.x, &velocity.x, smooth, seconds);
    CtlSpringStep(&position.y, target.y, &velocity.y, smooth, seconds);
}

float CompassSpring::DistanceSq(Coord2f to) const {
    // Squared, to be compared with COMPASS_ARRIVAL_SQ without a square root.
    const float dx = position.x - to.x, dy = position.y - to.y;
    return dx * dx + dy * dy;
}

// OnCreate reads this once, so a compass that exists already keeps the environment it began with.
// Null brings back the default; any other object must outlive the compasses made with it.
void CompassSetEnv(ICompassEnv* env) { s_env = env; }

// ---- life ----

void CompassProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CCompass>::Proc(hdr, in, out); }

// The order matters. The environment comes first because Line writes through it, the render
// manager comes before the map child that its items hang on, and the buttons, caption and sector
// listener come before the calls at the end that fill and refresh them.
void CCompass::OnCreate(void*) {
    m_env = WorldMap::WorldMapGetEnv();
    m_compassEnv = s_env ? s_env : &s_defaultEnv;
    AnchorPointSetFlags(ANCHOR_COMPASS, 1);
    // The stored level is limited here because it may lie above the highest level this compass
    // knows.
    m_zoom = std::min(CompassManager()->GetZoom(), CCompassManager::COMPASS_ZOOM_MAX);
    CompassManager()->AddNotify(this);
    Line("Vl2: the compass opens at zoom level %u, %s", m_zoom,
         CompassManager()->IsCompassRotating() ? "turning with the camera" : "north up");
    m_manager = MemNew<CWmRenderManager>(MemCategoryGetUI(), m_env);
    m_manager->AddListener(this);
    if (AcController* anim = AnimControllerGet())
        anim->Register(this);
    if (CDialogManager* dialogs = DialogManagerGet())
        dialogs->AddNotify(this);
    // An empty compass until the player's position arrives: it follows
    // the player from the first update that has one.
    Coord2f player{0, 0};
    // Without a position m_hasPlayer stays false, and Update then treats the first position it
    // gets as a move.
    m_hasPlayer = m_env->GetPlayerPosition(&player);
    m_lastPlayer = player;
    // Position and target start equal, so the return spring is at rest.
    m_return.position = m_return.target = player;
    // The layout's whole-map flag arrives later through OnMapFlags, so the opening level is worked
    // out without it. The size given is a placeholder until OnArrange sets the real viewport.
    m_manager->Init(player, LEVEL_AT_SCALAR_0 - CompassZoomScalar(m_zoom, false),
                    {COMPASS_TARGET_SIZE, COMPASS_TARGET_SIZE});
    // What lies outside the compass and may show there keeps to its rim.
    m_manager->SetHost(CWmRenderManager::HOST_KIND_COMPASS, {CP_MARKER_ICON_SIZE, CP_MARKER_ICON_SIZE});
    // The renderer draws into the canvas, which goes into the render
    // target; the map shows the target's middle under the art, the items
    // over it; the buttons over all. The canvas's models keep their alpha:
    // the map's quad fades the whole.
    if (const uint32_t canvas = FrameCreate(m_frameId, 0, COMPASS_CHILD_CANVAS, CompassCanvasProc, nullptr)) {
        // Depth 0 holds the canvas and the map, 1 the frame art and the north mark, and 2 the
        // controls, caption and clock.
        FrameSetDepth(canvas, 0);
        FrameSetOwnOpacity(canvas, true);
    }
    if (const uint32_t map = FrameCreate(m_frameId, 0, COMPASS_CHILD_MAP, CompassMapProc, nullptr)) {
        FrameSetDepth(map, 0);
        FrameSetScrollPos(map, {0, 0});
        // The world-map model's items, each with its item frame over the map.
        m_manager->SetDrawModel(true);
        m_manager->SetItemFactory(&m_itemFactory, map);
    }
    if (const uint32_t art = FrameCreate(m_frameId, 0, COMPASS_CHILD_ART, CompassArtProc, nullptr))
        FrameSetDepth(art, 1);
    // Over the frame art (made after it at its depth), under the buttons.
    if (auto* north = CtlInstanceCreateChild<Ui::SimpleImage>(m_frameId, 0x130, COMPASS_CHILD_NORTH, nullptr)) {
        FrameSetDepth(north->m_frameId, 1);
        north->SetImageWhole(CtlArtFileName(ART_NORTH).chars, {COMPASS_NORTH_SIZE, COMPASS_NORTH_SIZE});
        ShowNorth();
    }
    const bool rotating = CompassManager()->IsCompassRotating();
    // The rotation button's type shows the present state, and pressing it switches to the other
    // one (see OnCompassButton).
    const uint32_t buttons[2][2] = {{COMPASS_CHILD_STORY, CP_BUTTON_STORY},
                                    {COMPASS_CHILD_ROTATION, rotating ? CP_BUTTON_ROTATION_ON : CP_BUTTON_ROTATION_OFF}};
    for (const auto& [code, type] : buttons)
        if (const uint32_t child = FrameCreate(m_frameId, 0, code, CpButtonProc, nullptr)) {
            FrameSetDepth(child, 2);
            auto* button = static_cast<CCpButton*>(FrameGetInstance(child));
            // The listener brings presses back to this compass's OnCompassButton.
            button->SetListener(this);
            button->SetType(type);
        }
    if (const uint32_t worldMap = FrameCreate(m_frameId, 0x30, COMPASS_CHILD_WORLD_MAP, QlButtonWorldMapProc, nullptr))
        FrameSetDepth(worldMap, 2);
    if (const uint32_t zoom = FrameCreate(m_frameId, 0, COMPASS_CHILD_ZOOM, CpZoomButtonsProc, nullptr))
        FrameSetDepth(zoom, 2);
    m_bars.Create(m_frameId);
    // A step of no time brings the bars up to date before their height is first used in OnMeasure.
    m_bars.Refresh(0);
    if (const uint32_t caption = FrameCreate(m_frameId, 0x10, COMPASS_CHILD_CAPTION, CtlTextProc, nullptr)) {
        FrameSetDepth(caption, 2);
        CtlTextSetFont(caption, CAPTION_FONT);
        CtlTextSetDrawFlags(caption, 0x40);
    }
    // There may be no sector context; m_sectors is then null and the caption uses its fallback
    // text.
    if ((m_sectors = SectorClientContext()))
        m_sectors->AddListener(this);
    // The watch holds a bare pointer to this compass, which is why OnDestroy stops it before
    // anything else.
    m_guildWatch.Start([](void* compass) { static_cast<CCompass*>(compass)->RebuildCaption(); }, this);
    RebuildCaption();
    FrameSetMouseInput(m_frameId, MOUSE_MASK);
    // The clock, made last.
    if (const uint32_t clock = FrameCreate(m_frameId, 0x30, COMPASS_CHILD_CLOCK, HudClockProc, nullptr))
        FrameSetDepth(clock, 2);
    FrameSetOwnOpacity(m_frameId, true);
    // The level equals m_zoom, so nothing is logged as a change; the call sets m_zoomScalar and
    // hands the level to the renderer.
    ApplyZoom(m_zoom);
    ApplyOpacity();
    // ApplyZoom refreshes the buttons too, but it returns early on a fixed compass, so they are
    // brought up to date here for that case.
    RefreshButtons();
}

// Callbacks into the compass are cut off first, then an open stroke is dropped, and the render
// manager and the target go last. Every registration made in OnCreate needs its counterpart here,
// as the other side holds a pointer to this object.
void CCompass::OnDestroy() {
    m_guildWatch.Stop();
    if (m_sectors)
        m_sectors->RemoveListener(this);
    m_sectors = nullptr;
    // The compass can go while the pointer is over it; no focus message would then clear the
    // manager's hover state.
    CompassManager()->SetMouseOver(false);
    CompassManager()->RemoveNotify(this);
    if (AcController* anim = AnimControllerGet())
        anim->Unregister(this);
    if (CDialogManager* dialogs = DialogManagerGet())
        dialogs->RemoveNotify(this);
    // A stroke begun on the canvas would otherwise stay open with nobody left to end it.
    if (m_flags & COMPASS_FLAG_STROKE)
        m_env->CanvasCancel();
    m_manager->RemoveListener(this);
    MemDelete(m_manager);
    m_manager = nullptr;
    ReleaseTarget();
    AnchorPointSetFlags(ANCHOR_COMPASS, 0);
}

void CCompass::ReleaseTarget() {
    // The canvas lets go of the target before the references are dropped, so it is not left
    // drawing into a released texture.
    if (const uint32_t canvas = FrameGetChild(m_frameId, COMPASS_CHILD_CANVAS))
        FrameSetOffscreenTarget(canvas, nullptr);
    // Either pointer may be null: UpdateTarget also calls this when it managed to create the
    // texture but not its material.
    if (m_targetMaterial)
        m_targetMaterial->Release();
    if (m_target)
        m_target->Release();
    m_targetMaterial = nullptr;
    m_target = nullptr;
    // Cleared along with the pointers, so the size never describes a target that is gone.
    m_targetSize = {0, 0};
}

// Called at every arrange, and cheap when nothing changed. Without a canvas or a device it leaves
// things as they are, and a later arrange tries again.
void CCompass::UpdateTarget() {
    const uint32_t canvas = FrameGetChild(m_frameId, COMPASS_CHILD_CANVAS);
    if (!canvas || !GrDeviceIsAvailable())
        return;
    const Coord2u wanted = CompassTargetSize(GrDeviceGetMetricValue(GR_METRIC_TEXTURE_MAX_CX, false),
                                             GrDeviceGetMetricValue(GR_METRIC_TEXTURE_MAX_CY, false));
    if (m_target && wanted.x == m_targetSize.x && wanted.y == m_targetSize.y)
        return;
    ReleaseTarget();
    m_target = GrTex2dCreateRenderTargetEx(wanted, MemCategoryGetGrTexture(), GR_FORMAT_XRGB_8888, 0, false);
    m_targetMaterial = m_target ? GrMaterialCreateFromTexture(m_target, TARGET_MATERIAL_VARIANT, 0, 0) : nullptr;
    // The texture and its material stand or fall together. With neither, DrawView adds nothing and
    // the next arrange tries again.
    if (!m_target || !m_targetMaterial) {
        ReleaseTarget();
        return;
    }
    m_targetSize = wanted;
    FrameSetOffscreenTarget(canvas, m_target);
    // OnArrange calls PlaceCanvas before this, so the shown part was set while the old target, or
    // none, was on the canvas; it is given again for the new one.
    ShowMapOfCanvas();
    if (const uint32_t map = FrameGetChild(m_frameId, COMPASS_CHILD_MAP))
        FrameInvalidate(map);
    Line("Vl2: the compass draws its map into a %u x %u target", wanted.x, wanted.y);
}

// The canvas is a square of COMPASS_TARGET_SIZE units centred on the map, whatever the map's size,
// so resizing the compass needs no new target.
void CCompass::PlaceCanvas() {
    const uint32_t canvas = FrameGetChild(m_frameId, COMPASS_CHILD_CANVAS);
    if (!canvas)
        return;
    // Whole units from the canvas's corner to the map's: the target's
    // texels then fall on the map's pixels.
    const float side = float(COMPASS_TARGET_SIZE);
    const float w = m_mapRect.x1 - m_mapRect.x0, h = m_mapRect.y1 - m_mapRect.y0;
    // Rounding down keeps the offset whole for odd differences: were the side 512 and the map 301
    // wide, 105.5 would become 105.
    const Coord2f offset{std::floor((side - w) * 0.5f), std::floor((side - h) * 0.5f)};
    const Rect2f canvasRect{m_mapRect.x0 - offset.x, m_mapRect.y0 - offset.y, m_mapRect.x0 - offset.x + side,
                    m_mapRect.y0 - offset.y + side};
    FrameSetRect(canvas, canvasRect);
    if (offset.x != m_mapInCanvas.x || offset.y != m_mapInCanvas.y) {
        // The offset is kept because ShowMapOfCanvas and DrawView must use the very same one; it
        // is also the canvas's scroll position, which lets DrawMap draw from (0, 0).
        m_mapInCanvas = offset;
        FrameSetScrollPos(canvas, offset);
    }
    ShowMapOfCanvas();
}

// The view (DrawView) reads the map's part of the target alone: the
// canvas draws nothing into the rest.
void CCompass::ShowMapOfCanvas() {
    const uint32_t canvas = FrameGetChild(m_frameId, COMPASS_CHILD_CANVAS);
    if (!canvas)
        return;
    const float w = m_mapRect.x1 - m_mapRect.x0, h = m_mapRect.y1 - m_mapRect.y0;
    const Rect2f shown{m_mapInCanvas.x, m_mapInCanvas.y, m_mapInCanvas.x + w, m_mapInCanvas.y + h};
    FrameSetOffscreenShown(canvas, &shown);
}

void CCompass::OnContextDestroyed() {
    // The sector context is going away before the compass. Forgetting it here keeps OnDestroy and
    // RebuildCaption from calling into it afterwards.
    if (m_sectors)
        m_sectors->RemoveListener(this);
    m_sectors = nullptr;
}

// The caption is the sector's name, or the no-sector text when there is no context, no current
// sector or an empty name, with the guild watch's addition. It runs again whenever the guild watch
// reports a change.
void CCompass::RebuildCaption() {
    const uint32_t caption = FrameGetChild(m_frameId, COMPASS_CHILD_CAPTION);
    if (!caption)
        return;
    const void* sector = m_sectors ? m_sectors->GetCurrentSector() : nullptr;
    const TextCoded name = sector ? m_sectors->GetSectorName(sector) : TextCoded{};
    TArray<char16_t> guildName;
    const TextCoded text = m_guildWatch.AppendTo(!name.IsEmpty() ? name : TextEncodeStr(TEXT_NO_SECTOR), &guildName);
    // Without the game's texts (no source, no string of that id) the
    // caption stays empty.
    if (TextGetSource() && !text.IsEmpty() && TextValidateCoded(text.words))
        CtlTextSetCodedText(caption, text.words);
}

void CCompass::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = CompassMeasure(CompassManager()->GetSize(), m_bars.Height(), FrameGetScreenSize().y);
}

// Each step uses what the one before it set: the bars shrink M, the map rectangle comes from M,
// the canvas and target from the map rectangle, and the north mark from m_artRect.
void CCompass::OnArrange(FrameArrangeRecord* record) {
    // The option bars along the inner edge; the map and its art inside them.
    Rect2f M = record->content;
    m_bars.Arrange(&M, CompassIsAtTop());
    // The map gives up 25 units at the top as the controls fade in.
    m_mapRect = {M.x0, M.y0, M.x1, std::max(M.y0, M.y1 - 25.0f * m_reveal.value)};
    if (const uint32_t map = FrameGetChild(m_frameId, COMPASS_CHILD_MAP))
        FrameSetRect(map, m_mapRect);
    PlaceCanvas();
    UpdateTarget();
    m_artRect = M;
    if (const uint32_t art = FrameGetChild(m_frameId, COMPASS_CHILD_ART))
        FrameSetRect(art, M);
    PlaceNorth();
    // At least 1, so the renderer never gets an empty viewport even if the map has no area, and at
    // most the target's side, as there is nothing to draw into beyond it.
    const uint32_t w = uint32_t(std::lround(std::clamp(m_mapRect.x1 - m_mapRect.x0, 1.0f, float(COMPASS_TARGET_SIZE))));
    const uint32_t h = uint32_t(std::lround(std::clamp(m_mapRect.y1 - m_mapRect.y0, 1.0f, float(COMPASS_TARGET_SIZE))));
    // Comes before ApplyFixedView, which reads the view's size back from the manager.
    m_manager->SetViewport({w, h});
    ApplyFixedView();
    const float mw = m_mapRect.x1 - m_mapRect.x0, mh = m_mapRect.y1 - m_mapRect.y0;
    // For a map of 300 x 200 and the 25-unit strip the rim runs from (16, 16) to (259, 184). On a
    // tiny map the max collapses it to a point instead of reversing it.
    m_manager->SetEdgeRectangle({EDGE_INSET, EDGE_INSET, std::max(EDGE_INSET, mw - EDGE_INSET - COMPASS_MOVE_STRIP),
                                 std::max(EDGE_INSET, mh - EDGE_INSET)});
    if (const uint32_t clock = FrameGetChild(m_frameId, COMPASS_CHILD_CLOCK))
        FrameSetPosSize(clock, Coord2f{6, 0}, FrameGetNativeSizeOrZero(clock));
    // The caption at the top, 3 in, centred (over the map's part that the
    // controls take); it and the buttons keep inside the option bars.
    if (const uint32_t caption = FrameGetChild(m_frameId, COMPASS_CHILD_CAPTION)) {
        Rect2f top = M;
        FrameMarginsInset(FRAME_MARGINS_PLACE_TOP, &top, 3);
        FrameSetMargins(caption, 0x112, &top, nullptr);
        if (const uint32_t second = FrameGetChild(m_frameId, COMPASS_CHILD_CAPTION_SECOND))
            FrameSetMargins(second, 0x12, &top, nullptr);
    }
    // The button column along the right edge, as wide as its buttons, over
    // the band the art draws there: zoom on top; from the bottom up the
    // world-map, rotation and story buttons, 4 apart. Centred on the
    // 25-unit move strip they would stand past the compass's right edge,
    // and so past the screen's.
    Rect2f column{M.x1 - COMPASS_BUTTON_COLUMN, M.y0, M.x1, M.y1};
    if (const uint32_t zoom = FrameGetChild(m_frameId, COMPASS_CHILD_ZOOM))
        FrameSetMargins(zoom, 0x112, &column, nullptr);
    // The order of the codes is the stacking order from the bottom up. The gap is added after a
    // button that exists, so a missing one leaves no double gap.
    for (uint32_t code : {COMPASS_CHILD_WORLD_MAP, COMPASS_CHILD_ROTATION, COMPASS_CHILD_STORY})
        if (const uint32_t child = FrameGetChild(m_frameId, code)) {
            FrameSetMargins(child, 0x103, &column, nullptr);
            column.y0 += 4;
        }
}

// ---- every frame ----

bool CCompass::PanDisabled() const { return IsFixed() || (m_zoom == 0 && (m_flags & COMPASS_FLAG_WHOLE_MAP)); }

void CCompass::FollowTo(Coord2f at) { m_manager->FocusContinent(at, 4); }

void CCompass::Update(float seconds) {
    // A bad time counts as zero: the springs stand still, but the state checks, following and
    // redrawing still happen.
    if (!(seconds >= 0.0f) || !std::isfinite(seconds))
        seconds = 0.0f;
    ASSERTMSG(m_manager, "m_rendererManager != NULL");
    // A PvP play area fixing the compass (or letting it go) turns its
    // buttons off (or on) and its map north up.
    if (IsFixed() != m_wasFixed) {
        // The new state is stored before the calls below, so this block runs once per change.
        m_wasFixed = IsFixed();
        if (m_wasFixed)
            m_rotation = 0.0f;
        ShowNorth();
        RefreshButtons();
        OnFixedChanged();
    }
    if (!IsFixed()) {
        // The character the camera follows, else the controlled one.
        Coord2f player = m_lastPlayer;
        // With neither position available, player keeps the last known one, and a return under way
        // still has somewhere to go.
        const bool has = m_compassEnv->GetFollowedPosition(&player) || m_env->GetPlayerPosition(&player);
        // Any change of position since the last frame counts as moving, and so does the first
        // position ever received.
        const bool moved = has && (!m_hasPlayer || player.x != m_lastPlayer.x || player.y != m_lastPlayer.y);
        if (moved)
            m_return.target = player;
        // A panned view heads back when the player starts or stops moving, not on every frame of
        // movement. Panning while walking is also covered by the timer that Pan sets.
        if (moved != m_moved && (m_flags & COMPASS_FLAG_PANNED) && !(m_flags & COMPASS_FLAG_RETURNING))
            StartReturn();
        if (m_flags & COMPASS_FLAG_RETURNING) {
            // The target is renewed every frame, so the view chases a player who keeps walking.
            m_return.target = player;
            m_return.Step(seconds);
            FollowTo(m_return.position);
            if (m_return.DistanceSq(player) < COMPASS_ARRIVAL_SQ) {
                // Clearing both flags hands the view to the plain follow branch from the next
                // frame on.
                m_flags &= ~(COMPASS_FLAG_RETURNING | COMPASS_FLAG_PANNED);
                SetRotationArt(false);
                RefreshButtons();
            }
        } else if (m_flags & COMPASS_FLAG_RECENTRING) {
            // The target is the story position set by Recentre and does not move, unlike that of a
            // return.
            m_recentre.Step(seconds);
            FollowTo(m_recentre.position);
            // The return spring is kept at the shown centre, so a return that begins midway starts
            // from what is on screen and does not jump.
            m_return.RestAt(m_manager->GetCurrentCentre());
            // Counts as panned so that the view stays at the story after arriving; without the
            // flag the follow branch would pull it straight back to the player.
            m_flags |= COMPASS_FLAG_PANNED;
            if (m_recentre.DistanceSq(m_recentre.target) < COMPASS_ARRIVAL_SQ) {
                m_flags &= ~COMPASS_FLAG_RECENTRING;
                // Keeps the story button off after arrival, since the view is already there. A pan
                // press or the start of a return clears it.
                m_flags |= COMPASS_FLAG_REFRESH_BUTTONS;
                RefreshButtons();
            }
        } else if (has && (!(m_flags & COMPASS_FLAG_PANNED) || PanDisabled())) {
            // Also taken by a panned view when panning is disabled, which inside this branch means
            // the whole-map view at level 0.
            FollowTo(player);
        }
        if (has) {
            m_lastPlayer = player;
            m_hasPlayer = true;
        }
        // Kept for the next frame's start or stop test, and read by Pan and OnMapFlags.
        m_moved = moved;
        // A heading of PI / 2 gives a rotation of 0, the map with north up. While turning is off
        // m_rotation is not touched here, so OnCompassRotate has to reset it.
        if (CompassManager()->IsCompassRotating())
            m_rotation = m_compassEnv->GetCameraHeading() - PI / 2;
    }
    // The hover reveal: after its delay, a spring toward its target.
    if (m_revealDelay > 0.0f) {
        // The frame that uses up the delay does not move the spring as well; the fade starts with
        // the following frame.
        m_revealDelay = std::max(0.0f, m_revealDelay - seconds);
    } else if (seconds > 0.0f && m_reveal.Advance(seconds, REVEAL_EPSILON)) {
        // An arrange is needed and not just a redraw, because the map's height depends on the
        // reveal value.
        FrameInvalidateArrange(m_frameId);
        ApplyOpacity();
    }
    // A bar shown or hidden grows or shrinks the compass.
    if (m_bars.Refresh(seconds)) {
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
    }
    // After the view has been steered and before the redraw, so the frames drawn next show this
    // frame's position.
    m_manager->Advance(seconds);
    PlaceNorth();
    for (uint32_t code : {COMPASS_CHILD_CANVAS, COMPASS_CHILD_MAP, COMPASS_CHILD_ART})
        if (const uint32_t child = FrameGetChild(m_frameId, code))
            FrameInvalidate(child);
}

void CCompass::ShowNorth() {
    if (const uint32_t north = FrameGetChild(m_frameId, COMPASS_CHILD_NORTH))
        FrameShow(north, CompassManager()->IsCompassRotating() && !(m_flags & COMPASS_FLAG_RESIZING));
}

// Does nothing while the mark is hidden, so callers that may show it again call ShowNorth first
// and then this.
void CCompass::PlaceNorth() {
    const uint32_t north = FrameGetChild(m_frameId, COMPASS_CHILD_NORTH);
    if (!north || !FrameIsShown(north))
        return;
    const Coord2f n = CompassNorthPoint(m_artRect, m_rotation);
    const float half = COMPASS_NORTH_SIZE * 0.5f;
    FrameSetRect(north, {n.x - half, n.y - half, n.x + half, n.y + half});
}

// Sets flags alone. The spring must already rest at the shown centre, which Pan, the recentring
// step and OnCompassButton see to; Update then moves it.
void CCompass::StartReturn() {
    m_flags |= COMPASS_FLAG_RETURNING;
    m_flags &= ~(COMPASS_FLAG_RECENTRING | COMPASS_FLAG_REFRESH_BUTTONS);
    RefreshButtons();
}

void CCompass::SetRotationArt(bool panned) {
    const bool rotating = CompassManager()->IsCompassRotating();
    CCpButton* button = Button(COMPASS_CHILD_ROTATION);
    if (!button)
        return;
    // While the view is off the player the rotation button serves as a return button, and its type
    // also tells which rotation state lies behind it.
    if (panned)
        button->SetType(rotating ? CP_BUTTON_RETURN_ROTATING : CP_BUTTON_RETURN);
    else
        button->SetType(rotating ? CP_BUTTON_ROTATION_ON : CP_BUTTON_ROTATION_OFF);
}

void CCompass::Pan(Coord2f delta) {
    // delta is in the compass's units with y upward, as mouse points are. Panning is refused on a
    // fixed compass and in the whole-map view.
    if (PanDisabled())
        return;
    m_flags |= COMPASS_FLAG_PANNED;
    m_flags &= ~COMPASS_FLAG_RETURNING;
    // Every piece of a drag restarts the delay, so the view does not start back while the player
    // is still dragging. Someone standing still gets no timer; the view then returns once they
    // move.
    FrameKillTimer(m_frameId, COMPASS_TIMER_RETURN);
    if (m_moved)
        FrameSetTimer(m_frameId, COMPASS_TIMER_RETURN, COMPASS_RETURN_DELAY);
    // The drag turns with the map: undo its turn (view pixels grow downward).
    const float c = std::cos(-m_rotation), s = std::sin(-m_rotation);
    // With the map a quarter turn round (PI / 2), a drag of (10, 0) becomes (0, -10), and the
    // manager gets (0, 10) once y is flipped.
    const Coord2f turned{delta.x * c - delta.y * s, delta.x * s + delta.y * c};
    m_manager->Pan({turned.x, -turned.y});
    // A later return then starts from where the drag left the view.
    m_return.RestAt(m_manager->GetCurrentCentre());
    SetRotationArt(true);
}

void CCompass::ApplyZoom(uint32_t level) {
    // A fixed compass keeps its level in m_zoom untouched, and OnFixedChanged applies it again
    // when the fixing ends.
    if (IsFixed())
        return;
    level = std::min(level, CCompassManager::COMPASS_ZOOM_MAX);
    // Compared after the limit, so asking for more than the highest level while already there is
    // no change.
    const bool changed = level != m_zoom;
    m_zoom = level;
    const bool whole = level == 0 && (m_flags & COMPASS_FLAG_WHOLE_MAP);
    m_zoomScalar = CompassZoomScalar(level, whole);
    // Zooming out into the whole-map view sends a panned view back to the player, since panning is
    // disabled there.
    if (whole && changed) {
        m_return.RestAt(m_manager->GetCurrentCentre());
        m_flags |= COMPASS_FLAG_RETURNING;
        m_flags &= ~COMPASS_FLAG_RECENTRING;
    }
    // Level 2 has scalar 0.75 and so asks the renderer for 0.375. The present centre is passed
    // along so that zooming does not shift the view.
    m_manager->ZoomToLevel(LEVEL_AT_SCALAR_0 - m_zoomScalar, m_manager->GetCurrentCentre(), true);
    RefreshButtons();
    if (changed)
        Line("Vl2: the compass zooms to level %u", level);
}

void CCompass::OnMapFlags(uint32_t flags) {
    // Read from the layout's flags on every call, so the second caption goes again on a map that
    // does not ask for it.
    ShowSecondCaption((flags & COMPASS_LAYOUT_FLAG_CAPTIONS) != 0);
    // The same constant is tested in the layout's flags and kept in m_flags, so its value has to
    // suit both.
    if (flags & COMPASS_FLAG_WHOLE_MAP) {
        // Set before ApplyZoom, which reads it to choose between the whole-map scalar and the
        // level's own.
        m_flags |= COMPASS_FLAG_WHOLE_MAP;
        ApplyZoom(m_zoom);
        // ApplyZoom is called with the present level and sees no change, so it starts no return by
        // itself; a panned view of a moving player is sent back here.
        if (m_moved && (m_flags & COMPASS_FLAG_PANNED)) {
            m_return.RestAt(m_manager->GetCurrentCentre());
            m_flags |= COMPASS_FLAG_RETURNING;
            m_flags &= ~COMPASS_FLAG_RECENTRING;
        }
        m_flags &= ~COMPASS_FLAG_PANNED;
    } else {
        m_flags &= ~COMPASS_FLAG_WHOLE_MAP;
        ApplyZoom(m_zoom);
    }
}

// The second caption line stands only on a map whose layout asks for it;
// there both captions show whole, whatever the reveal.
void CCompass::ShowSecondCaption(bool on) {
    if (on == m_captions)
        return;
    // Stored before the calls below, because ApplyOpacity and the art's drawing both read it.
    m_captions = on;
    const uint32_t second = FrameGetChild(m_frameId, COMPASS_CHILD_CAPTION_SECOND);
    if (!on)
        FrameDestroyIfValid(second);
    else if (!second)
        if (const uint32_t caption = FrameCreate(m_frameId, 0x10, COMPASS_CHILD_CAPTION_SECOND, CtlTextProc, nullptr)) {
            FrameSetDepth(caption, 2);
            CtlTextSetFont(caption, CAPTION_FONT);
            CtlTextSetDrawFlags(caption, 0x40);
            CtlTextSetCodedText(caption, TextEncodeStr(COMPASS_TEXT_CAPTION_SECOND).words);
        }
    // Comes after the new line is created so that it gets its opacity too.
    ApplyOpacity();
    FrameInvalidateArrange(m_frameId);
    // The caption's backing strip is drawn at full strength while the second line stands, so the
    // art must be drawn again.
    if (const uint32_t art = FrameGetChild(m_frameId, COMPASS_CHILD_ART))
        FrameInvalidate(art);
}

CCpButton* CCompass::Button(uint32_t code) const {
    // The cast fits the story and rotation codes, whose children are made with CpButtonProc. The
    // world-map and zoom children run other procs and must not be fetched through this.
    const uint32_t child = FrameGetChild(m_frameId, code);
    return child ? static_cast<CCpButton*>(FrameGetInstance(child)) : nullptr;
}

void CCompass::RefreshButtons() {
    // Called after nearly every change of state and works from the flags alone, so the flags must
    // be up to date before the call.
    const bool off = PanDisabled();
    if (CCpButton* rotation = Button(COMPASS_CHILD_ROTATION))
        rotation->SetEnabled(!off && !(m_flags & COMPASS_FLAG_RETURNING));
    if (CCpButton* story = Button(COMPASS_CHILD_STORY))
        story->SetEnabled(!off && !(m_flags & (COMPASS_FLAG_RECENTRING | COMPASS_FLAG_REFRESH_BUTTONS)));
    if (const uint32_t zoom = FrameGetChild(m_frameId, COMPASS_CHILD_ZOOM))
        static_cast<CCpZoomButtons*>(FrameGetInstance(zoom))->Refresh();
}

void CCompass::Recentre() {
    if (PanDisabled())
        return;
    Coord2f at;
    // Without a story position nothing changes: a pan or a return under way goes on.
    if (!m_compassEnv->GetStoryPosition(&at))
        return;
    // The spring starts at rest from the shown centre. Update does the moving and marks the view
    // as panned.
    m_recentre.RestAt(m_manager->GetCurrentCentre());
    m_recentre.target = at;
    m_flags |= COMPASS_FLAG_RECENTRING;
    m_flags &= ~(COMPASS_FLAG_RETURNING | COMPASS_FLAG_REFRESH_BUTTONS);
    SetRotationArt(true);
    Line("Vl2: the compass springs to the story at %.0f, %.0f", double(at.x), double(at.y));
}

void CCompass::OnCompassButton(uint32_t type) {
    ASSERTMSG(type <= CP_BUTTON_ROTATION_OFF, "No valid case for switch variable 'buttonType'");
    // The order of the tests decides. While the view is panned, any button but the story one
    // returns it to the player; the rotation setting is switched only when the view is not panned.
    if (type == CP_BUTTON_STORY) {
        Recentre();
    } else if (type <= CP_BUTTON_ROTATION_OFF && (m_flags & COMPASS_FLAG_PANNED)) {
        m_return.RestAt(m_manager->GetCurrentCentre());
        StartReturn();
        Line("Vl2: the compass returns to the player");
    } else if (type == CP_BUTTON_ROTATION_ON) {
        if (CCpButton* button = Button(COMPASS_CHILD_ROTATION))
            button->SetType(CP_BUTTON_ROTATION_OFF);
        CompassManager()->SetRotate(0);
    } else if (type == CP_BUTTON_ROTATION_OFF) {
        if (CCpButton* button = Button(COMPASS_CHILD_ROTATION))
            button->SetType(CP_BUTTON_ROTATION_ON);
        CompassManager()->SetRotate(1);
    }
    RefreshButtons();
}

void CCompass::OnCompassRotate(uint32_t rotate) {
    // Update stops writing m_rotation once turning is off, so it is reset here or the map would
    // keep its last angle. Turning on needs nothing: the next update sets the angle.
    if (!rotate)
        m_rotation = 0.0f;
    ShowNorth();
    PlaceNorth();
    Line("Vl2: the compass %s", rotate ? "turns with the camera" : "keeps north up");
}

void CCompass::OnCompassZoom(uint32_t zoom) {
    // Ignores a level already applied, so a notification that repeats the present one does not
    // restart the zoom.
    if (zoom != m_zoom)
        ApplyZoom(zoom);
}

void CCompass::ApplyOpacity() {
    // Without an animation controller nothing is hidden. The tween runs the other way from
    // opacity: 0.25 hidden shows the compass at 0.75.
    const float hidden = AnimControllerGet() ? AnimControllerGet()->GetHidableFrameTween(COMPASS_HIDABLE_FRAME) : 0.0f;
    FrameSetOpacity(m_frameId, Clamp01(1.0f - hidden));
    // The whole compass fades with the hidable tween, and these children fade with the hover
    // reveal besides.
    for (uint32_t code : {COMPASS_CHILD_STORY, COMPASS_CHILD_ROTATION, COMPASS_CHILD_WORLD_MAP, COMPASS_CHILD_ZOOM,
                          COMPASS_CHILD_CAPTION, COMPASS_CHILD_CAPTION_SECOND})
        if (const uint32_t child = FrameGetChild(m_frameId, code)) {
            const bool caption = code == COMPASS_CHILD_CAPTION || code == COMPASS_CHILD_CAPTION_SECOND;
            FrameSetOwnOpacity(child, true);
            FrameSetOpacity(child, caption && m_captions ? 1.0f : m_reveal.value);
        }
}

void CCompass::StoreSizeAndPlacement() {
    // Where the frame was put last (its placement on the screen follows at
    // the next update), within its parent: the screen's scene.
    // The stored size leaves out the option bars, which measuring adds.
    const Coord2f frame = FrameGetSize(m_frameId);
    // The max keeps the stored height from going negative on a frame lower than its bars.
    const Coord2f size{frame.x, std::max(0.0f, frame.y - m_bars.Height())};
    const Rect2f rect = FrameGetRect(m_frameId);
    const uint32_t parent = FrameGetParent(m_frameId);
    const float height = parent ? FrameGetSize(parent).y : FrameGetScreenSize().y;
    // In a parent 1000 high, a frame from 780 to 1000 has gaps of 780 below and 0 above, and so is
    // stored as being at the top.
    const bool top = CompassIsTopPlacement(rect.y0, height - rect.y1);
    CompassManager()->SetSize(size);
    CompassManager()->SetAtBottom(top ? 1 : 0);
    FrameNotify(m_frameId, FRAME_NOTIFY_EX, 0, nullptr);
    // The stored size may change the view's shape, so a fixed area is fitted again; on a compass
    // that is not fixed this does nothing.
    ApplyFixedView();
    FrameInvalidate(m_frameId);
}

void CCompass::OnFixedChanged() {
    if (IsFixed()) {
        ApplyFixedView();
        const Coord2f centre = m_manager->GetCurrentCentre();
        Line("Vl2: the compass shows the play area about %.0f, %.0f", double(centre.x), double(centre.y));
    } else {
        // Back at the stored level, following the player again.
        m_flags &= ~(COMPASS_FLAG_PANNED | COMPASS_FLAG_RETURNING | COMPASS_FLAG_RECENTRING);
        ApplyZoom(m_zoom);
    }
}

void CCompass::ApplyFixedView() {
    if (!IsFixed())
        return;
    // The play area lies on the current map; the view is in continent units.
    const CompassRect area = CompassManager()->GetFixedPosition();
    const uint32_t mapId = m_env->GetCurrentMapId();
    Coord2f a, b;
    // If either corner cannot be converted the former view and rotation stay.
    if (!m_env->MapToContinent({area.x0, area.y0}, mapId, &a) || !m_env->MapToContinent({area.x1, area.y1}, mapId, &b))
        return;
    // The corners are sorted again because the conversion may flip an axis, and CompassFixedView
    // refuses a reversed rectangle.
    const Rect2f continent{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    const Coord2u view = m_manager->GetBounds().GetSize();
    Rect2f shown;
    if (!CompassFixedView(continent, {float(view.x), float(view.y)}, &shown))
        return;
    m_manager->SetFixedView(shown);
    // A fixed view is shown with north up; Update does not set the rotation from the camera while
    // the compass is fixed.
    m_rotation = 0.0f;
}

void CCompass::DialogOpened(uint32_t dialogId) {
    // A stroke left open under the world map would not see its button released here, so it is
    // cancelled.
    if (dialogId == WorldMap::WORLD_MAP_DIALOG)
        EndStroke(m_lastPoint, true);
}

void CCompass::Line(const char* format, ...) const {
    // vsnprintf cuts longer text to 199 characters and ends it with a zero, so a long message is
    // shortened and cannot overrun.
    char text[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_env->Line(text);
}

// ---- input ----

Coord2f CCompass::PointToContinent(Coord2f local) const {
    // On a map from (0, 0) to (200, 100) with no turn, the point (50, 80) becomes (50, 20) in view
    // pixels, counted from the top. With a turn of PI / 2 it is first moved to (130, 100) and
    // becomes (130, 0).
    const Coord2f centre{(m_mapRect.x0 + m_mapRect.x1) * 0.5f, (m_mapRect.y0 + m_mapRect.y1) * 0.5f};
    // Undo the map's turn about its middle, then view pixels (y downward).
    const float c = std::cos(-m_rotation), s = std::sin(-m_rotation);
    const float dx = local.x - centre.x, dy = local.y - centre.y;
    const Coord2f p{centre.x + dx * c - dy * s, centre.y + dx * s + dy * c};
    return m_manager->ScreenToContinent({p.x - m_mapRect.x0, m_mapRect.y1 - p.y});
}

void CCompass::EndStroke(Coord2f at, bool cancel) {
    // Without an open stroke this does nothing, so callers need not check first.
    if (!(m_flags & COMPASS_FLAG_STROKE))
        return;
    m_flags &= ~COMPASS_FLAG_STROKE;
    if (cancel) {
        m_env->CanvasCancel();
        Line("Vl2: the compass lets the stroke go");
    } else {
        // A kept stroke ends at the given point. On cancelling, the point is not used.
        m_env->CanvasEnd(PointToContinent(at), m_manager->GetShownFloor());
        Line("Vl2: the compass ends the stroke");
    }
}

void CCompass::OnMouseDown(const FrameMouseRecord& mouse) {
    const Coord2f at{mouse.x, mouse.y};
    // Presses on the grips and the move strip belong to moving and sizing the frame, so they start
    // neither a stroke nor a pan.
    if (CompassHitTest(at, FrameGetSize(m_frameId), CompassIsAtTop(), FRAME_ELEMENT_CLIENT) != FRAME_ELEMENT_CLIENT)
        return;
    const bool shift = m_env->IsKeyDown(KEY_SHIFT), alt = m_env->IsKeyDown(KEY_ALT);
    bool pan = false;
    // Left with shift draws, left alone pans, and button 2 pans whatever the keys. Left with alt
    // starts nothing here, because its waypoint is set on release.
    if (mouse.button == 0 && shift) {
        if (!alt) {
            m_flags |= COMPASS_FLAG_STROKE;
            m_lastPoint = at;
            m_env->CanvasBegin(PointToContinent(at), m_manager->GetShownFloor());
            Line("Vl2: the compass starts a stroke");
        }
    } else if (mouse.button == 0 && !alt) {
        pan = true;
    } else if (mouse.button == 2) {
        pan = true;
    }
    if (!pan)
        return;
    m_lastPoint = at;
    if (PanDisabled())
        return;
    m_flags |= COMPASS_FLAG_PAN_PRESS;
    FrameSetCursor(m_frameId, CURSOR_PAN);
    // A new press means the view may leave the story position, so the story button becomes usable
    // again.
    if (m_flags & COMPASS_FLAG_REFRESH_BUTTONS) {
        m_flags &= ~COMPASS_FLAG_REFRESH_BUTTONS;
        RefreshButtons();
    }
}

void CCompass::OnMouseMove(const FrameMouseRecord& mouse) {
    // While the frame itself is dragged the pointer's travel is not meant for the map.
    if (m_flags & (COMPASS_FLAG_MOVING | COMPASS_FLAG_RESIZING))
        return;
    const Coord2f at{mouse.x, mouse.y};
    const bool shift = m_env->IsKeyDown(KEY_SHIFT);
    // Shift may change in the middle of a drag. Pressing it turns the pan into a stroke; letting
    // it go cancels the stroke and goes on as a pan if panning is allowed.
    if ((m_flags & COMPASS_FLAG_PAN_PRESS) && shift) {
        m_flags &= ~COMPASS_FLAG_PAN_PRESS;
        m_flags |= COMPASS_FLAG_STROKE;
        FrameSetCursor(m_frameId, CURSOR_ARROW);
        // Begins at the last point, not the present one, so the stroke has no gap; the CanvasMove
        // below then carries it on to the pointer.
        m_env->CanvasBegin(PointToContinent(m_lastPoint), m_manager->GetShownFloor());
    } else if ((m_flags & COMPASS_FLAG_STROKE) && !shift) {
        EndStroke(m_lastPoint, true);
        if (!PanDisabled()) {
            m_flags |= COMPASS_FLAG_PAN_PRESS;
            FrameSetCursor(m_frameId, CURSOR_PAN);
        }
    }
    if ((m_flags & COMPASS_FLAG_STROKE) && shift)
        m_env->CanvasMove(PointToContinent(at));
    else if (m_flags & COMPASS_FLAG_PAN_PRESS)
        Pan({at.x - m_lastPoint.x, at.y - m_lastPoint.y});
    // Updated after the pan has taken its difference from it. The stroke switch above also needs
    // the previous point.
    m_lastPoint = at;
    const uint32_t tooltip = m_tip.GetTooltip();
    // No tooltip during a drag: a null item takes it away. The id kept before the call limits the
    // log line to a tooltip that has changed.
    m_tip.Hover(m_frameId, (m_flags & (COMPASS_FLAG_PAN_PRESS | COMPASS_FLAG_STROKE)) ? nullptr : ItemAt(at));
    if (m_tip.GetTooltip() && m_tip.GetTooltip() != tooltip)
        Line("Vl2: the compass shows the tooltip of the %s under the pointer",
             m_tip.GetItem()->GetModelType() == WORLD_MAP_MODEL_TYPE_RES_SHRINE        ? "shrine"
             : m_tip.GetItem()->GetModelType() == WORLD_MAP_MODEL_TYPE_TRACKED_PLAYER ? "party member"
                                                                                       : "marker");
}

const WmmModel* CCompass::ItemAt(Coord2f local) const {
    if (local.x < m_mapRect.x0 || local.x > m_mapRect.x1 || local.y < m_mapRect.y0 || local.y > m_mapRect.y1)
        return nullptr;
    // The reach is given in the compass's units but compared in continent units. Converting a
    // second point that far to the right gives its length at the present zoom, and hypot makes the
    // result independent of the map's turn.
    const Coord2f at = PointToContinent(local), edge = PointToContinent({local.x + COMPASS_TIP_REACH, local.y});
    const float reach = std::hypot(edge.x - at.x, edge.y - at.y);
    return CpMarkerTipFind(m_env->GetModel(), m_env, at, reach);
}

void CCompass::OnMouseUp(const FrameMouseRecord& mouse) {
    const Coord2f at{mouse.x, mouse.y};
    const bool shift = m_env->IsKeyDown(KEY_SHIFT);
    // Alt is tested at release, so it matters whether it is held then and not whether it was held
    // at the press. Releases over the grips set no waypoint.
    if (mouse.button == 0 && m_env->IsKeyDown(KEY_ALT) &&
        CompassHitTest(at, FrameGetSize(m_frameId), CompassIsAtTop(), FRAME_ELEMENT_CLIENT) == FRAME_ELEMENT_CLIENT) {
        const Coord2f continent = PointToContinent(at);
        m_env->SetWaypoint(continent, 0);
        Line("Vl2: the compass sets the waypoint at %.0f, %.0f", double(continent.x), double(continent.y));
    }
    // The stroke goes on only if the state bit 0x1 is still set and shift is held. Ending here
    // keeps the stroke, whereas letting go of shift during a move cancels it.
    if ((m_flags & COMPASS_FLAG_STROKE) && !((mouse.buttonState & 0x1) && shift))
        EndStroke(at, false);
    if ((m_flags & COMPASS_FLAG_PAN_PRESS) && !((mouse.buttonState & 0x4) && shift)) {
        m_flags &= ~COMPASS_FLAG_PAN_PRESS;
        FrameSetCursor(m_frameId, CURSOR_ARROW);
        if (m_flags & COMPASS_FLAG_PANNED) {
            const Coord2f centre = m_manager->GetCurrentCentre();
            Line("Vl2: the compass is panned to %.0f, %.0f", double(centre.x), double(centre.y));
        }
    }
}

void CCompass::OnFocusMoved(uint32_t newId) {
    // The compass's children count as the compass, so moving onto one of its buttons does not
    // start the fade-out. A new id of 0 means nothing has the pointer.
    const bool hovered = newId && (newId == m_frameId || FrameIsAncestor(m_frameId, newId));
    m_flags = hovered ? m_flags | COMPASS_FLAG_HOVERED : m_flags & ~COMPASS_FLAG_HOVERED;
    const float target = hovered ? 1.0f : 0.0f;
    // Moves between the compass and its children leave the target as it is and return here, so
    // they neither restart the delay nor notify the manager again.
    if (target == m_reveal.target)
        return;
    CompassManager()->SetMouseOver(hovered);
    m_reveal.target = target;
    // Hiding is quicker than showing.
    m_reveal.smoothTime = hovered ? 0.25f : 0.1f;
    // The 0.3 second wait applies to entering while the fade is at rest, so crossing the compass
    // quickly reveals nothing. Coming back in the middle of a fade turns it round at once, and
    // leaving never waits.
    m_revealDelay = (m_reveal.value == 0.0f || m_reveal.value == 1.0f) && hovered ? 0.3f : 0.0f;
}

void CCompass::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    // A compass the player moves or sizes (as each begins and ends) is no
    // longer sized by the layout.
    if (msgId == FRAME_MSG_MOVE_BEGIN || msgId == FRAME_MSG_MOVE_END || msgId == FRAME_MSG_RESIZE_BEGIN ||
        msgId == FRAME_MSG_RESIZE_END)
        CompassManager()->SetAutoSize(0);
    switch (msgId) {
    case FRAME_MSG_UPDATE:
        if (in)
            Update(static_cast<const FrameUpdateRecord*>(in)->elapsed);
        break;
    case FRAME_MSG_MOUSE_FOCUS_MOVED:
        if (in)
            OnFocusMoved(static_cast<const FrameFocusMovedRecord*>(in)->newId);
        break;
    case FRAME_MSG_HIT_TEST:
        if (const auto* hit = static_cast<const FrameHitTestRecord*>(in)) {
            ASSERTMSG(hit->result, "frameElement");
            // An element of 0 from the frame's own hit test is left alone, so points it did not
            // count as a hit are not turned into grips.
            if (hit->result && *hit->result)
                *hit->result = CompassHitTest(hit->point, hit->size, CompassIsAtTop(), *hit->result);
        }
        break;
    case FRAME_MSG_DIALOG_ELEMENT:
        if (in)
            FrameSetCursor(m_frameId, CompassElementCursor(static_cast<const FrameElementRecord*>(in)->newElement,
                                                           (m_flags & COMPASS_FLAG_PAN_PRESS) != 0));
        break;
    case FRAME_MSG_POINTER_AMOUNT:
        // A pan gesture's travel in window pixels (y downward).
        if (in) {
            const auto* pan = static_cast<const FramePointerAmountRecord*>(in);
            // y is flipped because Pan expects it to grow upward, as it does in mouse points.
            Pan({pan->x, -pan->y});
        }
        break;
    case FRAME_MSG_POINTER_VALUE:
        if (in && !IsFixed()) {
            // A copy is stepped, since ApplyZoom compares the new level with m_zoom to see whether
            // it changed. The remainder lives on in the compass between messages.
            uint32_t level = m_zoom;
            CompassZoomGesture(static_cast<const FramePointerValueRecord*>(in)->value, &level, &m_zoomRemainder);
            ApplyZoom(level);
        }
        break;
    case FRAME_MSG_MOUSE_DOWN: OnMouseDown(*static_cast<const FrameMouseRecord*>(in)); break;
    case FRAME_MSG_MOUSE_MOVE: OnMouseMove(*static_cast<const FrameMouseRecord*>(in)); break;
    case FRAME_MSG_MOUSE_UP: OnMouseUp(*static_cast<const FrameMouseRecord*>(in)); break;
    case FRAME_MSG_MOUSE_OVER:
        // With the mouse focus gone, the release that would end a drag may not arrive here, so the
        // stroke is cancelled and the pan press dropped.
        if (!FrameHasMouseFocus(m_frameId)) {
            m_tip.Hover(m_frameId, nullptr);
            EndStroke(m_lastPoint, true);
            m_flags &= ~COMPASS_FLAG_PAN_PRESS;
            FrameSetCursor(m_frameId, CURSOR_ARROW);
        }
        break;
    case FRAME_MSG_MOUSE_WHEEL: {
        if (IsFixed())
            break;
        // The wheel amount comes in the record's button field. Its sign alone counts: negative
        // raises the level by one, anything else lowers it by one, however large the amount.
        const int32_t amount = int32_t(static_cast<const FrameMouseRecord*>(in)->button);
        const int32_t level = std::clamp(int32_t(m_zoom) + (amount < 0 ? 1 : -1), 0,
                                         int32_t(CCompassManager::COMPASS_ZOOM_MAX));
        CompassManager()->SetZoom(uint32_t(level));
        // After a pinch (which the manager does not hear) the manager may
        // already hold the level: no notification then, so it applies here.
        if (m_zoom != uint32_t(level))
            ApplyZoom(uint32_t(level));
        break;
    }
    case FRAME_MSG_TIMER:
        if (in && static_cast<const FrameTimerRecord*>(in)->id == COMPASS_TIMER_RETURN)
            StartReturn();
        break;
    case FRAME_MSG_MOVE_BEGIN: m_flags |= COMPASS_FLAG_MOVING; break;
    case FRAME_MSG_RESIZE_BEGIN:
        m_flags |= COMPASS_FLAG_RESIZING;
        ShowNorth();
        break;
    case FRAME_MSG_MOVE_END:
        // Cleared before storing, so the compass counts as at rest again for whatever the storing
        // sets off.
        m_flags &= ~COMPASS_FLAG_MOVING;
        StoreSizeAndPlacement();
        Line("Vl2: the compass moves to the %s (its view over %.0f, %.0f)", CompassIsAtTop() ? "top" : "bottom",
             double(m_manager->GetCurrentCentre().x), double(m_manager->GetCurrentCentre().y));
        break;
    case FRAME_MSG_RESIZE_END: {
        // ShowNorth tests this flag, so it must be cleared first; PlaceNorth in turn skips a
        // hidden mark, so it comes after ShowNorth.
        m_flags &= ~COMPASS_FLAG_RESIZING;
        ShowNorth();
        PlaceNorth();
        StoreSizeAndPlacement();
        const Coord2f size = FrameGetSize(m_frameId);
        Line("Vl2: the compass is resized to %.0f x %.0f", double(size.x), double(size.y));
        break;
    }
    case FRAME_MSG_RESIZE_QUERY:
        if (const auto* query = static_cast<const FrameResizeQueryRecord*>(in); query && query->size) {
            // The room to grow depends on the edge the compass sits at, so the limit is chosen by
            // its placement.
            const Coord2f limit = CompassIsAtTop() ? CompassManager()->GetMaxSizeTop() : CompassManager()->GetMaxSizeBottom();
            *query->size = CompassResizeQuery({query->width, query->height}, limit, FrameGetScreenSize().y);
        }
        break;
    case FRAME_MSG_MOVED:
        RefreshButtons();
        // During a drag the frame moves many times; size and placement are then stored once, by
        // the end message.
        if (!(m_flags & (COMPASS_FLAG_MOVING | COMPASS_FLAG_RESIZING))) {
            const Coord2f size = FrameGetSize(m_frameId);
            const bool top = CompassIsAtTop();
            // The anchor is the middle of the edge facing the screen's centre: y = 0 for a compass
            // at the top, its full height for one at the bottom.
            AnchorPointSetFromFrame(m_frameId, ANCHOR_COMPASS, {size.x / 2, top ? 0.0f : size.y});
            AnchorPointSetArrowDirection(ANCHOR_COMPASS, top ? 1 : 3);
            // Wherever it was put (the layout places it too), that is
            // its size and placement, once it has been given a size.
            if (size.x > 0.0f && size.y > 0.0f)
                StoreSizeAndPlacement();
        }
        break;
    case FRAME_MSG_VISIBLE:
        // The new visibility is the message's value itself.
        AnchorPointSetFlags(ANCHOR_COMPASS, CtlMsgUnsigned(in) ? 1 : 0);
        break;
    default: break;
    }
}

// ---- drawing ----

unsigned CCompass::DrawMap(uint32_t frameId) {
    if (!m_compassEnv->IsUiShown())
        return 0;
    // In the map's units (the canvas's content is scrolled to its corner).
    const Rect2f rect{0, 0, m_mapRect.x1 - m_mapRect.x0, m_mapRect.y1 - m_mapRect.y0};
    // The map's turn is applied while drawing into the canvas, so PointToContinent and Pan have to
    // undo the same m_rotation.
    return m_manager->Draw(frameId, rect, 1.0f, m_rotation);
}

void CCompass::DrawView(uint32_t frameId, const Rect2f& rect) {
    if (!m_targetMaterial || !m_compassEnv->IsUiShown())
        return;
    // The middle of the canvas, the map's size: the same share of the
    // target whatever its size.
    const float side = float(COMPASS_TARGET_SIZE);
    const float w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;
    FrameContentParams params;
    params.SetLayer(0);
    params.SetMaterialIntDims(m_targetMaterial, m_targetSize);
    params.SetModelRect(rect);
    // Dividing by the nominal side gives shares from 0 to 1. Were the side 512, an offset of 106
    // and a width of 300 would read from about 0.207 to 0.793, in a target smaller than that side
    // as well.
    params.SetTextureRects({m_mapInCanvas.x / side, m_mapInCanvas.y / side, (m_mapInCanvas.x + w) / side,
                            (m_mapInCanvas.y + h) / side});
    FrameAddContentModel(frameId, params);
}

void CCompass::DrawArt(uint32_t frameId, const Rect2f& M) {
    CtlArtBeginContent(frameId);
    // The two alphas add up to 255, so the resting frame fades out exactly as the hover frame
    // fades in: a reveal of 0.4 gives 102 and 153.
    const uint32_t a = uint32_t(std::lround(Clamp01(m_reveal.value) * 255.0f)), fade = 255 - a;
    const float w = M.x1 - M.x0, h = M.y1 - M.y0;
    const Coord2f strip{512, 32};
    const bool top = CompassIsAtTop();
    // The border strips are 32 wide and centred on the edges, so half of each lies outside M.
    AddArt(frameId, 1, {M.x0, M.y1 - 16, M.x1, M.y1 + 16}, fade, ART_OUTER, StripTransform(w, false, 0), strip);
    AddArt(frameId, 1, {M.x0, M.y0 - 16, M.x1, M.y0 + 16}, fade, ART_OUTER, StripTransform(w, false, 0), strip);
    AddArt(frameId, 1, {M.x0 - 16, M.y0, M.x0 + 16, M.y1}, fade, ART_OUTER, StripTransform(h, true, 0), strip);
    AddArt(frameId, 1, {M.x1 - 16, M.y0, M.x1 + 16, M.y1}, fade, ART_OUTER, StripTransform(h, true, 0), strip);
    AddArt(frameId, 1, {M.x0, M.y1 - 16, M.x1, M.y1 + 16}, a, ART_TOP, StripTransform(w, false, 0), strip);
    // The two half turns let one strip file serve the bottom and the left side. The right side has
    // no such strip in the revealed frame; the button column's art is drawn there.
    AddArt(frameId, 1, {M.x0, M.y0 - 16, M.x1, M.y0 + 16}, a, ART_SIDE, StripTransform(w, false, 2), strip);
    AddArt(frameId, 1, {M.x0 - 16, M.y0, M.x0 + 16, M.y1}, a, ART_SIDE, StripTransform(h, true, 2), strip);
    AddArt(frameId, 1, {M.x0 - 16, M.y1 - 16, M.x0 + 16, M.y1 + 16}, a, ART_CORNER, CtlUvRotate90(0), {32, 32});
    AddArt(frameId, 2, {M.x0, M.y1 - 32, M.x1, M.y1}, m_captions ? 255 : a, ART_CAPTION, StripTransform(w, false, 0),
           strip);
    AddArt(frameId, 3, {M.x1 - 32, M.y0, M.x1, M.y1}, a, ART_COLUMN, StripTransform(h, true, 0), strip);
    uint32_t pressed = 0, tracked = 0;
    // Asked of the compass's own frame and not of the art child, since the compass is the one that
    // answers the hit test.
    FrameGetDialogElements(m_frameId, &pressed, &tracked);
    // Both corners are checked, though CompassHitTest offers just one of them at a time, depending
    // on the placement.
    const bool lit = pressed == FRAME_ELEMENT_TOP_LEFT || pressed == FRAME_ELEMENT_BOTTOM_LEFT ||
                     tracked == FRAME_ELEMENT_TOP_LEFT || tracked == FRAME_ELEMENT_BOTTOM_LEFT;
    // A 128-unit square on the free corner, reaching 4 units past the left edge and 5 past the top
    // or bottom. The quarter turns below fit the one picture to either corner.
    const Rect2f grip = top ? Rect2f{M.x0 - 4, M.y0 - 5, M.x0 + 124, M.y0 + 123}
                            : Rect2f{M.x0 - 4, M.y1 - 123, M.x0 + 124, M.y1 + 5};
    AddArt(frameId, 4, grip, a, lit ? ART_GRIP_LIT : ART_GRIP, CtlUvRotate90(top ? 1 : 2), {128, 128});
}

void CompassMapProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // The map child shows the finished target through DrawView, while the canvas child fills it
    // through DrawMap. The default proc runs in every case, also when no compass owns the child.
    if (hdr->msgId == FRAME_MSG_CONTENT && in)
        if (CCompass* compass = Owner(hdr->frameId))
            compass->DrawView(hdr->frameId, static_cast<const FrameContentRecord*>(in)->rect);
    FrameDefaultProc(hdr, in, out);
}

void CompassCanvasProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CONTENT && in)
        if (CCompass* compass = Owner(hdr->frameId))
            compass->DrawMap(hdr->frameId);
    FrameDefaultProc(hdr, in, out);
}

void CompassArtProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CONTENT && in)
        if (CCompass* compass = Owner(hdr->frameId))
            compass->DrawArt(hdr->frameId, static_cast<const FrameContentRecord*>(in)->rect);
    // Pairs with the pieces DrawArt records for this frame through CtlArt; without it the records
    // would outlive the frame.
    if (hdr->msgId == FRAME_MSG_DESTROY)
        CtlArtForget(hdr->frameId);
    FrameDefaultProc(hdr, in, out);
}

}  // namespace Ui::Compass
