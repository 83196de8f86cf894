/*
 * Draws the world one object kind after another, each from its own render scene through one
 * camera, and measures what each kind costs as differences of running counters. A shadow pass may
 * come first; its counts wait until the next draw takes them over, and the frame's end then books
 * what is left of the device totals to the interface and adds the frame to the run's sums. Beside
 * this it holds references to loading textures and materials until a poll finds them ready or
 * failed, and reports each failed name once. Both halves share one static state, which starting
 * resets in part and stopping releases.
 */
#include "Vara/Main/MainWorldArt.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Services/File3/FileId.h"

namespace {

constexpr unsigned ART_NAME_CHARS = 64;
// The counter of triangles drawn (instances times their triangles).
constexpr unsigned ART_COUNTER_TRIANGLES = 45;

// The draw order: behind everything the sky, whose depth is then cleared;
// the solid kinds; the ground cover and the water, blended over them.
// Props and characters whose last frame was all opaque go before the
// terrain: the terrain's pixels that trees, rocks and people hide then
// fail the depth test before they are shaded (its four textures a pixel
// are the largest part of a frame on a software rasteriser). Those that
// drew anything blended or a decal keep their place after it, so that
// those blend over the terrain.
constexpr MainWorldKind ART_ORDER[] = {MAIN_KIND_SKY,   MAIN_KIND_TERRAIN,      MAIN_KIND_PROPS,
                                       MAIN_KIND_CHARACTERS, MAIN_KIND_GROUND_COVER, MAIN_KIND_WATER};
// The kinds listed here must also stand after the terrain in ART_ORDER, since that is where they
// are drawn when they are not early.
constexpr MainWorldKind ART_BEFORE_TERRAIN[] = {MAIN_KIND_PROPS, MAIN_KIND_CHARACTERS};

// One file being waited for. An entry in the list owns one reference to its texture or material,
// taken in Watch and given back in Unwatch; copying the struct does not change the count.
struct Watched {
    GrTexture* texture;
    GrMaterial* material;
    char16_t name[ART_NAME_CHARS];
};

struct ArtState {
    GrScene* scenes[MAIN_KINDS] = {};
    // The sky's glare over the rest: lens flares and the tests of how much
    // of the sun the world hides.
    GrScene* glare = nullptr;
    void (*skyProjection)(bool sky) = nullptr;
    bool ownScene[MAIN_KINDS] = {};
    MainKindCounts frame[MAIN_KINDS] = {};
    MainKindCounts shadows = {};  // the pass before the next frame's draw
    // Each kind's last draw held non-opaque items (the first goes after the terrain).
    bool blended[MAIN_KINDS] = {};
    // Per kind the run's total of draws at [0] and of triangles at [1], 64 bits wide because they
    // grow over the whole run.
    uint64_t sums[MAIN_KINDS][2] = {};
    uint32_t frames = 0;
    TArray<Watched> watched;
    // The names already reported, terminators included. Stopping leaves them, so the number of
    // failed files can still be read until the next start.
    TArray<TArray<char16_t>> failed;
    void (*line)(const char* text) = nullptr;
};

ArtState& State() {
    static ArtState state;
    return state;
}

void Report(const char16_t* name, const char* why) {
    ArtState& s = State();
    for (const TArray<char16_t>& seen : s.failed)
        if (!StrCmp(seen.Data(), name))
            return;
    TArray<char16_t> copy;
    // The extra element is the terminator, which StrCmp above needs when it compares later names
    // with this copy.
    copy.Assign(name, StrLen(name) + 1);
    s.failed.Add(static_cast<TArray<char16_t>&&>(copy));
    char text[160];
    const uint32_t id = FileConvertPathToId(name, nullptr);
    if (id)
        StrPrintf(text, sizeof text, "Vl2: the world's file %u (0x%x) failed to load (%s): its fallback is drawn", id,
                  id, why);
    else {
        // A UTF-16 unit takes at most three bytes in UTF-8, so a watched name of 63 units fits
        // with its terminator: 63 * 3 + 1 = 190 of 192 bytes.
        char shown[ART_NAME_CHARS * 3];
        StrConvertWideToUtf8(shown, name, sizeof shown);
        StrPrintf(text, sizeof text, "Vl2: the world's file %s failed to load (%s): its fallback is drawn", shown, why);
    }
    LogPrintfA(LOG_ERROR, "%s", text);
    if (s.line)
        s.line(text);
}

// Takes its own reference, so the object outlives its user's release until the poll has settled
// it. Without an object or a name nothing is watched.
void Watch(GrTexture* texture, GrMaterial* material, const char16_t* name) {
    if ((!texture && !material) || !name)
        return;
    Watched entry = {texture, material, {}};
    StrCopy(entry.name, name, ART_NAME_CHARS);
    if (texture)
        texture->AddRef();
    if (material)
        material->AddRef();
    State().watched.Add(entry);
}

void Unwatch(Watched& entry) {
    if (entry.texture)
        entry.texture->Release();
    if (entry.material)
        entry.material->Release();
}

}  // namespace

