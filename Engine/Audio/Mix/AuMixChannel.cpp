// The mixer device's channels: creation with limits and stealing, and every
// per-channel setting. A setting reaches the render path as one command.

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/Audio/AuTrace.h"
#include "Engine/Audio/Mix/AuMixDevice.h"

namespace {

// Width of the handle's low field, which holds the slot number plus one; the slot's generation
// sits in the 16 bits above it.
constexpr uint32_t SLOT_BITS = 16;

// Packs a slot and its generation into a value that only looks like a pointer and must never be
// dereferenced. Slot 4 with generation 3 becomes 0x00030005. Adding one to the slot keeps slot 0
// with generation 0 from becoming a null handle.
AuChannel* EncodeHandle(unsigned slot, uint16_t generation) {
    const uintptr_t value = (static_cast<uintptr_t>(generation) << SLOT_BITS) | (slot + 1);
    return reinterpret_cast<AuChannel*>(value);
}

// Checks the form of the handle only: a slot number in range and nothing set above the generation.
// Whether the channel still exists is decided in Lookup.
bool DecodeHandle(AuChannel* channel, unsigned* slot, uint16_t* generation) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(channel);
    const uintptr_t index = value & ((1u << SLOT_BITS) - 1);
    if (index == 0 || index > AU_MIX_VOICES || (value >> (SLOT_BITS + 16)) != 0)
        return false;
    *slot = static_cast<unsigned>(index - 1);
    *generation = static_cast<uint16_t>(value >> SLOT_BITS);
    return true;
}

// 2000 millibels are a factor of ten: 0 gives 1, -2000 gives 0.1. At -10000 and below the result
// is exactly 0 instead of a tiny remainder.
float MillibelToLinear(float mb) { return mb <= -10000.0f ? 0.0f : std::pow(10.0f, mb / 2000.0f); }

}  // namespace

// The scale is reversed: a larger result means less important, so input 0 becomes 255 and is
// stolen first. Out-of-range input gets 128, the same as the middle priority.
int AuPriorityToMix(int priority) {
    static constexpr int TABLE[AU_PRIORITIES] = {255, 196, 128, 64, 0};
    return priority >= 0 && priority < static_cast<int>(AU_PRIORITIES) ? TABLE[priority] : 128;
}

const char* AudioQualityName(int quality) {
    static constexpr const char* NAMES[AUDIO_QUALITIES] = {"AUDIO_QUALITY_LOWEST", "AUDIO_QUALITY_LOW",
                                                           "AUDIO_QUALITY_NORMAL", "AUDIO_QUALITY_HIGH",
                                                           "AUDIO_QUALITY_HIGHEST"};
    return quality >= 0 && quality < AUDIO_QUALITIES ? NAMES[quality] : "AUDIO_QUALITY_UNKNOWN";
}

// Keeps the playing and retiring counts in step with the slot states. Assigning a state directly
// would break the channel limit and the early exit in ReapEnded.
void CAuMixDevice::SetSlotState(Slot& slot, SlotState state) {
    m_playingSlots -= slot.state == SLOT_PLAYING ? 1 : 0;
    m_retiringSlots -= slot.state == SLOT_RETIRING ? 1 : 0;
    slot.state = state;
    m_playingSlots += state == SLOT_PLAYING ? 1 : 0;
    m_retiringSlots += state == SLOT_RETIRING ? 1 : 0;
    if (state == SLOT_FREE) {
        const unsigned index = static_cast<unsigned>(&slot - m_slots);
        // No slot below m_freeFrom is free, so freeing a lower one must pull the mark back or
        // TakeFreeSlot would miss it.
        m_freeFrom = index < m_freeFrom ? index : m_freeFrom;
    }
}

// Overwrites the slots without SetSlotState, so the counts and the free mark are reset by hand.
// Taking over the current ended count keeps earlier voice ends from triggering a walk.
void CAuMixDevice::ClearSlots() {
    for (Slot& slot : m_slots)
        slot = Slot();
    m_playingSlots = 0;
    m_retiringSlots = 0;
    m_endedSeen = m_voiceTable ? m_voiceTable->ended.load(std::memory_order_acquire) : 0;
    m_freeFrom = 0;
}

