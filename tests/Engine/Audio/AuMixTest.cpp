// The mixer device on the manual null sink, sample by sample against
// references the tests compute from a reference decode of the same bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>

#include "tests/Engine/Audio/AuTestSupport.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/Audio/Mix/AuMixStream.h"
#include "Engine/Audio/Platform/AuPlatform.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Support/TestPlatform.h"

namespace {

using AuTest::MixFixture;

// About 0.00006, which is two steps of a 16-bit sample. Tests that feed samples straight from a
// producer bypass the decoders and compare without it.
constexpr float TOLERANCE = 1.0f / 16384.0f;  // the reference decoders agree to 2^-14
constexpr unsigned RATE = 48000;

// Holds one encoded tone and the samples it should decode to. MakeSource has to run before Ref or
// ExpectFrames, since until then m_frames is 0 and every reference sample reads as silence.
class AuMixTest : public MixFixture {
protected:
    // A one-second stereo sine, encoded, and its reference decode.
    void MakeSource(unsigned frames = RATE) {
        m_encoded = AuTest::EncodeVorbis(AuTest::Sine(frames, 2, 441.0, RATE), 2, RATE);
        unsigned channels = 0;
        m_reference = AuTest::DecodeStbVorbis(m_encoded, &channels);
        ASSERT_EQ(channels, 2u);
        // The length is taken from the reference decode, not from the argument, so expected ends
        // and loop points follow what a decoder really yields. The samples are interleaved stereo,
        // hence the division by two.
        m_frames = static_cast<unsigned>(m_reference.size() / 2);
    }
    // The reference frame a looping or one-shot voice plays at output frame n.
    float Ref(int64_t frame, unsigned c) const {
        // Frames outside the data count as silence. Negative frames stand for the wait before a
        // delayed start, and frames from m_frames on for the tail after the end, so one mapping
        // can describe a whole render.
        if (frame < 0 || frame >= m_frames)
            return 0.0f;
        return m_reference[static_cast<size_t>(frame) * 2 + c];
    }
    // Compares both channels of count output frames with the source frames that the mapping names.
    // The mapping gets n counted from first, not from the start of the buffer. Only the largest
    // difference is kept, so a shifted voice gives one message with its worst place instead of
    // thousands of failures.
    void ExpectFrames(const std::vector<float>& out, unsigned first, unsigned count,
                      const std::function<int64_t(unsigned)>& sourceFrame, float gain = 1.0f) {
        float worst = 0.0f;
        unsigned worstAt = 0;
        for (unsigned n = 0; n < count; ++n)
            for (unsigned c = 0; c < 2; ++c) {
                const float diff = std::fabs(out[(first + n) * 2 + c] - gain * Ref(sourceFrame(n), c));
                if (diff > worst) {
                    worst = diff;
                    worstAt = n;
                }
            }
        EXPECT_LE(worst, TOLERANCE) << "at output frame " << first + worstAt << " got " << out[(first + worstAt) * 2]
                                    << " want " << gain * Ref(sourceFrame(worstAt), 0) << " frames " << m_frames;
    }