const char* MainWorldKindName(MainWorldKind kind) {
    // The order must follow the MainWorldKind enum, as the kind is the index.
    static const char* const NAMES[MAIN_KINDS] = {"terrain", "ground cover", "water",    "props",
                                                  "characters", "sky",        "shadows",  "interface"};
    return kind < MAIN_KINDS ? NAMES[kind] : "?";
}

void MainWorldArtStart(GrScene* characters) {
    ArtState& s = State();
    // The terrain's scene doubles as the mark of a started world; stopping sets it to null, which
    // lets a later start run.
    if (s.scenes[MAIN_KIND_TERRAIN])
        return;
    // A new world counts its own frames and failures.
    s.failed.Clear();
    std::memset(s.sums, 0, sizeof(s.sums));
    std::memset(s.frame, 0, sizeof(s.frame));
    s.frames = 0;
    // Nothing is known yet of what the kinds will draw, so the first frame takes them as blended
    // and keeps props and characters after the terrain.
    std::fill(std::begin(s.blended), std::end(s.blended), true);
    for (uint32_t k = 0; k < MAIN_KINDS; ++k) {
        // Neither has a scene: the shadow pass draws the props' and characters' scenes again, and
        // the interface's counts are a remainder.
        if (k == MAIN_KIND_INTERFACE || k == MAIN_KIND_SHADOWS)
            continue;
        if (k == MAIN_KIND_CHARACTERS && characters) {
            s.scenes[k] = characters;
            // The given scene gets a reference of its own, so that stopping can release every
            // kind's scene alike.
            characters->AddRef();
        } else {
            s.scenes[k] = GrSceneCreate();
        }
    }
    s.glare = GrSceneCreate();
}

void MainWorldArtStop() {
    ArtState& s = State();
    for (GrScene*& scene : s.scenes) {
        if (scene)
            scene->Release();
        scene = nullptr;
    }
    if (s.glare)
        s.glare->Release();
    s.glare = nullptr;
    for (Watched& entry : s.watched)
        Unwatch(entry);
    s.watched.Clear();
}

GrScene* MainWorldArtScene(MainWorldKind kind) { return kind < MAIN_KINDS ? State().scenes[kind] : nullptr; }

GrScene* MainWorldArtGlareScene() { return State().glare; }

void MainWorldArtSetSkyProjection(void (*project)(bool sky)) { State().skyProjection = project; }

namespace {

// The camera's frustum for the sky's scenes, or the world's again.
void SkyFrustum(ArtState& s, GrCamera* camera, bool sky) {
    if (!s.skyProjection)
        return;
    s.skyProjection(sky);
    // The capture has to follow the projection change, or the camera would keep the frustum of the
    // projection before.
    GrCameraCaptureFrustum(camera);
}

}  // namespace

