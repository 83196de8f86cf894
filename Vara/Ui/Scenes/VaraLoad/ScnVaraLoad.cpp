// The game-load scenes: the map's name, progress and loading art, and the
// second variant's white page. Both clear the frame's excludable state when
// they are made.

#include "Vara/Ui/Scenes/VaraLoad/ScnVaraLoad.h"

#include <algorithm>
#include <random>

#include "Core/Basics/DataCheck.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlProgress.h"
#include "Vara/Ui/UiRoot.h"
#include "Vara/View/ViewContext.h"

namespace {

// Shows a loading page whose children depend on a map id that arrives after the frame is made.
// OnCreate builds what needs no map; the load-started message looks the map up and adds the name,
// bar, spinner and meters; each update then polls for the map's data and changes from meters to
// bar. Arranging and drawing both take the art's rectangle from ArtRect, so the two agree. The
// hooks in s_loadHost are tested before use, and the view context stands in for the progress
// hooks. The second scene only fills its rectangle with one colour.
constexpr uint32_t VARA_LOAD_SECOND_COLOR = 0xFFFFFFFFu;
constexpr uint32_t COLOR_WHITE = 0xFFFFFFFFu;
constexpr uint32_t COLOR_HINT = 0xFF7F7F7Fu;
constexpr uint32_t COLOR_BLACK = 0xFF000000u;
constexpr uint32_t COLOR_PROGRESS_FILL = 0xFFE58B03u;
constexpr int32_t FONT_FIRST_RUN = 6, FONT_HINT = 14, FONT_NAME = 2;
constexpr uint32_t TEXT_FIRST_RUN = 242478;
constexpr uint32_t TEXT_PROGRESS = 553237;
constexpr uint32_t STYLES_PROGRESS = 0x1030;
constexpr uint32_t STYLES_TEXT = 0x30;
constexpr uint32_t ART_ICON = 0x01030BDE;
constexpr uint32_t ART_EDGE = 0x010309F4;
constexpr float ICON_SIZE = 32;
constexpr float EDGE_THICKNESS = 32, EDGE_OVERLAP = 20;
constexpr float LAYOUT_GAP = 25;
constexpr float COLUMN_GAP = 6, PROGRESS_WIDTH = 480;
// Content layers from back to front: the edge strips must lie over the art they overlap.
constexpr uint32_t LAYER_BACK = 0, LAYER_ART = 1, LAYER_EDGE = 2;
constexpr unsigned LOAD_INFO_CHARS = 512;

ScnVaraLoadHost s_loadHost = {};
// Outlives the scene objects, so the first-run text shows in one load only until
// ScnVaraLoadResetFirstRun clears this.
bool s_firstRunShown = false;

bool Flag(uint32_t flag) { return s_loadHost.commandLineFlag && s_loadHost.commandLineFlag(flag); }

// Without a hook the view's map-ready flag decides; with no view either, the load counts as
// unfinished and Update goes on waiting.
bool LoadFinished() {
    if (s_loadHost.loadFinished)
        return s_loadHost.loadFinished();
    const View::CContext* view = ViewContextGet();
    return view && (view->GetFlags() & View::CContext::FLAG_MAP_READY);
}

// No hook and no view give 0, an empty bar. The result is not limited here; Update clamps it.
float LoadFraction() {
    if (s_loadHost.loadFraction)
        return s_loadHost.loadFraction();
    const View::CContext* view = ViewContextGet();
    return view ? view->GetMapLoadProgress() : 0.0f;
}

void LoadInfoText(char16_t* text, unsigned chars) {
    // Emptied first, so that with neither hook nor view the caller reads an empty text. The buffer
    // must hold at least one character.
    text[0] = 0;
    if (s_loadHost.loadInfoText) {
        s_loadHost.loadInfoText(text, chars);
    } else if (const View::CContext* view = ViewContextGet()) {
        view->GetMapLoadDebugText(text, chars);
    }
}

// Gives 0 when the frame could not be made, and then sets no font or colour; callers that go on to
// set a text test for that.
uint32_t MakeText(uint32_t parent, uint32_t styles, uint32_t code, int32_t font, uint32_t color) {
    const uint32_t text = FrameCreate(parent, styles, code, CtlDialogTextProc, nullptr);
    if (!text)
        return 0;
    FrameSetDepth(text, 1);
    CtlTextSetFont(text, font);
    CtlTextSetColor(text, color);
    return text;
}

void SetCoded(uint32_t frame, uint32_t textId) {
    TArray<char16_t> coded;
    TextSetBufferStr(&coded, textId);
    CtlTextSetCodedText(frame, coded.Data());
}

// A texture transform over the unit square: turned by quarter-turns about
// the centre, then moved along one axis.
Matrix43 StripTransform(unsigned quarterTurns, float offsetS, float offsetT) {
    // Tables give exact zeros and ones, where computed sines would leave rounding errors. The mask
    // wraps the count, so four turns equal none.
    static constexpr float COS[4] = {1, 0, -1, 0};
    static constexpr float SIN[4] = {0, 1, 0, -1};
    const float c = COS[quarterTurns & 3], s = SIN[quarterTurns & 3];
    Matrix43 m;
    m.SetIdentity();
    m.m[0][0] = c;
    m.m[0][1] = -s;
    m.m[1][0] = s;
    m.m[1][1] = c;
    // The translation puts the centre back where the turn moved it from. For one quarter-turn c is
    // 0 and s is 1, giving 0.5 + 0.5 = 1 here and 0.5 - 0.5 = 0 below; the point (0.5, 0.5) then
    // maps to (-0.5 + 1, 0.5 + 0), which is itself. The offsets are added after the turn, so they
    // move along the texture's axes.
    m.m[0][3] = 0.5f - (c * 0.5f - s * 0.5f) + offsetS;
    m.m[1][3] = 0.5f - (s * 0.5f + c * 0.5f) + offsetT;
    return m;
}

class CVaraLoad final : public CCtlController, private IScnVaraLoadCharNotify {
public:
    static constexpr uint32_t BROADCASTS[] = {SCN_MSG_MAP_LOAD_STARTED, FRAME_MSG_UPDATE};

