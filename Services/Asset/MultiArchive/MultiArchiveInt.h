#pragma once
// What the main-archive routing needs of the local archive's module.

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/ArchiveAsync/ArchiveAsync.h"
#include "Services/Asset/MultiArchive/MultiArchive.h"

// Releases the local archive and empties its table.
void MultiArchiveLocalClose();

// A notify that owns a copy of the written data and frees both when the
// write has ended either way.
class CMultiArchiveWriteNotify : public IArchiveNotify {
public:
    CMultiArchiveWriteNotify(uint32_t baseId, uint32_t fileId, uint32_t size, const void* data);
    virtual ~CMultiArchiveWriteNotify();
    const void* Data() const { return m_copy; }

protected:
    uint32_t m_baseId;
    uint32_t m_fileId;
    uint32_t m_size;

private:
    void* m_copy;
};

inline int MultiArchiveCategory() { return MemCategoryGetAssetService(); }
