#pragma once
// A content pack in a temporary archive (the default archive while it
// lives), loaded as the common content of a property context of the
// benchmark's own. The thread's previous context is kept for the caller to
// put back once the pack is filled, and Close, which runs the caller's
// teardown in the pack's context, leaves the thread's context as it found it:
// another benchmark's model keeps its own.

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Common/Prop.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Vara/Content/Content.h"

class CBenchContentPack {
public:
    // tag names the temporary folder; the pack's bytes are stored under
    // fileId and loaded (a failure ends the benchmark). The pack's context
    // is current when the constructor returns.
    CBenchContentPack(const char* tag, uint32_t fileId, const TArray<uint8_t>& pack) {
        std::string pattern = std::string("/tmp/vl-") + tag + "-XXXXXX";
        m_folder = mkdtemp(pattern.data());
        char16_t path[512];
        StrConvertUtf8ToWide(path, (m_folder + "/Content.dat").c_str(), 512);
        unsigned error = 0;
        m_archive = FileArchiveOpen(path, 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error, nullptr,
                                    nullptr, 1);
        if (!m_archive)
            std::abort();
        FileSetDefaultArchive(m_archive);
        m_archive->Write(fileId, 0, pack.Count(), pack.Data(), 0, nullptr, nullptr);
        m_archive->Flush();
        m_previous = PropContextGet();
        m_context = PropContextCreate(0);
        PropContextSet(m_context);
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(fileId, 0, name);
        const char16_t* names[] = {name};
        if (!ContentContext()->LoadCommonFrom(1, names, 0, nullptr))
            std::abort();
    }
    ~CBenchContentPack() {
        Close([] {});
    }
    CBenchContentPack(const CBenchContentPack&) = delete;
    CBenchContentPack& operator=(const CBenchContentPack&) = delete;

    template <class F>
    void Close(F teardownInContext) {
        if (!m_context)
            return;
        // Whichever context is current now comes back: the one current when
        // the pack was made may be another benchmark's, long since replaced.
        PropContext* current = PropContextGet();
        PropContextSet(m_context);
        teardownInContext();
        PropContextSet(current == m_context ? m_previous : current);
        PropContextDestroy(m_context);
        m_context = nullptr;
        ContentReleaseCommon();
        FileSetDefaultArchive(nullptr);
        m_archive->Release();
        std::filesystem::remove_all(m_folder);
    }

    PropContext* Context() const { return m_context; }
    // The context that was current before the pack's.
    PropContext* Previous() const { return m_previous; }

private:
    std::string m_folder;
    IFileSystem* m_archive = nullptr;
    PropContext* m_context = nullptr;
    PropContext* m_previous = nullptr;
};

// Makes a context current for a scope (a benchmark's run); the thread's
// earlier context comes back after it.
class CBenchUseContext {
public:
    explicit CBenchUseContext(PropContext* context) : m_previous(PropContextGet()) { PropContextSet(context); }
    ~CBenchUseContext() { PropContextSet(m_previous); }
    CBenchUseContext(const CBenchUseContext&) = delete;
    CBenchUseContext& operator=(const CBenchUseContext&) = delete;

private:
    PropContext* m_previous;
};

// The common content is one set a process, and benchmark files that each
// load a pack as that set take turns: BenchContentTurn<T>() gives the file's
// object (made with its pack), taking down the object of the file that had
// the turn before. Benchmarks run one at a time, so no pointer into one
// file's content outlives its turn.
inline const void*& BenchContentTurnOwner() {
    static const void* owner = nullptr;
    return owner;
}

inline std::function<void()>& BenchContentTurnClose() {
    static std::function<void()> close;
    return close;
}

template <class T>
T& BenchContentTurn() {
    static std::optional<T> object;
    if (BenchContentTurnOwner() != &object) {
        if (BenchContentTurnClose())
            BenchContentTurnClose()();
        BenchContentTurnOwner() = nullptr;
        object.emplace();
        BenchContentTurnOwner() = &object;
        BenchContentTurnClose() = [] { object.reset(); };
    }
    return *object;
}
