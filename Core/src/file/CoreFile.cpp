// The support library's memory writer and standard output; its file stream
// is the platform's (Core/Platform/Linux/Common/LnxCoreFile.cpp).

#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/include/CoreFile.h"

namespace {

bool Failed(const CoreError* error) { return !CoreErrorIsOk(*error); }

void SetFile(CoreError* error, int32_t code) { CoreErrorSet(error, CORE_ERROR_FILE, code); }

}  // namespace

size_t CoreBufferWriter::Write(CoreError* error, const void* data, size_t bytes) {
    if (Failed(error))
        return 0;
    const size_t room = m_capacity - m_used;
    const size_t taken = bytes < room ? bytes : room;
    MemCopy(m_buffer + m_used, data, taken);
    m_used += taken;
    if (taken < bytes)
        CoreErrorSet(error, CORE_ERROR_IO_BUFFER, CORE_IO_BUFFER_FULL);
    return taken;
}

size_t CoreStdoutWrite(CoreError* error, const void* data, size_t bytes) {
    if (Failed(error))
        return 0;
    // Nothing is buffered on this side, so a flush has nothing to push.
    if (bytes == 0)
        return 0;
    if (!ConsoleWrite(CONSOLE_OUT, data, bytes)) {
        SetFile(error, CORE_FILE_WRITE_FAILED);
        return 0;
    }
    return bytes;
}