// Moves slots along from playing to retiring to free. A slot is freed once the renderer has
// consumed the last command sent to its voice, so a late command cannot hit the channel that uses
// the slot next.
void CAuMixDevice::ReapEnded() {
    // Nothing to do unless a slot waits for its last command or the renderer
    // ended a voice since the last look. The count is read before the slots,
    // so a voice that ends during the walk is looked for again next time.
    const uint32_t ended = m_voiceTable ? m_voiceTable->ended.load(std::memory_order_acquire) : m_endedSeen;
    if (ended == m_endedSeen && m_retiringSlots == 0)
        return;
    m_endedSeen = ended;
    // Read once before the walk. A slot that starts retiring during this walk is freed by a later
    // call at the earliest.
    const uint64_t consumed = m_retiringSlots ? m_commands->Consumed() : 0;
    for (unsigned i = 0; i < AU_MIX_VOICES; ++i) {
        Slot& slot = m_slots[i];
        if (slot.state == SLOT_RETIRING && consumed >= slot.lastCommand) {
            SetSlotState(slot, SLOT_FREE);
            continue;
        }
        if (slot.state != SLOT_PLAYING)
            continue;
        // The renderer's end mark counts only if it carries this slot's generation; a mark left by
        // an earlier user of the voice does not match.
        if (m_voices[i].endedGeneration.load(std::memory_order_acquire) != slot.generation)
            continue;
        // The render path let go of the voice itself; its stream may still be
        // filled by the stream thread until removed.
        if (slot.stream)
            m_garbage.Add({m_commands->Written(), nullptr, slot.stream, nullptr, nullptr, nullptr});
        if (slot.source)
            --slot.source->channelsUsing;
        slot.stream = nullptr;
        slot.source = nullptr;
        // No stop command is needed here, so lastCommand keeps naming the last command that was
        // sent to the voice.
        SetSlotState(slot, SLOT_RETIRING);
    }
}

// Ends a playing channel from the control side. The slot only becomes retiring; its handle is dead
// at once, but the voice cannot be reused until ReapEnded sees the commands consumed.
void CAuMixDevice::Retire(unsigned index) {
    Slot& slot = m_slots[index];
    AuMixCommand c;
    c.type = AU_CMD_VOICE_STOP;
    c.p = &m_voices[index];
    Push(c);
    if (slot.head != m_faders[index]) {
        // The channel's own effect chain lets go of the fader.
        for (AuDspUnit* unit = slot.head; unit;) {
            // Walks down from the top effect to the unit that sits directly on the fader and cuts
            // that link. With fader, A, B in order from the bottom, it starts at B, steps to A and
            // disconnects A from the fader.
            AuDspUnit* below = nullptr;
            for (AuDspUnit* input : unit->inputs)
                below = input;
            if (below == m_faders[index]) {
                Disconnect(below, unit);
                break;
            }
            unit = below;
        }
        slot.head = m_faders[index];
    }
    // Queued after the stop was pushed, so the command count stored with the stream already
    // includes the stop.
    if (slot.stream)
        m_garbage.Add({m_commands->Written(), nullptr, slot.stream, nullptr, nullptr, nullptr});
    if (slot.source)
        --slot.source->channelsUsing;
    slot.stream = nullptr;
    slot.source = nullptr;
    SetSlotState(slot, SLOT_RETIRING);
    // Taken at the end so that it covers all commands pushed above, not just the stop.
    slot.lastCommand = m_commands->Written();
}

// Turns a handle into its slot, or null if the channel was stopped, stolen or has ended. The
// setters go through here, which makes a call on an old handle a no-op. The returned pointer is
// good for the current call, since the slot is reused later.
CAuMixDevice::Slot* CAuMixDevice::Lookup(AuChannel* channel, unsigned* slotIndex) {
    unsigned index;
    uint16_t generation;
    if (!channel || !m_initialized || !DecodeHandle(channel, &index, &generation))
        return nullptr;
    Slot& slot = m_slots[index];
    if (slot.state != SLOT_PLAYING || slot.generation != generation)
        return nullptr;
    // The renderer may have ended the voice before any reaping. The channel then counts as gone
    // right away, and ReapEnded does the bookkeeping.
    if (m_voices[index].endedGeneration.load(std::memory_order_acquire) == slot.generation) {
        ReapEnded();
        return nullptr;
    }
    if (slotIndex)
        *slotIndex = index;
    return &slot;
}

// Sends one changed setting to the renderer; the field decides whether b, the floats or both carry
// the value. At most 12 floats are copied.
void CAuMixDevice::PushVoice(unsigned index, uint32_t field, uint32_t b, const float* f, unsigned count) {
    AuMixCommand c;
    c.type = AU_CMD_VOICE_SET;
    c.p = &m_voices[index];
    c.a = field;
    c.b = b;
    for (unsigned i = 0; i < count && i < 12; ++i)
        c.f[i] = f[i];
    Push(c);
    // Holds the slot back from reuse until the renderer has consumed this command. Code that
    // pushes a voice command itself must update lastCommand too.
    m_slots[index].lastCommand = m_commands->Written();
}

