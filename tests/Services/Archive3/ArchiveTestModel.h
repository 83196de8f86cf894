#pragma once
// A random workload of archive changes and a model of what the archive then
// holds, with the store's rules for linked ids: a linked id shares the file,
// so later writes through either id show in both.

#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "Services/Archive3/Archive.h"

// The files of an archive: id -> stream -> bytes.
using ArchiveTestModel = std::map<uint32_t, std::map<unsigned, std::vector<uint8_t>>>;

struct ArchiveTestOp {
    unsigned kind;  // 0 write, 1 delete, 2 link
    uint32_t id;
    uint32_t other;
    unsigned stream;
    uint32_t size;
    uint32_t seed;
};

constexpr unsigned ARCHIVE_TEST_STREAMS = 3;

// Ids from 1 to `ids`; one write in four is large.
inline ArchiveTestOp ArchiveTestNextOp(std::mt19937& random, uint32_t ids) {
    ArchiveTestOp op{};
    const unsigned roll = random() % 10;
    op.kind = roll < 7 ? 0 : roll < 9 ? 1 : 2;
    op.id = 1 + random() % ids;
    op.other = 1 + random() % ids;
    op.stream = random() % ARCHIVE_TEST_STREAMS;
    op.size = random() % 4 == 0 ? random() % 200000 : random() % 3000;
    op.seed = random();
    return op;
}

inline std::vector<uint8_t> ArchiveTestOpData(const ArchiveTestOp& op) {
    std::vector<uint8_t> data(op.size);
    uint32_t x = op.seed | 1;
    for (uint8_t& b : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    return data;
}

// Returns what the store answers.
inline bool ArchiveTestRunOp(CArchive* archive, const ArchiveTestOp& op) {
    if (op.kind == 0) {
        const std::vector<uint8_t> data = ArchiveTestOpData(op);
        return ArchiveWriteFile(archive, op.id, op.stream, nullptr, data.data(), op.size, 0);
    }
    if (op.kind == 1)
        return ArchiveDeleteFile(archive, op.id);
    return ArchiveLinkFileId(archive, op.id, op.other);
}

struct ArchiveTestModelState {
    std::map<uint32_t, uint32_t> names;  // id -> file key
    std::map<uint32_t, std::map<unsigned, std::vector<uint8_t>>> files;
    uint32_t nextKey = 1;

    void DropName(uint32_t id) {
        const uint32_t key = names[id];
        names.erase(id);
        for (const auto& n : names)
            if (n.second == key)
                return;
        files.erase(key);
    }

    // Returns what the store should answer.
    bool Apply(const ArchiveTestOp& op) {
        if (op.kind == 0) {
            if (!names.count(op.id))
                names[op.id] = nextKey++;
            files[names[op.id]][op.stream] = ArchiveTestOpData(op);
            return true;
        }
        if (op.kind == 1) {
            if (!names.count(op.id))
                return false;
            DropName(op.id);
            return true;
        }
        if (op.id == op.other)
            return true;
        if (!names.count(op.other))
            return false;
        if (names.count(op.id))
            DropName(op.id);
        names[op.id] = names[op.other];
        return true;
    }

    ArchiveTestModel Files() const {
        ArchiveTestModel out;
        for (const auto& n : names)
            out[n.first] = files.at(n.second);
        return out;
    }
};

// Reads every stream of ids 1 to `ids` that the store holds.
inline ArchiveTestModel ArchiveTestReadAll(CArchive* archive, uint32_t ids,
                                           const std::function<void(uint64_t, void*, uint32_t)>& read) {
    ArchiveTestModel out;
    for (uint32_t id = 1; id <= ids; ++id) {
        for (unsigned stream = 0; stream < ARCHIVE_TEST_STREAMS; ++stream) {
            uint32_t index, extra, size;
            uint64_t offset;
            if (!ArchiveGetFileInfo(archive, id, stream, &index, &extra, &size, &offset))
                continue;
            std::vector<uint8_t> data(size);
            if (size)
                read(offset, data.data(), size);
            out[id][stream] = std::move(data);
        }
    }
    return out;
}