    void OnCreate(void*) override {
        m_loaded = false;
        if (Flag(SCN_VARA_LOAD_FLAG_FIRST_RUN)) {
            const uint32_t first =
                MakeText(m_frameId, 0, SCN_VARA_LOAD_CHILD_FIRST_RUN, FONT_FIRST_RUN, COLOR_WHITE);
            if (first) {
                SetCoded(first, TEXT_FIRST_RUN);
                // Reads the flag before the next line sets it: the first scene shows the text,
                // later ones make it hidden.
                FrameShow(first, !s_firstRunShown);
                s_firstRunShown = true;
            }
        }
        MakeText(m_frameId, 0, SCN_VARA_LOAD_CHILD_HINT, FONT_HINT, COLOR_HINT);
        FrameSetExcludable(m_frameId, false);
        if (s_loadHost.charRegister)
            s_loadHost.charRegister(this, true);
        // The strips' offsets only vary the look from one load to the next:
        // the scene's own generator, not the game's.
        static std::minstd_rand s_random{std::random_device{}()};
        // Some library implementations can round a float result up to the upper bound, so each
        // value is held to the largest float below 1.
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (float& value : m_strips)
            value = std::min(unit(s_random), 0.99999994f);  // [0, 1)
    }

    void OnDestroy() override {
        // Takes back the pointer given in OnCreate, so that no character change is reported to a
        // destroyed scene.
        if (s_loadHost.charRegister)
            s_loadHost.charRegister(this, false);
        CtlArtForget(m_frameId);
    }

    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override {
        if (hdr->msgId == UI_SCENE_MSG_GET_VIEW)
            *static_cast<uint32_t*>(out) = UI_SCENE_GAME_LOAD;
        else if (hdr->msgId == SCN_MSG_MAP_LOAD_STARTED && in)
            OnMapLoadStarted(*static_cast<const uint32_t*>(in));
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_UPDATE)
            Update();
        else if (msgId == FRAME_MSG_CONTENT)
            Content(static_cast<const FrameContentRecord*>(in)->rect);
    }