// Returns a free slot without claiming it, or AU_MIX_VOICES after 5000 failed attempts. It can
// block, since retiring slots become free only as the renderer works through its commands.
unsigned CAuMixDevice::TakeFreeSlot() {
    for (int attempt = 0; attempt < 5000; ++attempt) {
        ReapEnded();
        for (unsigned i = m_freeFrom; i < AU_MIX_VOICES; ++i)
            if (m_slots[i].state == SLOT_FREE) {
                m_freeFrom = i;  // the caller may still leave it free
                return i;
            }
        m_freeFrom = AU_MIX_VOICES;
        // With a manual output the commands are drained here, on the calling thread, because
        // sleeping would not move them forward.
        if (m_output->IsManual())
            m_renderer->DrainCommands();
        else
            ThreadSleep(1);
    }
    return AU_MIX_VOICES;
}

// Stops the least important channel that is not more important than the new
// one (the oldest among equals), within a sound group or over all channels.
bool CAuMixDevice::Steal(int newPriority, AuSoundGroup* within) {
    int victim = -1;
    for (unsigned i = 0; i < AU_MIX_VOICES; ++i) {
        const Slot& slot = m_slots[i];
        // Larger numbers are less important. For a new priority of 128, a channel at 64 is spared,
        // and of two others at 128 and 196 the one at 196 goes.
        if (slot.state != SLOT_PLAYING || (within && slot.soundGroup != within) || slot.priority < newPriority)
            continue;
        if (victim < 0 || slot.priority > m_slots[victim].priority ||
            (slot.priority == m_slots[victim].priority && slot.order < m_slots[victim].order))
            victim = static_cast<int>(i);
    }
    if (victim < 0)
        return false;
    // The victim leaves the playing count now, but its slot is not free yet; the caller still has
    // to wait in TakeFreeSlot.
    Retire(static_cast<unsigned>(victim));
    return true;
}

int CAuMixDevice::GetNumPlayingChannels() {
    if (!m_initialized)
        return 0;
    // Reaping first keeps voices that ended by themselves from counting against the channel limit.
    ReapEnded();
    return static_cast<int>(m_playingSlots);
}

// Checks the sound group's limit, then the device's limit, then finds a slot and fills slot and
// voice. The new channel is paused until Play, which leaves time to set its position, volume and
// effects before it is heard.
bool CAuMixDevice::CreateChannel(const char16_t* name, AuSource* source, AuChannelGroup* group, AuChannel** outChannel,
                                 int* outError) {
    ASSERT(outChannel && outError);
    *outChannel = nullptr;
    if (!source || !m_initialized)
        return false;
    AuTraceText("Creating channel %s", name ? name : u"");
    if (GetStatus(source) != SOURCE_STATUS_READY || (group && group->released)) {
        *outError = CHANNEL_ERROR_OTHER;
        return false;
    }
    // A priority can be set only through a handle, so a new channel competes at the middle value.
    constexpr int NEW_PRIORITY = 128;
    bool muted = false;
    AuSoundGroup* soundGroup = source->soundGroup;
    // A negative maxAudible means no limit. At the limit, behavior 1 creates the channel muted,
    // behavior 2 stops another channel of the group, and other values refuse the new one.
    if (soundGroup && soundGroup->maxAudible >= 0 && GetNumPlaying(soundGroup) >= soundGroup->maxAudible) {
        if (soundGroup->behavior == 1) {
            muted = true;
        } else if (soundGroup->behavior != 2 || !Steal(NEW_PRIORITY, soundGroup)) {
            *outError = CHANNEL_ERROR_MAX_AUDIBLE;
            return false;
        }
    }
    // Comes after the group check because a steal there has already lowered the playing count, so
    // one new channel need not cost two old ones.
    if (GetNumPlayingChannels() >= m_softwareChannels && !Steal(NEW_PRIORITY, nullptr)) {
        *outError = CHANNEL_ERROR_OTHER;
        return false;
    }
    const unsigned index = TakeFreeSlot();
    if (index >= AU_MIX_VOICES) {
        *outError = CHANNEL_ERROR_OTHER;
        return false;
    }
    // Made before the slot is claimed, so a failure here can return and leave the slot free.
    AuStream* stream = nullptr;
    if (source->streamed) {
        stream = AuStreamCreate(source);
        if (!stream) {
            *outError = CHANNEL_ERROR_OTHER;
            return false;
        }
    }
    Slot& slot = m_slots[index];
    // The next generation makes handles from the slot's earlier use fail in Lookup. It is saved
    // first because the reset on the next line wipes it, and it wraps from 65535 to 0.
    const uint16_t generation = static_cast<uint16_t>(slot.generation + 1);
    slot = Slot();
    slot.generation = generation;
    SetSlotState(slot, SLOT_PLAYING);
    slot.source = source;
    slot.stream = stream;
    slot.soundGroup = soundGroup;
    // The master group is stored as null in the slot, while the voice below gets the master
    // pointer itself.
    slot.group = group && group != m_master ? group : nullptr;
    slot.groupMuted = muted;
    slot.order = ++m_order;
    slot.head = m_faders[index];
    slot.params.frequency = static_cast<float>(source->rate);
    slot.params.positional = (source->flags & SOURCE_FLAG_POSITIONAL) != 0;
    // The loop end is inclusive, so 1000 frames give 999. An empty source gets 0 instead of
    // wrapping below zero.
    slot.params.loopEnd = source->frameCount ? source->frameCount - 1 : 0;
    slot.params.volume = (soundGroup ? soundGroup->volume : 1.0f);
    slot.params.muted = muted;
    ++source->channelsUsing;

    // The voice is free on the render side: its set-up is written here and
    // published by the start command.
    AuVoice& voice = m_voices[index];
    voice.source = source;
    voice.stream = stream;
    voice.group = slot.group ? slot.group : m_master;
    voice.fader = m_faders[index];
    voice.head = m_faders[index];
    voice.params = slot.params;
    voice.paused = true;
    voice.generation = slot.generation;
    // Set to the previous generation so that the new voice does not look ended already: generation
    // 7 stores 6, and 0 stores 65535.
    voice.endedGeneration.store(static_cast<uint16_t>(slot.generation - 1), std::memory_order_relaxed);
    voice.publishedPosition.store(0, std::memory_order_relaxed);
    if (stream) {
        // Written before the stream is handed to the streamer, which may begin to fill it at once.
        stream->loopEnd.store(slot.params.loopEnd, std::memory_order_relaxed);
        m_streamer.Add(stream);
    }
    AuMixCommand c;
    c.type = AU_CMD_VOICE_START;
    c.p = &voice;
    // Pushed after the whole voice is filled in, because the renderer may read it as soon as the
    // command arrives.
    Push(c);
    slot.lastCommand = m_commands->Written();
    *outChannel = EncodeHandle(index, slot.generation);
    *outError = CHANNEL_ERROR_NONE;
    return true;
}

