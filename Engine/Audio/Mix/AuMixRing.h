#pragma once
// Single-producer single-consumer rings of the mixer: the command ring from
// the audio thread to the render path, and the sample rings from the stream
// thread to the render path. Neither side locks or allocates; the storage is
// allocated once by whoever builds the ring.

#include <atomic>
#include <cstdint>
#include <cstring>

// Fixed-capacity ring of trivially copyable records (capacity a power of two).
template <class T, unsigned CAPACITY>
class TAuSpscRing {
    static_assert((CAPACITY & (CAPACITY - 1)) == 0, "capacity must be a power of two");

public:
    bool Push(const T& value) {
        const uint64_t write = m_write.load(std::memory_order_relaxed);
        if (write - m_read.load(std::memory_order_acquire) >= CAPACITY)
            return false;
        m_items[write & (CAPACITY - 1)] = value;
        m_write.store(write + 1, std::memory_order_release);
        return true;
    }
    // The oldest record, which stays counted as unconsumed until Drop: the
    // consumer drops it once its work is done, so that what the producer
    // frees or reuses by the consumed count is no longer being touched.
    bool Peek(T* out) const {
        const uint64_t read = m_read.load(std::memory_order_relaxed);
        if (read == m_write.load(std::memory_order_acquire))
            return false;
        *out = m_items[read & (CAPACITY - 1)];
        return true;
    }
    void Drop() { m_read.store(m_read.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
    // Records pushed so far and records dropped so far: the mixer retires
    // memory and reuses voices by these counts.
    uint64_t Written() const { return m_write.load(std::memory_order_acquire); }
    uint64_t Consumed() const { return m_read.load(std::memory_order_acquire); }

private:
    // Padding keeps the two indices on separate cache lines.
    std::atomic<uint64_t> m_write{0};
    char m_padWrite[56];
    std::atomic<uint64_t> m_read{0};
    char m_padRead[56];
    T m_items[CAPACITY];
};

// Interleaved float frames from the stream thread to the render path. A seek
// flushes what was decoded before it: the producer records its write index
// with a new flush generation, and the consumer skips to that index when it
// sees the generation change, so neither side waits for the other.
class CAuSampleRing {
public:
    // frames × channels floats of storage, owned by the caller.
    void Attach(float* storage, unsigned frames, unsigned channels) {
        m_data = storage;
        m_frames = frames;
        m_channels = channels;
    }
    unsigned Channels() const { return m_channels; }

    // Producer side.
    unsigned FreeFrames() const {
        return m_frames -
               static_cast<unsigned>(m_write.load(std::memory_order_relaxed) - m_read.load(std::memory_order_acquire));
    }
    void Write(const float* frames, unsigned count) {
        uint64_t write = m_write.load(std::memory_order_relaxed);
        for (unsigned i = 0; i < count; ++i, ++write)
            std::memcpy(m_data + (write % m_frames) * m_channels, frames + i * m_channels, m_channels * sizeof(float));
        m_write.store(write, std::memory_order_release);
    }
    void Flush(uint32_t generation) {
        m_flushAt.store(m_write.load(std::memory_order_relaxed), std::memory_order_relaxed);
        m_flushGeneration.store(generation, std::memory_order_release);
    }
    void SetEnd(bool end) { m_end.store(end, std::memory_order_release); }

    // Consumer side.
    unsigned ReadableFrames() {
        ApplyFlush();
        return static_cast<unsigned>(m_write.load(std::memory_order_acquire) - m_read.load(std::memory_order_relaxed));
    }
    // Copies up to count frames; returns how many.
    unsigned Read(float* out, unsigned count) {
        const unsigned available = ReadableFrames();
        if (count > available)
            count = available;
        uint64_t read = m_read.load(std::memory_order_relaxed);
        for (unsigned i = 0; i < count; ++i, ++read)
            std::memcpy(out + i * m_channels, m_data + (read % m_frames) * m_channels, m_channels * sizeof(float));
        m_read.store(read, std::memory_order_release);
        return count;
    }
    // True once the producer has written its last frame (and no flush is
    // pending after it).
    bool AtEnd() {
        ApplyFlush();
        return m_end.load(std::memory_order_acquire) &&
               m_read.load(std::memory_order_relaxed) == m_write.load(std::memory_order_acquire);
    }
    // True once the producer has written its last frame, read or not.
    bool ProducerDone() {
        ApplyFlush();
        return m_end.load(std::memory_order_acquire);
    }
    uint32_t SeenGeneration() const { return m_seenGeneration.load(std::memory_order_acquire); }

private:
    void ApplyFlush() {
        const uint32_t generation = m_flushGeneration.load(std::memory_order_acquire);
        if (generation != m_seenGeneration.load(std::memory_order_relaxed)) {
            m_read.store(m_flushAt.load(std::memory_order_relaxed), std::memory_order_release);
            m_seenGeneration.store(generation, std::memory_order_release);
        }
    }

    float* m_data = nullptr;
    unsigned m_frames = 0;
    unsigned m_channels = 1;
    std::atomic<uint64_t> m_write{0};
    std::atomic<uint64_t> m_flushAt{0};
    std::atomic<uint32_t> m_flushGeneration{0};
    std::atomic<bool> m_end{false};
    [[maybe_unused]] char m_pad[48];
    std::atomic<uint64_t> m_read{0};
    std::atomic<uint32_t> m_seenGeneration{0};
};
