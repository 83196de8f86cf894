/*
 * Wraps a CPlatformFile in the file layer's interface: FilePlatformOpen opens the file first and
 * allocates the wrapper only on success, and the wrapper forwards calls to the file until Release
 * ends both.
 */
#include "Services/File3/FilePlatform.h"

#include "Core/Platform/Common/PlatformFile.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace {

class CFilePlatformFile final : public IFilePlatform {
public:
    explicit CFilePlatformFile(CPlatformFile* file) : m_file(file) {}

    void Release() override {
        // The file goes first: m_file is a member of the wrapper and cannot be read once MemDelete
        // has destroyed this. Nothing may use the wrapper afterwards.
        m_file->Release();
        MemDelete(this);
    }
    const void* Lock(uint32_t* size) override { return m_file->Lock(size); }
    void Unlock(const void* data) override { m_file->Unlock(static_cast<const uint8_t*>(data)); }
    void Write(uint32_t size, const void* data) override { m_file->WriteAll(size, data); }
    bool IsLoaded() override { return m_file->IsLoaded(); }

private:
    CPlatformFile* m_file;
};

}  // namespace

IFilePlatform* FilePlatformOpen(const char16_t* path, unsigned flags, unsigned* error) {
    CPlatformFile* file = nullptr;
    const unsigned mode = (flags & FILE_OPEN_FLAG_WRITE) ? FILE_OPEN_MODE_OPEN_ALWAYS : FILE_OPEN_MODE_OPEN_EXISTING;
    if (!FileOpen(path, flags, mode, &file, error))
        return nullptr;
    return MemNew<CFilePlatformFile>(MemCategoryGetFileService(), file);
}