void MainWorldArtDraw(GrCamera* camera, void (*onSolid)(GrCamera* camera)) {
    ArtState& s = State();
    if (!camera)
        return;
    for (MainKindCounts& counts : s.frame)
        counts = {};
    // The shadow pass ran before this draw, so its counts enter this frame here; clearing them
    // makes a frame without a shadow pass show zero.
    s.frame[MAIN_KIND_SHADOWS] = s.shadows;
    s.shadows = {};
    GrCameraCaptureFrustum(camera);
    const auto drawKind = [&](MainWorldKind kind) {
        GrScene* scene = s.scenes[kind];
        if (!scene)
            return;
        // The callback runs at the ground cover's turn, when sky, terrain, props and characters
        // are drawn. It comes before the counters are read, so its draws are not counted as ground
        // cover and fall into the interface's remainder.
        if (kind == MAIN_KIND_GROUND_COVER && onSolid) {
            GrCameraSetScene(camera, s.scenes[MAIN_KIND_CHARACTERS]);
            onSolid(camera);
        }
        // The counters run on through the period, so a kind's cost is the difference around its
        // draw: 40 before and 55 after make 15 draws.
        const uint32_t draws = GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERIOD_CURRENT);
        const uint32_t triangles = GrPerfGetCounter(ART_COUNTER_TRIANGLES, GR_PERIOD_CURRENT);
        const uint64_t nonOpaque = GrDeviceNonOpaqueDrawn();
        GrCameraSetScene(camera, scene);
        if (kind == MAIN_KIND_SKY)
            SkyFrustum(s, camera, true);
        GrDeviceRenderCamera(camera, 0);
        if (kind == MAIN_KIND_SKY)
            SkyFrustum(s, camera, false);
        // Any non-opaque item drawn moves the count and sends the kind behind the terrain in the
        // next frame.
        s.blended[kind] = GrDeviceNonOpaqueDrawn() != nonOpaque;
        s.frame[kind].draws += GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERIOD_CURRENT) - draws;
        s.frame[kind].triangles += GrPerfGetCounter(ART_COUNTER_TRIANGLES, GR_PERIOD_CURRENT) - triangles;
        // The sky lies behind everything: nothing else is tested against it.
        if (kind == MAIN_KIND_SKY && s.frame[kind].draws) {
            const uint32_t clear[2] = {0, 0};
            GrDeviceClear(GR_CLEAR_DEPTH, clear);
        }
    };
    // Settled before anything is drawn, because drawKind overwrites the blended flags. Read live,
    // props that turned blended during their early draw would be drawn a second time at their own
    // turn.
    bool early[MAIN_KINDS] = {};
    for (const MainWorldKind kind : ART_BEFORE_TERRAIN)
        early[kind] = !s.blended[kind];
    for (const MainWorldKind kind : ART_ORDER) {
        if (kind == MAIN_KIND_TERRAIN)
            for (const MainWorldKind first : ART_BEFORE_TERRAIN)
                if (early[first])
                    drawKind(first);
        // With opaque props and blended characters the order is sky, props, terrain, characters,
        // ground cover, water; the props' own turn is skipped.
        if (!early[kind])
            drawKind(kind);
    }
    // The glare last, over everything, counted as the sky's.
    if (s.glare) {
        const uint32_t draws = GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERIOD_CURRENT);
        const uint32_t triangles = GrPerfGetCounter(ART_COUNTER_TRIANGLES, GR_PERIOD_CURRENT);
        GrCameraSetScene(camera, s.glare);
        SkyFrustum(s, camera, true);
        GrDeviceRenderCamera(camera, 0);
        SkyFrustum(s, camera, false);
        s.frame[MAIN_KIND_SKY].draws += GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERIOD_CURRENT) - draws;
        s.frame[MAIN_KIND_SKY].triangles += GrPerfGetCounter(ART_COUNTER_TRIANGLES, GR_PERIOD_CURRENT) - triangles;
    }
    // The camera stays with the world view's scene.
    if (s.scenes[MAIN_KIND_CHARACTERS])
        GrCameraSetScene(camera, s.scenes[MAIN_KIND_CHARACTERS]);
}

uint32_t MainWorldArtDrawShadowCasters(GrCamera* camera, uint32_t flags) {
    ArtState& s = State();
    const uint32_t draws = GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERIOD_CURRENT);
    const uint32_t triangles = GrPerfGetCounter(ART_COUNTER_TRIANGLES, GR_PERIOD_CURRENT);
    GrCameraCaptureFrustum(camera);
    for (const MainWorldKind kind : {MAIN_KIND_PROPS, MAIN_KIND_CHARACTERS}) {
        if (!s.scenes[kind])
            continue;
        GrCameraSetScene(camera, s.scenes[kind]);
        GrDeviceRenderCamera(camera, flags);
    }
    const uint32_t made = GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERIOD_CURRENT) - draws;
    // Added rather than set, so several shadow passes before one world draw sum up.
    s.shadows.draws += made;
    s.shadows.triangles += GrPerfGetCounter(ART_COUNTER_TRIANGLES, GR_PERIOD_CURRENT) - triangles;
    return made;
}