int CAuMixDevice::GetStatus(AuChannel* channel) {
    if (!channel)
        return CHANNEL_STATUS_ERROR;
    // Stopped, stolen and naturally ended channels all report GONE; a paused channel still reports
    // PLAYING.
    return Lookup(channel) ? CHANNEL_STATUS_PLAYING : CHANNEL_STATUS_GONE;
}

bool CAuMixDevice::IsPaused(AuChannel* channel) {
    const Slot* slot = Lookup(channel);
    return slot && slot->paused;
}

void CAuMixDevice::SetPaused(AuChannel* channel, bool paused) {
    unsigned index;
    Slot* slot = Lookup(channel, &index);
    if (!slot)
        return;
    slot->paused = paused;
    AuMixCommand c;
    c.type = AU_CMD_VOICE_PAUSE;
    c.p = &m_voices[index];
    c.a = paused ? 1 : 0;
    Push(c);
    slot->lastCommand = m_commands->Written();
}

void CAuMixDevice::Play(AuChannel* channel) { SetPaused(channel, false); }

void CAuMixDevice::Stop(AuChannel* channel) {
    unsigned index;
    if (Lookup(channel, &index))
        Retire(index);
}

// Gives the position in source frames or, if inSamples is false, in milliseconds. A channel that
// is gone reports 0.
uint32_t CAuMixDevice::GetPosition(AuChannel* channel, bool inSamples) {
    unsigned index;
    const Slot* slot = Lookup(channel, &index);
    if (!slot || !slot->source)
        return 0;
    uint64_t frame = m_voices[index].publishedPosition.load(std::memory_order_acquire);
    if (slot->stream) {
        // A stream reports frames read since its last seek.
        frame += slot->seekBase;
        const AuVoiceParams& p = slot->params;
        const uint64_t loopLength = p.loopEnd >= p.loopStart ? p.loopEnd - p.loopStart + 1 : 0;
        // Folds a count that keeps growing back into the loop. With loop points 100 and 199, frame
        // 250 becomes 100 + 150 % 100 = 150.
        if (p.loopMode != 0 && loopLength && frame > p.loopEnd)
            frame = p.loopStart + (frame - p.loopStart) % loopLength;
    }
    if (inSamples)
        return static_cast<uint32_t>(frame);
    const uint32_t rate = slot->source->rate ? slot->source->rate : AU_MIX_RATE;
    // Multiplied in 64 bits before dividing, so long sounds do not overflow: 22050 frames at rate
    // 44100 give 500.
    return static_cast<uint32_t>(frame * 1000 / rate);
}

