// The per-thread pool of scratch buffers in which the encoding functions
// return their results.

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextInt.h"

TextWordArray* TextGetScratchBuffer() {
    CTextContext* context = TextContextGet();
    TextScratchBuffer* buffer = context->freeList.Head();
    if (buffer) {
        ASSERT(context->m_freeCount);
        --context->m_freeCount;
    } else {
        buffer = MemNew<TextScratchBuffer>(MemCategoryGetText());
    }
    context->usedList.InsertTail(buffer);
    ++context->m_usedCount;
    buffer->words.SetCount(0);
    return &buffer->words;
}

void TextFrameEnd() {
    CTextContext* context = TextContextGet();
    // The buffers used last are handed out first; the least recently used go.
    while (TextScratchBuffer* buffer = context->usedList.Head())
        context->freeList.InsertHead(buffer);
    context->m_freeCount += context->m_usedCount;
    context->m_usedCount = 0;
    while (context->m_freeCount > TEXT_SCRATCH_FREE_MAX) {
        MemDelete(context->freeList.Tail());
        --context->m_freeCount;
    }
}

void TextScratchGetCounts(unsigned* used, unsigned* free) {
    const CTextContext* context = TextContextGet();
    *used = context->m_usedCount;
    *free = context->m_freeCount;
}