MainKindCounts MainWorldArtLastFrame(MainWorldKind kind) {
    return kind < MAIN_KINDS ? State().frame[kind] : MainKindCounts{};
}

// Belongs after the frame's world draw and once per frame, since each call adds the kinds' current
// counts to the sums.
void MainWorldArtEndFrame(uint32_t frameDraws, uint32_t frameTriangles) {
    ArtState& s = State();
    uint32_t draws = 0, triangles = 0;
    for (uint32_t k = 0; k < MAIN_KINDS; ++k)
        if (k != MAIN_KIND_INTERFACE) {
            draws += s.frame[k].draws;
            triangles += s.frame[k].triangles;
        }
    // With 120 draws in the frame and 100 of them the world's and its shadows', the interface gets
    // 20. A total below the world's gives 0 instead of wrapping around.
    s.frame[MAIN_KIND_INTERFACE] = {frameDraws > draws ? frameDraws - draws : 0,
                                    frameTriangles > triangles ? frameTriangles - triangles : 0};
    for (uint32_t k = 0; k < MAIN_KINDS; ++k) {
        s.sums[k][0] += s.frame[k].draws;
        s.sums[k][1] += s.frame[k].triangles;
    }
    ++s.frames;
}

MainKindCounts MainWorldArtAverage(MainWorldKind kind) {
    const ArtState& s = State();
    if (kind >= MAIN_KINDS || !s.frames)
        return {};
    // Adding half the divisor rounds to the nearest: 7 draws over 2 frames give (7 + 1) / 2 = 4.
    return {static_cast<uint32_t>((s.sums[kind][0] + s.frames / 2) / s.frames),
            static_cast<uint32_t>((s.sums[kind][1] + s.frames / 2) / s.frames)};
}

void MainWorldArtSummary(char* out, unsigned size) {
    int at = StrPrintf(out, size, "Vl2: per frame by kind:");
    // Going on only while the position is above zero and below the size keeps the write inside the
    // buffer and the remaining size from wrapping around.
    for (uint32_t k = 0; k < MAIN_KINDS && at > 0 && static_cast<unsigned>(at) < size; ++k) {
        const MainKindCounts c = MainWorldArtAverage(static_cast<MainWorldKind>(k));
        at += StrPrintf(out + at, size - static_cast<unsigned>(at), "%s %s %u draws, %u triangles", k ? ";" : "",
                        MainWorldKindName(static_cast<MainWorldKind>(k)), c.draws, c.triangles);
    }
}

void MainWorldArtWatchTexture(GrTexture* texture, const char16_t* fileName) { Watch(texture, nullptr, fileName); }

void MainWorldArtWatchMaterial(GrMaterial* material, const char16_t* fileName) { Watch(nullptr, material, fileName); }

void MainWorldArtFileFailed(const char16_t* fileName, const char* why) { Report(fileName, why); }

void MainWorldArtPoll() {
    ArtState& s = State();
    // Runs from the end because a settled entry's slot is filled with the last one: of five
    // entries, removing index 2 moves index 4 there, which this pass has already checked.
    for (unsigned i = s.watched.Count(); i-- > 0;) {
        Watched& entry = s.watched[i];
        bool done = false;
        if (entry.texture) {
            // Failure is asked before readiness, so a failed texture is reported whatever its
            // readiness says.
            if (GrTex2dHasFailed(entry.texture)) {
                Report(entry.name, "the texture could not be read");
                done = true;
            } else {
                done = GrTextureIsReady(entry.texture);
            }
        } else if (GrMaterialIsReadyEx(entry.material, true)) {
            // Validity is asked only once the material is ready; valid or not, its watch then
            // ends.
            if (!GrMaterialIsValid(entry.material))
                Report(entry.name, "the material could not be read");
            done = true;
        }
        if (!done)
            continue;
        // The references go back before the slot is overwritten, as the entry refers to the slot
        // itself and names another file afterwards.
        Unwatch(entry);
        s.watched[i] = s.watched.Top();
        s.watched.SetCount(s.watched.Count() - 1);
    }
}

uint32_t MainWorldArtFailedFiles() { return State().failed.Count(); }

uint32_t MainWorldArtPendingFiles() { return State().watched.Count(); }

void MainWorldArtSetLine(void (*line)(const char* text)) { State().line = line; }
