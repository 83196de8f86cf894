/*
 * Implements the store's I/O hooks on a byte vector, and decodes or rebuilds the tables of such an
 * image. Each hook gets its CArchiveTestFile back through the user pointer; a write goes to the
 * current bytes and the journal, and Request notes how much of the journal precedes a flush.
 * Complete moves that part into the durable copy and then calls the store, which may issue further
 * requests from inside that call. Open takes the present bytes as the durable state, so edits to
 * an image belong between Close and Open. ArchiveTestTables needs only the bytes: Read, change
 * fields, then Write.
 */
#pragma once
// An archive store over a file held in memory, for the store's tests.
//
// Writes land in `bytes` at once (what a reader of the page cache sees) and
// are also kept as a journal, so that a test can build the image a power cut
// would leave: every write before the last completed flush, plus any subset
// of the 512-byte sectors written since. Flush and barrier requests complete
// at once (re-entering the store) unless `deferCompletions` holds them for
// Pump.

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <deque>
#include <random>
#include <vector>

#include "Services/Archive3/Archive.h"
#include "Services/Archive3/ArchiveFormat.h"
#include "Services/Crc/Crc.h"

constexpr uint32_t ARCHIVE_TEST_PROGRAM = 111;

class CArchiveTestFile {
public:
    std::vector<uint8_t> bytes;
    CArchive* archive = nullptr;
    bool deferCompletions = false;
    // The counters count hook calls, not bytes. Like progress they run on across opens, so a test
    // that wants the figures of one open clears them first.
    unsigned directReads = 0;
    unsigned scheduledReads = 0;
    std::vector<std::pair<uint32_t, uint32_t>> progress;

    CArchiveTestFile() = default;
    explicit CArchiveTestFile(std::vector<uint8_t> image) : bytes(std::move(image)) {}
    // For images held in another container of bytes. A std::vector<uint8_t> takes the constructor
    // above, because a non-template wins when both match equally well.
    template <class T>
    explicit CArchiveTestFile(const T& image) : bytes(image.begin(), image.end()) {}
    // Open hands this object's address to the store as the hooks' user pointer, so the object must
    // stay where it is. A copy would also close the same archive a second time.
    CArchiveTestFile(const CArchiveTestFile&) = delete;
    CArchiveTestFile& operator=(const CArchiveTestFile&) = delete;
    ~CArchiveTestFile() { Close(); }

    // The list is positional. Both write slots get the same function, so writes through either
    // land in one journal in issue order; only reads are counted by kind.
    static ArchiveIoHooks Hooks() {
        return ArchiveIoHooks{ScheduledRead, DirectRead, Write, Write, FlushRequest, BarrierRequest};
    }

    bool Open(bool writable, bool* corrupt = nullptr, unsigned selector = 1) {
        // Must precede the resets below: closing pumps the old archive's requests, and those still
        // use m_journal and m_flushMarks.
        Close();
        // Whatever the test put into the file counts as on disk.
        m_durable = bytes;
        m_journal.clear();
        m_flushMarks.clear();
        bool damaged = false;
        const bool opened = ArchiveOpen(ARCHIVE_TEST_PROGRAM, writable, bytes.size(), Hooks(), Progress, this,
                                        selector, &archive, &damaged);
        if (corrupt)
            *corrupt = damaged;
        // Requests made while archive was still null were held, because Complete passes that
        // pointer to the store. They are completed once ArchiveOpen has returned.
        Pump();
        return opened;
    }

    void Close() {
        if (archive) {
            // Held completions need a live archive, so they run before the close. The pointer is
            // cleared only afterwards, so that requests made by ArchiveClose itself can still
            // complete.
            Pump();
            ArchiveClose(archive, nullptr);
            archive = nullptr;
        }
    }

    // Completes the held flush and barrier requests in order, and those they cause.
    void Pump() {
        while (!m_queued.empty()) {
            const unsigned kind = m_queued.front();
            m_queued.pop_front();
            Complete(kind);
        }
    }
    // Completes the oldest held request; false when none is held.
    bool PumpOne() {
        // With deferCompletions set, requests caused by this completion stay held, so a test can
        // stop between two steps and take a CrashImage. Without it, a request raised while the
        // queue is empty completes inside this call.
        if (m_queued.empty())
            return false;
        const unsigned kind = m_queued.front();
        m_queued.pop_front();
        Complete(kind);
        return true;
    }
    bool HasQueued() const { return !m_queued.empty(); }

