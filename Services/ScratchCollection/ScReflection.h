#pragma once
// The tools suite's reflection library: development machines of the art
// tools carry it; it exposes the client's type information and the content
// definitions. The client asks for it on demand, and the art serializer is
// its only user. There is no build of that library for this platform: the
// loader finds the file the settings name and answers null, and its users
// take their paths for a machine without the tools.

#include <cstdint>

#include "Core/Collections/Array.h"

constexpr char16_t REFLECTION_LIBRARY_NAME[] = u"ReflectionInterface32.dll";
constexpr char16_t REFLECTION_DEFAULT_FOLDER[] = u"%ToolsRoot%\\Quill\\";
constexpr char REFLECTION_FACTORY_EXPORT[] = "CreateQuillFactory";
constexpr unsigned REFLECTION_PATH_CHARS = 260;

// What the library's factory entry point is, when there is one.
using ReflectionFactoryProc = void* (*)();

// The reflection objects as the client uses them; their layouts are the
// library's.
class IReflectionEnum {
public:
    virtual unsigned Count() = 0;
    virtual uint32_t Item(unsigned index) = 0;
    virtual void Release() = 0;

protected:
    ~IReflectionEnum() = default;
};

class IReflectionType {
public:
    // The text of a property ("Name"), or null.
    virtual const char* GetPropertyText(const char* property) = 0;

protected:
    ~IReflectionType() = default;
};

class IReflectionRegistry {
public:
    // The enumeration of every type, walked by index; null past the last.
    virtual IReflectionType* GetType(unsigned index) = 0;

protected:
    ~IReflectionRegistry() = default;
};

class IReflectionSource {
public:
    // The interface's two enumeration methods; null when there is nothing.
    virtual IReflectionEnum* Enumerate(uint32_t key) = 0;
    virtual IReflectionEnum* EnumerateReferences(uint32_t key) = 0;

protected:
    ~IReflectionSource() = default;
};

// The library file for a path: with null, the default folder with the
// library's name; a path naming an existing file, that file; any other path
// joined with the library's name. Variables (%NAME%) are expanded; false when
// the result does not fit.
bool ReflectionGetLibraryPath(const char16_t* path, unsigned chars, char16_t* buffer);
// The factory entry point of the library, or null: always null here (logged
// when a file stands where the library would be).
ReflectionFactoryProc ReflectionLoadFactory(const char16_t* path);

// The first type whose "Name" equals name, ASCII case ignored, or null.
IReflectionType* ReflectionFindTypeByName(IReflectionRegistry* registry, const char* name);
IReflectionType* ReflectionFindTypeByName(IReflectionRegistry* registry, const char16_t* name);

// Appends every element of the source's enumeration of key, in order; a null
// enumeration leaves the array as it is.
void ReflectionCollect(IReflectionSource* source, uint32_t key, TArray<uint32_t>* array);
void ReflectionCollectReferences(IReflectionSource* source, uint32_t key, TArray<uint32_t>* array);
