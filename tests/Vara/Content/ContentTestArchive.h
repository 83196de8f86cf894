#pragma once
// A temporary content archive: the file layer and a job manager started, an
// archive at a path made the file layer's default, packs written into it
// under file ids, and a pack loaded as the calling thread's common set.
// Close after every content context that used the set is gone.

#include <cstdint>
#include <string>

#include "Core/Collections/Array.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "tests/Support/TestText.h"

class CTestContentArchive {
public:
    // False when the archive cannot be made (`error` gets the file layer's
    // code); the file layer and job manager are started either way.
    bool Open(const std::string& path, unsigned* error = nullptr) {
        FileStartup();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        const std::u16string wide = TestWide(path);
        unsigned code = 0;
        m_archive = FileArchiveOpen(wide.c_str(), 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &code,
                                    nullptr, nullptr, 1);
        if (error)
            *error = code;
        if (!m_archive)
            return false;
        FileSetDefaultArchive(m_archive);
        return true;
    }
    // Writes the pack under the file id.
    bool Write(uint32_t fileId, const CContentPackBuilder& pack) {
        TArray<uint8_t> bytes;
        if (!pack.Write(&bytes, 0, nullptr))
            return false;
        m_archive->Write(fileId, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
        m_archive->Flush();
        return true;
    }
    // Writes bytes of any kind under the file id.
    void WriteBytes(uint32_t fileId, const TArray<uint8_t>& bytes) {
        m_archive->Write(fileId, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
        m_archive->Flush();
    }
    // Makes the pack under the file id the common set.
    static bool Load(uint32_t fileId) {
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(fileId, 0, name);
        const char16_t* names[] = {name};
        return ContentContext()->LoadCommonFrom(1, names, 0, nullptr);
    }
    void Close() {
        ContentReleaseCommon();
        FileSetDefaultArchive(nullptr);
        if (m_archive)
            m_archive->Release();
        m_archive = nullptr;
        JmShutdown();
    }

private:
    IFileSystem* m_archive = nullptr;
};