    // The image a power cut would leave now.
    std::vector<uint8_t> CrashImage(std::mt19937& random) const {
        // Surviving pieces are laid over the durable copy in issue order, so a later write wins
        // where two overlap. Pieces are counted from the start of their write: 1300 bytes give
        // 512, 512 and 276, each kept or lost by its own random bit. The object is unchanged, so
        // one state can yield many images.
        std::vector<uint8_t> image = m_durable;
        for (const auto& write : m_journal) {
            for (uint32_t at = 0; at < write.data.size(); at += 512) {
                if (random() & 1)
                    continue;
                const uint32_t length = std::min<uint32_t>(512, static_cast<uint32_t>(write.data.size()) - at);
                if (image.size() < write.offset + at + length)
                    image.resize(write.offset + at + length);
                std::memcpy(image.data() + write.offset + at, write.data.data() + at, length);
            }
        }
        return image;
    }

    // The stored bytes of a stream; false when the store lacks it.
    bool ReadStream(uint32_t fileId, unsigned stream, std::vector<uint8_t>* out) {
        uint32_t index;
        uint32_t extra;
        uint32_t size;
        uint64_t offset;
        if (!ArchiveGetFileInfo(archive, fileId, stream, &index, &extra, &size, &offset))
            return false;
        out->resize(size);
        if (size)
            ArchiveReadFileDirect(archive, index, 0, out->data(), size);
        return true;
    }

    ArchiveState State() const {
        ArchiveState state;
        ArchiveGetState(archive, &state);
        return state;
    }

    // Grows the file as needed, filling a gap with zeros. It keeps no journal entry: a test that
    // calls it directly changes what reads see, but CrashImage misses the change until the next
    // Open copies bytes.
    void Put(uint64_t offset, const void* data, size_t length) {
        if (bytes.size() < offset + length)
            bytes.resize(offset + length);
        std::memcpy(bytes.data() + offset, data, length);
    }

private:
    struct JournalWrite {
        uint64_t offset;
        std::vector<uint8_t> data;
    };

    static CArchiveTestFile* Self(void* user) { return static_cast<CArchiveTestFile*>(user); }

    static void Read(CArchiveTestFile* self, void* buffer, uint64_t offset, uint32_t length) {
        // A failed ASSERT returns from this function only, so the hook still returns to the store,
        // with the buffer left as it was.
        ASSERT_LE(offset + length, self->bytes.size()) << "read outside the file";
        std::memcpy(buffer, self->bytes.data() + offset, length);
    }
    static void ScheduledRead(void* user, void* buffer, uint64_t offset, uint32_t length) {
        ++Self(user)->scheduledReads;
        Read(Self(user), buffer, offset, length);
    }
    static void DirectRead(void* user, void* buffer, uint64_t offset, uint32_t length) {
        ++Self(user)->directReads;
        Read(Self(user), buffer, offset, length);
    }
    static void Write(void* user, const void* data, uint64_t offset, uint32_t length) {
        CArchiveTestFile* self = Self(user);
        self->Put(offset, data, length);
        const auto* p = static_cast<const uint8_t*>(data);
        self->m_journal.push_back(JournalWrite{offset, std::vector<uint8_t>(p, p + length)});
    }
    static void FlushRequest(void* user) { Self(user)->Request(ARCHIVE_IO_FLUSH); }
    static void BarrierRequest(void* user) { Self(user)->Request(ARCHIVE_IO_BARRIER); }
    static void Progress(void* user, uint32_t numerator, uint32_t denominator) {
        Self(user)->progress.emplace_back(numerator, denominator);
    }

    void Request(unsigned kind) {
        // A flush covers the writes issued before it.
        m_flushMarks.push_back(m_journal.size());
        // A request also waits when others are held, even if deferral has been switched off since.
        // That keeps completions in request order, which Complete relies on when it takes the
        // front mark as its own.
        if (deferCompletions || !archive || !m_queued.empty())
            m_queued.push_back(kind);
        else
            Complete(kind);
    }

    void Complete(unsigned kind) {
        const size_t mark = m_flushMarks.front();
        m_flushMarks.pop_front();
        // A barrier only uses up its mark: it makes nothing durable, so the writes before it can
        // still be lost in a CrashImage.
        if (kind == ARCHIVE_IO_FLUSH) {
            for (size_t i = 0; i < mark; ++i) {
                const JournalWrite& write = m_journal[i];
                if (m_durable.size() < write.offset + write.data.size())
                    m_durable.resize(write.offset + write.data.size());
                std::memcpy(m_durable.data() + write.offset, write.data.data(), write.data.size());
            }
            m_journal.erase(m_journal.begin(), m_journal.begin() + static_cast<long>(mark));
            // Later marks index the journal that has just been shortened. With marks 3 and 5, the
            // first flush removes three writes and the second mark becomes 2, the writes still to
            // cover.
            for (size_t& later : m_flushMarks)
                later -= mark;
        }
        // Comes last because the store may re-enter Request here, which needs the journal and
        // marks already consistent.
        ArchiveIoComplete(archive, kind);
    }