    void OnArrange(FrameArrangeRecord* record) override {
        const Rect2f safe = s_loadHost.safeRect ? s_loadHost.safeRect(record->width, record->height)
                                                : Rect2f{0, 0, record->width, record->height};
        if (const uint32_t hint = FrameGetChild(m_frameId, SCN_VARA_LOAD_CHILD_HINT)) {
            Rect2f area = safe;
            FrameMarginsParams params{};
            FrameSetMargins(hint, FRAME_MARGINS_PLACE_TOP | FRAME_MARGINS_PLACE_LEFT, &area, &params);
        }
        if (const uint32_t info = FrameGetChild(m_frameId, SCN_VARA_LOAD_CHILD_LOAD_INFO))
        {
            // This sets the native size with a provisional position; the call after it sets the
            // final one, so their order matters. PlaceColumn works the same way.
            FrameSetPosSize(info, Coord2f{0, 0}, FrameGetNativeSize(info));
            FrameSetPosTopLeft(info, Coord2f{0, 0});
        }
        Rect2f layoutArea = safe;
        // In a scene of 1000 by 800 whose layout and column need 100 units, the art's top lies at
        // 150 from the scene's top, so the layout's lower edge becomes 800 - 150 = 650. An empty
        // art rectangle leaves the layout the whole safe area.
        const Rect2f art = ArtRect(record->content);
        // The layout keeps to the room above the art (the art's top, counted
        // from the scene's top, is its lower edge in the frame's upward units).
        if (art.y1 > art.y0)
            layoutArea.y0 = record->height - art.y0;
        m_layout.Arrange(layoutArea);
        PlaceColumn(safe);
        // The art's place follows from the children's sizes, so a new arrangement also needs the
        // content drawn again.
        FrameInvalidate(m_frameId);
    }

    // Null before a load has started and after a map id that was not found. The pointer leads into
    // this object and must not be kept beyond it.
    const ScnVaraLoadMap* Map() const { return m_hasMap ? &m_map : nullptr; }

private:
    void OnCharacterChanged() override {
        const uint32_t meter = FrameGetChild(m_frameId, SCN_VARA_LOAD_CHILD_MAP_INFO);
        // The change can come before a map has started, or for a map that has no meters, so the
        // frame, the map and the hook are all tested.
        if (meter && m_hasMap && s_loadHost.mapInfoSetMap) {
            s_loadHost.mapInfoSetMap(meter, m_map);
            // The meters shown now take their room in the column.
            FrameInvalidateArrange(m_frameId);
        }
    }

    void OnMapLoadStarted(uint32_t mapId) {
        // The map id comes from the game server: one the content does not
        // know leaves the scene without the map's children, and a log line.
        m_hasMap = s_loadHost.findMap && s_loadHost.findMap(mapId, &m_map);
        // With m_hasMap false the scene still draws its background and the edge strips, but no
        // loading art.
        DATA_CHECK_VOID(m_hasMap, "game load: map %u is not in the content", mapId);
        // The name stands in the column: its text is decoded after the
        // column is first placed, and its size then places the column again.
        if (const uint32_t name = MakeText(m_frameId, STYLES_TEXT, SCN_VARA_LOAD_CHILD_NAME, FONT_NAME, COLOR_WHITE)) {
            // The display name is a coded text; the definition's own name a literal.
            if (m_map.displayName && m_map.displayName[0])
                CtlTextSetCodedText(name, m_map.displayName);
            else
                CtlTextSetRawText(name, m_map.name ? m_map.name : u"");
        }
        if (const uint32_t bar = FrameCreate(m_frameId, STYLES_PROGRESS, SCN_VARA_LOAD_CHILD_PROGRESS,
                                             CtlProgressProc, nullptr)) {
            // Hidden until Update finds the map's data in, though it already takes its room in the
            // column.
            FrameShow(bar, false);
            CtlProgressColors colors;
            // Fills the whole record first, so only the main fill differs from the control's
            // initial colours.
            CtlProgressStyleInit(&colors);
            colors.mainFill = COLOR_PROGRESS_FILL;
            CtlProgressSetColors(bar, colors);
        }
        FrameCreate(m_frameId, 0, SCN_VARA_LOAD_CHILD_SPINNER, CtlProgressSpinnerProc, nullptr);
        if (m_map.flags & SCN_VARA_LOAD_MAP_DETAILED) {
            // The icon needs the first two counts equal and not zero: 7 and 7 give one, 6 and 7 do
            // not, and neither do 0 and 0.
            if (m_map.progressCounts[0] == m_map.progressCounts[1] && m_map.progressCounts[0] &&
                s_loadHost.imageProc) {
                if (const uint32_t icon = FrameCreate(m_frameId, 0, SCN_VARA_LOAD_CHILD_ICON,
                                                      s_loadHost.imageProc, nullptr))
                    FrameSetPosSize(icon, FrameGetPos(icon), Coord2f{ICON_SIZE, ICON_SIZE});
            }
            if (s_loadHost.mapInfoProc) {
                const uint32_t meter =
                    FrameCreate(m_frameId, 0, SCN_VARA_LOAD_CHILD_MAP_INFO, s_loadHost.mapInfoProc, nullptr);
                if (meter && s_loadHost.mapInfoSetMap)
                    s_loadHost.mapInfoSetMap(meter, m_map);
            }
        }
        MakeText(m_frameId, STYLES_TEXT, SCN_VARA_LOAD_CHILD_LOAD_INFO, 0, COLOR_WHITE);
        if (const uint32_t progress =
                MakeText(m_frameId, STYLES_TEXT, SCN_VARA_LOAD_CHILD_PROGRESS_TEXT, 0, COLOR_WHITE)) {
            SetCoded(progress, TEXT_PROGRESS);
            FrameShow(progress, false);
        }
        // Asked once per load and kept, because Update sets the meters' visibility again on each
        // pass while loading. The icon needs only the one call below, since nothing in this class
        // shows it again.
        m_restricted = s_loadHost.levelRestricted && s_loadHost.levelRestricted();
        if (m_restricted) {
            Show(SCN_VARA_LOAD_CHILD_ICON, false);
            Show(SCN_VARA_LOAD_CHILD_MAP_INFO, false);
        }
        // A scene can get a second load message; without this reset the earlier map's finished
        // state would show the bar at once.
        m_loaded = false;
        FrameInvalidate(m_frameId);
    }

