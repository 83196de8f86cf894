// Background opening, decoding ahead and PCM production.

#include "Engine/Audio/Mix/AuMixStream.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/PlatformFile.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"

namespace {

// Also the free space that FillStream waits for, so a ring counts as full once fewer than 1024
// frames are free.
constexpr unsigned DECODE_CHUNK = 1024;  // frames per decoder call
// A whole decode may not exceed ten minutes of 8-channel 48 kHz audio.
constexpr uint64_t MAX_DECODED_FLOATS = 48000ull * 600 * 8;

// Anything that does not start with "OggS", data shorter than four bytes included, is taken as
// MP3; whether it really decodes shows when a decoder is opened on it.
uint8_t FormatOfBytes(const uint8_t* data, uint32_t length) {
    if (length >= 4 && std::memcmp(data, "OggS", 4) == 0)
        return SOURCE_FORMAT_VORBIS;
    return SOURCE_FORMAT_MP3;
}

bool ReadDiskFile(AuSource* source) {
    CPlatformFile* file = nullptr;
    unsigned error = 0;
    if (!FileOpen(source->path.Str(), FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING, &file, &error) || !file)
        return false;
    TArray<uint8_t> bytes;
    const bool read = file->ReadAll(&bytes);
    file->Release();
    if (!read || bytes.Count() == 0)
        return false;
    // The array goes away on return, so the source gets its own copy, and ownsData records that
    // this memory belongs to the source.
    uint8_t* copy = static_cast<uint8_t*>(MEM_ALLOC(bytes.Count(), MemCategoryGetAudioFMOD()));
    std::memcpy(copy, bytes.Data(), bytes.Count());
    source->data = copy;
    source->length = bytes.Count();
    source->ownsData = true;
    source->format = FormatOfBytes(copy, source->length);
    return true;
}

// Decodes the whole data into the source's PCM.
bool DecodeWhole(AuSource* source) {
    // Unlike the streamed paths, which pass the source's SOURCE_FLAG_ACCURATE_TIME here, a whole
    // decode always passes true.
    IAuDecoder* decoder = AuDecoderOpen(source->data, source->length, source->format, true);
    if (!decoder)
        return false;
    const unsigned channels = decoder->Channels();
    TArray<float> pcm;
    pcm.SetChunk(ARRAY_CHUNK_DOUBLE);
    float chunk[DECODE_CHUNK * AU_MAX_SOURCE_CHANNELS];
    bool ok = true;
    for (;;) {
        const unsigned got = decoder->Read(chunk, DECODE_CHUNK);
        if (!got)
            break;
        // The sum is made in 64 bits so that it cannot wrap before the comparison. The limit is
        // 230,400,000 floats, which for stereo at 48 kHz is 40 minutes.
        if (!DATA_CHECK_OK(pcm.Count() + static_cast<uint64_t>(got) * channels <= MAX_DECODED_FLOATS,
                           "audio data: decodes past %u floats", static_cast<unsigned>(MAX_DECODED_FLOATS))) {
            ok = false;
            break;
        }
        const unsigned at = pcm.Count();
        pcm.SetCount(at + got * channels);
        std::memcpy(pcm.Data() + at, chunk, sizeof(float) * got * channels);
    }
    // Read returns 0 both at the end of the data and on an error; only Failed tells them apart,
    // and it has to be asked before the decoder is closed.
    ok = ok && !decoder->Failed();
    source->channels = channels;
    source->rate = decoder->SampleRate();
    AuDecoderClose(decoder);
    if (!ok)
        return false;
    source->frameCount = pcm.Count() / channels;
    // Data that decodes to no frames still succeeds, with frameCount 0 and room for one float, so
    // the allocation size is never zero.
    source->pcm =
        static_cast<float*>(MEM_ALLOC(sizeof(float) * (pcm.Count() ? pcm.Count() : 1), MemCategoryGetAudioFMOD()));
    if (pcm.Count())
        std::memcpy(source->pcm, pcm.Data(), sizeof(float) * pcm.Count());
    source->memoryBytes.fetch_add(static_cast<uint32_t>(sizeof(float) * pcm.Count()), std::memory_order_relaxed);
    return true;
}

// A streamed source learns its layout and length from a first decoder.
bool ProbeStream(AuSource* source) {
    IAuDecoder* decoder =
        AuDecoderOpen(source->data, source->length, source->format, (source->flags & SOURCE_FLAG_ACCURATE_TIME) != 0);
    if (!decoder)
        return false;
    source->channels = decoder->Channels();
    source->rate = decoder->SampleRate();
    const uint64_t total = decoder->TotalFrames();
    // frameCount has 32 bits, so a longer total is clamped instead of wrapping to a small number;
    // at 48 kHz the clamp is reached after almost 25 hours.
    source->frameCount = total > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
    AuDecoderClose(decoder);
    return true;
}

}  // namespace