    std::deque<unsigned> m_queued;
    // Journal length at the time of each request not yet completed, oldest first.
    std::deque<size_t> m_flushMarks;
    std::vector<JournalWrite> m_journal;
    std::vector<uint8_t> m_durable;
};

// The committed tables of an archive image, decoded field by field, for
// tests that damage or rebuild them. Write() stores them back with fresh
// checksums at the given places and points the header tail at them.
struct ArchiveTestTables {
    ArchiveHeader header{};
    uint32_t generation = 0;
    std::vector<MftEntry> entries;
    std::vector<ArchiveDirPair> pairs;

    // Needs an image with a committed table, since the offsets and counts found are followed as
    // they stand.
    static ArchiveTestTables Read(const std::vector<uint8_t>& file) {
        ArchiveTestTables t;
        ArchiveHeaderDecode(file.data(), &t.header);
        const uint8_t* table = file.data() + t.header.mftOffset;
        MftDescriptor descriptor;
        MftDescriptorDecode(table, &descriptor);
        t.generation = descriptor.generation;
        t.entries.resize(descriptor.entryCount);
        // Slot 0 holds the descriptor, which entryCount includes, so entries[0] stays at its
        // defaults and indices match the slots in the file.
        for (uint32_t i = 1; i < descriptor.entryCount; ++i)
            MftEntryDecode(table + i * MFT_ENTRY_SIZE, &t.entries[i]);
        const MftEntry& dir = t.entries[INDEX_DIRECTORY];
        t.pairs.resize(dir.size / ARCHIVE_DIR_PAIR_SIZE);
        for (size_t i = 0; i < t.pairs.size(); ++i)
            ArchiveDirPairDecode(file.data() + dir.offset + i * ARCHIVE_DIR_PAIR_SIZE, &t.pairs[i]);
        return t;
    }

    std::vector<uint8_t> EncodeDirectory() const {
        std::vector<uint8_t> out(pairs.size() * ARCHIVE_DIR_PAIR_SIZE);
        for (size_t i = 0; i < pairs.size(); ++i)
            ArchiveDirPairEncode(pairs[i], out.data() + i * ARCHIVE_DIR_PAIR_SIZE, false);
        return out;
    }

    // Entry 3's checksum covers every other entry.
    std::vector<uint8_t> EncodeTable() const {
        std::vector<uint8_t> out(entries.size() * MFT_ENTRY_SIZE);
        MftDescriptorEncode(MftDescriptor{MFT_SIGNATURE, generation, 0, static_cast<uint32_t>(entries.size())},
                            out.data(), false);
        for (size_t i = 1; i < entries.size(); ++i)
            MftEntryEncode(entries[i], out.data() + i * MFT_ENTRY_SIZE, false);
        // The checksum runs over the slots before INDEX_MFT and carries on after it, leaving out
        // the slot that stores the result. With index 3 and 24-byte slots it covers bytes 0 to 71,
        // resumes at 96, and is stored at 92.
        uint32_t crc = CrcComputeC(0, out.data(), INDEX_MFT * MFT_ENTRY_SIZE);
        crc = CrcComputeC(crc, out.data() + (INDEX_MFT + 1) * MFT_ENTRY_SIZE,
                          out.size() - (INDEX_MFT + 1) * MFT_ENTRY_SIZE);
        ArchivePutU32(out.data() + INDEX_MFT * MFT_ENTRY_SIZE + 20, crc, false);
        return out;
    }

    void Write(std::vector<uint8_t>& file, uint64_t tableOffset, uint64_t dirOffset) {
        const std::vector<uint8_t> dir = EncodeDirectory();
        // The directory entry must be final before EncodeTable runs, because the table's checksum
        // covers it. The caller sets generation and picks places that do not overlap.
        entries[INDEX_DIRECTORY].offset = dir.empty() ? 0 : dirOffset;
        entries[INDEX_DIRECTORY].size = static_cast<uint32_t>(dir.size());
        entries[INDEX_DIRECTORY].crc = CrcComputeC(0, dir.data(), dir.size());
        entries[INDEX_MFT].offset = tableOffset;
        entries[INDEX_MFT].size = static_cast<uint32_t>(entries.size() * MFT_ENTRY_SIZE);
        const std::vector<uint8_t> table = EncodeTable();
        const auto put = [&file](uint64_t at, const std::vector<uint8_t>& data) {
            if (file.size() < at + data.size())
                file.resize(at + data.size());
            std::memcpy(file.data() + at, data.data(), data.size());
        };
        if (!dir.empty())
            put(dirOffset, dir);
        put(tableOffset, table);
        header.mftOffset = tableOffset;
        header.mftSize = static_cast<uint32_t>(table.size());
        std::vector<uint8_t> tail(ARCHIVE_HEADER_TAIL_SIZE);
        ArchiveHeaderTailEncode(header, tail.data(), false);
        put(ArchiveHeaderTailOffset(header), tail);
    }
};