// Moves a paused channel to a time in the source. Returns false for a channel that is gone, for
// negative or non-finite times, and for times past the end of a sound that does not loop.
bool CAuMixDevice::SetCurrentTime(AuChannel* channel, float seconds) {
    unsigned index;
    Slot* slot = Lookup(channel, &index);
    if (!slot)
        return false;
    ASSERTMSG(slot->paused, "IsPaused(channel)");
    if (!std::isfinite(seconds) || seconds < 0.0f)
        return false;
    const AuSource* source = slot->source;
    const uint32_t rate = source->rate ? source->rate : AU_MIX_RATE;
    const uint32_t lengthMs = static_cast<uint32_t>(static_cast<uint64_t>(source->frameCount) * 1000 / rate);
    const double wanted = static_cast<double>(seconds) * 1000.0;
    // Times too large for 32 bits are held at the maximum, as converting them directly would be
    // undefined.
    uint32_t offset = wanted >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(wanted);
    // A time equal to the length is accepted in both branches. With a length of 1000 ms, a looping
    // source turns 2500 into 500, while 2000 becomes 1000 and not 0.
    if (slot->params.loopMode == 0) {
        if (lengthMs < offset)
            return false;
    } else if (offset > lengthMs) {
        // Wraps like repeated subtraction of the length, which a zero length
        // would never finish: such a source starts at its beginning.
        offset = lengthMs ? (offset - 1) % lengthMs + 1 : 0;
    }
    const uint64_t frame = static_cast<uint64_t>(offset) * rate / 1000;
    if (slot->stream) {
        // The target frame is stored before the request count rises, so a reader that sees the new
        // count also sees its frame.
        slot->stream->seekFrame.store(frame, std::memory_order_release);
        slot->stream->seekRequested.fetch_add(1, std::memory_order_acq_rel);
        slot->seekBase = frame;
        m_streamer.Wake();
    }
    // Published here as well, so GetPosition gives the new place before the renderer has handled
    // the seek. A stream publishes 0, because seekBase already holds the target.
    m_voices[index].publishedPosition.store(slot->stream ? 0 : static_cast<uint32_t>(frame), std::memory_order_release);
    AuMixCommand c;
    c.type = AU_CMD_VOICE_SEEK;
    c.p = &m_voices[index];
    c.a = static_cast<uint32_t>(slot->stream ? 0 : frame);
    c.b = static_cast<uint32_t>((slot->stream ? 0 : frame) >> 32);
    Push(c);
    slot->lastCommand = m_commands->Written();
    return true;
}

// Delays the start by this many seconds on the renderer's clock; it does not skip into the sound.
void CAuMixDevice::SetStartOffset(AuChannel* channel, float seconds) {
    unsigned index;
    Slot* slot = Lookup(channel, &index);
    // A negative or non-finite offset is ignored rather than turned into a
    // start far in the future.
    if (!slot || !(seconds >= 0.0f) || !std::isfinite(seconds))
        return;
    const double frames = static_cast<double>(AU_MIX_RATE) * seconds;
    // A value near the 64-bit limit cannot be converted, so it adds no delay.
    const uint64_t delay = m_renderer->Clock() + (frames >= 1.8e19 ? 0 : static_cast<uint64_t>(frames));
    slot->params.startClock = delay;
    float high;
    const uint32_t highBits = static_cast<uint32_t>(delay >> 32);
    // The command has one 32-bit integer for this field, so the clock's upper half travels as raw
    // bits in a float and must be copied back out, not converted. Clock 0x100000005 is sent as 5
    // with upper bits 1.
    std::memcpy(&high, &highBits, 4);
    PushVoice(index, AU_VOICE_START_CLOCK, static_cast<uint32_t>(delay), &high, 1);
}

void CAuMixDevice::SetDelayEnd(AuChannel* channel, float seconds) {
    unsigned index;
    Slot* slot = Lookup(channel, &index);
    if (!slot || !(seconds >= 0.0f) || !std::isfinite(seconds))
        return;
    const double frames = static_cast<double>(seconds) * AU_MIX_RATE;
    // Capped at 4000000000 frames so that the conversion fits 32 bits.
    slot->params.endDelayFrames = frames > 4.0e9 ? 4000000000u : static_cast<uint32_t>(frames);
    PushVoice(index, AU_VOICE_END_DELAY, slot->params.endDelayFrames);
}