    // A child that does not exist is passed over, so callers need not know which children the
    // present map was given.
    void Show(uint32_t code, bool show) {
        if (const uint32_t child = FrameGetChild(m_frameId, code))
            FrameShow(child, show);
    }

    void Update() {
        if (Flag(SCN_VARA_LOAD_FLAG_LOAD_INFO)) {
            char16_t text[LOAD_INFO_CHARS];
            LoadInfoText(text, LOAD_INFO_CHARS);
            const uint32_t info = FrameGetChild(m_frameId, SCN_VARA_LOAD_CHILD_LOAD_INFO);
            // An empty text is not handed on, so the last one shown stays.
            if (info && text[0])
                CtlTextSetRawText(info, text);
        }
        // Once m_loaded is set, LoadFinished is not asked again for this map, so a later "not
        // finished" cannot bring the meters back.
        if (!m_loaded && !LoadFinished()) {
            Show(SCN_VARA_LOAD_CHILD_PROGRESS, false);
            Show(SCN_VARA_LOAD_CHILD_PROGRESS_TEXT, false);
            // A character below the restriction's level keeps the meter hidden.
            Show(SCN_VARA_LOAD_CHILD_MAP_INFO, !m_restricted);
            return;
        }
        // Once the map's data is in, the bar stays for the rest of the scene.
        m_loaded = true;
        Show(SCN_VARA_LOAD_CHILD_PROGRESS, true);
        Show(SCN_VARA_LOAD_CHILD_PROGRESS_TEXT, true);
        Show(SCN_VARA_LOAD_CHILD_MAP_INFO, false);
        // The fraction is held to the bar's range: 1.2 from a hook fills the bar, and -0.1 leaves
        // it empty.
        if (const uint32_t bar = FrameGetChild(m_frameId, SCN_VARA_LOAD_CHILD_PROGRESS))
            CtlProgressSetRatio(bar, std::clamp(LoadFraction(), 0.0f, 1.0f));
    }