void CAuMixStreamer::LoadSource(AuSource* source) {
    bool ok = true;
    if (source->fromDisk)
        ok = ReadDiskFile(source);
    if (ok)
        ok = source->streamed ? ProbeStream(source) : DecodeWhole(source);
    // Stored last and with release order: a thread that reads the status with acquire and finds it
    // ready also sees the layout, length and PCM written before it.
    source->status.store(ok ? SOURCE_STATUS_READY : SOURCE_STATUS_ERROR, std::memory_order_release);
}

// Each stream opens a decoder of its own, since voices of one source play at different positions.
// A producer source has none: decoder stays null, and FillStream chooses its path by that.
AuStream* AuStreamCreate(AuSource* source) {
    AuStream* stream = MemNew<AuStream>(MemCategoryGetAudioFMOD());
    stream->source = source;
    if (source->flags & SOURCE_FLAG_DSP_STREAM) {
        stream->producer = source->producer;
        stream->channels = source->channels;
    } else {
        stream->decoder = AuDecoderOpen(source->data, source->length, source->format,
                                        (source->flags & SOURCE_FLAG_ACCURATE_TIME) != 0);
        if (!stream->decoder) {
            MemDelete(stream);
            return nullptr;
        }
        stream->channels = stream->decoder->Channels();
    }
    stream->storage = static_cast<float*>(
        MEM_ALLOC(sizeof(float) * AU_MIX_STREAM_FRAMES * stream->channels, MemCategoryGetAudioFMOD()));
    stream->ring.Attach(stream->storage, AU_MIX_STREAM_FRAMES, stream->channels);
    return stream;
}

// A stream given to a running streamer must go through Remove first, because the thread would
// otherwise still reach it through its list. The source and its producer are left alone.
void AuStreamDestroy(AuStream* stream) {
    if (!stream)
        return;
    AuDecoderClose(stream->decoder);
    MEM_FREE(stream->storage);
    MemDelete(stream);
}

void CAuMixStreamer::FillStream(AuStream* s) {
    const uint32_t requested = s->seekRequested.load(std::memory_order_acquire);
    if (requested != s->seekDone.load(std::memory_order_relaxed)) {
        const uint64_t frame = s->seekFrame.load(std::memory_order_acquire);
        if (s->decoder && !s->decoder->Seek(frame))
            s->decoder->Seek(0);
        s->decodePosition = frame;
        s->loopsDone = 0;
        s->ended = false;
        // The end mark is cleared before the flush is published. In the other order the render
        // path could skip the old frames, find the ring empty with the mark still set, and take
        // the voice as finished.
        s->ring.SetEnd(false);
        // Flushed frames keep occupying the ring until the consumer sees the new generation and
        // skips them, so a full ring may take no new frames in this pass.
        s->ring.Flush(requested);
        s->seekDone.store(requested, std::memory_order_release);
    }
    if (s->ended || s->failed)
        return;
    const unsigned channels = s->channels;
    float chunk[DECODE_CHUNK * AU_MAX_SOURCE_CHANNELS];
    const unsigned lead = s->producer ? s->producer->MaxLeadFrames() : 0;
    // A producer with a lead limit is filled in whole chunks until at least lead frames are
    // buffered. With a lead of 2400 and an empty ring nobody reads, it is called at 0, 1024 and
    // 2048 frames and stops at 3072. A lead of 0 means only the ring's size limits it.
    while (s->ring.FreeFrames() >= DECODE_CHUNK && (!lead || AU_MIX_STREAM_FRAMES - s->ring.FreeFrames() < lead)) {
        if (s->producer) {
            int16_t pcm[DECODE_CHUNK * AU_MAX_SOURCE_CHANNELS];
            s->producer->Fill(static_cast<int>(channels), pcm, DECODE_CHUNK * channels * sizeof(int16_t));
            for (unsigned i = 0; i < DECODE_CHUNK * channels; ++i)
                chunk[i] = static_cast<float>(pcm[i]) / 32768.0f;
            s->ring.Write(chunk, DECODE_CHUNK);
            continue;
        }
        const int mode = s->loopMode.load(std::memory_order_acquire);
        const int count = s->loopCount.load(std::memory_order_acquire);
        // A negative count loops without end. A count of 2 jumps back twice, so the looped part is
        // heard three times.
        const bool looping = mode != 0 && (count < 0 || s->loopsDone < count);
        const uint64_t loopEnd = s->loopEnd.load(std::memory_order_acquire);
        unsigned want = DECODE_CHUNK;
        // loopEnd is the last frame played, hence the + 1: at position 4000 with loopEnd 4409, 410
        // frames are read. The first comparison keeps the unsigned subtraction from wrapping.
        if (looping && loopEnd >= s->decodePosition && loopEnd + 1 - s->decodePosition < want)
            want = static_cast<unsigned>(loopEnd + 1 - s->decodePosition);
        const unsigned got = want ? s->decoder->Read(chunk, want) : 0;
        // Checked before got is used, since a failed read would otherwise pass for the end of the
        // data and start a loop. Frames already in the ring can still be played.
        if (s->decoder->Failed()) {
            s->failed = true;
            s->ring.SetEnd(true);
            return;
        }
        s->ring.Write(chunk, got);
        s->decodePosition += got;
        const bool atLoopEnd = looping && s->decodePosition > loopEnd;
        if (got == 0 || atLoopEnd) {
            if (!looping) {
                s->ended = true;
                s->ring.SetEnd(true);
                return;
            }
            // Loop points past the data loop the whole data.
            const uint64_t start = got == 0 && !atLoopEnd ? 0 : s->loopStart.load(std::memory_order_acquire);
            // If nothing could be read at the very frame the loop would return to, as with empty
            // data, jumping back would spin here forever, so the stream ends instead.
            if (!s->decoder->Seek(start) || (got == 0 && s->decodePosition == start)) {
                s->ended = true;
                s->ring.SetEnd(true);
                return;
            }
            s->decodePosition = start;
            ++s->loopsDone;
        }
    }
}

