// Response files: "@path" reads more command line from a file.

#include "Services/Cmd/CmdInt.h"

#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/PlatformFile.h"
#include "Core/Platform/Common/Handle.h"

bool CmdParseFile(CmdParseState* state, const char16_t* path) {
    // A file may name others, but not itself or one that is already being
    // read, and not without end.
    char16_t full[ENV_MAX_PATH];
    if (!EnvGetFullPath(path, ENV_MAX_PATH, full) || state->files.Count() >= CMD_MAX_FILE_DEPTH) {
        CmdReportError(state, CMD_ERROR_INVALID_FILE, path, nullptr);
        return false;
    }
    for (const TString<char16_t>& open : state->files) {
        if (open == full) {
            CmdReportError(state, CMD_ERROR_INVALID_FILE, path, nullptr);
            return false;
        }
    }

    CPlatformFile* file = nullptr;
    if (!FileOpen(full, FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING, &file, nullptr)) {
        CmdReportError(state, CMD_ERROR_INVALID_FILE, path, nullptr);
        return false;
    }
    TArray<uint8_t> bytes;
    bool read;
    {
        const TRef<CPlatformFile> held = TRef<CPlatformFile>::Adopt(file);
        read = held->ReadAll(&bytes);
    }
    if (!read) {
        CmdReportError(state, CMD_ERROR_INVALID_FILE, path, nullptr);
        return false;
    }

    // UTF-16 after its mark, else UTF-8 (after its mark when there is one).
    TArray<char16_t> text;
    const unsigned count = bytes.Count();
    if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        text.SetCount(count / 2);
        for (unsigned i = 1; i < count / 2; ++i)
            text[i - 1] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        text[count / 2 - 1] = 0;
    } else {
        const char* utf8 = reinterpret_cast<const char*>(bytes.Data());
        unsigned length = count;
        if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
            utf8 += 3;
            length -= 3;
        }
        text.SetCount(length + 1);
        StrConvertUtf8ToWide(text.Data(), utf8, length + 1, length);
    }

    state->files.Add(TString<char16_t>(full));
    const bool result = CmdParseText(state, text.Data());
    state->files.Pop();
    return result;
}
