/*
 * Tests the cube map code at three levels: the blend of four images into one, the manager that
 * picks and fades probes, and the map chunk the probes are loaded from. Render calls go to hooks
 * that write into the Recorder s_rec points at, so the tests read back binds, updates and a
 * reference balance and need no graphics device. Probe images are solid greys, so one texel tells
 * which image, or which mix of images, reached the result. A manager test adds probes, calls
 * Update with a camera position, a time step and a day factor, then looks at the current probe,
 * the pending transitions and the result's texels. s_rec and the hooks must be set before a
 * manager is made and cleared only after it is gone, since both ends of its life call them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Map/CubeMap/CubeMap.h"
#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatCube.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Shape/MapShape.h"
#include "Services/Packfile/Packfile.h"
#include "tests/Engine/Map/CubeMap/CubeMapTestFiles.h"
#include "tests/Engine/Map/MapPackedValue.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapTestModules.h"
#include "tests/Support/LogCapture.h"

namespace cubemaptest {
namespace {

using cubetest::CMemoryAssets;
using cubetest::SolidCubeDds;

// What the module asks of the render code; textures are tokens.
struct Recorder {
    // Colours asked of the solid texture hook, in call order.
    std::vector<uint32_t> solids;
    unsigned creates = 0;
    // One face mask for each texture update, bit f standing for face f, so back() tells whether
    // the last blend wrote one face or all six.
    std::vector<uint32_t> updateMasks;
    std::vector<void*> binds;
    // References handed out less those released, over both textures together. Zero after the
    // manager is destroyed means that nothing leaked and nothing was released twice.
    int references = 0;
};
// The hooks are lambdas without captures so that they convert to plain function pointers, and this
// pointer is their only way to reach the running test's recorder. It must not be null while a hook
// can still be called.
Recorder* s_rec = nullptr;
// Two distinct values that are compared but never dereferenced, so a recorded bind tells the solid
// texture from the blended one.
constexpr uintptr_t SOLID = 0x5000, RESULT = 0x6000;

// Starts from a zeroed table, so hooks not set here stay null.
MapHooks MakeHooks() {
    MapHooks hooks = {};
    // Creating a texture hands its first reference to the caller, so this counts one up just as an
    // explicit AddRef does.
    hooks.cubeTextureSolid = [](uint32_t colour) -> void* {
        s_rec->solids.push_back(colour);
        ++s_rec->references;
        return reinterpret_cast<void*>(SOLID);
    };
    // The expectations in here run in whichever test causes the create, so the format, side and
    // level count of the result are checked throughout.
    hooks.cubeTextureCreate = [](uint8_t** const*, uint32_t format, unsigned size, unsigned levels) -> void* {
        EXPECT_EQ(format, static_cast<uint32_t>(GR_FORMAT_ARGB_8888));
        EXPECT_EQ(size, CUBE_MAP_RESULT_SIZE);
        EXPECT_EQ(levels, CUBE_MAP_RESULT_LEVELS);
        ++s_rec->creates;
        ++s_rec->references;
        return reinterpret_cast<void*>(RESULT);
    };
    hooks.cubeTextureUpdate = [](void*, uint8_t** const*, uint32_t, unsigned, unsigned, uint32_t mask) {
        s_rec->updateMasks.push_back(mask);
    };
    hooks.cubeTextureBind = [](unsigned stage, void* texture) {
        EXPECT_EQ(stage, 1u);
        s_rec->binds.push_back(texture);
    };
    hooks.cubeTextureAddRef = [](void*) { ++s_rec->references; };
    hooks.cubeTextureRelease = [](void*) { --s_rec->references; };
    return hooks;
}

// Multiplying by 0x01010101 repeats the byte in all four channels, alpha included: 50 is 0x32 and
// gives 0x32323232. A byte times this factor cannot carry from one channel into the next, and the
// order of the channels does not matter.
uint32_t Grey(uint8_t v) { return 0x01010101u * v; }

// A cube image of one colour on every face, side 64 and 4 levels unless given.
struct Image {
    CubeMapSample sample;
    explicit Image(uint32_t colour, uint32_t side = 64, unsigned levels = 4) {
        // The sample is filled in by hand as a finished load would leave it, ready flag included,
        // so it can go straight to CubeMapLerp without an asset back end.
        sample.bits = ImgMemAllocCube(GR_FORMAT_ARGB_8888, {side, side}, levels, MemCategoryGetMapTex());
        sample.format = GR_FORMAT_ARGB_8888;
        sample.size = side;
        sample.levels = levels;
        sample.ready = true;
        Fill([colour](unsigned, unsigned, uint32_t) { return colour; });
    }
    template <class Fn>
    void Fill(Fn texel) {
        // The side halves with each level, so the default image has sides 64, 32, 16 and 8. The
        // callback gets the face, the level and the texel's index within that level.
        for (unsigned face = 0; face < 6; ++face)
            for (unsigned level = 0; level < sample.levels; ++level) {
                const uint32_t s = sample.size >> level;
                auto* t = reinterpret_cast<uint32_t*>(sample.bits[face][level]);
                for (uint32_t i = 0; i < s * s; ++i)
                    t[i] = texel(face, level, i);
            }
    }
    // The index counts texels, not bytes, within one level: level 3 of a 64 image is 8 by 8, so
    // its valid indices are 0 to 63. Nothing checks the range.
    uint32_t At(unsigned face, unsigned level, uint32_t index = 0) const {
        uint32_t v;
        std::memcpy(&v, sample.bits[face][level] + 4 * index, 4);
        return v;
    }
    // The image owns its bits. Copying is deleted below because two copies would free the same
    // allocation.
    ~Image() { CubeMapSampleFree(&sample); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
};

// Returns 6 for a mask that is not exactly one face bit, be it empty or all faces, so a check for
// less than 6 proves that a single face was written.
unsigned FaceOf(uint32_t mask) {
    for (unsigned f = 0; f < 6; ++f)
        if (mask == 1u << f)
            return f;
    return 6;
}

TEST(CubeMapLerpTest, EachVariantBlendsItsPairWithByteWeightsOrAllFourInFloats) {
    // The names are source day, source night, target day and target night. The weight a runs from
    // target at 0 to source at 1, and b from night at 0 to day at 1.
    const Image sd(Grey(200)), sn(Grey(100)), td(Grey(50)), tn(Grey(0));
    struct Case {
        float a, b;
        uint8_t expected;
        // True where two or more images are mixed. A plain copy of one image writes all faces in
        // one call, a mix writes a single face.
        bool oneFace;
    };
    // With both weights fractional, day and night mix first: the source gives 0.75 * 200 + 0.25 *
    // 100 = 175 and the target 0.75 * 50 = 37.5. The sum 71.875 comes out as 72, so the float path
    // rounds up here, while the byte path cuts off: 12.5 becomes 12.
    const Case cases[] = {
        {0.0f, 1.0f, 50, false},   // target day
        {0.0f, 0.0f, 0, false},    // target night
        {0.0f, 0.25f, 12, true},   // (50 * 64) >> 8
        {1.0f, 1.0f, 200, false},  // source day
        {1.0f, 0.0f, 100, false},  // source night
        {1.0f, 0.5f, 150, true},   // (200 * 128 + 100 * 128) >> 8
        {0.5f, 1.0f, 125, true},   // source day and target day
        {0.5f, 0.0f, 50, true},    // source night and target night
        {0.25f, 0.75f, 72, true},  // 0.25 * 175 + 0.75 * 37.5 = 71.875 of 255
        {-1.0f, 2.0f, 50, false},  // clamped: target day
    };
    for (const Case& c : cases) {
        // Filled with a value that none of the cases can produce, so texels left alone can be told
        // from written ones.
        Image result(0xEEEEEEEE);
        const uint32_t mask = CubeMapLerp(&result.sample, sd.sample, sn.sample, td.sample, tn.sample, c.a, c.b);
        const uint32_t want = Grey(c.expected);
        if (!c.oneFace) {
            EXPECT_EQ(mask, CUBE_MAP_ALL_FACES) << c.a << " " << c.b;
            // Reads the last texel of each level, index 4095 at level 0 and 63 at level 3, so a
            // copy that stops short in any level is caught.
            for (unsigned face = 0; face < 6; ++face)
                for (unsigned level = 0; level < 4; ++level)
                    EXPECT_EQ(result.At(face, level, (64u >> level) * (64u >> level) - 1), want) << c.a << " " << c.b;
            continue;
        }
        const unsigned face = FaceOf(mask);
        ASSERT_LT(face, 6u) << c.a << " " << c.b;
        EXPECT_EQ(result.At(face, 0), want) << c.a << " " << c.b;
        // Level 3 is 8 by 8, so index 63 is its last texel: the one face must be written down to
        // its smallest level.
        EXPECT_EQ(result.At(face, 3, 63), want) << c.a << " " << c.b;
        EXPECT_EQ(result.At((face + 1) % 6, 0), 0xEEEEEEEEu) << "only one face is written";
    }
}

// The face the cycle starts on is not assumed. Only the step from one call to the next is checked,
// wrapping from face 5 to face 0.
TEST(CubeMapLerpTest, AMovingBlendWritesOneFaceACallCyclingThroughAllSix) {
    const Image day(Grey(255)), night(Grey(0));
    Image result(0);
    uint32_t seen = 0;
    // 6 is no face, so the first call has no predecessor to be compared with.
    unsigned previous = 6;
    for (int call = 0; call < 6; ++call) {
        const uint32_t mask = CubeMapLerp(&result.sample, day.sample, night.sample, day.sample, night.sample, 0.0f, 0.5f);
        const unsigned face = FaceOf(mask);
        ASSERT_LT(face, 6u);
        if (previous < 6) {
            EXPECT_EQ(face, (previous + 1) % 6);
        }
        previous = face;
        // No face may come round a second time within the six calls. Together with the full mask
        // at the end, this means each was written exactly once.
        EXPECT_EQ(seen & mask, 0u);
        seen |= mask;
    }
    EXPECT_EQ(seen, CUBE_MAP_ALL_FACES);
    for (unsigned face = 0; face < 6; ++face)
        EXPECT_EQ(result.At(face, 0), Grey(127));  // (255 * 128) >> 8
}

TEST(CubeMapLerpTest, MismatchedImagesAreLoggedAndReadAtTheResultsSize) {
    // A larger source is read from its level of the result's side; a source
    // with fewer levels limits the levels written.
    Image large(0, 128, 3), short1(Grey(10), 64, 1), result(0xEEEEEEEE);
    // Each face and level gets its own grey, so the texel read back names its origin. The highest
    // value is 20 * 5 + 2 = 102, which fits a byte.
    large.Fill([](unsigned face, unsigned level, uint32_t) { return Grey(static_cast<uint8_t>(20 * face + level)); });
    CLogCapture log;
    // Both weights are 1, so only the source day image counts. The result's side of 64 is the
    // large image's level 1, which gives 20 * face + 1, and the single level of the small image
    // keeps level 1 of the result unwritten.
    const uint32_t mask = CubeMapLerp(&result.sample, large.sample, short1.sample, large.sample, short1.sample, 1.0f, 1.0f);
    EXPECT_EQ(mask, CUBE_MAP_ALL_FACES);
    for (unsigned face = 0; face < 6; ++face) {
        EXPECT_EQ(result.At(face, 0), Grey(static_cast<uint8_t>(20 * face + 1)));
        EXPECT_EQ(result.At(face, 1), 0xEEEEEEEEu);
    }
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged |= line.find("CubeMapLerp: Mismatched cube maps levels") != std::string::npos;
    EXPECT_TRUE(logged);
}

// A manager on a map of its own, with an asset back end serving its probes'
// files: each probe "pN" has day and night images of its own colours.
class CubeMapTest : public ::testing::Test {
protected:
    // The order matters: the recorder comes before the hooks and the hooks before the manager,
    // because the solid texture has already been requested by the time a test body starts.
    void SetUp() override {
        TestPlatformStartup();
        s_rec = &m_rec;
        m_hooks = MakeHooks();
        MapHooksSet(&m_hooks);
        m_map = MapCreate(u"cube.map", maptest::Identity(), 1, 0);
        m_map->SetModuleCount(MapModulesGetMaxId());
        m_cubes = MemNew<CCubeMapManager>(MemCategoryGetMap(), m_map);
        m_map->SetModule(MAP_MODULE_CUBEMAP, m_cubes);
    }
    // The manager is taken out of the map before it is deleted, so that MapDestroy finds no
    // pointer to a dead module. The reference count is checked only after both are gone, and the
    // hooks stay set until then because releases go through them.
    void TearDown() override {
        m_map->SetModule(MAP_MODULE_CUBEMAP, nullptr);
        MemDelete(m_cubes);
        MapDestroy(m_map);
        EXPECT_EQ(m_rec.references, 0);
        MapHooksSet(nullptr);
        s_rec = nullptr;
    }

    // A probe with images "<name>_day.dds" and "<name>_night.dds" (and the
    // two script images when asked) of the result's size.
    uint32_t AddProbe(const std::string& name, Coord3f at, uint64_t env = 0, bool script = false) {
        const std::u16string base(name.begin(), name.end());
        names.push_back(base + u"_day.dds");
        names.push_back(base + u"_night.dds");
        names.push_back(script ? base + u"_sday.dds" : u"");
        names.push_back(script ? base + u"_snight.dds" : u"");
        // Index of this probe's first name. Each probe adds four, so n is 0, 4, 8 and so on, and
        // it also sets the greys: day is 2n + 10 and night 2n + 11. The first probe gets 10 and
        // 11, the second 18 and 19.
        const size_t n = names.size() - 4;
        m_assets.Add(names[n], SolidCubeDds(64, 4, Grey(static_cast<uint8_t>(2 * n + 10))));
        m_assets.Add(names[n + 1], SolidCubeDds(64, 4, Grey(static_cast<uint8_t>(2 * n + 11))));
        if (script) {
            m_assets.Add(names[n + 2], SolidCubeDds(64, 4, Grey(200)));
            m_assets.Add(names[n + 3], SolidCubeDds(64, 4, Grey(201)));
        }
        // The descriptor takes both day files before both night files, unlike the order in which
        // the names were pushed, hence the indices n, n + 2, n + 1, n + 3.
        const CubeMapProbeDesc desc = {
            {names[n].c_str(), names[n + 2].c_str(), names[n + 1].c_str(), names[n + 3].c_str()},
            0,
            {at.x, at.y, at.z},
            env};
        // CUBE_MAP_NO_ID as the wanted id leaves the choice to the manager. The id returned is
        // what FindProbe takes.
        return m_cubes->Add(desc, CUBE_MAP_NO_ID);
    }
    // FindNearest returns the probe with a reference added, which is dropped here at once. The
    // pointer can still be compared because a probe nobody refers to stays with the manager: the
    // cross-fade test looks one up whose count is 0.
    CCubeMapInst* Nearest(Coord3f at, uint64_t env) {
        CCubeMapInst* probe = m_cubes->FindNearest(at, CUBE_MAP_SEARCH_RADIUS, env);
        if (probe)
            probe->Release();
        return probe;
    }
    // Reads the first texel of level 0 from the manager's own blended image, not from the texture,
    // which is only a token here.
    uint32_t ResultTexel(unsigned face = 0) const {
        uint32_t v;
        std::memcpy(&v, m_cubes->Result().bits[face][0], 4);
        return v;
    }

    Recorder m_rec;
    MapHooks m_hooks = {};
    CMemoryAssets m_assets;
    CMap* m_map = nullptr;
    CCubeMapManager* m_cubes = nullptr;
    std::vector<std::u16string> names;
};

TEST_F(CubeMapTest, ProbesOfTheCurrentEnvironmentWinThenTheNearestOfNoEnvironment) {
    // Only 100 from the camera and of no environment, so it would win each search below if
    // distance alone decided.
    const uint32_t near0 = AddProbe("near", {100, 0, 0});
    const uint32_t far7 = AddProbe("far7", {5000, 0, 0}, 7);
    const uint32_t mid7 = AddProbe("mid7", {3000, 0, 0}, 7);
    AddProbe("farther7", {8000, 0, 0}, 7);
    // Lies exactly at the camera. The search for environment 0 must still pass it over and take
    // the probe 100 away.
    const uint32_t at9 = AddProbe("at9", {0, 0, 0}, 9);
    const Coord3f camera = {0, 0, 0};
    EXPECT_EQ(Nearest(camera, 7), m_cubes->FindProbe(mid7)) << "the nearest of the environment's probes";
    EXPECT_EQ(Nearest(camera, 9), m_cubes->FindProbe(at9));
    EXPECT_EQ(Nearest(camera, 0), m_cubes->FindProbe(near0)) << "a probe of another environment is never chosen";
    // No probe has environment 42, so the search falls back to those of no environment.
    EXPECT_EQ(Nearest(camera, 42), m_cubes->FindProbe(near0));
    // The first match wins whatever its distance when it is the only one.
    EXPECT_EQ(Nearest({5200, 0, 0}, 7), m_cubes->FindProbe(far7));
    EXPECT_NE(far7, mid7);
}

TEST_F(CubeMapTest, WithNoProbeInTheCellsAroundTheCameraEveryProbeIsACandidate) {
    // About 141,421 from the camera against 200,000 for the other one, so the choice is still by
    // distance when both lie far outside the cells searched first.
    const uint32_t a = AddProbe("a", {100000, 100000, 0});
    AddProbe("b", {-200000, 0, 0});
    EXPECT_EQ(Nearest({0, 0, 0}, 0), m_cubes->FindProbe(a));
}

TEST_F(CubeMapTest, ProbesWithoutTheirDefaultImagesOrWithUnusableFilesAreNeverChosen) {
    // Each bad probe lies nearer the camera than the good one.
    const uint32_t good = AddProbe("good", {3000, 0, 0});
    // Has a night image but no day image named. At distance 10 it is the nearest of all, so
    // choosing by distance alone would pick it.
    const CubeMapProbeDesc unnamed = {{nullptr, nullptr, u"x_night.dds", nullptr}, 0, {10, 0, 0}, 0};
    m_cubes->Add(unnamed, CUBE_MAP_NO_ID);
    struct Bad {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;
    };
    // A sound cube file whose second capabilities word, at byte 112 of a DDS file, is overwritten
    // with a value that lacks the cube map bit. The pixel data stays the same, so only the header
    // can give it away.
    std::vector<uint8_t> flat = cubetest::CubeDds(8, 1, [](unsigned, unsigned, uint32_t) { return 0u; });
    const uint32_t notCube = 0x1000;
    std::memcpy(&flat[112], &notCube, 4);
    const Bad bad[] = {
        {"missing", {}, "no such file"},
        {"oblong", cubetest::CubeDds(8, 1, [](unsigned, unsigned, uint32_t) { return 0u; }, 4), ""},
        {"garbage", std::vector<uint8_t>(300, 0x5A), ""},
        {"flat", flat, ""},
        {"odd", cubetest::CubeDds(12, 1, [](unsigned, unsigned, uint32_t) { return 0u; }), "power of two"},
    };
    // The bad probes sit 20 to 24 from the camera, all nearer than the good one at 3000. A case
    // with no bytes is not added to the assets, which makes it the missing file.
    for (unsigned i = 0; i < 5; ++i) {
        const std::string name = bad[i].name;
        const std::u16string wide(name.begin(), name.end());
        names.push_back(wide + u"_day.dds");
        const std::u16string& day = names.back();
        if (!bad[i].bytes.empty())
            m_assets.Add(day, bad[i].bytes);
        // The night image is sound in each case, so the day file alone is what rules the probe
        // out.
        m_assets.Add(wide + u"_night.dds", SolidCubeDds(8, 1, 0u));
        names.push_back(wide + u"_night.dds");
        const CubeMapProbeDesc desc = {{day.c_str(), nullptr, names.back().c_str(), nullptr}, 0, {20.0f + i, 0, 0}, 0};
        m_cubes->Add(desc, CUBE_MAP_NO_ID);
    }
    CLogCapture log;
    // More updates than there are bad files, so a probe that was tried and logged again each frame
    // would push the count below past five.
    for (int frame = 0; frame < 8; ++frame)
        m_cubes->Update({0, 0, 0}, CUBE_MAP_SEARCH_RADIUS, 0.1f, 1.0f);
    EXPECT_EQ(m_cubes->Current(), m_cubes->FindProbe(good));
    std::vector<std::string> lines = CLogCapture::Take();
    unsigned leftOut = 0;
    for (const std::string& line : lines)
        leftOut += line.find("left out") != std::string::npos;
    // Five and not six: the probe with no day image named has no file to fail on and gets no such
    // line.
    EXPECT_EQ(leftOut, 5u) << "one line per unusable file, not one a frame";
    bool missing = false, odd = false;
    for (const std::string& line : lines) {
        missing |= line.find("missing_day.dds left out: no such file") != std::string::npos;
        odd |= line.find("odd_day.dds left out: its face size is not a power of two") != std::string::npos;
    }
    EXPECT_TRUE(missing);
    EXPECT_TRUE(odd);

    // A taken id is refused with a log line and adds nothing.
    const unsigned count = m_cubes->ProbeCount();
    // The id belongs to the good probe, so Add answers CUBE_MAP_NO_ID and the probe count must not
    // move.
    EXPECT_EQ(m_cubes->Add(unnamed, good), CUBE_MAP_NO_ID);
    EXPECT_EQ(m_cubes->ProbeCount(), count);
    EXPECT_FALSE(CLogCapture::Take().empty());
}

TEST_F(CubeMapTest, AProbeChangeCrossFadesOverTenSecondsAndQueuesOneTargetAfterIt) {
    const Coord3f a = {0, 0, 0}, b = {50000, 0, 0}, c = {100000, 0, 0}, d = {150000, 0, 0};
    // The day greys are 10, 18, 26 and 34 in this order. The probes stand 50,000 apart, so moving
    // the camera onto one makes it the nearest.
    const uint32_t ids[4] = {AddProbe("a", a), AddProbe("b", b), AddProbe("c", c), AddProbe("d", d)};
    // With no probe current there is nothing to fade from, so the first one is taken at once and
    // no transition is queued.
    m_cubes->Update(a, CUBE_MAP_SEARCH_RADIUS, 1.0f, 1.0f);
    EXPECT_EQ(m_cubes->Current(), m_cubes->FindProbe(ids[0]));
    EXPECT_EQ(ResultTexel(), Grey(10)) << "a's day image";
    EXPECT_EQ(m_rec.creates, 1u);
    EXPECT_EQ(m_rec.binds.back(), reinterpret_cast<void*>(RESULT));
    EXPECT_EQ(m_cubes->Transitions().Count(), 0u);

    m_cubes->Update(b, CUBE_MAP_SEARCH_RADIUS, 1.0f, 1.0f);
    ASSERT_EQ(m_cubes->Transitions().Count(), 1u);
    EXPECT_EQ(m_cubes->Transitions()[0].probe, m_cubes->FindProbe(ids[1]));
    // The fade starts at 10 seconds and loses this update's step of 1 right away. The blend uses
    // the weight from before the step, which is why the image is still the old probe alone.
    EXPECT_FLOAT_EQ(m_cubes->Transitions()[0].time, 9.0f);
    EXPECT_EQ(m_rec.updateMasks.back(), CUBE_MAP_ALL_FACES) << "a = 1 is still a alone";
    m_cubes->Update(c, CUBE_MAP_SEARCH_RADIUS, 1.0f, 1.0f);
    ASSERT_EQ(m_cubes->Transitions().Count(), 2u);
    EXPECT_EQ(m_cubes->Transitions()[0].probe, m_cubes->FindProbe(ids[1])) << "a to b goes on";
    EXPECT_EQ(m_cubes->Transitions()[1].probe, m_cubes->FindProbe(ids[2]));
    EXPECT_EQ(FaceOf(m_rec.updateMasks.back()) < 6, true) << "a moving fade writes one face";
    m_cubes->Update(d, CUBE_MAP_SEARCH_RADIUS, 1.0f, 1.0f);
    ASSERT_EQ(m_cubes->Transitions().Count(), 2u);
    EXPECT_EQ(m_cubes->Transitions()[1].probe, m_cubes->FindProbe(ids[3])) << "d replaces c";
    // A queued transition holds a reference to its probe, and replacing the entry must give it
    // back.
    EXPECT_EQ(m_cubes->FindProbe(ids[2])->RefCount(), 0) << "c is let go";

    // b's fade ends when its time is up: b becomes current and d's fade starts.
    for (int frame = 0; frame < 8; ++frame)
        m_cubes->Update(d, CUBE_MAP_SEARCH_RADIUS, 1.0f, 1.0f);
    // Seven seconds were left after the last update above, since b's fade had lost one second in
    // each of three. Seven of the eight updates use them up and the last one promotes b.
    EXPECT_EQ(m_cubes->Current(), m_cubes->FindProbe(ids[1]));
    ASSERT_EQ(m_cubes->Transitions().Count(), 1u);
    EXPECT_EQ(m_cubes->Transitions()[0].probe, m_cubes->FindProbe(ids[3]));
    // Still the full 10 seconds: the update that ends one fade starts the next without also taking
    // its time step from it.
    EXPECT_FLOAT_EQ(m_cubes->Transitions()[0].time, 10.0f);
    EXPECT_EQ(m_cubes->FindProbe(ids[0])->RefCount(), 0);
}

TEST_F(CubeMapTest, APrimeOfTwentySecondsEndsAPendingFadeAtTheNextUpdate) {
    const Coord3f a = {0, 0, 0}, b = {50000, 0, 0};
    AddProbe("a", a);
    const uint32_t idB = AddProbe("b", b);
    m_cubes->Update(a, CUBE_MAP_SEARCH_RADIUS, 0.1f, 1.0f);
    m_cubes->Update(b, CUBE_MAP_SEARCH_RADIUS, 0.1f, 1.0f);
    ASSERT_EQ(m_cubes->Transitions().Count(), 1u);
    MapViewRecord view = {};
    view.position[0] = b.x;
    // After one step of 0.1 the fade has about 9.9 seconds left. PrepareFrame takes that below
    // zero but leaves the transition queued, and only the next Update makes the probe current.
    m_cubes->PrepareFrame(view);
    EXPECT_EQ(m_cubes->Preload(), m_cubes->FindProbe(idB));
    ASSERT_EQ(m_cubes->Transitions().Count(), 1u);
    EXPECT_LT(m_cubes->Transitions()[0].time, 0.0f);
    m_cubes->Update(b, CUBE_MAP_SEARCH_RADIUS, 0.1f, 1.0f);
    EXPECT_EQ(m_cubes->Current(), m_cubes->FindProbe(idB));
    EXPECT_EQ(m_cubes->Transitions().Count(), 0u);
    EXPECT_EQ(m_rec.updateMasks.back(), CUBE_MAP_ALL_FACES) << "a = 0 with full day: b's day on every face";
    // b is the second probe added, so its day grey is 2 * 4 + 10 = 18.
    EXPECT_EQ(ResultTexel(3), Grey(18));
}

TEST_F(CubeMapTest, ASteadyDayFactorStopsReblendingOnceEveryFaceIsWritten) {
    AddProbe("a", {0, 0, 0});
    // A day factor of 0.5 mixes day and night, which writes one face per call, so six updates are
    // needed to fill the result.
    for (int frame = 0; frame < 6; ++frame)
        m_cubes->Update({0, 0, 0}, CUBE_MAP_SEARCH_RADIUS, 0.1f, 0.5f);
    EXPECT_EQ(m_cubes->BlendCount(), 6u);
    for (unsigned face = 0; face < 6; ++face)
        EXPECT_EQ(ResultTexel(face), Grey(10)) << "(10 + 11) / 2 by bytes";
    m_cubes->Update({0, 0, 0}, CUBE_MAP_SEARCH_RADIUS, 0.1f, 0.5f);
    m_cubes->Update({0, 0, 0}, CUBE_MAP_SEARCH_RADIUS, 0.1f, 0.50005f);
    // Neither update blends: the first repeats the factor and the second is only 0.00005 away from
    // it.
    EXPECT_EQ(m_cubes->BlendCount(), 6u) << "within 1e-4 of the last blend";
    m_cubes->Update({0, 0, 0}, CUBE_MAP_SEARCH_RADIUS, 0.1f, 0.50007f);
    // Only 0.00004 from the update before, but 0.00011 from the 0.5 last blended, which is past
    // the limit. Comparing with the previous frame instead would let a slow drift go unnoticed for
    // good.
    m_cubes->Update({0, 0, 0}, CUBE_MAP_SEARCH_RADIUS, 0.1f, 0.50011f);
    EXPECT_EQ(m_cubes->BlendCount(), 7u) << "small steps add up against the last blend";
    EXPECT_EQ(m_rec.creates, 1u);

    // A day factor of exactly 0.5 is night.
    CCubeMapInst* probe = m_cubes->Current();
    // GetSample picks one image and does not mix. Day needs a factor above one half.
    EXPECT_EQ(probe->GetSample(0.5f), &probe->Sample(CUBE_MAP_NIGHT_DEFAULT));
    EXPECT_EQ(probe->GetSample(0.51f), &probe->Sample(CUBE_MAP_DAY_DEFAULT));
}

TEST_F(CubeMapTest, WithoutAProbeTheSolidColourIsBoundAndLoadingImagesKeepTheLastResult) {
    // The solid texture has been requested once, before any Update.
    EXPECT_EQ(m_rec.solids, std::vector<uint32_t>{0xFF83F52C});
    m_cubes->Update({0, 0, 0}, CUBE_MAP_SEARCH_RADIUS, 0.1f, 1.0f);
    ASSERT_EQ(m_rec.binds.size(), 1u);
    EXPECT_EQ(m_rec.binds[0], reinterpret_cast<void*>(SOLID));
    // GetTexture returns only the blended texture, so it is null while the solid one is bound.
    EXPECT_EQ(m_cubes->GetTexture(), nullptr);

    // From here on loads stay in flight until Finish is called, which lets the test look at the
    // state in between.
    m_assets.SetDeferred(true);
    AddProbe("a", {0, 0, 0});
    MapViewRecord view = {};
    m_cubes->PrepareFrame(view);
    EXPECT_EQ(m_cubes->GetLoadProgress(), 0.0f);
    EXPECT_EQ(m_rec.binds.size(), 1u) << "nothing to bind while the images load";
    m_cubes->Update({0, 0, 0}, CUBE_MAP_SEARCH_RADIUS, 0.1f, 1.0f);
    // Two loads are the probe's day and night images, started by PrepareFrame. It has no script
    // images to load.
    EXPECT_EQ(m_assets.Loads(), 2u) << "a load in flight is not started again";
    m_assets.Finish();
    EXPECT_EQ(m_cubes->GetLoadProgress(), 1.0f);
    m_cubes->Update({0, 0, 0}, CUBE_MAP_SEARCH_RADIUS, 0.1f, 1.0f);
    EXPECT_EQ(m_rec.binds.back(), reinterpret_cast<void*>(RESULT));
    void* texture = m_cubes->GetTexture();
    EXPECT_EQ(texture, reinterpret_cast<void*>(RESULT));
    // GetTexture adds a reference for the caller. Without this release the balance checked in
    // TearDown would not return to zero.
    m_hooks.cubeTextureRelease(texture);

    // Another probe still loading: the result stays bound.
    m_cubes->Update({50000, 0, 0}, CUBE_MAP_SEARCH_RADIUS, 0.1f, 1.0f);
    AddProbe("b", {50000, 0, 0});
    // Loads are still deferred, so the new probe has no images yet. One more bind, again of the
    // result, shows that the last picture is kept instead of falling back to the solid colour.
    const size_t binds = m_rec.binds.size();
    m_cubes->Update({50000, 0, 0}, CUBE_MAP_SEARCH_RADIUS, 0.1f, 1.0f);
    EXPECT_EQ(m_rec.binds.size(), binds + 1);
    EXPECT_EQ(m_rec.binds.back(), reinterpret_cast<void*>(RESULT));
}

TEST_F(CubeMapTest, ScriptShapesFlagTheProbesInsideAndTheFlagFadesToTheScriptImages) {
    // This probe lies 150 from the origin, within the radius of 200. The second is about 520 away,
    // ruled out by its height, and the third about 907, ruled out sideways.
    const uint32_t inside = AddProbe("in", {100, 100, -50}, 0, true);
    const uint32_t above = AddProbe("above", {100, 100, -500});
    const uint32_t outside = AddProbe("out", {900, 100, -50});
    auto flags = [&] {
        return std::vector<uint32_t>{m_cubes->FindProbe(inside)->ScriptFlag(), m_cubes->FindProbe(above)->ScriptFlag(),
                                     m_cubes->FindProbe(outside)->ScriptFlag()};
    };
    const std::vector<uint32_t> onlyInside = {1, 0, 0};
    const std::vector<uint32_t> none = {0, 0, 0};
    m_cubes->SetScriptSphere({0, 0, 0}, 200, 1);
    EXPECT_EQ(flags(), onlyInside);
    // The flag is cleared through the same shape that set it. Each shape therefore starts from
    // unflagged probes and cannot pass on the strength of the one before.
    m_cubes->SetScriptSphere({0, 0, 0}, 200, 0);
    m_cubes->SetScriptCylinder({0, 0, 0}, 200, 200, 1);  // z from -100 to 100
    EXPECT_EQ(flags(), onlyInside);
    m_cubes->SetScriptCylinder({0, 0, 0}, 200, 200, 0);
    EXPECT_EQ(flags(), none);
    const Coord2f square[4] = {{0, 0}, {500, 0}, {500, 500}, {0, 500}};
    const float zRange[2] = {-100, 0};
    m_cubes->SetScriptPrism(square, 4, zRange, 1);
    EXPECT_EQ(flags(), onlyInside);

    // The flag changed since the probe became current: a fade to its script
    // images, which end on the result.
    m_cubes->SetScriptPrism(square, 4, zRange, 0);
    // Makes the probe current while its flag is 0, so that setting the flag afterwards counts as a
    // change.
    m_cubes->Update({100, 100, -50}, CUBE_MAP_SEARCH_RADIUS, 1.0f, 1.0f);
    EXPECT_EQ(ResultTexel(), Grey(10));
    m_cubes->SetScriptPrism(square, 4, zRange, 1);
    // Twelve updates of one second outlast the ten second fade. Source and target are the same
    // probe here, and only the set of images changes, from 10 to the script day grey of 200.
    for (int frame = 0; frame < 12; ++frame)
        m_cubes->Update({100, 100, -50}, CUBE_MAP_SEARCH_RADIUS, 1.0f, 1.0f);
    EXPECT_EQ(m_cubes->Transitions().Count(), 0u);
    EXPECT_EQ(ResultTexel(), Grey(200));
}

TEST_F(CubeMapTest, AZoneFadingToItsBoundTargetFlagsTheProbesInsideItsShape) {
    const uint32_t inSphere = AddProbe("sphere", {0, 0, 0});
    // At height 150 the probe is inside only if the cylinder's 200 reaches up and down from the
    // centre. As a total height it would end at 100 and miss the probe.
    const uint32_t inCylinder = AddProbe("cylinder", {20000, 0, 150});
    const uint32_t inPrism = AddProbe("prism", {40100, 100, -50});
    EnvContext context;
    context.SetMap(m_map);
    EnvEnvironment* sphere = context.CreateEnvironment(0, ENV_ZONE_SHAPE);
    sphere->SetShape(MemNew<CMapShapeSphere>(MemCategoryGetMapAssets(), Coord3f{0, 0, 0}, 100.0f, 300.0f));
    EnvEnvironment* cylinder = context.CreateEnvironment(0, ENV_ZONE_SHAPE);
    // Up to 200 above and below its centre.
    cylinder->SetShape(MemNew<CMapShapeCylinder>(MemCategoryGetMapAssets(), Coord3f{20000, 0, 0}, 200.0f, 100.0f, 300.0f));
    EnvEnvironment* prism = context.CreateEnvironment(0, ENV_ZONE_SHAPE);
    const Coord2f outline[4] = {{40000, 0}, {40500, 0}, {40500, 500}, {40000, 500}};
    const float zRange[2] = {-100, 0};
    prism->SetShape(MemNew<CMapShapeExtrudedPolygon>(MemCategoryGetMapAssets(), outline, 4u, 0.0f, 0.0f, zRange));
    const uint32_t ids[3] = {inSphere, inCylinder, inPrism};
    EnvEnvironment* zones[3] = {sphere, cylinder, prism};
    for (unsigned i = 0; i < 3; ++i) {
        // The first call raises the weight and sets the flag. The same call again leaves it
        // unchanged, which counts as not rising and clears the flag. The three probes lie far
        // apart, so each zone can touch only its own.
        zones[i]->SetBindWeight(2.0f, 1.0f);
        EXPECT_EQ(m_cubes->FindProbe(ids[i])->ScriptFlag(), 1u) << i;
        zones[i]->SetBindWeight(2.0f, 1.0f);  // not rising
        EXPECT_EQ(m_cubes->FindProbe(ids[i])->ScriptFlag(), 0u) << i;
    }
    context.SetMap(nullptr);
}

// A type-1 map with the test environment and terrain and two probes, the second in
// environment 0x77 with its script images named.
std::vector<uint8_t> WriteProbeMap(bool withCubes) {
    // Without the cube maps the file has no such chunk at all, rather than an empty one.
    CMapWriter writer(1, 0);
    envtest::WriteTestEnvironment(&writer);
    MapParam params = {{-6144, -6144, 6144, 6144}, 0, {}};
    writer.WriteParams(params);
    maptest::TerrainFixture terrain;
    writer.WriteTerrain(terrain.Chunk());
    PackMapCubeMapSample samples[2] = {
        {{100, 200, -300}, u"a_day.dds", u"a_night.dds", nullptr, nullptr, 0},
        {{-1000, 0, 0}, u"b_day.dds", u"b_night.dds", u"b_sday.dds", u"b_snight.dds", 0x77},
    };
    // One grading entry, there so that the strip test has something to drop.
    PackMapCubeMapParams grading[1] = {{0xFFFFFFFF, 1.0f, 1.0f, 2, u"volume"}};
    if (withCubes)
        writer.WriteCubeMaps({2, samples, 1, grading});
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST(CubeMapModuleTest, TheMapsProbesLoadInOrderWithTheirNamesAndAMapWithoutThemBindsTheSolidColour) {
    maptest::RegisterTestModules();
    Recorder rec;
    s_rec = &rec;
    const MapHooks hooks = MakeHooks();
    MapHooksSet(&hooks);
    CMemoryAssets assets;
    assets.Add(u"a_day.dds", SolidCubeDds(16, 5, Grey(30)));
    assets.Add(u"a_night.dds", SolidCubeDds(16, 5, Grey(40)));
    // Ids are handed out in sequence, so the id seen before loading belongs to the map's first
    // probe and the one after it to the second.
    const uint32_t first = CubeMapPeekNextId();
    CMap* map = maptest::LoadTestMap(WriteProbeMap(true));
    ASSERT_NE(map, nullptr);
    auto* cubes = dynamic_cast<CCubeMapManager*>(map->GetModule(MAP_MODULE_CUBEMAP));
    ASSERT_NE(cubes, nullptr);
    ASSERT_EQ(cubes->ProbeCount(), 2u);
    const CCubeMapInst* a = cubes->FindProbe(first);
    const CCubeMapInst* b = cubes->FindProbe(first + 1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Position().z, -300.0f);
    EXPECT_EQ(std::u16string(b->FileName(CUBE_MAP_DAY_SCRIPT)), u"b_sday.dds");
    EXPECT_EQ(std::u16string(b->FileName(CUBE_MAP_NIGHT_DEFAULT)), u"b_night.dds");
    // A name written as null comes back as null, not as an empty string.
    EXPECT_EQ(a->FileName(CUBE_MAP_NIGHT_SCRIPT), nullptr);
    EXPECT_EQ(b->EnvId(), 0x77u);
    // The first probe is about 374 from the origin and of no environment. The other is 1000 away
    // and tied to environment 0x77.
    map->Update(0.1f, {0, 0, 0}, {10, 0, 0}, {0, 0, -1});
    EXPECT_EQ(cubes->Current(), a);
    EXPECT_EQ(rec.binds.back(), reinterpret_cast<void*>(RESULT));
    MapDestroy(map);
    // Here the manager belongs to the map, so MapDestroy alone must give back all texture
    // references.
    EXPECT_EQ(rec.references, 0);

    map = maptest::LoadTestMap(WriteProbeMap(false));
    ASSERT_NE(map, nullptr);
    for (int frame = 0; frame < 3; ++frame)
        map->Update(0.1f, {0, 0, 0}, {10, 0, 0}, {0, 0, -1});
    // The recorder still holds the first map's binds, which ended with the blended texture, so
    // finding the solid one last proves that the second map bound it.
    EXPECT_EQ(rec.binds.back(), reinterpret_cast<void*>(SOLID));
    MapDestroy(map);
    MapHooksSet(nullptr);
    s_rec = nullptr;
}

TEST(CubeMapModuleTest, TheStripDropsTheGradingAndOldChunksArriveWithTheirPlaces) {
    const std::vector<uint8_t> bytes = WriteProbeMap(true);
    IPackFile* source = maptest::OpenTestPack(bytes);
    ASSERT_NE(source, nullptr);
    IPackFile* destination = PackFileCreateEmpty(MapFileType(1, 0));
    const uint32_t client[1] = {1}, server[1] = {2};
    // Stripping for the server succeeds but writes nothing: the negative chunk version on the next
    // line means the destination has no such chunk.
    EXPECT_TRUE(CubeMapStrip(server, source, destination));
    EXPECT_LT(destination->GetChunkVersion(MAP_CHUNK_CUBE), 0);
    // The client copy keeps both probes with their environment and loses the grading entries.
    EXPECT_TRUE(CubeMapStrip(client, source, destination));
    const auto* stripped = static_cast<const PackMapCubeMap*>(
        MapLockChunk(destination, MAP_CHUNK_CUBE, MAP_CUBE_VERSION, sizeof(PackMapCubeMap)));
    ASSERT_NE(stripped, nullptr);
    EXPECT_EQ(Val(stripped->sampleCount), 2u);
    EXPECT_EQ(Val(stripped->paramsCount), 0u);
    EXPECT_EQ(Val(stripped->sampleArray[1].envID), 0x77u);
    destination->UnlockChunk(MAP_CHUNK_CUBE);
    destination->Release();
    source->Release();
    IPackFile* empty = maptest::OpenTestPack(WriteProbeMap(false));
    destination = PackFileCreateEmpty(MapFileType(1, 0));
    // A source without the chunk makes the strip return false, unlike the server case above, which
    // has one and leaves it out.
    EXPECT_FALSE(CubeMapStrip(client, empty, destination));
    destination->Release();
    empty->Release();

    // Version 2 keeps its names and has no environment; versions 0 and 1
    // keep only the places of their probes.
    PackMapCubeMapSampleV2 v2Sample = {{1, 2, 3}, u"d.dds", u"n.dds", nullptr, nullptr};
    // The fourth value is the number of blur passes expected below. This version has no volume
    // name, so that field must come back null.
    PackMapCubeMapParamsV2 v2Params = {1, 2, 3, 4};
    const PackMapCubeMapV2 v2 = {1, &v2Sample, 1, &v2Params};
    uint8_t image[3] = {1, 2, 3};
    // The old sample carries its images inside the chunk. Only its place, 4, 5, 6, survives the
    // conversion, and the file names stay null.
    PackMapCubeMapSampleV1 v1Sample = {{4, 5, 6}, 40, 3, image, 3, image};
    const PackMapCubeMaps<PackMapCubeMapSampleV1> v1 = {1, &v1Sample};
    for (unsigned version : {1u, 2u}) {
        CMapWriter writer(1, 0);
        if (version == 2)
            writer.WriteChunk(MAP_CHUNK_CUBE, 2, PACK_MAP_CUBE_MAP_V2, &v2);
        else
            writer.WriteChunk(MAP_CHUNK_CUBE, 1, PACK_MAP_CUBE_MAPS_V1, &v1);
        TArray<uint8_t> old;
        writer.WriteToBuffer(&old);
        IPackFile* pack = maptest::OpenTestPack(std::vector<uint8_t>(old.begin(), old.end()));
        ASSERT_NE(pack, nullptr);
        // The lock asks for the current version although the pack holds an older one, so the chunk
        // that comes back has already been converted to the new layout.
        const auto* chunk =
            static_cast<const PackMapCubeMap*>(MapLockChunk(pack, MAP_CHUNK_CUBE, MAP_CUBE_VERSION, sizeof(PackMapCubeMap)));
        ASSERT_NE(chunk, nullptr) << version;
        ASSERT_EQ(Val(chunk->sampleCount), 1u);
        const PackMapCubeMapSample& s = chunk->sampleArray[0];
        EXPECT_EQ(Val(s.position[2]), version == 2 ? 3.0f : 6.0f);
        EXPECT_EQ(Val(s.envID), 0u);
        if (version == 2) {
            EXPECT_EQ(PackedText(Val(s.filenameNightDefault)), u"n.dds");
            EXPECT_EQ(Val(chunk->sampleArray[0].filenameDayScript), nullptr);
            ASSERT_EQ(Val(chunk->paramsCount), 1u);
            EXPECT_EQ(Val(chunk->paramsArray[0].blurPasses), 4u);
            EXPECT_EQ(Val(chunk->paramsArray[0].envVolume), nullptr);
        } else {
            EXPECT_EQ(Val(s.filenameDayDefault), nullptr);
        }
        // The converted chunk is read only between lock and unlock, and it is unlocked before the
        // pack is released.
        pack->UnlockChunk(MAP_CHUNK_CUBE);
        pack->Release();
    }
}

}  // namespace
}  // namespace cubemaptest
