// Colour tracks read from content records written by the project's writer.

#include "Vara/Services/AnimTrack.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

using namespace AnimTrackSchema;
constexpr uint32_t TRACK_TYPE = 99;

struct Key {
    float end;
    uint32_t flags;
    uint32_t bgra;
};

class AnimTracks : public ContentArchiveTest {
protected:
    // One track per list of key frames, initial colour black; records in order.
    std::vector<const void*> Build(const std::vector<std::vector<Key>>& tracks) {
        CContentPackBuilder pack(0);
        pack.SetTypeInfo(TRACK_TYPE, CONTENT_NO_OFFSET, CONTENT_NO_OFFSET, CONTENT_NO_OFFSET, CONTENT_NO_OFFSET);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        const uint32_t black = pack.AddBytes(4);
        pack.SetU32(black, 0xFF000000);
        for (const std::vector<Key>& keys : tracks) {
            // The track itself is the record's tail: the type word sits at byte 16 of the record.
            const uint32_t record = pack.RecordOffset(pack.AddRecord(TRACK_TYPE, 20 + TRACK_BYTES, 0));
            const uint32_t track = record + 20;
            const uint32_t frames = pack.AddBytes(static_cast<uint32_t>(keys.size() * KEY_BYTES) + 4);
            for (unsigned i = 0; i < keys.size(); ++i) {
                const uint32_t key = frames + i * KEY_BYTES;
                pack.SetU32(key + KEY_CURVE, 1);  // straight
                uint32_t end;
                std::memcpy(&end, &keys[i].end, 4);
                pack.SetU32(key + KEY_END, end);
                pack.SetU32(key + KEY_FLAGS, keys[i].flags);
                const uint32_t color = pack.AddBytes(4);
                pack.SetU32(color, keys[i].bgra);
                pack.SetLocalSlot(key + KEY_COLOR + 4, color);
            }
            if (!keys.empty())
                pack.SetLocalSlot(track + TRACK_KEY_FRAMES, frames);
            pack.SetU32(track + TRACK_KEY_FRAME_COUNT, static_cast<uint32_t>(keys.size()));
            pack.SetU32(track + TRACK_DURATION, 1000);
            pack.SetLocalSlot(track + TRACK_INITIAL_COLOR + 4, black);
        }
        WritePacks({&pack});
        EXPECT_TRUE(Load());
        std::vector<const void*> out;
        uint32_t cursor = 0;
        while (const void* record = ContentContext()->GetNext(TRACK_TYPE, &cursor))
            out.push_back(static_cast<const uint8_t*>(record) + 20);
        return out;
    }
};

TEST_F(AnimTracks, ColoursRunBetweenKeyFrames) {
    const auto tracks = Build({{{0.5f, 0, 0xFFFF0000}, {1.0f, 0, 0xFF0000FF}}, {}});
    float color[4];
    EXPECT_FALSE(AnimTrackEvaluate(tracks[0], 0, color));
    EXPECT_FLOAT_EQ(color[2], 0.0f);
    EXPECT_FLOAT_EQ(color[3], 1.0f);
    EXPECT_FALSE(AnimTrackEvaluate(tracks[0], 250, color));
    EXPECT_FLOAT_EQ(color[0], 0.5f);  // halfway from black to red
    EXPECT_TRUE(AnimTrackEvaluate(tracks[0], 5000, color));  // past the duration: the last colour, blue
    EXPECT_FLOAT_EQ(color[0], 0.0f);
    EXPECT_FLOAT_EQ(color[2], 1.0f);
    uint16_t cursor = 0;
    EXPECT_TRUE(AnimTrackEvaluateFrom(tracks[1], 300, color, &cursor));  // no key frames: initial, finished
    EXPECT_EQ(cursor, ANIM_TRACK_NO_KEY_FRAMES);
    EXPECT_FLOAT_EQ(color[3], 1.0f);
}

TEST_F(AnimTracks, DamagedKeyFramesGiveNeutralAnswers) {
    const auto tracks = Build({{{0.5f, 0, 0xFFFFFFFF}, {0.5f, 0, 0xFF00FF00}}, {{0.2f, 2, 0xFF0000FF}}});
    uint16_t cursor = 0;
    EXPECT_FLOAT_EQ(AnimTrackProgress(tracks[0], 250, &cursor), 0.5f);
    // Equal ends: the second key frame has no length and is complete.
    cursor = 1;
    EXPECT_FLOAT_EQ(AnimTrackProgress(tracks[0], 500, &cursor), 1.0f);
    const unsigned failures = DataCheckGetFailures();
    EXPECT_FLOAT_EQ(AnimTrackProgress(tracks[0], 900, &cursor), 1.0f);  // ends before the time: the last one
    EXPECT_EQ(cursor, 1u);
    EXPECT_GT(DataCheckGetFailures(), failures);
    cursor = 0;
    EXPECT_FLOAT_EQ(AnimTrackProgress(tracks[1], 0, &cursor), 1.0f);  // inverted input
}

}  // namespace
