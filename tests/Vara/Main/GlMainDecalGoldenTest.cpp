// A ground-target decal on vl2-mapgen's terrain, drawn through the world's
// frame on the OpenGL back end (Mesa's software rasteriser), read back and
// compared with a small PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1
// writes it again); the pointer's ray through the frame's own view and
// projection picks the ground the decal lies on.
//
// What the golden shows, 160 x 120: the play's camera 51 units above the
// ground looking east along it, as in the world's own golden (the sky at
// the top, two trees on the crest of the hill ahead, grass in front), with
// the area decal, a blue square of half size 90 turned by 30 degrees,
// lying on the rising ground about 400 units ahead under the grass that
// stands on it: a flat blue patch just below the middle, wider than deep,
// broken by the grass cards' blades. A decal effect turned the same way at the same
// point places the same decal through the decal service.

#include <cmath>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Engine/Decal/DecalManager.h"
#include "Engine/Decal/DecalService.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/Effect/Cli/EfxDecal.h"
#include "Vara/Main/MainDecals.h"
#include "Vara/Main/MainPick.h"
#include "tests/Vara/Main/GlMainWorldFixture.h"
#include "tools/MapGen/MapGenArt.h"

namespace {

constexpr uint32_t DECAL_FRAME_WIDTH = 160, DECAL_FRAME_HEIGHT = 120;
constexpr int32_t DECAL_KEY = 0x47540001;
constexpr uint32_t DECAL_COLOUR = 0xFF6666E6;

CMainDecalEnv* s_decalTestEnv = nullptr;
CDecalManager* s_decalTestManager = nullptr;
uint32_t s_decalModelsDrawn = 0;

void DrawTestDecals(GrCamera* camera) {
    MainPickCapture(camera);
    s_decalModelsDrawn = MainDecalsDraw(s_decalTestEnv, s_decalTestManager, camera);
}

// Every decal of the manager.
std::vector<DecalId> All(CDecalManager* manager) {
    TArray<DecalId> ids;
    manager->QueryInBox({0, 0, 0}, {1e9f, 1e9f, 1e9f}, &ids);
    return std::vector<DecalId>(ids.begin(), ids.end());
}

CCollideScene* DecalTestCollide() { return static_cast<CCollideScene*>(MapThunkGetCollide()); }

// The ground under a point of the map (game units, z down).
bool DecalTestGround(float x, float y, Coord3f* at) {
    CollideHit hit;
    if (!CollideCastRayFirst(DecalTestCollide(), CollideToPhysics(Coord3f{x, y, -5000}), CollideToPhysics(Coord3f{x, y, 5000}),
                             0, &hit))
        return false;
    *at = Coord3f{hit.position.x, hit.position.y, hit.position.z};
    return true;
}

class GlMainDecalGolden : public GlMainWorldFixture {
protected:
    void SetUp() override {
        if (!StartWorld(DECAL_FRAME_WIDTH, DECAL_FRAME_HEIGHT))
            return;
        ASSERT_NE(LoadMap(), nullptr);
        ASSERT_NE(DecalTestCollide(), nullptr);
        m_env.SetScene(DecalTestCollide());
        m_env.SetKeyColour(DECAL_KEY, DECAL_COLOUR);
        m_decals = DecalManagerCreate(&m_env, 100);
        s_decalTestEnv = &m_env;
        s_decalTestManager = m_decals;
        MainWorldRenderSetDecalDraw(DrawTestDecals);
    }
    void TearDown() override {
        if (m_started) {
            MainWorldRenderSetDecalDraw(nullptr);
            MainPickForget();
            if (m_decals)
                m_decals->Destroy();
            m_env.SetScene(nullptr);
            m_env.ClearColours();
            s_decalTestEnv = nullptr;
            s_decalTestManager = nullptr;
        }
        StopWorld();
    }
    void Frames(const WvCameraPose& pose, int count) {
        IWvFrameLink* link = WvFrameLinkGet();
        for (int i = 0; i < count; ++i) {
            link->MapUpdateView(pose, 1.0f / 60.0f, nullptr);
            m_decals->Update(1.0f / 60.0f, pose.eye, 6000);
            link->MapRender(GR_PERSPECTIVE_VERTICAL, pose.fov, link->MapFarDistance());
            GrDeviceEndFrame();
        }
    }
    CMainDecalEnv m_env;
    CDecalManager* m_decals = nullptr;
};

TEST_F(GlMainDecalGolden, TheAreaDecalLiesOnTheTerrainAndThePointersRayFindsItsGround) {
    Coord3f centre;
    ASSERT_TRUE(DecalTestGround(60, 257.3f, &centre));
    // The decal's third axis (axis1 x axis2, -z) points up out of the
    // ground, the side it shows on.
    DecalArgs args;
    args.position = centre;
    args.halfSize = {90, 90, 90};
    const float turn = 0.5235988f;
    args.axis1 = {std::cos(turn), std::sin(turn), 0};
    args.axis2 = {std::sin(turn), -std::cos(turn), 0};
    args.materialKey = DECAL_KEY;
    // The terrain under the area reaches the decal as its triangles.
    TArray<Coord3f> triangles;
    Matrix43 unused;
    unused.SetIdentity();
    EXPECT_GT(m_env.CollectTriangles(centre, 130, unused, {}, 0, &triangles), 0u);
    EXPECT_EQ(triangles.Count() % 3, 0u);
    // Each faces up out of the ground, as the decal system reads a
    // triangle's front, and each lies within a terrain cell of the box (the
    // height field answers by whole cells).
    unsigned facingUp = 0, inBox = 0;
    constexpr float CELL = 100.0f;
    for (unsigned t = 0; t + 2 < triangles.Count(); t += 3) {
        const Coord3f &p0 = triangles[t], &p1 = triangles[t + 1], &p2 = triangles[t + 2];
        const Coord3f a = p2 - p1, b = p0 - p1;
        facingUp += a.x * b.y - a.y * b.x < 0;
        const float lowX = std::fmin(p0.x, std::fmin(p1.x, p2.x)), highX = std::fmax(p0.x, std::fmax(p1.x, p2.x));
        const float lowY = std::fmin(p0.y, std::fmin(p1.y, p2.y)), highY = std::fmax(p0.y, std::fmax(p1.y, p2.y));
        inBox += lowX <= centre.x + 130 + CELL && highX >= centre.x - 130 - CELL && lowY <= centre.y + 130 + CELL &&
                 highY >= centre.y - 130 - CELL;
    }
    EXPECT_EQ(facingUp, triangles.Count() / 3);
    EXPECT_EQ(inBox, triangles.Count() / 3);
    ASSERT_NE(m_decals->Create(args, 0), DECAL_ID_INVALID);

    const WvCameraPose pose = MainTestPlayPose();
    Frames(pose, 60);
    EXPECT_EQ(s_decalModelsDrawn, 1u) << "one decal model, in the cell under the eye";
    const TestImage frame = FrameGlReadBack(DECAL_FRAME_WIDTH, DECAL_FRAME_HEIGHT);
    EXPECT_TRUE(TestMatchesGolden(frame, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-decal.png", 2,
                                  0.0, "/tmp/vl-gl-world-decal-seen.png"));

    // Where the decal's centre was drawn, the pixel is the decal's, and the
    // ray back through that point of the screen lands on its ground.
    Coord2f screen;
    ASSERT_TRUE(MainPickScreenPoint(centre, &screen));
    EXPECT_LT(std::fabs(screen.x), 0.2f) << "the decal lies straight ahead";
    EXPECT_LT(screen.y, 0.0f) << "below the horizon";
    const int px = static_cast<int>((screen.x + 1) / 2 * DECAL_FRAME_WIDTH), py = static_cast<int>((1 - screen.y) / 2 * DECAL_FRAME_HEIGHT);
    const uint8_t* pixel = frame.At(px, py);
    // The decal's blue, through the ground cover's grass that stands on it.
    EXPECT_GT(pixel[2], 100) << "blue at (" << px << ", " << py << ")";
    EXPECT_GT(pixel[2], pixel[1]) << "blue at (" << px << ", " << py << ")";
    EXPECT_LT(pixel[0], 130);
    Coord3f from, to;
    ASSERT_TRUE(MainPickRay(screen, &from, &to));
    CollideHit hit;
    ASSERT_TRUE(CollideCastRayFirst(DecalTestCollide(), CollideToPhysics(from), CollideToPhysics(to), 0, &hit));
    EXPECT_NEAR(hit.position.x, centre.x, 4.0f);
    EXPECT_NEAR(hit.position.y, centre.y, 4.0f);
    EXPECT_NEAR(hit.position.z, centre.z, 4.0f);
    // The drawn terrain lies at that depth along the ray.
    float depth = 0;
    ASSERT_TRUE(MainPickDepth(DecalTestCollide(), screen, &depth));
    const float toCentre = std::sqrt((centre.x - from.x) * (centre.x - from.x) + (centre.y - from.y) * (centre.y - from.y) +
                                     (centre.z - from.z) * (centre.z - from.z));
    EXPECT_NEAR(depth, toCentre, 8.0f);
    // Above the horizon the ray meets nothing.
    EXPECT_FALSE(MainPickDepth(DecalTestCollide(), Coord2f{0, 0.9f}, &depth));
    // The ray starts at the eye's near plane and ends beyond the ground.
    EXPECT_NEAR(from.x, pose.eye.x, 40.0f);
    EXPECT_GT(to.x, centre.x);

    // Gone from the manager, gone from the frame.
    m_decals->RemoveAll();
    Frames(pose, 2);
    EXPECT_EQ(s_decalModelsDrawn, 0u);
}

// The same decal placed by a decal effect through the decal service: its
// transform turned by 30 degrees at the ground's point gives the same box,
// so the same golden; the effect ends once the decal is placed.
TEST_F(GlMainDecalGolden, ADecalEffectPlacesTheSameDecalThroughTheService) {
    Coord3f centre;
    ASSERT_TRUE(DecalTestGround(60, 257.3f, &centre));
    DecalServiceSet(m_decals);
    EffectClient::CContext effects;
    EffectClient::EffectDecalData data;
    data.halfExtents[0] = data.halfExtents[1] = data.halfExtents[2] = 90;
    data.material = DECAL_KEY;
    data.delayMs = 50;
    EffectClient::EffectDecalData* kept = effects.Defs().Make<EffectClient::EffectDecalData>();
    *kept = data;
    EffectClient::EffectDef def;
    def.type = EffectClient::EFFECT_DEF_TYPE_DECAL;
    def.typeData = kept;
    EffectClient::CEffect* decal = effects.CreateEffect(effects.Defs().Add(def), 0, 0, 0, 0, 0, 1.0f, 0);
    ASSERT_NE(decal, nullptr);
    const float turn = 0.5235988f, c = std::cos(turn), s = std::sin(turn);
    const Matrix43 at = {{{c, -s, 0, centre.x}, {s, c, 0, centre.y}, {0, 0, 1, centre.z}}};
    decal->SetTransform(at, 0);
    effects.Update(1.0f / 60.0f);
    EXPECT_TRUE(All(m_decals).empty()) << "its delay first";
    for (int i = 0; i < 4; ++i)
        effects.Update(1.0f / 60.0f);
    EXPECT_EQ(All(m_decals).size(), 1u);
    EXPECT_EQ(effects.GetEffectCount(), 0u) << "placed, stopped and gone";
    const WvCameraPose pose = MainTestPlayPose();
    Frames(pose, 60);
    EXPECT_EQ(s_decalModelsDrawn, 1u);
    EXPECT_TRUE(TestMatchesGolden(FrameGlReadBack(DECAL_FRAME_WIDTH, DECAL_FRAME_HEIGHT),
                                  std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-decal.png", 2, 0.0,
                                  "/tmp/vl-gl-world-effect-decal-seen.png"));
    DecalServiceSet(nullptr);
}

// A decal effect that names vl2-mapgen's scorch texture but no material file
// (as the area skills' scorch does) draws its texture blended by its alpha:
// a dark burnt mark at its middle, fading out so that the ground at the
// corners of its box is the ground drawn without it. What the golden shows:
// the world's view with a dark blotch on the rising ground ahead, through
// the grass blades standing on it.
TEST_F(GlMainDecalGolden, ATexturedDecalWithoutAMaterialFileDrawsItsTextureBlendedByItsAlpha) {
    Coord3f centre, corner;
    ASSERT_TRUE(DecalTestGround(60, 257.3f, &centre));
    // Near a corner of the box, where the texture is clear.
    ASSERT_TRUE(DecalTestGround(60 - 80, 257.3f + 80, &corner));
    const WvCameraPose pose = MainTestPlayPose();
    Frames(pose, 30);
    const TestImage ground = FrameGlReadBack(DECAL_FRAME_WIDTH, DECAL_FRAME_HEIGHT);

    DecalServiceSet(m_decals);
    EffectClient::CContext effects;
    static const MapGenArtName scorch(MAPGEN_ART_SCORCH_ID);
    EffectClient::EffectDecalData* data = effects.Defs().Make<EffectClient::EffectDecalData>();
    data->textureCount = 1;
    data->textures[0] = scorch.text;
    data->halfExtents[0] = data->halfExtents[1] = data->halfExtents[2] = 90;
    data->material = 0x45460007;
    EffectClient::EffectDef def;
    def.type = EffectClient::EFFECT_DEF_TYPE_DECAL;
    def.typeData = data;
    EffectClient::CEffect* decal = effects.CreateEffect(effects.Defs().Add(def), 0, 0, 0, 0, 0, 1.0f, 0);
    ASSERT_NE(decal, nullptr);
    const Matrix43 at = {{{1, 0, 0, centre.x}, {0, 1, 0, centre.y}, {0, 0, 1, centre.z}}};
    decal->SetTransform(at, 0);
    for (int i = 0; i < 2; ++i)
        effects.Update(1.0f / 60.0f);
    ASSERT_EQ(All(m_decals).size(), 1u);
    Frames(pose, 60);
    EXPECT_EQ(s_decalModelsDrawn, 1u);
    const TestImage frame = FrameGlReadBack(DECAL_FRAME_WIDTH, DECAL_FRAME_HEIGHT);
    EXPECT_TRUE(TestMatchesGolden(frame, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-scorch-decal.png",
                                  2, 0.0, "/tmp/vl-gl-world-scorch-decal-seen.png"));

    const auto pixelAt = [](const Coord3f& point, int* x, int* y) {
        Coord2f screen;
        if (!MainPickScreenPoint(point, &screen))
            return false;
        *x = static_cast<int>((screen.x + 1) / 2 * DECAL_FRAME_WIDTH);
        *y = static_cast<int>((1 - screen.y) / 2 * DECAL_FRAME_HEIGHT);
        return *x >= 0 && *y >= 0 && *x < static_cast<int>(DECAL_FRAME_WIDTH) && *y < static_cast<int>(DECAL_FRAME_HEIGHT);
    };
    int x = 0, y = 0;
    ASSERT_TRUE(pixelAt(centre, &x, &y));
    // Grass blades stand in front of the mark: it is read where it shows
    // most, within a few pixels of its centre.
    const auto sum = [](const uint8_t* p) { return unsigned{p[0]} + p[1] + p[2]; };
    int bestX = x, bestY = y;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= static_cast<int>(DECAL_FRAME_WIDTH) || py >= static_cast<int>(DECAL_FRAME_HEIGHT))
                continue;
            if (sum(frame.At(px, py)) * sum(ground.At(bestX, bestY)) < sum(frame.At(bestX, bestY)) * sum(ground.At(px, py)))
                bestX = px, bestY = py;
        }
    x = bestX, y = bestY;
    const uint8_t *burnt = frame.At(x, y), *under = ground.At(x, y);
    const unsigned burntSum = burnt[0] + burnt[1] + burnt[2], underSum = under[0] + under[1] + under[2];
    EXPECT_LT(burntSum * 2, underSum) << "darkened at (" << x << ", " << y << ")";
    EXPECT_GT(burntSum, 12u) << "the ground shows through the mark, not an opaque black";
    ASSERT_TRUE(pixelAt(corner, &x, &y));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(frame.At(x, y)[c], ground.At(x, y)[c], 3) << "the ground untouched at the clear corner (" << x << ", "
                                                              << y << ")";
    DecalServiceSet(nullptr);
}

}  // namespace