    // The map's name, the bar, its text and the spinner stand in one centred
    // column at the safe top, above the art. The completion meters, shown
    // while the map loads, stand where the bar and its text come once it is
    // in: the art keeps its place when one gives way to the other.
    static constexpr uint32_t COLUMN[] = {SCN_VARA_LOAD_CHILD_NAME, SCN_VARA_LOAD_CHILD_PROGRESS,
                                          SCN_VARA_LOAD_CHILD_PROGRESS_TEXT, SCN_VARA_LOAD_CHILD_SPINNER};
    // Only existence is tested, so a hidden bar counts too and the height does not depend on which
    // children are shown. The meters are left out because they share the bar's place. Children 40,
    // 20, 16 and 32 high give 108 plus four gaps of 6, which is 132: just where PlaceColumn's last
    // child ends below the safe top.
    float ColumnHeight() const {
        float height = 0;
        for (uint32_t code : COLUMN)
            if (const uint32_t child = FrameGetChild(m_frameId, code))
                height += FrameGetNativeSize(child).y + COLUMN_GAP;
        return height;
    }
    void PlaceColumn(const Rect2f& safe) {
        float y = safe.y0 + COLUMN_GAP;
        // Negative means that no bar was found; the meters then have no place to take and are left
        // as they are.
        float barTop = -1;
        for (uint32_t code : COLUMN) {
            const uint32_t child = FrameGetChild(m_frameId, code);
            if (!child)
                continue;
            Coord2f size = FrameGetNativeSize(child);
            // The bar has a fixed width instead of its native one, narrowed when the safe area is
            // smaller: 480 in a width of 800, but 400 in a width of 400.
            if (code == SCN_VARA_LOAD_CHILD_PROGRESS) {
                size.x = std::min(PROGRESS_WIDTH, safe.x1 - safe.x0);
                barTop = y;
            }
            FrameSetPosSize(child, Coord2f{0, 0}, size);
            // Centred in the safe area, not in the frame: a child 480 wide between 100 and 900
            // starts at (100 + 900 - 480) / 2 = 260.
            FrameSetPosTopLeft(child, Coord2f{(safe.x0 + safe.x1 - size.x) / 2, y});
            y += size.y + COLUMN_GAP;
        }
        if (const uint32_t meters = FrameGetChild(m_frameId, SCN_VARA_LOAD_CHILD_MAP_INFO); meters && barTop >= 0) {
            const Coord2f size = FrameGetNativeSize(meters);
            FrameSetPosSize(meters, Coord2f{0, 0}, size);
            FrameSetPosTopLeft(meters, Coord2f{(safe.x0 + safe.x1 - size.x) / 2, barTop});
        }
    }

    // Adds the layout's measured height to the column's and leaves room for both above the art. A
    // layout without nodes is not measured and needs nothing. The result counts downward from the
    // scene's top, so drawing must flip it.
    Rect2f ArtRect(const Rect2f& scene) {
        const Coord2f need = m_layout.NodeCount()
                                 ? m_layout.Measure(Coord2f{scene.x1 - scene.x0, scene.y1 - scene.y0})
                                 : Coord2f{0, 0};
        return ScnVaraLoadArtRect(scene, need.y + ColumnHeight());
    }

    void Content(const Rect2f& scene) {
        CtlArtBeginContent(m_frameId);
        FrameAddContentSolid(m_frameId, scene, COLOR_BLACK, LAYER_BACK);
        // The art is placed from the top; content rectangles run upward.
        const Rect2f down = ArtRect(scene);
        // The flip swaps the edges as well: in a scene 1080 high, 200 to 1080 from the top becomes
        // 0 to 880 from the bottom, keeping y0 the smaller.
        const float h = scene.y1 - scene.y0;
        const Rect2f art{down.x0, h - down.y1, down.x1, h - down.y0};
        // A scene too small for art keeps only the black background, without edge strips.
        if (art.x1 <= art.x0 || art.y1 <= art.y0)
            return;
        if (m_hasMap && m_map.loadingArtFile)
            CtlArtAddFiles(m_frameId, LAYER_ART, art, COLOR_WHITE, 0, {m_map.loadingArtFile}, Coord2f{1024, 512});
        // The edges overlap the art by 20 of their 32 units.
        const float grow = EDGE_THICKNESS - EDGE_OVERLAP;
        // The frame grows by 12 on each side: art from x 80 to 1840 gives 68 to 1852, and the left
        // strip from 68 to 100 covers the art's first 20 units.
        const Rect2f e{art.x0 - grow, art.y0 - grow, art.x1 + grow, art.y1 + grow};
        // One edge picture serves all four sides, each with its own quarter-turn and random
        // offset. In order they are left, right, top and bottom; each runs the full length of its
        // side, so neighbours overlap at the corners and leave no gap.
        const struct {
            Rect2f rect;
            Matrix43 texture;
        } strips[] = {
            {{e.x0, e.y0, e.x0 + EDGE_THICKNESS, e.y1}, StripTransform(3, 0, m_strips[0])},
            {{e.x1 - EDGE_THICKNESS, e.y0, e.x1, e.y1}, StripTransform(1, 0, m_strips[1])},
            {{e.x0, e.y1 - EDGE_THICKNESS, e.x1, e.y1}, StripTransform(2, m_strips[2], 0)},
            {{e.x0, e.y0, e.x1, e.y0 + EDGE_THICKNESS}, StripTransform(0, m_strips[3], 0)},
        };
        for (const auto& strip : strips) {
            FrameContentParams params;
            params.SetLayer(LAYER_EDGE);
            params.SetModelRect(strip.rect);
            params.SetTextureTransform(0, strip.texture);
            params.materialDims = Coord2f{1024, 32};
            const uint32_t files[] = {ART_EDGE};
            CtlArtAddQuad(m_frameId, &params, 0, files, 1);
        }
    }

