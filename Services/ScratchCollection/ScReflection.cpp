/*
 * Works out where the tools suite's reflection library would be, and reads types and ids through
 * its interfaces. ReflectionLoadFactory resolves the path but answers null in every case, so the
 * search and collect functions work on objects their caller supplies. Those functions assert their
 * arguments.
 */
#include "Services/ScratchCollection/ScReflection.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Path.h"

namespace {

// Takes over the enumeration: it is released here once its items are copied, so a caller must not
// use it afterwards.
void ReflectionAppend(IReflectionEnum* items, TArray<uint32_t>* array) {
    if (!items)
        return;
    const unsigned count = items->Count();
    array->GrowFor(array->Count() + count);
    for (unsigned i = 0; i < count; ++i)
        array->Add(items->Item(i));
    items->Release();
}

}  // namespace

bool ReflectionGetLibraryPath(const char16_t* path, unsigned chars, char16_t* buffer) {
    char16_t named[REFLECTION_PATH_CHARS];
    if (!path)
        StrPrintf(named, REFLECTION_PATH_CHARS, u"%s%s", REFLECTION_DEFAULT_FOLDER, REFLECTION_LIBRARY_NAME);
    else if (FileExists(path))
        StrCopy(named, path, REFLECTION_PATH_CHARS);
    else
        PathJoin(named, path, REFLECTION_LIBRARY_NAME, REFLECTION_PATH_CHARS);
    const unsigned needed = EnvExpandStrings(chars, buffer, named);
    // A count equal to chars still fits. On failure the buffer is left as an empty string, except
    // that with chars 0 there is no element to write.
    if (!needed || needed > chars) {
        if (chars)
            buffer[0] = 0;
        return false;
    }
    return true;
}

ReflectionFactoryProc ReflectionLoadFactory(const char16_t* path) {
    char16_t library[REFLECTION_PATH_CHARS];
    if (!ReflectionGetLibraryPath(path, REFLECTION_PATH_CHARS, library))
        return nullptr;
    // The tools suite ships its library for another system only; nothing
    // found under its name is loaded into this process.
    if (FileExists(library))
        LogPrintf(LOG_ERROR, u"The reflection library '%s' is not a library of this platform", library);
    return nullptr;
}

IReflectionType* ReflectionFindTypeByName(IReflectionRegistry* registry, const char* name) {
    ASSERT(registry && name);
    if (!registry || !name)
        return nullptr;
    // There is no count to go by: the walk ends at the first null type. A type without a name is
    // passed over.
    for (unsigned i = 0;; ++i) {
        IReflectionType* type = registry->GetType(i);
        if (!type)
            return nullptr;
        const char* typeName = type->GetPropertyText("Name");
        if (typeName && !StrCmpI(typeName, name))
            return type;
    }
}

IReflectionType* ReflectionFindTypeByName(IReflectionRegistry* registry, const char16_t* name) {
    char narrow[REFLECTION_PATH_CHARS];
    // A null name becomes empty text, so it does not trip the narrow overload's assertion.
    StrPrintf(narrow, REFLECTION_PATH_CHARS, "%S", name ? name : u"");
    return ReflectionFindTypeByName(registry, narrow);
}

void ReflectionCollect(IReflectionSource* source, uint32_t key, TArray<uint32_t>* array) {
    ASSERT(source && array);
    // ReflectionAppend releases the enumeration and accepts a null one.
    if (source && array)
        ReflectionAppend(source->Enumerate(key), array);
}

void ReflectionCollectReferences(IReflectionSource* source, uint32_t key, TArray<uint32_t>* array) {
    ASSERT(source && array);
    if (source && array)
        ReflectionAppend(source->EnumerateReferences(key), array);
}
