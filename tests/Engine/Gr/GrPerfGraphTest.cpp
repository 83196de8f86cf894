// Performance graph definitions: what they copy, what each sample records
// for the driver, and the device's frame-time graph.

#include <cstring>
#include <vector>

#include "Engine/Gr/Dx9/Dx9DdiCmd.h"
#include "Engine/Gr/GrPerfGraph.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/TestAssertion.h"

namespace {

// Both arrays hold two entries, so they fit a series count of 1 or 2. With 1, only the first name
// and color belong to the graph.
const char16_t* const TWO_NAMES[2] = {u"Sent", u"Received"};
const uint32_t TWO_COLORS[2] = {0xff00ff00u, 0xffff0000u};
const float GRAPH_RANGE[2] = {0.0f, 50.0f};

// A decoded copy of one sample record, so later trace changes cannot touch it. `size` is the byte
// length the record states for itself, values included.
struct Sample {
    uint32_t size;
    uint32_t id;
    std::vector<float> values;
};

// Walks the trace in order, skips records of other types and decodes the rest. Index 0 is
// therefore the oldest sample still in the trace.
std::vector<Sample> Samples() {
    std::vector<Sample> samples;
    for (const std::vector<uint8_t>& bytes : CGrTrace::Records()) {
        // Copying into a local avoids depending on the alignment of the byte vector.
        DdiCmdPerfGraphSample cmd;
        std::memcpy(&cmd, bytes.data(), sizeof(cmd));
        if (cmd.header.type != DDI_CMD_PERF_GRAPH_SAMPLE)
            continue;
        std::vector<float> values(cmd.count);
        // The floats follow the fixed part directly, `cmd.count` of them: two series give 8 bytes
        // starting at sizeof(cmd).
        std::memcpy(values.data(), bytes.data() + sizeof(cmd), cmd.count * sizeof(float));
        samples.push_back({cmd.header.size, cmd.id, values});
    }
    return samples;
}

class GrPerfGraphTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        // Only the graph module is started here. Tests that need a device call Create()
        // themselves.
        GrPerfGraphStartup();
    }
};

TEST_F(GrPerfGraphTest, CreationCopiesTheDescriptionAndHandsOneReference) {
    // A writable array rather than a literal, so that changing its first letter after creation
    // shows whether the graph kept the pointer or the text.
    char16_t title[] = u"Network";
    const char16_t* const toggles[2] = {u"Loopback", u"Peers"};
    GrPerfGraph* graph = GrPerfGraphCreate(title, 2, TWO_NAMES, TWO_COLORS, GRAPH_RANGE, 2, toggles);
    title[0] = u'X';
    GrIdObject* object = GrPerfGraphAsId(graph);
    EXPECT_EQ(object->GetRefCount(), 1u);
    EXPECT_EQ(object->GetType(), DDI_ID_PERF_GRAPH);
    EXPECT_EQ(IGrIdDeref(DDI_ID_PERF_GRAPH, object->GetId()), object);
    // The mask starts with all 32 bits set although only two toggles exist. Bits beyond the toggle
    // count are not cleared.
    EXPECT_EQ(GrPerfGraphGetToggles(graph), 0xFFFFFFFFu);
    EXPECT_EQ(GrPerfGraphGetPreferred(graph), 0u);

    struct Seen {
        std::u16string title, series1, toggle1;
        uint32_t series, toggles, color1, mask;
        float max;
    } seen{};
    // The lambda captures nothing and reaches `seen` through the context pointer. It copies the
    // strings, so the checks below do not depend on how long `info` stays valid.
    GrPerfGraphGetInfo(
        object->GetId(),
        [](const GrPerfGraphInfo& info, void* context) {
            Seen& s = *static_cast<Seen*>(context);
            s.title = info.title;
            s.series = info.seriesCount;
            s.series1 = info.seriesName[1];
            s.color1 = info.seriesColor[1];
            s.max = info.valueRange[1];
            s.toggles = info.toggleCount;
            s.toggle1 = info.toggleName[1];
            s.mask = info.toggleMask;
        },
        &seen);
    EXPECT_EQ(seen.title, u"Network");
    EXPECT_EQ(seen.series, 2u);
    EXPECT_EQ(seen.series1, u"Received");
    EXPECT_EQ(seen.color1, 0xffff0000u);
    EXPECT_EQ(seen.max, 50.0f);
    EXPECT_EQ(seen.toggles, 2u);
    EXPECT_EQ(seen.toggle1, u"Peers");
    EXPECT_EQ(seen.mask, 0xFFFFFFFFu);

    // Read while the reference is still held, because the id is needed after the object may be
    // gone.
    const uint32_t id = object->GetId();
    EXPECT_TRUE(GrPerfGraphSetToggles(id, 0x2));
    EXPECT_EQ(GrPerfGraphGetToggles(graph), 0x2u);
    GrPerfGraphRelease(graph);
    EXPECT_FALSE(GrPerfGraphSetToggles(id, 0x1)) << "a released graph takes no toggles";
    // The id names nothing once the last reference is gone.
    uint32_t count = 99;
    // Starting from 99 tells two outcomes apart: the callback ran and reported zero series, or it
    // never ran and left 99.
    GrPerfGraphGetInfo(id, [](const GrPerfGraphInfo& info, void* c) { *static_cast<uint32_t*>(c) = info.seriesCount; },
                       &count);
    EXPECT_EQ(count, 0u);
}