void CAuMixDevice::SetLoopCount(AuChannel* channel, int count) {
    unsigned index;
    Slot* slot = Lookup(channel, &index);
    if (!slot)
        return;
    slot->params.loopCount = count;
    // A stream keeps its own loop settings, so the count must reach both the stream and the voice.
    // SetLoopMode and SetLoopPoints do the same.
    if (slot->stream)
        slot->stream->loopCount.store(count, std::memory_order_release);
    PushVoice(index, AU_VOICE_LOOP_COUNT, static_cast<uint32_t>(count));
}

void CAuMixDevice::SetLoopMode(AuChannel* channel, int mode) {
    unsigned index;
    Slot* slot = Lookup(channel, &index);
    if (!slot)
        return;
    // Values other than 1 and 2 turn looping off.
    int loop = mode == 1 ? 1 : (mode == 2 ? 2 : 0);
    // A source decoded while it plays cannot run backwards.
    if (loop == 2 && slot->stream)
        loop = 1;
    slot->params.loopMode = loop;
    if (slot->stream)
        slot->stream->loopMode.store(loop, std::memory_order_release);
    PushVoice(index, AU_VOICE_LOOP_MODE, static_cast<uint32_t>(loop));
}

// Accepts the two points in either order. For a source of 1000 frames, 1500 and 200 become 200 to
// 999, while 1200 and 1500 become 0 to 999. If the length is 0, the points are used as given.
void CAuMixDevice::SetLoopPoints(AuChannel* channel, uint32_t a, uint32_t b) {
    unsigned index;
    Slot* slot = Lookup(channel, &index);
    if (!slot)
        return;
    uint32_t start = a < b ? a : b;
    uint32_t end = a < b ? b : a;
    const uint32_t length = slot->source ? slot->source->frameCount : 0;
    if (length) {
        if (start >= length) {
            // Points wholly past the data loop the whole data.
            start = 0;
            end = length - 1;
        } else if (end >= length) {
            end = length - 1;
        }
    }
    slot->params.loopStart = start;
    slot->params.loopEnd = end;
    if (slot->stream) {
        slot->stream->loopStart.store(start, std::memory_order_release);
        slot->stream->loopEnd.store(end, std::memory_order_release);
    }
    float endBits;
    // Copied as bits, because a float cannot hold every frame number above 16777216 exactly.
    std::memcpy(&endBits, &end, 4);
    PushVoice(index, AU_VOICE_LOOP_POINTS, start, &endBits, 1);
}

// Multiplies the channel's own volume by its sound group's, so 0.5 in a group at 0.8 plays at 0.4.
// The mute flag from the group limit is sent separately and leaves the volume intact.
void CAuMixDevice::ApplyEffectiveVolume(unsigned index) {
    Slot& slot = m_slots[index];
    const float groupVolume = slot.soundGroup ? slot.soundGroup->volume : 1.0f;
    const float volume = slot.channelVolume * groupVolume;
    slot.params.volume = volume;
    PushVoice(index, AU_VOICE_VOLUME, 0, &volume, 1);
    slot.params.muted = slot.groupMuted;
    PushVoice(index, AU_VOICE_MUTED, slot.groupMuted ? 1 : 0);
}

void CAuMixDevice::SetVolume(AuChannel* channel, float volume) {
    unsigned index;
    Slot* slot = Lookup(channel, &index);
    // Compares with the last accepted value, which a skipped call does not change. Slow steps
    // below the threshold therefore add up until one of them is sent.
    if (!slot || std::fabs(slot->channelVolume - volume) <= 0.001f)
        return;
    slot->channelVolume = volume;
    ApplyEffectiveVolume(index);
}

void CAuMixDevice::SetVolume(AuChannel* channel, const float levels[8]) { SetSpeakerMix(channel, levels); }

void CAuMixDevice::SetSpeakerMix(AuChannel* channel, const float levels[8]) {
    unsigned index;
    Slot* slot = Lookup(channel, &index);
    if (!slot || !levels)
        return;
    // Stays on for the rest of the channel's life: no setter here clears it, and CreateChannel
    // resets it with the slot.
    slot->params.speakerMix = true;
    std::memcpy(slot->params.speakerLevels, levels, sizeof slot->params.speakerLevels);
    PushVoice(index, AU_VOICE_SPEAKER_MIX, 0, levels, 8);
}

void CAuMixDevice::SetPan(AuChannel* channel, float pan) {
    unsigned index;
    Slot* slot = Lookup(channel, &index);
    if (!slot || slot->params.pan == pan)
        return;
    slot->params.pan = pan;
    PushVoice(index, AU_VOICE_PAN, 0, &pan, 1);
}

void CAuMixDevice::SetPan3D(AuChannel* channel, float level) {
    unsigned index;
    Slot* slot = Lookup(channel, &index);
    if (!slot || std::fabs(slot->params.pan3D - level) <= 0.001f)
        return;
    slot->params.pan3D = level;
    PushVoice(index, AU_VOICE_PAN3D, 0, &level, 1);
}