unsigned CAuMixStreamer::ThreadProc(IThread* thread, void* argument) {
    static_cast<CAuMixStreamer*>(argument)->Run(thread);
    return 0;
}

void CAuMixStreamer::Run(IThread* thread) {
    int64_t previous = TimeGetPerfCounter();
    for (;;) {
        // A pass fills every stream as far as its ring allows, so there is
        // nothing to do until a render, a seek, a load or a new stream wakes
        // the thread.
        const unsigned woke = thread->Sleep(m_idleWaitMs);
        if (woke == THREAD_SLEEP_STOP)
            break;
        const int64_t started = TimeGetPerfCounter();
        for (;;) {
            AuSource* load = nullptr;
            {
                // The lock covers only the taking of the entry; the load runs outside it, so a
                // long decode does not hold up QueueLoad, Add or Remove.
                CCriticalSectionScope scope(m_lock);
                if (m_loads.Count())
                    load = m_loads.Pop();
            }
            if (!load)
                break;
            LoadSource(load);
        }
        {
            CCriticalSectionScope scope(m_lock);
            for (AuStream* s = m_streams.Head(); s; s = m_streams.Next(s))
                FillStream(s);
        }
        // The pass's share of the time since the one before.
        const int64_t busy = TimeGetPerfCounter() - started;
        const int64_t span = TimeGetPerfCounter() - previous;
        // The span runs from the start of one pass to the end of the next and so contains the busy
        // time. Passes starting at 0 and 90 ms, the second ending at 100 ms, give 10 / 100, or 10
        // percent.
        previous = started;
        m_cpuPercent.store(span > 0 ? static_cast<float>(static_cast<double>(busy) / static_cast<double>(span) * 100.0)
                                    : 0.0f,
                           std::memory_order_relaxed);
    }
}

// Does not take m_lock, so the render thread never waits here for a pass that is filling streams.
void CAuMixStreamer::Wake() {
    if (m_thread)
        m_thread->Wake();
}

bool CAuMixStreamer::Start(uint32_t idleWaitMs) {
    // Set before the thread exists, because Run reads it without the lock.
    m_idleWaitMs = idleWaitMs;
    return ThreadCreate(ThreadProc, this, u"Audio Stream", &m_thread);
}

void CAuMixStreamer::Stop() {
    if (!m_thread)
        return;
    m_thread->StopAndWait();
    m_thread->Release();
    m_thread = nullptr;
    CCriticalSectionScope scope(m_lock);
    // Loads still queued are finished on the calling thread, so their sources reach ready or error
    // and nobody waits on a status that never changes.
    while (m_loads.Count())
        LoadSource(m_loads.Pop());
    m_streams.UnlinkAll();
}

void CAuMixStreamer::QueueLoad(AuSource* source) {
    if (!m_thread) {
        LoadSource(source);
        return;
    }
    {
        CCriticalSectionScope scope(m_lock);
        m_loads.Add(source);
    }
    m_thread->Wake();
}

// Without a thread the stream is filled once and not listed; keeping it filled then takes further
// FillStream calls.
void CAuMixStreamer::Add(AuStream* stream) {
    if (!m_thread) {
        FillStream(stream);
        return;
    }
    {
        CCriticalSectionScope scope(m_lock);
        m_streams.InsertTail(stream);
    }
    m_thread->Wake();
}

void CAuMixStreamer::Remove(AuStream* stream) {
    // Passes fill streams under this lock, so once it is held no pass is inside the stream, and
    // after the unlink no later one finds it.
    CCriticalSectionScope scope(m_lock);
    stream->link.Unlink();
}
