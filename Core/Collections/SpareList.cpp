// The fixed-size object free list.

#include "Core/Collections/SpareList.h"

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"

#include <algorithm>

namespace {

// Objects keep 16-byte alignment and room for the free chain's pointer.
constexpr size_t OBJECT_ALIGN = 16;
constexpr size_t BLOCK_HEADER = 16;
constexpr size_t FIRST_BLOCK_BYTES = 256;
constexpr size_t LARGEST_BLOCK_BYTES = 32768;
constexpr size_t LARGEST_BLOCK_OBJECTS_MIN = 512;

size_t Stride(unsigned objectSize) { return (size_t{objectSize} + OBJECT_ALIGN - 1) & ~(OBJECT_ALIGN - 1); }

}  // namespace

void CSpareList::Grow() {
    ASSERT(m_objectSize >= sizeof(void *));
    const size_t stride = Stride(m_objectSize);
    size_t count = m_objectsPerBlock;
    if (!count) {
        // Small lists stay small; busy ones double their blocks up to a cap.
        const size_t least = std::max<size_t>(FIRST_BLOCK_BYTES / m_objectSize, 1);
        const size_t most = std::max<size_t>(LARGEST_BLOCK_BYTES / m_objectSize, LARGEST_BLOCK_OBJECTS_MIN);
        count = std::clamp<size_t>(size_t{m_growCount} * 2, least, most);
    }
    m_growCount = static_cast<unsigned>(count);
    const int category = m_category == MEM_CATEGORY_INVALID ? MemCategoryGetCollections() : m_category;
    auto* block = static_cast<Block*>(
        MemAlloc(m_tag, BLOCK_HEADER + count * stride, 0, false, __FILE__, __LINE__, category));
    block->next = m_blocks;
    m_blocks = block;
    // Thread the objects onto the free chain, first object first.
    unsigned char* first = reinterpret_cast<unsigned char*>(block) + BLOCK_HEADER;
    for (size_t i = count; i-- > 0;) {
        void* object = first + i * stride;
        *static_cast<void**>(object) = m_free;
        m_free = object;
    }
}

void CSpareList::Destroy(bool checkLeaks) {
    if (checkLeaks && m_live && !MemIsProcessExiting())
        ErrorFatal(ERROR_TYPE_MEM_LEAK, m_name, __FILE__, __LINE__, nullptr);
    while (Block* block = m_blocks) {
        m_blocks = block->next;
        MemFree(block, __FILE__, __LINE__);
    }
    m_free = nullptr;
    m_live = 0;
    m_growCount = 0;
}
