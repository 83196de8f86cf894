#include "Engine/Event/EvtRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/Event/EvtQueue.h"
#include "tests/Engine/Event/EvtTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestTempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The expected recording, built field by field.
class CRecording {
public:
    void U8(uint8_t value) { m_bytes.push_back(value); }
    void U32(uint32_t value) {
        for (int i = 0; i < 4; ++i)
            U8(static_cast<uint8_t>(value >> (8 * i)));
    }
    void U64(uint64_t value) {
        U32(static_cast<uint32_t>(value));
        U32(static_cast<uint32_t>(value >> 32));
    }
    void Raw(const void* data, size_t bytes) {
        const auto* p = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + bytes);
    }
    void Frame(unsigned id, uint32_t ms, uint32_t elapsed) {
        U8(static_cast<uint8_t>(id | EvtRecorder::HDR_ID_FLAG_SOURCE));
        U64(CEvtTestClock::RealTime() - uint64_t{CEvtTestClock::Ms() - ms} * 10000);
        U32(ms);
        U32(elapsed);
    }
    const Bytes& Get() const { return m_bytes; }

private:
    Bytes m_bytes;
};

class CStream final : public IEvtRecordStream {
public:
    void Bind(EvtContext* context) override { m_context = context; }
    void Write(const void* data, uint32_t bytes) override {
        const auto* p = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + bytes);
        ++m_writes;
    }
    EvtContext* m_context = nullptr;
    Bytes m_bytes;
    unsigned m_writes = 0;
};

struct KeyEvent {
    uint32_t words[4];
};

class EvtRecordTest : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        EvtTestStartup();
        EvtRecordSetBuildId(62094);
    }
    void TearDown() override { PropContextSet(nullptr); }

    // Three frames: the start, one with a key and a network event, and the
    // quit. Returns what the recording must hold after its header.
    Bytes RunScenario(EvtContext* context) {
        CRecording expected;
        const uint32_t createMs = CEvtTestClock::Ms();
        const FileTime createTime = CEvtTestClock::RealTime();
        EvtTestRunFrame(context, 10);
        expected.U8(EVENT_CREATE | EvtRecorder::HDR_ID_FLAG_SOURCE);
        expected.U32(sizeof(EventCreate));
        expected.U64(createTime);
        expected.U32(0);
        expected.U32(createMs);
        expected.U32(0);
        expected.U32(0);

        const KeyEvent key = {{65, 1, 2, 3}};
        EvtContextGetQueue(context)->PostSimple(EVENT_KEY_DOWN, sizeof key, &key);
        const char text[] = "net";
        EvtPostNetEvent(context, 9, 4, text, 3);
        EvtTestRunFrame(context, 20);
        expected.Frame(EVENT_FRAME_BEGIN, CEvtTestClock::Ms(), 20);
        expected.U8(EVENT_KEY_DOWN | EvtRecorder::HDR_ID_FLAG_SOURCE);
        expected.Raw(&key, sizeof key);
        expected.U8(EVENT_NET | EvtRecorder::HDR_ID_FLAG_SOURCE);
        expected.U32(16 + 3);
        const EventNet net = {4, 9, 3, 0};
        expected.Raw(&net, sizeof net);
        expected.Raw(text, 3);
        expected.Frame(EVENT_TICK, CEvtTestClock::Ms(), 20);

        EvtContextGetQueue(context)->PostSimple(EVENT_QUIT, 0, nullptr);
        EXPECT_FALSE(EvtTestRunFrame(context, 30));
        expected.Frame(EVENT_FRAME_BEGIN, CEvtTestClock::Ms(), 30);
        expected.U8(EVENT_QUIT | EvtRecorder::HDR_ID_FLAG_SOURCE);
        return expected.Get();
    }

    CTestTempFolder m_temp;
    CEvtTestClock m_clock{5000};
};

TEST_F(EvtRecordTest, AFileRecordingHoldsTheHeaderAndEveryEvent) {
    const std::string path = m_temp.Path() + "/events.rec";
    EvtContext* context = EvtContextCreate(0, 0, nullptr, 0, nullptr, nullptr, m_temp.Wide("events.rec").c_str());
    const Bytes events = RunScenario(context);

    std::ifstream in(path, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CRecording expected;
    expected.U32(0x65767472);  // "rtve"
    expected.U32(62094);
    expected.Raw(events.data(), events.size());
    EXPECT_EQ(file, expected.Get());
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "rtve");
}

TEST_F(EvtRecordTest, AStreamReceivesTheEventsAtTheEndOfEachFrame) {
    CStream stream;
    EvtContext* context = EvtContextCreate(0, 0, nullptr, 0, nullptr, &stream, nullptr);
    EXPECT_EQ(stream.m_context, context);
    const Bytes events = RunScenario(context);
    EXPECT_EQ(stream.m_bytes, events);
    EXPECT_EQ(stream.m_writes, 3u);
}

TEST_F(EvtRecordTest, AnUnopenableFileIsReportedAndNothingIsRecorded) {
    CLogCapture log;
    EvtRecorder recorder;
    EXPECT_FALSE(recorder.OpenFile(u"/nonexistent-folder-of-the-test/x.rec"));
    const std::vector<std::string> lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Error:EvtRec: unable to open '/nonexistent-folder-of-the-test/x.rec' (3)");
}

TEST_F(EvtRecordTest, EventsPastTheBufferLimitAreDroppedWithAnError) {
    CLogCapture log;
    CStream stream;
    EvtRecorder recorder;
    recorder.SetMaxBuffer(40);
    const KeyEvent key = {{1, 2, 3, 4}};
    recorder.Record(EVENT_KEY_DOWN, true, sizeof key, &key);  // 17 bytes
    recorder.Record(EVENT_KEY_UP, true, sizeof key, &key);    // 34
    recorder.Record(EVENT_CHAR, true, sizeof key, &key);      // 51: dropped
    recorder.Record(EVENT_QUIT, false, 0, nullptr);           // 35
    recorder.FlushToStream(&stream);
    ASSERT_EQ(stream.m_bytes.size(), 35u);
    EXPECT_EQ(stream.m_bytes[17], EVENT_KEY_UP | EvtRecorder::HDR_ID_FLAG_SOURCE);
    EXPECT_EQ(stream.m_bytes[34], EVENT_QUIT);
    EXPECT_EQ(CLogCapture::Take(), std::vector<std::string>({
                                       "Error:Event::CIRecord::Record: EventQueue recording size of 51 bytes "
                                       "exceeds maximum 40",
                                   }));
}

}  // namespace