    std::vector<uint8_t> m_encoded;
    std::vector<float> m_reference;
    unsigned m_frames = 0;
};

TEST_F(AuMixTest, EverySourceModePlaysTheDecodedSamples) {
    MakeSource();
    // The 0 in the middle is the mode with neither flag set. The same expectation has to hold for
    // all three, so the way a source is decoded must not shift or shorten what is heard.
    for (uint32_t flags : {uint32_t{SOURCE_FLAG_UNCOMPRESSED}, uint32_t{0}, uint32_t{SOURCE_FLAG_STREAMING}}) {
        SCOPED_TRACE(flags);
        AuSource* source = VorbisSource(m_encoded, flags);
        AuChannel* channel = PlayPaused(source);
        m_device->Play(channel);
        // Renders 960 frames, or 20 ms, past the data. They must be silent, and they give the
        // device time to notice the end, so that the channel reads as gone afterwards without a
        // Stop.
        const std::vector<float> out = Render(m_frames + 960);
        ExpectFrames(out, 0, m_frames + 960, [](unsigned n) { return static_cast<int64_t>(n); });
        EXPECT_EQ(m_device->GetStatus(channel), CHANNEL_STATUS_GONE);
        Release(source);
    }
}

TEST_F(AuMixTest, VolumeAndMonoEqualPowerPan) {
    const std::vector<uint8_t> mono = AuTest::EncodeVorbis(AuTest::Sine(RATE / 4, 1, 300.0, RATE), 1, RATE);
    unsigned channels = 0;
    const std::vector<float> ref = AuTest::DecodeStbVorbis(mono, &channels);
    AuSource* source = VorbisSource(mono, SOURCE_FLAG_UNCOMPRESSED);
    struct Case {
        float volume;
        float pan;
        float left;
        float right;
    };
    // Equal power keeps the sum of the squared side gains at the squared volume. In the centre
    // each side gets 0.7071, since 0.7071 squared twice is 1; at full left the signal goes to one
    // side only, so volume 0.5 gives 0.5 and 0.
    const Case cases[] = {{1.0f, 0.0f, 0.70710678f, 0.70710678f}, {0.5f, -1.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        AuChannel* channel = PlayPaused(source);
        m_device->SetVolume(channel, c.volume);
        m_device->SetPan(channel, c.pan);
        m_device->Play(channel);
        const std::vector<float> out = Render(4800);
        float worst = 0.0f;
        for (unsigned n = 0; n < 4800; ++n) {
            // A mono reference has one sample per frame, so both output sides are checked against
            // the same ref[n], each with its own gain.
            worst = std::fmax(worst, std::fabs(out[2 * n] - c.left * ref[n]));
            worst = std::fmax(worst, std::fabs(out[2 * n + 1] - c.right * ref[n]));
        }
        EXPECT_LE(worst, TOLERANCE) << c.volume << " " << c.pan;
        m_device->Stop(channel);
        Render(480);
    }
    Release(source);
}

TEST_F(AuMixTest, LoopModesPointsAndCounts) {
    MakeSource(2000);
    AuSource* source = VorbisSource(m_encoded, SOURCE_FLAG_UNCOMPRESSED);
    // Loop points are inclusive frame indices, so the last one that can be reached is one below
    // the frame count.
    const int64_t last = m_frames - 1;
    {
        SCOPED_TRACE("normal loop between points given in reverse order, past the end");
        AuChannel* channel = PlayPaused(source);
        m_device->SetLoopMode(channel, 1);
        // The swapped points become 100 and 90000, and the end is then cut to the last frame. The
        // start lies inside the data and is kept, unlike the case further down where both points
        // lie past it.
        m_device->SetLoopPoints(channel, 90000, 100);  // end clamped to the last frame
        m_device->Play(channel);
        const std::vector<float> out = Render(6000);
        const int64_t length = last - 100 + 1;
        // The first pass plays from frame 0, not from the loop start. With 2000 decoded frames the
        // loop is 1900 long: output frame 1999 is the last of the data, and frame 2000 gives 100 +
        // 1900 % 1900, which is 100.
        ExpectFrames(out, 0, 6000, [&](unsigned n) {
            return n <= last ? static_cast<int64_t>(n) : 100 + (static_cast<int64_t>(n) - 100) % length;
        });
        m_device->Stop(channel);
    }
    {
        SCOPED_TRACE("bidirectional");
        AuChannel* channel = PlayPaused(source);
        m_device->SetLoopMode(channel, 2);
        m_device->SetLoopPoints(channel, 200, 400);
        m_device->Play(channel);
        const std::vector<float> out = Render(1500);
        ExpectFrames(out, 0, 1500, [](unsigned n) -> int64_t {
            if (n <= 400)
                return n;
            // The voice turns at each end without playing the end frame twice. Output frame 400
            // plays source 400, 401 plays 399, 600 plays 200, 601 plays 201, and 800 is back at
            // 400.
            const int64_t k = (static_cast<int64_t>(n) - 400) % 400;  // 400 frames per round trip
            return k <= 200 ? 400 - k : 200 + (k - 200);
        });
        m_device->Stop(channel);
    }
    {
        SCOPED_TRACE("one extra pass, then to the end");
        AuChannel* channel = PlayPaused(source);
        m_device->SetLoopMode(channel, 1);
        // The count is of repeats, not of passes: 1 plays frames 0 to 999 twice and then runs on
        // through the rest of the data.
        m_device->SetLoopCount(channel, 1);
        m_device->SetLoopPoints(channel, 0, 999);
        m_device->Play(channel);
        const std::vector<float> out = Render(m_frames + 1000 + 480);
        // Output frame 1000 jumps back to source 0, and frame 2000 plays source 1000, so from the
        // jump on the source lags by 1000. The voice therefore lasts m_frames + 1000 frames, and
        // the last 480 rendered are silence.
        ExpectFrames(out, 0, m_frames + 1000 + 480,
                     [](unsigned n) -> int64_t { return n < 1000 ? n : static_cast<int64_t>(n) - 1000; });
        EXPECT_EQ(m_device->GetStatus(channel), CHANNEL_STATUS_GONE);
    }
    {
        SCOPED_TRACE("points wholly past the data loop the whole data");
        AuChannel* channel = PlayPaused(source);
        m_device->SetLoopMode(channel, 1);
        m_device->SetLoopPoints(channel, 50000, 60000);
        m_device->Play(channel);
        // Two full lengths and ten frames cover the wrap twice, so an error of one frame in the
        // loop length would show.
        const std::vector<float> out = Render(m_frames * 2 + 10);
        ExpectFrames(out, 0, m_frames * 2 + 10, [&](unsigned n) { return static_cast<int64_t>(n % m_frames); });
        m_device->Stop(channel);
    }
    Release(source);
}

TEST_F(AuMixTest, SetCurrentTimeWrapsLoopsAndRefusesPastAOneShot) {
    MakeSource(RATE);
    AuSource* source = VorbisSource(m_encoded, SOURCE_FLAG_UNCOMPRESSED);
    struct Case {
        int loop;
        float seconds;
        bool ok;
        uint32_t ms;
    };
    const uint32_t lengthMs = static_cast<uint32_t>(uint64_t{m_frames} * 1000 / RATE);
    // Looping voices wrap: 2.5 s in a one-second loop lands at 500 ms. An exact multiple is the
    // special case, as 2.0 s reads back as the end, 1000 ms, and not as 0. One-shots refuse a time
    // past their end, and times that are not finite are refused in either mode.
    const Case cases[] = {{1, 2.5f, true, 500}, {1, 2.0f, true, lengthMs == 1000 ? 1000u : 2000u % lengthMs},
                          {0, 1.5f, false, 0},  {0, 0.25f, true, 250},
                          {0, NAN, false, 0},   {1, INFINITY, false, 0}};
    for (const Case& c : cases) {
        AuChannel* channel = PlayPaused(source);
        m_device->SetLoopMode(channel, c.loop);
        EXPECT_EQ(m_device->SetCurrentTime(channel, c.seconds), c.ok) << c.seconds;
        if (c.ok) {
            // Passing false asks for milliseconds. Tests that pass true compare the result with
            // source frames.
            EXPECT_EQ(m_device->GetPosition(channel, false), c.ms) << c.seconds;
        }
        m_device->Stop(channel);
    }
    // Playback starts at the new place.
    AuChannel* channel = PlayPaused(source);
    ASSERT_TRUE(m_device->SetCurrentTime(channel, 0.25f));
    m_device->Play(channel);
    const std::vector<float> out = Render(2400);
    // 0.25 s at 48000 frames a second is source frame 12000, which has to be the very first frame
    // heard.
    ExpectFrames(out, 0, 2400, [](unsigned n) { return static_cast<int64_t>(n) + 12000; });
    Release(source);
}

TEST_F(AuMixTest, StartAndEndDelays) {
    MakeSource(4800);
    AuSource* source = VorbisSource(m_encoded, SOURCE_FLAG_UNCOMPRESSED);
    AuChannel* channel = PlayPaused(source);
    m_device->SetStartOffset(channel, NAN);      // ignored
    m_device->SetStartOffset(channel, -1.0f);    // ignored
    m_device->SetStartOffset(channel, 0.0125f);  // 600 frames from now
    m_device->SetDelayEnd(channel, 0.05f);       // 2400 silent frames after the data
    m_device->Play(channel);
    // The data ends 600 + m_frames into the render and the remaining 1200 frames fall inside the
    // 2400-frame end delay. They are silent, yet the channel must still count as playing.
    const std::vector<float> out = Render(600 + m_frames + 1200);
    ExpectFrames(out, 0, 600 + m_frames + 1200, [](unsigned n) { return static_cast<int64_t>(n) - 600; });
    EXPECT_EQ(m_device->GetStatus(channel), CHANNEL_STATUS_PLAYING);
    // Brings the silence after the data to 1200 + 1440 = 2640 frames, past the 2400 of the end
    // delay, so only now may the channel be gone.
    Render(1440);
    EXPECT_EQ(m_device->GetStatus(channel), CHANNEL_STATUS_GONE);
    Release(source);
}

TEST_F(AuMixTest, PitchTwoSkipsEveryOtherFrame) {
    MakeSource(RATE / 2);
    AuSource* source = VorbisSource(m_encoded, SOURCE_FLAG_UNCOMPRESSED);
    AuChannel* channel = PlayPaused(source);
    m_device->SetPitch(channel, 2.0f);
    m_device->Play(channel);
    const std::vector<float> out = Render(4800);
    // At pitch 2 each output frame falls exactly on a source frame, so the plain reference samples
    // can be used with no interpolation between them. The render consumes 9600 of about 24000
    // source frames and stays clear of the end.
    ExpectFrames(out, 0, 4800, [](unsigned n) { return 2 * static_cast<int64_t>(n); });
    m_device->Stop(channel);
    Release(source);
}

// A producer of a 16-bit stereo ramp.
class RampProducer final : public IAuPcmProducer {
public:
    // Turns the byte count into frames, at two bytes a sample, and continues from m_next, so
    // successive calls join into one unbroken ramp whatever block sizes the caller picks. The
    // largest value is 1999 * 8 = 15992, which fits 16 bits, and the negated second channel makes
    // swapped sides visible.
    void Fill(int channels, void* buffer, unsigned bytes) override {
        int16_t* out = static_cast<int16_t*>(buffer);
        for (unsigned i = 0; i < bytes / 2 / static_cast<unsigned>(channels); ++i, ++m_next)
            for (int c = 0; c < channels; ++c)
                out[i * channels + c] = static_cast<int16_t>(static_cast<int>(m_next % 2000) * (c ? -8 : 8));
    }

private:
    // Frames handed out so far, over the life of the producer. A producer shared by two voices
    // would give each only part of the ramp.
    uint32_t m_next = 0;
};

TEST_F(AuMixTest, ProducerStreamsReachTheOutputExactly) {
    RampProducer producer;
    AuSource* source = nullptr;
    ASSERT_TRUE(m_device->CreateSource(u"producer", &producer, 0, SOURCE_FLAG_DSP_STREAM, 0, &source));
    AuChannel* channel = PlayPaused(source);
    m_device->Play(channel);
    const std::vector<float> out = Render(9600);
    for (unsigned n = 0; n < 9600; ++n) {
        // Compared for equality: a 16-bit value divided by 32768 is exact in a float, so a lost,
        // repeated or rescaled sample fails at once. Frame 1999 is 15992 / 32768, and frame 2000
        // starts again at 0.
        ASSERT_EQ(out[2 * n], static_cast<float>(static_cast<int>(n % 2000) * 8) / 32768.0f) << n;
        ASSERT_EQ(out[2 * n + 1], static_cast<float>(static_cast<int>(n % 2000) * -8) / 32768.0f) << n;
    }
    m_device->Stop(channel);
    Render(480);
    Release(source);
}

// The stream thread does not poll: with no safety-net wait, a ring that was
// read stays as it is until the thread is woken, and is refilled then.
TEST_F(AuMixTest, TheStreamThreadRefillsWhenWokenAndOnlyThen) {
    RampProducer producer;
    // Built by hand and not through the device, so no mixer voice reads the ring and the test
    // alone decides when frames leave it.
    AuSource source;
    source.flags = SOURCE_FLAG_DSP_STREAM;
    source.producer = &producer;
    source.channels = 2;
    AuStream* stream = AuStreamCreate(&source);
    ASSERT_NE(stream, nullptr);
    CAuMixStreamer streamer;
    ASSERT_TRUE(streamer.Start(SYNC_WAIT_INFINITE));
    // Counts the ring as full once fewer than 1024 frames are free, so a remainder that is left
    // unfilled does not keep the test waiting.
    auto waitFull = [&] { return TestWaitUntil([&] { return stream->ring.FreeFrames() < 1024; }); };
    streamer.Add(stream);  // a new stream wakes the thread
    EXPECT_TRUE(waitFull());
    const unsigned half = AU_MIX_STREAM_FRAMES / 2 + 7;
    std::vector<float> taken(AU_MIX_STREAM_FRAMES * 2);
    EXPECT_EQ(stream->ring.Read(taken.data(), half), half);
    const unsigned readable = stream->ring.ReadableFrames();
    // Gives a thread that polls 30 ms in which to betray itself. The readable count may only
    // change after the Wake below.
    ThreadSleep(30);
    EXPECT_EQ(stream->ring.ReadableFrames(), readable);
    streamer.Wake();
    EXPECT_TRUE(waitFull());
    // The ramp goes on where the first fill stopped.
    EXPECT_EQ(stream->ring.Read(taken.data(), 1), 1u);
    // The reads took frames 0 to half - 1, so the next one must carry ramp value half. A refill
    // that overwrote unread frames or restarted the producer would give another value.
    EXPECT_EQ(taken[0], static_cast<float>(static_cast<int>(half % 2000) * 8) / 32768.0f);
    // The order matters: the stream leaves the streamer and the thread stops before the stream is
    // destroyed, so the thread cannot touch freed memory.
    streamer.Remove(stream);
    streamer.Stop();
    AuStreamDestroy(stream);
}

TEST_F(AuMixTest, GroupTreesMultiplyTheirVolumes) {
    MakeSource(9600);
    AuSource* source = VorbisSource(m_encoded, SOURCE_FLAG_UNCOMPRESSED);
    AuChannelGroup* parent = nullptr;
    AuChannelGroup* child = nullptr;
    ASSERT_TRUE(m_device->CreateSubMix(u"parent", &parent));
    ASSERT_TRUE(m_device->CreateSubMix(u"child", &child));
    m_device->AddSubmix(parent, child);
    // The refusal shows in the output below: the child has to stay under the parent, and the
    // parent has to keep its way to the output, for the voice to be heard at the product of both
    // levels.
    m_device->AddSubmix(child, parent);  // a loop is refused
    m_device->SetVolume(parent, 0.5f);
    m_device->SetVolume(child, 0.25f);
    Render(480);  // the volume ramps settle
    AuChannel* channel = PlayPaused(source, child);
    // The channel has not been played yet, so a paused channel already counts as a member of its
    // group.
    EXPECT_EQ(m_device->GetNumChannels(child), 1);
    m_device->Play(channel);
    const std::vector<float> out = Render(4800);
    // The expected gain is 0.5 * 0.25 = 0.125. A voice that skipped the parent would come out at
    // 0.25, and one that skipped the child at 0.5.
    ExpectFrames(
        out, 0, 4800, [](unsigned n) { return static_cast<int64_t>(n); }, 0.125f);
    m_device->Stop(channel);
    m_device->Release(child);
    m_device->Release(parent);
    Render(480);
    Release(source);
}

// However many sub-mixes one parent has, each is heard: seventy under one
// parent, each at a level of its own, play a constant voice in turn, and the
// output is that voice at its sub-mix's level. Seventy moves the parent's
// inputs (and the master's, which every new sub-mix joins first) to a
// larger block twice; releasing a few and playing the rest again reads the
// list after removals from it.
TEST_F(AuMixTest, EverySubmixUnderOneParentIsHeard) {
    AuTest::LevelProducer producer(8192);  // 0.25
    AuSource* source = nullptr;
    ASSERT_TRUE(m_device->CreateSource(u"constant", &producer, 0, SOURCE_FLAG_DSP_STREAM, 0, &source));
    AuChannelGroup* parent = nullptr;
    ASSERT_TRUE(m_device->CreateSubMix(u"parent", &parent));
    m_device->SetVolume(parent, 0.5f);
    constexpr unsigned COUNT = 70;
    std::vector<AuChannelGroup*> groups(COUNT);
    for (unsigned i = 0; i < COUNT; ++i) {
        ASSERT_TRUE(m_device->CreateSubMix(u"child", &groups[i]));
        m_device->AddSubmix(parent, groups[i]);
        // Every sub-mix gets a different level, from 1/128 to 70/128, so a voice routed through
        // the wrong one is told apart by its loudness. The divisor is a power of two, which keeps
        // the levels exact in a float.
        m_device->SetVolume(groups[i], static_cast<float>(i + 1) / 128.0f);
    }
    Render(480);  // the volume ramps settle
    auto expectHeard = [&](unsigned i) {
        AuChannel* channel = PlayPaused(source, groups[i]);
        m_device->Play(channel);
        const std::vector<float> out = Render(960);
        // Product of the constant signal, the parent and the sub-mix. Sub-mix 0 gives 0.125 / 128,
        // about 0.00098, and sub-mix 69 gives 0.125 * 70 / 128, about 0.068.
        const float want = 0.25f * 0.5f * static_cast<float>(i + 1) / 128.0f;
        for (size_t n = 0; n < out.size(); ++n)
            ASSERT_FLOAT_EQ(out[n], want) << "sub-mix " << i << " sample " << n;
        m_device->Stop(channel);
        Render(480);
    };
    for (unsigned i = 0; i < COUNT; ++i)
        expectHeard(i);
    // Takes out the first entry and entries next to multiples of 32. The second round then plays
    // neighbours of the removed ones and the very last, which would fall silent if a removal
    // dropped or misplaced another entry.
    for (unsigned i : {0u, 31u, 32u, 64u})
        m_device->Release(groups[i]);
    Render(480);
    for (unsigned i : {1u, 33u, 63u, 65u, 69u})
        expectHeard(i);
    for (unsigned i = 0; i < COUNT; ++i)
        if (i != 0 && i != 31 && i != 32 && i != 64)
            m_device->Release(groups[i]);
    m_device->Release(parent);
    Render(480);
    Release(source);
}

TEST_F(AuMixTest, AudibleLimitsReleasedGroupsAndStealing) {
    MakeSource(RATE);
    AuSource* source = VorbisSource(m_encoded, SOURCE_FLAG_UNCOMPRESSED);
    AuSoundGroup* category = nullptr;
    ASSERT_TRUE(m_device->CreateCategory(u"limited", &category));
    m_device->SetCategory(source, category);
    m_device->SetMaxAudible(category, 1);
    // A paused channel already takes up the category's single place, so the next creation is
    // refused although nothing sounds yet.
    AuChannel* first = PlayPaused(source);
    AuChannel* channel = nullptr;
    int error = 0;
    EXPECT_FALSE(m_device->CreateChannel(u"second", source, nullptr, &channel, &error));
    EXPECT_EQ(error, CHANNEL_ERROR_MAX_AUDIBLE);
    m_device->SetMaxAudibleBehavior(category, 2);  // steal the lowest
    AuChannel* second = PlayPaused(source);
    // The stolen channel is gone as soon as the new one has been created, with no render in
    // between.
    EXPECT_EQ(m_device->GetStatus(first), CHANNEL_STATUS_GONE);
    m_device->Stop(second);
    // The source still had this category, but the limit of one ends with it: further down the same
    // source fills 64 channels.
    m_device->Release(category);

    AuChannelGroup* group = nullptr;
    ASSERT_TRUE(m_device->CreateSubMix(u"gone", &group));
    m_device->Release(group);
    // The pointer to the released group is passed on purpose. Creation has to refuse it with an
    // error of its own kind, not fall back to another group.
    EXPECT_FALSE(m_device->CreateChannel(u"late", source, group, &channel, &error));
    EXPECT_EQ(error, CHANNEL_ERROR_OTHER);
    Render(480);

    // 64 software channels: the 65th steals the oldest of the least important.
    std::vector<AuChannel*> channels;
    for (int i = 0; i < 64; ++i)
        channels.push_back(PlayPaused(source));
    // channels[0] is the oldest, so age alone would make it the victim. Its priority shields it
    // and the choice falls on channels[1], the next oldest, whose 9 must not be taken for
    // something even more important than 4.
    m_device->SetPriority(channels[0], 4);  // most important: never stolen
    m_device->SetPriority(channels[1], 9);  // above 4 counts as 2
    AuChannel* extra = PlayPaused(source);
    EXPECT_EQ(m_device->GetStatus(channels[0]), CHANNEL_STATUS_PLAYING);
    EXPECT_EQ(m_device->GetStatus(channels[1]), CHANNEL_STATUS_GONE);
    EXPECT_EQ(m_device->GetStatus(extra), CHANNEL_STATUS_PLAYING);
    // None of these channels was ever played: paused ones report the playing status and are
    // counted too. The number stays at 64 because the extra channel replaced one.
    EXPECT_EQ(m_device->GetNumPlayingChannels(), 64);
    // The list still holds the stolen channels[1], so this also stops a channel that is already
    // gone, which has to be harmless, as is the null below.
    for (AuChannel* c : channels)
        m_device->Stop(c);
    m_device->Stop(extra);
    m_device->Stop(nullptr);
    // Null is reported as an error, while a channel that once existed and ended reads as gone.
    // Callers can tell the two apart.
    EXPECT_EQ(m_device->GetStatus(static_cast<AuChannel*>(nullptr)), CHANNEL_STATUS_ERROR);
    Render(480);
    Release(source);
}

TEST_F(AuMixTest, DevicesFactsWithoutASoundCard) {
    int rate = 0, channels = 0;
    m_device->GetOutputFormat(&rate, &channels);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(channels, 2);
    EXPECT_TRUE(m_device->IsOutputTypeNoSound());
    EXPECT_EQ(m_device->GetDriverCount(), 0);
    EXPECT_EQ(m_device->GetSpeakerMode(), SPEAKER_MODE_STEREO);
    // The mixer's scale runs the other way: 0 is the most important. 9 is out of range, is treated
    // as 2 and becomes 128.
    EXPECT_EQ(AuPriorityToMix(9), 128);
    EXPECT_EQ(AuPriorityToMix(4), 0);
    AuDspUnit* reverb = nullptr;
    EXPECT_TRUE(m_device->GetDspEffects(&reverb));
    EXPECT_NE(reverb, nullptr);
    AuDspUnit* output = nullptr;
    EXPECT_TRUE(m_device->GetOutput(m_device->GetDspCTU(), 0, &output));
    EXPECT_EQ(output, m_device->GetDspHead());
}

TEST_F(AuMixTest, DamagedBytesFailTheSourceNotTheProgram) {
    std::vector<uint8_t> junk(5000, 0x5A);
    AuSource* source = nullptr;
    // The sources read from the copy stored in the fixture, which outlives this test body, and not
    // from the local vector.
    m_bytes.push_back(junk);
    for (uint8_t format : {SOURCE_FORMAT_VORBIS, SOURCE_FORMAT_MP3}) {
        // Creation succeeds even for junk. The damage only shows in the status after waiting, so a
        // caller who checks just this result would miss it. The failed source must still be
        // released.
        ASSERT_TRUE(
            m_device->CreateSource(u"junk", m_bytes.back().data(), 5000, SOURCE_FLAG_UNCOMPRESSED, format, &source));
        EXPECT_EQ(m_device->WaitForSource(source), SOURCE_STATUS_ERROR);
        AuChannel* channel = nullptr;
        int error = 0;
        EXPECT_FALSE(m_device->CreateChannel(u"junk", source, nullptr, &channel, &error));
        Release(source);
    }
}

}  // namespace

namespace {

TEST_F(AuMixTest, DiskSourcesAndPlaylists) {
    MakeSource(4800);
    CTestTempFolder folder;
    {
        // The inner scope closes the file, so all bytes are on disk before the source opens it.
        std::ofstream out(folder.Path() + "/tone.ogg", std::ios::binary);
        out.write(reinterpret_cast<const char*>(m_encoded.data()), static_cast<std::streamsize>(m_encoded.size()));
    }
    AuSource* source = nullptr;
    ASSERT_TRUE(m_device->CreateSource(folder.Wide("tone.ogg").c_str(), 0, &source));
    ASSERT_EQ(m_device->WaitForSource(source), SOURCE_STATUS_READY);
    AuChannel* channel = PlayPaused(source);
    m_device->Play(channel);
    const std::vector<float> out = Render(4800);
    ExpectFrames(out, 0, 4800, [](unsigned n) { return static_cast<int64_t>(n); });
    Render(480);
    Release(source);
    // A missing file behaves like damaged bytes: the source is created, turns to the error status,
    // and has to be released.
    ASSERT_TRUE(m_device->CreateSource(folder.Wide("absent.ogg").c_str(), 0, &source));
    EXPECT_EQ(m_device->WaitForSource(source), SOURCE_STATUS_ERROR);
    Release(source);

    // The unnamed stream is flushed and closed at the end of this statement, before the playlist
    // is read. The entries are bare file names, so GetFile has to combine them with the list's
    // folder for the result to exist on disk.
    std::ofstream(folder.Path() + "/list.pls") << "[playlist]\nFile1=tone.ogg\nFile2=tone.ogg\nFile3=tone.ogg\n";
    AuPlaylist* playlist = nullptr;
    ASSERT_TRUE(m_device->CreatePlaylist(folder.Wide("list.pls").c_str(), &playlist));
    EXPECT_EQ(m_device->GetFileCount(playlist), 3);
    char16_t file[260];
    // Indices start at 0, so 2 is File3. Index 3 is the first past the end and yields an empty
    // string.
    m_device->GetFile(playlist, 2, file, 260);
    EXPECT_TRUE(AuPlatformIsRegularFile(file));  // the folder's own path syntax, '\\' separated
    EXPECT_EQ(std::u16string(file).substr(StrLen(file) - 8), u"tone.ogg");
    m_device->GetFile(playlist, 3, file, 260);
    EXPECT_EQ(file[0], 0);
    m_device->Release(playlist);
}

}  // namespace

namespace {

TEST_F(AuMixTest, PositionalVoicesPanSpreadAndShiftPitch) {
    const std::vector<uint8_t> mono = AuTest::EncodeVorbis(AuTest::Sine(RATE * 2, 1, 300.0, RATE), 1, RATE);
    AuSource* source = VorbisSource(mono, SOURCE_FLAG_UNCOMPRESSED | SOURCE_FLAG_POSITIONAL);
    // The listener stands still at the origin, looks along +z and has +y up. The cases below then
    // put +x on the right.
    m_device->SetListenerData({0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    struct Case {
        AuVector position;
        float spread;
        float left;  // gain of each side relative to the signal
        float right;
    };
    // Without spread a source at the side is heard on that side only. Full spread moves the same
    // source to equal gains, as if it were straight ahead.
    const Case cases[] = {{{10, 0, 0}, 0.0f, 0.0f, 1.0f},
                          {{-10, 0, 0}, 0.0f, 1.0f, 0.0f},
                          {{0, 0, 10}, 0.0f, 0.70710678f, 0.70710678f},
                          {{10, 0, 0}, 1.0f, 0.70710678f, 0.70710678f}};
    for (const Case& c : cases) {
        AuChannel* channel = PlayPaused(source);
        m_device->SetChannelPosition(channel, c.position);
        m_device->SetSpread3D(channel, c.spread);
        m_device->Play(channel);
        const std::vector<float> out = Render(4800);
        double l = 0, r = 0;
        for (unsigned n = 0; n < 4800; ++n) {
            l += out[2 * n] * out[2 * n];
            r += out[2 * n + 1] * out[2 * n + 1];
        }
        const double total = l + r;
        // Each side is measured as the root of its share of the total energy. Loss over distance
        // scales both sides alike and cancels out, so only the panning is tested.
        EXPECT_NEAR(std::sqrt(l / total), c.left, 1e-3) << c.position.x << " spread " << c.spread;
        EXPECT_NEAR(std::sqrt(r / total), c.right, 1e-3) << c.position.x << " spread " << c.spread;
        m_device->Stop(channel);
    }
    // Approaching at a tenth of the speed of sound raises the pitch by 340/306.
    AuChannel* channel = PlayPaused(source);
    m_device->SetChannelPosition(channel, {1000, 0, 0});
    // The source sits at x = 1000 and moves towards the listener at 34 units a second, which gives
    // 340 / (340 - 34), about 1.11. After 9600 output frames the voice should be near source frame
    // 10667, with 8 frames of slack.
    m_device->SetVelocity(channel, {-34, 0, 0});
    m_device->Play(channel);
    Render(9600);
    EXPECT_NEAR(m_device->GetPosition(channel, true), 9600.0 * 340.0 / 306.0, 8.0);
    m_device->Stop(channel);
    Render(480);
    Release(source);
}

// A spread change below the setter's threshold (0.18 degrees) keeps the
// voice's gains; one above it moves them.
TEST_F(AuMixTest, SpreadChangesBelowTheThresholdKeepTheGains) {
    const std::vector<uint8_t> mono = AuTest::EncodeVorbis(AuTest::Sine(RATE * 2, 1, 300.0, RATE), 1, RATE);
    AuSource* source = VorbisSource(mono, SOURCE_FLAG_UNCOMPRESSED | SOURCE_FLAG_POSITIONAL);
    m_device->SetListenerData({0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    AuChannel* channel = PlayPaused(source);
    m_device->SetLoopMode(channel, 1);
    m_device->SetLoopCount(channel, -1);
    m_device->SetChannelPosition(channel, {10, 0, 0});
    m_device->Play(channel);
    // The left side's share of the energy over whole periods of the tone.
    auto LeftShare = [this] {
        // A 300 Hz tone has 160 frames a period at this rate, so 4800 frames are exactly 30
        // periods, and the share does not depend on the phase at which the measurement starts.
        const std::vector<float> out = Render(4800);
        double l = 0, r = 0;
        for (unsigned n = 0; n < 4800; ++n) {
            l += out[2 * n] * out[2 * n];
            r += out[2 * n + 1] * out[2 * n + 1];
        }
        return std::sqrt(l / (l + r));
    };
    Render(480);
    const double none = LeftShare();
    // Half spread must land clearly between hard right and centre. Otherwise the small steps below
    // could be hidden by a gain that is already at its limit.
    m_device->SetSpread3D(channel, 0.5f);  // 90 degrees
    Render(480);
    const double half = LeftShare();
    EXPECT_GT(half, none + 0.1);
    EXPECT_LT(half, 0.70710678 - 0.1);  // short of the full spread's centre
    struct Case {
        float spread;
        bool moves;
    } cases[] = {{0.5005f, false}, {0.5f, false}, {0.502f, true}};
    double last = half;
    for (const Case& c : cases) {
        m_device->SetSpread3D(channel, c.spread);
        Render(480);
        const double share = LeftShare();
        if (c.moves)
            EXPECT_GT(std::fabs(share - last), 1e-5) << c.spread;
        else
            EXPECT_NEAR(share, last, 1e-6) << c.spread;
        last = share;
    }
    m_device->Stop(channel);
    Render(480);
    Release(source);
}

}  // namespace

namespace {

TEST_F(AuMixTest, AZeroLengthLoopStartsAtItsBeginningInsteadOfSpinning) {
    const std::vector<uint8_t> empty = AuTest::EncodeVorbis({}, 2, RATE);
    AuSource* source = VorbisSource(empty, SOURCE_FLAG_UNCOMPRESSED);
    AuChannel* channel = PlayPaused(source);
    m_device->SetLoopMode(channel, 1);
    m_device->SetLoopPoints(channel, 0, 0);
    // Looping voices wrap a time past the end, but here there is no length to wrap by, and taking
    // off a length of zero would never finish. The call succeeds and leaves the voice at frame 0.
    EXPECT_TRUE(m_device->SetCurrentTime(channel, 5.0f));
    EXPECT_EQ(m_device->GetPosition(channel, true), 0u);
    m_device->Play(channel);
    const std::vector<float> out = Render(960);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
    // Even in loop mode a voice without data ends by itself, so it does not hold its channel for
    // ever.
    EXPECT_EQ(m_device->GetStatus(channel), CHANNEL_STATUS_GONE);
    Release(source);
}

}  // namespace

namespace {

// A frame's batched levels render exactly as the same levels set one by one,
// and a frame that names one level leaves the others as they were.
TEST_F(AuMixTest, ABatchedFrameRendersLikeTheSingleSetters) {
    const std::vector<uint8_t> mono = AuTest::EncodeVorbis(AuTest::Sine(RATE, 1, 300.0, RATE), 1, RATE);
    AuSource* source = VorbisSource(mono, SOURCE_FLAG_UNCOMPRESSED | SOURCE_FLAG_POSITIONAL);
    m_device->SetListenerData({0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    AuChannelFrame frame;
    // Only fields named in this mask are applied. A level that is set in the frame but missing
    // here would be left out of the batched pass and make the two outputs differ.
    frame.fields = AU_CHANNEL_FRAME_VOLUME | AU_CHANNEL_FRAME_PITCH | AU_CHANNEL_FRAME_PAN |
                   AU_CHANNEL_FRAME_PAN3D | AU_CHANNEL_FRAME_SPREAD | AU_CHANNEL_FRAME_REVERB |
                   AU_CHANNEL_FRAME_POSITION;
    frame.volume = 0.5f;
    frame.pitch = 1.5f;
    frame.pan = -0.25f;
    frame.pan3D = 0.7f;
    frame.spread = 0.3f;
    frame.reverbDirect = -300.0f;
    frame.reverbRoom = -600.0f;
    frame.position = {5, 0, 5};
    std::vector<float> outputs[2];
    // Pass 0 uses the single setters and pass 1 the frame. Each starts a new channel at the
    // beginning of the source, so the two outputs can be compared sample by sample.
    for (int batched = 0; batched < 2; ++batched) {
        AuChannel* channel = PlayPaused(source);
        if (batched) {
            m_device->SetChannelFrame(channel, frame);
        } else {
            m_device->SetVolume(channel, frame.volume);
            m_device->SetPitch(channel, frame.pitch);
            m_device->SetPan(channel, frame.pan);
            m_device->SetPan3D(channel, frame.pan3D);
            m_device->SetSpread3D(channel, frame.spread);
            m_device->SetChannelReverb(channel, frame.reverbDirect, frame.reverbRoom);
            m_device->SetChannelPosition(channel, frame.position);
        }
        m_device->Play(channel);
        outputs[batched] = Render(2400);
        if (batched) {
            // The other fields keep whatever the type starts with. If they were applied despite
            // the mask, pitch, pan or position would jump and the second half of the output would
            // differ from pass 0.
            AuChannelFrame quieter;
            quieter.fields = AU_CHANNEL_FRAME_VOLUME;
            quieter.volume = 0.25f;
            m_device->SetChannelFrame(channel, quieter);
        } else {
            m_device->SetVolume(channel, 0.25f);
        }
        const std::vector<float> rest = Render(2400);
        outputs[batched].insert(outputs[batched].end(), rest.begin(), rest.end());
        m_device->Stop(channel);
        Render(480);
    }
    ASSERT_EQ(outputs[0].size(), outputs[1].size());
    float loudest = 0.0f;
    for (size_t i = 0; i < outputs[0].size(); ++i) {
        // No tolerance: both ways must lead to identical gains and positions, not just similar
        // ones.
        ASSERT_EQ(outputs[0][i], outputs[1][i]) << "at sample " << i;
        loudest = std::fmax(loudest, std::fabs(outputs[0][i]));
    }
    // Guards against an empty success, since two silent outputs would also be equal.
    EXPECT_GT(loudest, 0.05f);
    Release(source);
}

}  // namespace

// Slots come back whether the renderer ends a voice itself or the channel is
// stopped: rounds of channels, more in all than the device has slots, each
// round filling the software channels again, the oldest ending first.
TEST_F(AuMixTest, EndedAndStoppedChannelsGiveTheirSlotsBack) {
    MakeSource(960);  // 20 ms
    AuSource* source = VorbisSource(m_encoded, SOURCE_FLAG_UNCOMPRESSED);
    ASSERT_EQ(m_device->WaitForSource(source), SOURCE_STATUS_READY);
    unsigned created = 0;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        std::vector<AuChannel*> channels;
        for (int i = 0; i < 64; ++i) {
            AuChannel* channel = nullptr;
            int error = 0;
            ASSERT_TRUE(m_device->CreateChannel(u"short", source, nullptr, &channel, &error));
            channels.push_back(channel);
            ++created;
        }
        // All 64 are still paused here, and none of this round's channels may have been refused
        // for want of a slot.
        EXPECT_EQ(m_device->GetNumPlayingChannels(), 64);
        // Odd rounds stop every other channel before it plays; the rest end
        // by themselves.
        for (size_t i = 0; i < channels.size(); ++i) {
            // In odd rounds this stops the 32 channels with odd indices, so both ways of ending a
            // channel are mixed within one round. Stopped ones leave the count at once, before the
            // next render.
            if (round % 2 && i % 2)
                m_device->Stop(channels[i]);
            else
                m_device->Play(channels[i]);
        }
        EXPECT_EQ(m_device->GetNumPlayingChannels(), round % 2 ? 32 : 64);
        // 1920 frames are 40 ms, twice the length of the sound, so every played channel reaches
        // its end without a Stop.
        Render(480 * 4);
        EXPECT_EQ(m_device->GetNumPlayingChannels(), 0);
        EXPECT_EQ(m_device->GetStatus(channels[0]), CHANNEL_STATUS_GONE);
    }
    // 24 rounds of 64 make 1536 channels. This must stay above the number of slots, or the rounds
    // would pass without a single slot being used twice; if the slots grow beyond it, the rounds
    // have to grow too.
    EXPECT_GT(created, AU_MIX_VOICES);
    Render(480);
    Release(source);
}
