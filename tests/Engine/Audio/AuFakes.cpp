// The recording fakes and the engine fixture.

#include "tests/Engine/Audio/AuFakes.h"

#include <chrono>

#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuUtil.h"
#include "Engine/Audio/Mix/AuOutput.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestPlatformStartup.h"

namespace AuTest {

namespace {

std::atomic<uint32_t> s_clock{1000};

}  // namespace

void FakeClockAdvance(uint32_t ms) { s_clock.fetch_add(ms); }
uint32_t FakeClockNow() { return s_clock.load(); }

bool FakeScript::GetMember(Token64 name, Value* out) const {
    if (name == Token64("num")) {
        out->kind = VALUE_FLOAT;
        out->number = 2.5f;
        return true;
    }
    return false;
}

void EngineFixture::SetUp() {
    TestPlatformStartup();
    AuOutputSetChoice(AU_OUTPUT_NULL_MANUAL);
    AuTimeSetSource(FakeClockNow);
    AuSetEngineHooks(&m_hooks);
    AuResetThreads();
}

void EngineFixture::Start(const char16_t* options, const char16_t* settings) {
    // The context keeps the device configuration of its last run when given
    // none: each test starts from the default one, as a fresh process does.
    const Audio::DeviceConfig config;
    AudioInitialize(options, settings, &config, nullptr);
    m_started = true;
}

void EngineFixture::TearDown() {
    if (m_started)
        AudioContext().Shutdown();
    AuSetEngineHooks(nullptr);
    AuTimeSetSource(nullptr);
    AuOutputSetChoice(AU_OUTPUT_AUTO);
}

void EngineFixture::RunFrame() {
    // The second frame starts only once the first has ended.
    for (int pass = 0; pass < 2; ++pass) {
        const unsigned before = m_hooks.frames.load();
        FakeClockAdvance(25);
        auto nextWake = std::chrono::steady_clock::now();
        ASSERT_TRUE(TestWaitUntil([&] {
            if (m_hooks.frames.load() != before)
                return true;
            if (std::chrono::steady_clock::now() >= nextWake) {
                nextWake = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
                AudioContext().Wake();
            }
            return false;
        })) << "the audio frame never ran";
    }
}

}  // namespace AuTest
