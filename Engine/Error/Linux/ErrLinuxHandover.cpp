// The hand-over from the crashed process to its reporter.

#include <sys/socket.h>

#include <cerrno>

#include "Core/Basics/Str.h"
#include "Core/Basics/Bytes.h"
#include "Engine/Error/Linux/ErrLinuxReporter.h"

namespace {

constexpr uint8_t CRASH_HANDOVER_MAGIC[4] = {'V', 'L', 'C', 'R'};


}  // namespace

CCrashHandoverWriter::CCrashHandoverWriter(int socket) : m_socket(socket) {
    uint8_t header[8];
    for (unsigned i = 0; i < 4; ++i)
        header[i] = CRASH_HANDOVER_MAGIC[i];
    BytesStoreLe32(header + 4, CRASH_HANDOVER_VERSION);
    Send(header, sizeof(header));
}

void CCrashHandoverWriter::Field(uint32_t key, const char* text) { Field(key, text, text ? StrLen(text) : 0); }

void CCrashHandoverWriter::Field(uint32_t key, const char* text, size_t bytes) {
    if (bytes > CRASH_HANDOVER_MAX_FIELD)
        bytes = CRASH_HANDOVER_MAX_FIELD;
    uint8_t header[8];
    BytesStoreLe32(header, key);
    BytesStoreLe32(header + 4, static_cast<uint32_t>(bytes));
    Send(header, sizeof(header));
    Send(text, bytes);
}

void CCrashHandoverWriter::Send(const void* data, size_t bytes) {
    const char* at = static_cast<const char*>(data);
    while (m_ok && bytes) {
        const ssize_t sent = send(m_socket, at, bytes, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0) {
            m_ok = false;
            return;
        }
        at += sent;
        bytes -= static_cast<size_t>(sent);
    }
}

bool CrashHandoverParse(const uint8_t* data, size_t bytes, CrashHandover* out) {
    if (bytes < 8 || data[0] != 'V' || data[1] != 'L' || data[2] != 'C' || data[3] != 'R' ||
        BytesLoadLe32(data + 4) != CRASH_HANDOVER_VERSION)
        return false;
    size_t at = 8;
    while (bytes - at >= 8) {
        const uint32_t key = BytesLoadLe32(data + at);
        const uint32_t length = BytesLoadLe32(data + at + 4);
        at += 8;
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