    // Set by the first update that finds the load finished, and cleared only when a map load
    // starts.
    bool m_loaded = false;
    bool m_hasMap = false;
    bool m_restricted = false;
    // To be read only while m_hasMap is true; a failed lookup does not clear it.
    ScnVaraLoadMap m_map = {};
    // Offsets of the left, right, top and bottom strips, drawn once in OnCreate so that the edges
    // do not jump between redraws.
    float m_strips[4] = {};
};

// Keeps no state and makes no children, so it needs neither a map nor the host's hooks.
class CVaraLoadSecond : public CCtlController {
public:
    void OnCreate(void*) override { FrameSetExcludable(m_frameId, false); }
    void OnMsgEx(const FrameMsgHeader* hdr, void*, void* out) override {
        if (hdr->msgId == UI_SCENE_MSG_GET_VIEW)
            *static_cast<uint32_t*>(out) = UI_SCENE_GAME_LOAD_SECOND;
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_CONTENT)
            FrameAddContentSolid(m_frameId, static_cast<const FrameContentRecord*>(in)->rect, VARA_LOAD_SECOND_COLOR,
                                 0);
    }
};

}  // namespace

// Fits a rectangle twice as wide as high below the given height plus a gap of 25. A scene of 1920
// by 1080 with 175 needed has its top at 200 and 880 left; full width would need 960, so the art
// becomes 1760 by 880 and stands at (80, 200).
Rect2f ScnVaraLoadArtRect(const Rect2f& scene, float layoutHeight) {
    const float top = layoutHeight + LAYOUT_GAP;
    const float width = scene.x1 - scene.x0;
    const float height = scene.y1 - (scene.y0 + top);
    // No room above the art's lowest possible edge gives an empty rectangle, which callers detect
    // by its equal edges.
    if (width < 0 || height < 0)
        return Rect2f{0, 0, 0, 0};
    float artWidth = width, artHeight = width * 0.5f;
    if (artHeight > height) {
        artHeight = height;
        artWidth = height * 2;
    }
    const float x0 = (width - artWidth) / 2;
    // Centred in the full height unless that would reach into the room above: with 800 high, art
    // 500 high and a top of 125, centring gives 150, which wins. Both coordinates are relative to
    // the scene's corner; its own origin is not added.
    const float y0 = std::max(top, (scene.y1 - scene.y0 - artHeight) / 2);
    return Rect2f{x0, y0, x0 + artWidth, y0 + artHeight};
}

// Lets the next scene made with the first-run flag show the text again; a scene already standing
// is not changed.
void ScnVaraLoadResetFirstRun() { s_firstRunShown = false; }

void ScnVaraLoadProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CVaraLoad>::Proc(hdr, in, out); }

void ScnVaraLoadSecondProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CVaraLoadSecond>::Proc(hdr, in, out);
}

// Copies the whole record, so hooks left null fall back to the view context or do nothing. A scene
// registered through the old charRegister will be taken back through the new one.
void ScnVaraLoadSetHost(const ScnVaraLoadHost& host) { s_loadHost = host; }
