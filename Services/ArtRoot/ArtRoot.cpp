/*
 * Resolves the art root and the tools root from environment variables and builds or strips paths
 * with them. Each root lives in a static buffer whose empty first character means "not resolved
 * yet", so the getters fill it once and ArtRootReset only has to clear that character. No lock
 * guards the buffers.
 */
#include "Services/ArtRoot/ArtRoot.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Path.h"

namespace {

char16_t s_artRoot[ART_ROOT_CHARS];
char16_t s_toolsRoot[ART_ROOT_CHARS];

// The variable's value as a full path with a closing separator.
bool FromVariable(const char16_t* name, char16_t* out) {
    char16_t value[ART_ROOT_CHARS];
    const unsigned length = EnvGetVariable(name, ART_ROOT_CHARS, value);
    // A length of ART_ROOT_CHARS or more means the value did not fit, so it counts as not set.
    if (!length || length >= ART_ROOT_CHARS || !EnvGetFullPath(value, ART_ROOT_CHARS, out))
        return false;
    const unsigned end = StrLen(out);
    if (end && !PathIsSlash(out[end - 1]))
        StrCat(out, u"\\", ART_ROOT_CHARS);
    return true;
}

char16_t Fold(char16_t c) {
    if (c == u'/')
        return u'\\';
    // Folds ASCII letters only: 'A' (65) becomes 'a' (97).
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

}  // namespace

const char16_t* ArtRootGet() {
    if (!*s_artRoot && !FromVariable(u"ArtRoot", s_artRoot) && !FromVariable(u"ArtRoot2", s_artRoot))
        StrCopy(s_artRoot, u"R:\\", ART_ROOT_CHARS);
    return s_artRoot;
}

const char16_t* ToolsRootGet() {
    if (*s_toolsRoot)
        return s_toolsRoot;
    if (FromVariable(u"ToolsRoot", s_toolsRoot))
        return s_toolsRoot;
    // ArtRoot2 "D:\Art" gives "D:\Art\Tools\".
    if (FromVariable(u"ArtRoot2", s_toolsRoot))
        StrCat(s_toolsRoot, u"Tools\\", ART_ROOT_CHARS);
    else
        StrCopy(s_toolsRoot, u"R:\\Tools\\", ART_ROOT_CHARS);
    return s_toolsRoot;
}

void ArtRootMakePath(const char16_t* relative, unsigned chars, char16_t* out) {
    PathJoin(out, ArtRootGet(), relative, chars);
}

void ToolsRootMakePath(const char16_t* relative, unsigned chars, char16_t* out) {
    PathJoin(out, ToolsRootGet(), relative, chars);
}

void ArtRootStripPath(const char16_t* path, unsigned chars, char16_t* out) {
    const char16_t* root = ArtRootGet();
    const unsigned rootLength = StrLen(root);
    if (rootLength >= chars)
        return;
    // Only a root at the start is stripped: the same text deeper inside a
    // path is part of its name.
    unsigned k = 0;
    // With root "R:\", the path "r:/Tree/a.tga" matches 3 characters and "Tree/a.tga" is copied,
    // its own separators unchanged. A path shorter than the root stops at its terminator and is
    // copied whole.
    while (k < rootLength && path[k] && Fold(path[k]) == Fold(root[k]))
        ++k;
    StrCopy(out, k == rootLength ? path + rootLength : path, chars);
}

void ArtRootReset() {
    s_artRoot[0] = 0;
    s_toolsRoot[0] = 0;
}
