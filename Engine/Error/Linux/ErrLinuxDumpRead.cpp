// The dump reader, for tests and tools: every count and length is checked
// against the bytes that are there before it is used, and a refused file
// names the record that failed in the log.

#include "Engine/Error/Linux/ErrLinuxDump.h"

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"

namespace {

class CDumpCursor {
public:
    CDumpCursor(const uint8_t* data, size_t bytes) : m_data(data), m_bytes(bytes) {}

    bool Take(size_t bytes, const uint8_t** out) {
        if (bytes > m_bytes - m_at)
            return false;
        *out = m_data + m_at;
        m_at += bytes;
        return true;
    }
    bool U16(uint16_t* value) {
        const uint8_t* p;
        if (!Take(2, &p))
            return false;
        *value = BytesLoadLe16(p);
        return true;
    }
    bool U32(uint32_t* value) {
        const uint8_t* p;
        if (!Take(4, &p))
            return false;
        *value = BytesLoadLe32(p);
        return true;
    }
    bool U64(uint64_t* value) {
        const uint8_t* p;
        if (!Take(8, &p))
            return false;
        *value = BytesLoadLe64(p);
        return true;
    }
    bool Text(TString<char>* out) {
        uint32_t bytes;
        const uint8_t* p;
        if (!U32(&bytes) || !Take(bytes, &p))
            return false;
        out->Clear();
        for (uint32_t i = 0; i < bytes; ++i)
            out->AppendChar(p[i] ? static_cast<char>(p[i]) : '?');
        return true;
    }
    bool ByteArray(uint32_t bytes, TArray<uint8_t>* out) {
        const uint8_t* p;
        if (!Take(bytes, &p))
            return false;
        out->SetCount(bytes);
        for (uint32_t i = 0; i < bytes; ++i)
            (*out)[i] = p[i];
        return true;
    }
    // A count of 8-byte values that must fit in what is left.
    bool Words(TArray<uint64_t>* out) {
        uint32_t count;
        if (!U32(&count) || count > (m_bytes - m_at) / 8)
            return false;
        out->SetCount(count);
        for (uint32_t i = 0; i < count; ++i)
            U64(&(*out)[i]);
        return true;
    }
    bool AtEnd() const { return m_at == m_bytes; }

private:
    const uint8_t* m_data;
    size_t m_bytes;
    size_t m_at = 0;
};

bool ReadThread(CDumpCursor& in, CrashDump* out) {
    CrashDumpThread& thread = out->threads.New();
    uint32_t nameUnits;
    if (!in.U64(&thread.id) || !in.U32(&thread.flags) || !in.U32(&nameUnits))
        return false;
    for (uint32_t i = 0; i < nameUnits; ++i) {
        uint16_t unit;
        if (!in.U16(&unit))
            return false;
        thread.name.AppendChar(static_cast<char16_t>(unit));
    }
    uint32_t stackBytes;
    return in.Words(&thread.registers) && in.Words(&thread.frames) && in.U64(&thread.stackAddress) &&
           in.U32(&stackBytes) && in.ByteArray(stackBytes, &thread.stack);
}

bool ReadModule(CDumpCursor& in, CrashDump* out) {
    CrashDumpModule& module = out->modules.New();
    uint32_t idBytes;
    return in.U64(&module.base) && in.U64(&module.end) && in.U32(&idBytes) && in.ByteArray(idBytes, &module.buildId) &&
           in.Text(&module.path);
}

bool ReadRecord(uint32_t kind, CDumpCursor& in, CrashDump* out) {
    switch (kind) {
        case CRASH_DUMP_PROCESS:
            return in.U32(&out->pid) && in.U32(&out->errorType) && in.U32(&out->buildId) &&
                   in.U32(&out->programId) && in.U32(&out->flags) && in.U64(&out->time) && in.Text(&out->text) &&
                   in.Text(&out->sourceFile) && in.U32(&out->line);
        case CRASH_DUMP_EXCEPTION:
            out->hasException = true;
            return in.U64(&out->exceptionThread) && in.U64(&out->exceptionCode) &&
                   in.U64(&out->exceptionParams[0]) && in.U64(&out->exceptionParams[1]) &&
                   in.U64(&out->exceptionAddress);
        case CRASH_DUMP_THREAD:
            return ReadThread(in, out);
        case CRASH_DUMP_MODULE:
            return ReadModule(in, out);
        default:
            return true;  // a kind of a later version: skipped whole
    }
}

// The records up to the end record; null, or the reason the file is refused.
const char* ReadDump(const uint8_t* data, size_t bytes, CrashDump* out) {
    CDumpCursor in(data, bytes);
    const uint8_t* magic;
    DATA_CHECK(in.Take(8, &magic) && magic[0] == 'V' && magic[1] == 'L' && magic[2] == 'D' && magic[3] == 'U' &&
                   magic[4] == 'M' && magic[5] == 'P' && !magic[6] && !magic[7],
               "not a dump file", "crash dump: no signature in %zu bytes", bytes);
    out->version = 0;
    DATA_CHECK(in.U32(&out->version) && out->version == CRASH_DUMP_VERSION, "unknown dump version",
               "crash dump: version %u", out->version);
    for (unsigned index = 0;; ++index) {
        uint32_t kind = 0;
        uint32_t length = 0;
        const uint8_t* payload;
        DATA_CHECK(in.U32(&kind) && in.U32(&length) && in.Take(length, &payload), "record past the end of the file",
                   "crash dump: record %u (kind %u, %u bytes) past the end of %zu bytes", index, kind, length, bytes);
        if (kind == CRASH_DUMP_END)
            return nullptr;
        CDumpCursor record(payload, length);
        DATA_CHECK(ReadRecord(kind, record, out) && (kind > CRASH_DUMP_MODULE || record.AtEnd()), "damaged record",
                   "crash dump: record %u (kind %u, %u bytes) damaged", index, kind, length);
    }
}

}  // namespace

bool CrashDumpRead(const uint8_t* data, size_t bytes, CrashDump* out, const char** error) {
    const char* refused = ReadDump(data, bytes, out);
    if (error && refused)
        *error = refused;
    return !refused;
}
