#include "Services/File3/FilePlatform.h"

#include <new>

#include "Core/Platform/Common/File.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"

namespace {

class CFilePlatformFile final : public IFilePlatform {
public:
    explicit CFilePlatformFile(CPlatformFile* file) : m_file(file) {}

    void Release() override {
        m_file->Release();
        this->~CFilePlatformFile();
        MemFree(this, __FILE__, __LINE__);
    }
    const void* Lock(uint32_t* size) override { return m_file->Lock(size); }
    void Unlock(const void* data) override { m_file->Unlock(static_cast<const uint8_t*>(data)); }
    void Write(uint32_t size, const void* data) override { m_file->WriteAll(size, data); }
    bool IsLoaded() override { return m_file->IsLoaded(); }

private:
    ~CFilePlatformFile() = default;
    CPlatformFile* m_file;
};

}  // namespace

IFilePlatform* FilePlatformOpen(const char16_t* path, unsigned flags, unsigned* error) {
    CPlatformFile* file = nullptr;
    const unsigned mode = (flags & FILE_OPEN_FLAG_WRITE) ? FILE_OPEN_MODE_OPEN_ALWAYS : FILE_OPEN_MODE_OPEN_EXISTING;
    if (!FileOpen(path, flags, mode, &file, error))
        return nullptr;
    void* block = MemAlloc(1, sizeof(CFilePlatformFile), 0, false, __FILE__, __LINE__, MemCategoryGetFileService());
    return new (block) CFilePlatformFile(file);
}
