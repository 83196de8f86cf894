// The ducker's attack, release and duck types, and sound pools.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "Engine/Audio/AuCategories.h"
#include "Engine/Audio/AuDucker.h"
#include "Engine/Audio/AuVolume.h"
#include "tests/Engine/Audio/AuFrameClock.h"
#include "tests/Engine/Audio/AuSettingsBuilder.h"
#include "tests/Engine/Audio/AuTestSupport.h"

namespace {

class DuckScript final : public IAuDuckScript {
public:
    explicit DuckScript(uint32_t id) : m_id(id) {}
    uint32_t GetDuckId() const override { return m_id; }
    float GetDuckLevel(Token64 category) const override {
        // A category without an entry answers 0 dB, a factor of 1, so it is left unducked.
        auto it = levels.find(category.Bits());
        return it == levels.end() ? 0.0f : it->second;
    }
    std::map<uint64_t, float> levels;

private:
    uint32_t m_id;
};

class AuDuckerTest : public AuTest::MixFixture {
protected:
    // The clock starts before the audio parts that run on it, and the categories exist before the
    // ducker does; TearDown takes the ducker down first, while its categories are still there.
    void SetUp() override {
        MixFixture::SetUp();
        m_clock.Start();
        VolumeGroupsInitialize();
        m_settings.AddCategory("ambient", "effects");
        m_settings.AddCategory("music", "tunes");
        AuCategoriesCreate(m_settings.Build("none"));
        DuckerInitialize();
    }
    void TearDown() override {
        DuckerShutdown();
        SoundPoolClear();
        AuCategoriesDestroy();
        VolumeGroupsShutdown();
        m_clock.Stop();
        MixFixture::TearDown();
    }
    // Frames of 10 ms: the ducker works every 10 ms and the category's duck
    // ramp (0.01 s) ends within the next frame.
    void Run(unsigned ms) {
        // The categories update before the ducker, so what the ducker sets in one frame is first
        // seen by AuCategoriesUpdate in the next.
        for (unsigned t = 0; t < ms; t += 10) {
            m_clock.Frame(10);
            AuCategoriesUpdate();
            DuckerUpdate();
        }
    }
    float Gain(const char* name) { return AuCategoryFind(Token64(name))->GetDuckGain(); }

