#include "Engine/Text/Text.h"

#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Engine/Text/TextCache.h"
#include "Engine/Text/TextFixupInt.h"
#include "Engine/Text/TextInt.h"
#include "Engine/Text/TextPack.h"
#include "Engine/Text/TextParser.h"

namespace {

void* CreateContext() { return MemNew<CTextContext>(MemCategoryGetText()); }

void DestroyContext(void* object) { MemDelete(static_cast<CTextContext*>(object)); }

// A thread without a property context (or with one made without the text
// slot) keeps its context here until it ends.
struct TextThreadFallback {
    CTextContext* context = nullptr;
    ~TextThreadFallback() {
        if (context)
            DestroyContext(context);
    }
};
thread_local TextThreadFallback t_fallback;

template <class List>
void DeleteAll(List& list) {
    while (auto* node = list.Head())
        MemDelete(node);
}

}  // namespace

CTextContext::CTextContext() {
    requestHash.Setup(64, static_cast<int>(offsetof(TextDecodeRequest, m_hashLink)));
}

CTextContext::~CTextContext() {
    TextCacheDestroy(this);
    DeleteAll(usedList);
    DeleteAll(freeList);
    // Destroying a request unlinks it from the request hash.
    while (TextDecodeRequest* request = activeList.Head()) {
        if (request->m_hashLink.fullLink.IsLinked())
            requestHash.Remove(request);
        MemDelete(request);
    }
    DeleteAll(freeRequests);
    ASSERT(!requestHash.Head());
}

CTextContext* TextContextGet() {
    if (PropContext* property = PropContextGet()) {
        if (void* slot = property->slots[PROP_SLOT_TEXT])
            return static_cast<CTextContext*>(slot);
    }
    if (!t_fallback.context)
        t_fallback.context = static_cast<CTextContext*>(CreateContext());
    return t_fallback.context;
}

void TextStartup() {
    PropRegisterCreator(PROP_SLOT_TEXT, CreateContext);
    PropRegisterDestroyer(PROP_SLOT_TEXT, DestroyContext);
    TextParserStartup();
    TextFixupStartup();
    TextCacheStartup();
    // The pack files stay open until the program ends.
    StartupRegisterExit(TextReleasePackFiles);
}