TEST_F(GrPerfGraphTest, AGraphWithoutTogglesHasAnEmptyListAndAllBitsSet) {
    // A toggle count of 0 goes with a null name array.
    GrPerfGraph* graph = GrPerfGraphCreateUnchecked(u"Frame", 1, TWO_NAMES, TWO_COLORS, GRAPH_RANGE, 0, nullptr);
    EXPECT_EQ(GrPerfGraphGetToggleCount(graph), 0u);
    EXPECT_EQ(GrPerfGraphGetToggles(graph), 0xFFFFFFFFu);
    EXPECT_EQ(GrPerfGraphGetSeriesCount(graph), 1u);
    GrPerfGraphRelease(graph);
}

// Each call breaks one precondition and keeps the other arguments usable, so the expected text
// shows which check fired.
TEST_F(GrPerfGraphTest, TheCheckedEntriesAssertWhatTheUncheckedOnesTrust) {
    // One entry more than the limit of 32. The names are all null, so it is the count that must be
    // rejected.
    const char16_t* const many[33] = {};
    EXPECT_ASSERTION(GrPerfGraphCreate(nullptr, 1, TWO_NAMES, TWO_COLORS, GRAPH_RANGE, 0, nullptr), "title");
    EXPECT_ASSERTION(GrPerfGraphCreate(u"t", 0, TWO_NAMES, TWO_COLORS, GRAPH_RANGE, 0, nullptr), "seriesCount");
    EXPECT_ASSERTION(GrPerfGraphCreate(u"t", 1, nullptr, TWO_COLORS, GRAPH_RANGE, 0, nullptr), "seriesName");
    EXPECT_ASSERTION(GrPerfGraphCreate(u"t", 1, TWO_NAMES, nullptr, GRAPH_RANGE, 0, nullptr), "seriesColor");
    EXPECT_ASSERTION(GrPerfGraphCreate(u"t", 1, TWO_NAMES, TWO_COLORS, GRAPH_RANGE, 33, many), "toggleCount <= 32");
    EXPECT_ASSERTION(GrPerfGraphAddSample(nullptr, GRAPH_RANGE), "ptr");
    EXPECT_ASSERTION(GrPerfGraphSetPreferred(nullptr, 1), "ptr");
}

TEST_F(GrPerfGraphTest, EachSampleRecordsItsOwnValuesAndTheGraphKeepsTheLast) {
    ASSERT_TRUE(Create());
    GrPerfGraph* graph = GrPerfGraphCreate(u"Net", 2, TWO_NAMES, TWO_COLORS, GRAPH_RANGE, 0, nullptr);
    // The trace starts once the graph exists, so it covers the two sample calls below.
    CGrTrace trace;
    float values[2] = {1.0f, 2.0f};
    GrPerfGraphAddSample(graph, values);
    // The caller's array is read only during the call.
    values[0] = 3.0f;
    values[1] = 4.0f;
    GrPerfGraphSetValuesUnchecked(graph, values);
    // Changed after the second call, so the graph returns 3 and 4 below only if it holds its own
    // copy.
    values[0] = -1.0f;
    const std::vector<Sample> samples = Samples();
    // The checked and the unchecked entry each leave one record.
    ASSERT_EQ(samples.size(), 2u);
    const uint32_t id = GrPerfGraphAsId(graph)->GetId();
    // Two series of 4-byte floats add 8 bytes to the fixed part.
    EXPECT_EQ(samples[0].size, sizeof(DdiCmdPerfGraphSample) + 8);
    EXPECT_EQ(samples[0].id, id);
    EXPECT_EQ(samples[0].values, (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(samples[1].values, (std::vector<float>{3.0f, 4.0f}));
    EXPECT_EQ(GrPerfGraphGetValues(graph)[0], 3.0f);
    EXPECT_EQ(GrPerfGraphGetValues(graph)[1], 4.0f);
    GrPerfGraphRelease(graph);
}

TEST_F(GrPerfGraphTest, TheDeviceFeedsItsFrameTimeGraphAtEveryFrameEnd) {
    ASSERT_TRUE(Create());
    GrDeviceEndFrame();
    CGrTrace trace;
    GrDeviceEndFrame();
    // Ending a frame produces no sample until the frame-time graph has been created.
    EXPECT_TRUE(Samples().empty());
    IGrFrameGraph* frameGraph = GrDeviceCreateFrameTimeGraph();
    ASSERT_NE(frameGraph, nullptr);
    // A second request returns the existing graph instead of making another.
    EXPECT_EQ(GrDeviceCreateFrameTimeGraph(), frameGraph);
    std::u16string title;
    uint32_t colors[2] = {};
    // The newest graph has the highest id in use.
    for (uint32_t id = 1; id < 64 && title.empty(); ++id) {
        // The callback has a single context pointer, so this pairs the two outputs.
        struct Seen {
            std::u16string* title;
            uint32_t* colors;
        } seen{&title, colors};
        GrPerfGraphGetInfo(
            id,
            [](const GrPerfGraphInfo& info, void* c) {
                const Seen& s = *static_cast<Seen*>(c);
                // The count is tested first: an id that names nothing reports zero series, and its
                // title is then not read.
                if (!info.seriesCount || std::u16string(info.title) != u"Frame Time (ms)")
                    return;
                *s.title = info.title;
                s.colors[0] = info.seriesColor[0];
                s.colors[1] = info.seriesColor[1];
            },
            &seen);
    }
    EXPECT_EQ(title, u"Frame Time (ms)");
    EXPECT_EQ(colors[0], 0xff4040ffu);
    EXPECT_EQ(colors[1], 0xffffff00u);
    // Drops what was recorded so far, so that exactly the next two frame ends are counted.
    CGrTrace::Clear();
    GrDeviceEndFrame();
    GrDeviceEndFrame();
    const std::vector<Sample> samples = Samples();
    ASSERT_EQ(samples.size(), 2u);
    // Two values, one for each of the two colored series.
    EXPECT_EQ(samples[1].values.size(), 2u);
}

}  // namespace
