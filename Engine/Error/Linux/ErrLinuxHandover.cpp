// The hand-over from the crashed process to its reporter.

#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/SocketBlocking.h"
#include "Engine/Error/Linux/ErrLinuxReporter.h"

namespace {

constexpr uint8_t CRASH_HANDOVER_MAGIC[4] = {'V', 'L', 'C', 'R'};
constexpr size_t CRASH_HANDOVER_HEADER_BYTES = 8;
constexpr size_t CRASH_FIELD_HEADER_BYTES = 8;

bool IsHeader(const uint8_t* data) {
    return data[0] == CRASH_HANDOVER_MAGIC[0] && data[1] == CRASH_HANDOVER_MAGIC[1] &&
           data[2] == CRASH_HANDOVER_MAGIC[2] && data[3] == CRASH_HANDOVER_MAGIC[3] &&
           BytesLoadLe32(data + 4) == CRASH_HANDOVER_VERSION;
}

}  // namespace

CCrashHandoverWriter::CCrashHandoverWriter(CSocketBlocking* socket) : m_socket(socket) {
    uint8_t header[CRASH_HANDOVER_HEADER_BYTES];
    for (unsigned i = 0; i < 4; ++i)
        header[i] = CRASH_HANDOVER_MAGIC[i];
    BytesStoreLe32(header + 4, CRASH_HANDOVER_VERSION);
    Send(header, sizeof(header));
}

void CCrashHandoverWriter::Field(uint32_t key, const char* text) { Field(key, text, text ? StrLen(text) : 0); }

void CCrashHandoverWriter::Field(uint32_t key, const char* text, size_t bytes) {
    if (bytes > CRASH_HANDOVER_MAX_FIELD)
        bytes = CRASH_HANDOVER_MAX_FIELD;
    uint8_t header[CRASH_FIELD_HEADER_BYTES];
    BytesStoreLe32(header, key);
    BytesStoreLe32(header + 4, static_cast<uint32_t>(bytes));
    Send(header, sizeof(header));
    Send(text, bytes);
}

void CCrashHandoverWriter::Send(const void* data, size_t bytes) {
    if (m_ok && bytes)
        m_ok = m_socket->SendAll(data, bytes);
}

bool CrashHandoverIsComplete(const uint8_t* data, size_t bytes, size_t* scanned) {
    if (*scanned == 0) {
        if (bytes < CRASH_HANDOVER_HEADER_BYTES)
            return false;
        if (!IsHeader(data))
            return true;
        *scanned = CRASH_HANDOVER_HEADER_BYTES;
    }
    while (bytes - *scanned >= CRASH_FIELD_HEADER_BYTES) {
        const uint32_t key = BytesLoadLe32(data + *scanned);
        const uint32_t length = BytesLoadLe32(data + *scanned + 4);
        if (key == CRASH_FIELD_END || key >= CRASH_FIELDS || length > CRASH_HANDOVER_MAX_FIELD)
            return true;
        if (length > bytes - *scanned - CRASH_FIELD_HEADER_BYTES)
            return false;
        *scanned += CRASH_FIELD_HEADER_BYTES + length;
    }
    return false;
}

bool CrashHandoverParse(const uint8_t* data, size_t bytes, CrashHandover* out) {
    if (bytes < CRASH_HANDOVER_HEADER_BYTES || !IsHeader(data))
        return false;
    size_t at = CRASH_HANDOVER_HEADER_BYTES;
    while (bytes - at >= CRASH_FIELD_HEADER_BYTES) {
        const uint32_t key = BytesLoadLe32(data + at);
        const uint32_t length = BytesLoadLe32(data + at + 4);
        at += CRASH_FIELD_HEADER_BYTES;
        if (length > CRASH_HANDOVER_MAX_FIELD || length > bytes - at || key >= CRASH_FIELDS)
            return false;
        if (key == CRASH_FIELD_END)
            return true;
        const char* text = reinterpret_cast<const char*>(data + at);
        TString<char>* target = nullptr;
        if (key == CRASH_FIELD_DIALOG_TEXT) {
            if (out->dialogTextCount < sizeof(out->dialogTexts) / sizeof(out->dialogTexts[0]))
                target = &out->dialogTexts[out->dialogTextCount++];
        } else {
            target = &out->fields[key];
            out->present[key] = true;
        }
        if (target) {
            target->Clear();
            // Bytes up to a zero, if one is inside the field.
            unsigned kept = 0;
            while (kept < length && text[kept])
                ++kept;
            target->Append(text, 0, kept);
        }
        at += length;
    }
    return false;
}