void CAuMixDevice::SetSpread3D(AuChannel* channel, float spread) {
    unsigned index;
    Slot* slot = Lookup(channel, &index);
    const float degrees = spread * 180.0f;
    // The threshold of 0.18 degrees equals 0.001 of the 0 to 1 input, in line with volume and
    // pan3D.
    if (!slot || std::fabs(slot->params.spreadDegrees - degrees) <= 0.18f)
        return;
    slot->params.spreadDegrees = degrees;
    PushVoice(index, AU_VOICE_SPREAD, 0, &degrees, 1);
}

// Pitch is a factor on the source's own rate: 1.5 at rate 44100 gives a frequency of 66150. A
// source without a rate uses the mixer's.
void CAuMixDevice::SetPitch(AuChannel* channel, float pitch) {
    unsigned index;
    Slot* slot = Lookup(channel, &index);
    if (!slot)
        return;
    const float base = slot->source && slot->source->rate ? static_cast<float>(slot->source->rate) : AU_MIX_RATE;
    if (std::fabs(slot->params.frequency / base - pitch) < 0.0001f)
        return;
    const float frequency = base * pitch;
    slot->params.frequency = frequency;
    PushVoice(index, AU_VOICE_FREQUENCY, 0, &frequency, 1);
}

void CAuMixDevice::SetDoppler(AuChannel* channel, float level) {
    unsigned index;
    Slot* slot = Lookup(channel, &index);
    if (!slot)
        return;
    slot->params.doppler = level;
    PushVoice(index, AU_VOICE_DOPPLER, 0, &level, 1);
}

// Sent on each call without a change threshold, as is the velocity.
void CAuMixDevice::SetChannelPosition(AuChannel* channel, const AuVector& position) {
    unsigned index;
    Slot* slot = Lookup(channel, &index);
    if (!slot)
        return;
    slot->params.position = position;
    const float v[3] = {position.x, position.y, position.z};
    PushVoice(index, AU_VOICE_POSITION, 0, v, 3);
}

void CAuMixDevice::SetVelocity(AuChannel* channel, const AuVector& velocity) {
    unsigned index;
    Slot* slot = Lookup(channel, &index);
    if (!slot)
        return;
    slot->params.velocity = velocity;
    const float v[3] = {velocity.x, velocity.y, velocity.z};
    PushVoice(index, AU_VOICE_VELOCITY, 0, v, 3);
}

void CAuMixDevice::SetPositional(AuChannel* channel, bool positional) {
    unsigned index;
    Slot* slot = Lookup(channel, &index);
    if (!slot)
        return;
    slot->params.positional = positional;
    PushVoice(index, AU_VOICE_POSITIONAL, positional ? 1 : 0);
}

void CAuMixDevice::SetPositionMode(AuChannel* channel, int mode) {
    unsigned index;
    Slot* slot = Lookup(channel, &index);
    if (!slot)
        return;
    // Mode 1 makes the position relative to the listener's head; other modes turn that off.
    slot->params.headRelative = mode == 1;
    PushVoice(index, AU_VOICE_HEAD_RELATIVE, mode == 1 ? 1 : 0);
}

void CAuMixDevice::SetPriority(AuChannel* channel, int priority) {
    Slot* slot = Lookup(channel);
    // No command is sent, because the priority is used on this side, when Steal looks for a
    // victim.
    if (slot)
        slot->priority = AuPriorityToMix(priority);
}

void CAuMixDevice::SetChannelReverb(AuChannel* channel, float direct, float room) {
    unsigned index;
    Slot* slot = Lookup(channel, &index);
    if (!slot)
        return;
    // Levels arrive in millibels and lose their fraction, so -600.7 is stored as -600 before it is
    // converted to a linear factor.
    slot->reverbMillibels[0] = static_cast<int>(direct);
    slot->reverbMillibels[1] = static_cast<int>(room);
    const float levels[2] = {MillibelToLinear(static_cast<float>(slot->reverbMillibels[0])),
                             MillibelToLinear(static_cast<float>(slot->reverbMillibels[1]))};
    slot->params.reverbDirect = levels[0];
    slot->params.reverbRoom = levels[1];
    PushVoice(index, AU_VOICE_REVERB, 0, levels, 2);
}