    AuTest::FrameClock m_clock;
    AuTest::SettingsBuilder m_settings;
};

TEST_F(AuDuckerTest, AttackInWholeSecondsAndReleaseFromTheDepthReached) {
    DuckScript a(1);
    a.levels[Token64("ambient").Bits()] = -6.0f;
    DuckerAddScript(&a, 0.5f, 2.0f);  // 0.5 s attacks in the minimum 100 ms
    Run(50);
    // Five frames of a 100 ms attack give 0.5, or 0.4 if the first frame only starts it; the
    // margin takes either.
    EXPECT_NEAR(DuckerGetDepth(1), 0.4f, 0.11f);
    Run(60);
    EXPECT_EQ(DuckerGetDepth(1), 1.0f);

    DuckScript b(2);
    // The fraction is dropped: 1000 of 2000 ms is depth 0.5, where a full 2.9 s would give 0.34
    // and fail the check below.
    DuckerAddScript(&b, 2.9f, 2.0f);  // 2000 ms
    Run(1000);
    EXPECT_NEAR(DuckerGetDepth(2), 0.5f, 0.01f);
    Run(200);
    DuckerReleaseScript(&b);  // at 0.6
    const float start = DuckerGetDepth(2);
    EXPECT_NEAR(start, 0.6f, 0.01f);
    Run(1000);
    // The release takes its full 2 s from whatever depth it starts at, so half the time leaves
    // half of 0.6, that is 0.3. A fixed rate of 0.5 per second would leave 0.1.
    EXPECT_NEAR(DuckerGetDepth(2), start / 2.0f, 0.01f);
    Run(1010);
    EXPECT_EQ(DuckerGetDepth(2), -1.0f);  // removed once released
    EXPECT_EQ(DuckerEntryCount(), 1u);
}

TEST_F(AuDuckerTest, DuckTypesCombineTheScriptsFactors) {
    DuckScript a(1), b(2);
    a.levels[Token64("ambient").Bits()] = -6.0f;
    b.levels[Token64("ambient").Bits()] = -12.0f;
    b.levels[Token64("music").Bits()] = std::numeric_limits<float>::quiet_NaN();  // no duck
    // A type set before this update would be overwritten by it.
    Run(10);  // the first update puts every category on type 2
    EXPECT_EQ(AuCategoryGetDuckType(Token64("ambient")), AU_DUCK_PRODUCT);
    DuckerAddScript(&a, 0.0f, 0.0f);
    DuckerAddScript(&b, 0.0f, 0.0f);
    // fa is about 0.501 and fb 0.251, so the average is 0.376, the minimum 0.251 and the product
    // 0.126, far enough apart for a wrong type to show.
    const float fa = std::pow(10.0f, -6.0f / 20.0f);
    const float fb = std::pow(10.0f, -12.0f / 20.0f);
    struct Case {
        uint32_t type;
        float want;
    } cases[] = {{AU_DUCK_AVERAGE, (fa + fb) / 2.0f}, {AU_DUCK_MINIMUM, fb}, {AU_DUCK_PRODUCT, fa * fb}};
    for (const Case& c : cases) {
        AuCategorySetDuckType(c.type, Token64("ambient"));
        Run(400);  // full depth, and the duck gain has stepped down to its target
        EXPECT_NEAR(Gain("ambient"), c.want, 1e-4f) << c.type;
        EXPECT_NEAR(Gain("music"), 1.0f, 1e-6f);
        Run(400);  // back up toward 1 before the next type, in steps of 0.05
        AuCategorySetDuckType(AU_DUCK_PRODUCT, Token64("ambient"));
    }
    DuckerReleaseScript(&a);
    DuckerReleaseScript(&b);
    Run(400);
    EXPECT_EQ(DuckerEntryCount(), 0u);
    EXPECT_NEAR(Gain("ambient"), 1.0f, 1e-6f);
}

TEST_F(AuDuckerTest, PoolsRefuseAtTheLimitOrStopTheOldest) {
    AuPoolSound sound;
    sound.scriptName = u"Scripts\\Rain.txt";
    sound.poolOn = true;
    sound.poolCount = 2;
    EXPECT_TRUE(SoundPoolMayStart(sound));
    EXPECT_TRUE(SoundPoolMayStart(sound));
    EXPECT_FALSE(SoundPoolMayStart(sound));  // mode 0: the third in one frame

    AuPoolSound other = sound;
    // Pools are told apart by script name, so this one starts although the first is full.
    other.scriptName = u"Scripts\\Hail.txt";
    other.poolDelay = 0.5f;
    EXPECT_TRUE(SoundPoolMayStart(other));
    m_clock.Frame(100);
    SoundPoolUpdate();
    EXPECT_FALSE(SoundPoolMayStart(other));  // within 0.5 s
    for (int i = 0; i < 4; ++i) {
        m_clock.Frame(100);
        SoundPoolUpdate();
    }
    EXPECT_TRUE(SoundPoolMayStart(other));

    AuPoolSound loud = sound;
    loud.scriptName = u"Scripts\\Bells.txt";
    loud.poolMode = AU_POOL_MODE_STOP_OLDEST;
    const float ages[] = {3.0f, 1.0f, 2.0f};
    // All three start although the limit is 2: this mode lets them in and picks one to stop later.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(SoundPoolMayStart(loud));
    AuPoolSound unpooled = sound;
    // With the pool off the limit does not apply, and no pool is added to the count checked below.
    unpooled.poolOn = false;
    EXPECT_TRUE(SoundPoolMayStart(unpooled));
    EXPECT_FALSE(SoundPoolShouldStop(unpooled));
    for (float age : ages) {
        loud.age = age;
        SoundPoolReport(loud);
    }
    // The reported ages are followed by an update before anyone asks who should stop. Three sounds
    // against a limit of 2 leave one too many, the one aged 3.
    m_clock.Frame(100);
    SoundPoolUpdate();
    int stopped = 0;
    for (float age : ages) {
        loud.age = age;
        if (SoundPoolShouldStop(loud)) {
            EXPECT_EQ(age, 3.0f);
            ++stopped;
        }
    }
    EXPECT_EQ(stopped, 1);

    // Unused for 30 s: forgotten, and counted from zero again.
    EXPECT_EQ(SoundPoolCount(), 3u);
    // 151 steps of 200 ms make 30.2 s, just past the limit.
    for (int i = 0; i < 151; ++i) {
        m_clock.Frame(200);
        SoundPoolUpdate();
    }
    EXPECT_EQ(SoundPoolCount(), 0u);
    EXPECT_TRUE(SoundPoolMayStart(sound));
    EXPECT_TRUE(SoundPoolMayStart(sound));
}

}  // namespace