// Applies several settings at once. Each block runs if the caller flagged its field, updates the
// slot's copy and marks what the renderer must read.
void CAuMixDevice::SetChannelFrame(AuChannel* channel, const AuChannelFrame& frame) {
    unsigned index;
    Slot* slot = Lookup(channel, &index);
    if (!slot || !frame.fields)
        return;
    // The same thresholds as the single setters; what passes goes to the
    // render path as one command.
    AuVoiceParams& p = slot->params;
    AuMixCommand c;
    c.type = AU_CMD_VOICE_FRAME;
    c.p = &m_voices[index];
    uint32_t sent = 0;
    if ((frame.fields & AU_CHANNEL_FRAME_VOLUME) && std::fabs(slot->channelVolume - frame.volume) > 0.001f) {
        slot->channelVolume = frame.volume;
        p.volume = frame.volume * (slot->soundGroup ? slot->soundGroup->volume : 1.0f);
        p.muted = slot->groupMuted;
        c.f[AU_FRAME_F_VOLUME] = p.volume;
        c.b = p.muted ? 1 : 0;
        // The mute flag travels with the volume, so the renderer needs the extra bit to know that
        // b is valid.
        sent |= AU_CHANNEL_FRAME_VOLUME | AU_VOICE_FRAME_MUTED;
    }
    if (frame.fields & AU_CHANNEL_FRAME_PITCH) {
        const float base = slot->source && slot->source->rate ? static_cast<float>(slot->source->rate) : AU_MIX_RATE;
        if (std::fabs(p.frequency / base - frame.pitch) >= 0.0001f) {
            p.frequency = base * frame.pitch;
            c.f[AU_FRAME_F_FREQUENCY] = p.frequency;
            sent |= AU_CHANNEL_FRAME_PITCH;
        }
    }
    if ((frame.fields & AU_CHANNEL_FRAME_PAN) && p.pan != frame.pan) {
        p.pan = frame.pan;
        c.f[AU_FRAME_F_PAN] = frame.pan;
        sent |= AU_CHANNEL_FRAME_PAN;
    }
    if ((frame.fields & AU_CHANNEL_FRAME_PAN3D) && std::fabs(p.pan3D - frame.pan3D) > 0.001f) {
        p.pan3D = frame.pan3D;
        c.f[AU_FRAME_F_PAN3D] = frame.pan3D;
        sent |= AU_CHANNEL_FRAME_PAN3D;
    }
    if (frame.fields & AU_CHANNEL_FRAME_SPREAD) {
        const float degrees = frame.spread * 180.0f;
        if (std::fabs(p.spreadDegrees - degrees) > 0.18f) {
            p.spreadDegrees = degrees;
            c.f[AU_FRAME_F_SPREAD] = degrees;
            sent |= AU_CHANNEL_FRAME_SPREAD;
        }
    }
    if (frame.fields & AU_CHANNEL_FRAME_REVERB) {
        const int direct = static_cast<int>(frame.reverbDirect);
        const int room = static_cast<int>(frame.reverbRoom);
        // The conversion uses a power function, so it runs only if the whole millibel value
        // changed. Both levels are sent either way.
        if (direct != slot->reverbMillibels[0])
            p.reverbDirect = MillibelToLinear(static_cast<float>(direct));
        if (room != slot->reverbMillibels[1])
            p.reverbRoom = MillibelToLinear(static_cast<float>(room));
        slot->reverbMillibels[0] = direct;
        slot->reverbMillibels[1] = room;
        c.f[AU_FRAME_F_DIRECT] = p.reverbDirect;
        c.f[AU_FRAME_F_ROOM] = p.reverbRoom;
        sent |= AU_CHANNEL_FRAME_REVERB;
    }
    if (frame.fields & AU_CHANNEL_FRAME_POSITION) {
        p.position = frame.position;
        c.f[AU_FRAME_F_POSITION] = frame.position.x;
        c.f[AU_FRAME_F_POSITION + 1] = frame.position.y;
        c.f[AU_FRAME_F_POSITION + 2] = frame.position.z;
        sent |= AU_CHANNEL_FRAME_POSITION;
    }
    // If no field passed its threshold, nothing is pushed and lastCommand stays as it was.
    if (!sent)
        return;
    c.a = sent;
    Push(c);
    slot->lastCommand = m_commands->Written();
}

// Puts the unit on top of the channel's effect chain, so the unit added last is the last to
// process the sound.
void CAuMixDevice::AddDSP(AuChannel* channel, AuDspUnit* unit) {
    unsigned index;
    Slot* slot = Lookup(channel, &index);
    if (!slot || !unit)
        return;
    // The old head must be connected as the unit's input before the voice is told to read from the
    // unit. Retire later follows these inputs back down to the fader.
    Connect(slot->head, unit);
    slot->head = unit;
    AuMixCommand c;
    c.type = AU_CMD_VOICE_HEAD;
    c.p = &m_voices[index];
    c.q = unit;
    Push(c);
    slot->lastCommand = m_commands->Written();
}
