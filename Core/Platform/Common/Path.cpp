/*
 * Splits, builds and combines UTF-16 path strings, taking drive, UNC and plain forms. Two routes
 * run through it. The light one cuts a path into drive, folder, name and extension with PathSplit
 * and puts pieces back with PathMake, leaving "." and ".." as they are; most of the small helpers
 * are such a pair of calls. The strict one parses into a list of parts, resolves dots, refuses bad
 * characters and renders the result, and serves PathCombineNormalized. Both write through Writer,
 * which turns forward slashes into backslashes and cuts to the buffer. No state is kept between
 * calls.
 */
#include "Core/Platform/Common/Path.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"

namespace {

constexpr unsigned PATH_PARTS_CHUNK = 32;

enum PathFlags : unsigned {
    PATH_ROOTED = 1,   // a separator follows the drive, or stands first
    PATH_INVALID = 2,  // a component holds a character no path may hold
    // Set when the path starts with two separators; the drive fields then hold the server name.
    PATH_UNC = 4,
};

// The text is not terminated, so length must go with it, and the source string must outlive the
// part.
struct PathPart {
    unsigned length;
    const char16_t* text;
};

// The parsed form of a path; parts point into the source.
struct PathParts {
    // For "C:" this is 1, the letter alone; PathPartsRender adds the colon back.
    unsigned driveLength = 0;  // for a UNC path, the server name's length
    const char16_t* drive = nullptr;
    unsigned flags = 0;
    TArray<PathPart> parts{PATH_PARTS_CHUNK};
};

const char16_t* End(const char16_t* s) {
    while (*s)
        ++s;
    return s;
}

// Copies count characters (cut to fit) and terminates.
void CopyRange(char16_t* dst, unsigned dstChars, const char16_t* src, size_t count) {
    // A null destination is how PathSplit's callers skip a piece they don't want. The zero test
    // also keeps dstChars - 1 below from wrapping.
    if (!dst || !dstChars)
        return;
    if (count > dstChars - 1)
        count = dstChars - 1;
    for (size_t i = 0; i < count; ++i)
        dst[i] = src[i];
    dst[count] = 0;
}

// The end of a UNC root (two separators, server, separator, share), or
// path itself when the path has none.
const char16_t* UncRootEnd(const char16_t* path) {
    // For "\\srv\share\dir" the result points at "\dir"; for "\\srv" alone it is the end of the
    // string.
    if (!PathIsSlash(path[0]) || !PathIsSlash(path[1]))
        return path;
    const char16_t* p = path + 2;
    while (*p && !PathIsSlash(*p))
        ++p;
    if (*p)
        ++p;
    while (*p && !PathIsSlash(*p))
        ++p;
    return p;
}

// Where the drive of PathSplit ends: after the UNC root or "X:".
const char16_t* DriveEnd(const char16_t* path) {
    const char16_t* unc = UncRootEnd(path);
    if (unc != path)
        return unc;
    // path[0] is tested first so that path[1] is not read past the end of an empty string. Any
    // character before the colon counts here, while PathParse wants a letter.
    if (path[0] && path[1] == u':')
        return path + 2;
    return path;
}

bool IsDriveLetter(char16_t ch) { return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z'); }

bool IsInvalidChar(char16_t ch) {
    // The colon can be listed because PathParse has stepped over a drive's colon before it checks
    // components. "C:\a:b" is therefore invalid, and so is "1:\a", whose "1:" is no drive.
    return ch == u'"' || ch == u':' || ch == u'<' || ch == u'>' || ch == u'?' || ch == u'|';
}

bool IsDot(const PathPart& part) { return part.length == 1 && part.text[0] == u'.'; }
bool IsDotDot(const PathPart& part) { return part.length == 2 && part.text[0] == u'.' && part.text[1] == u'.'; }

// Appends a part with the "." and ".." rules: ".." removes the last part
// when there is one that is not itself "..".
void AddPart(TArray<PathPart>* parts, const PathPart& part) {
    if (IsDot(part))
        return;
    // A ".." with nothing left to remove is kept, so "a\..\..\b" becomes "..\b". Kept ".." parts
    // thus stand only at the front of the list, which PathCombineNormalized relies on.
    if (IsDotDot(part) && parts->Count() && !IsDotDot(parts->Top())) {
        parts->SetCount(parts->Count() - 1);
        return;
    }
    parts->Add(part);
}

// Appends characters while there is room, keeping one for the terminator.
struct Writer {
    char16_t* dst;
    unsigned dstChars;
    unsigned length = 0;

    void Put(char16_t ch) {
        // With dstChars 4, three characters are stored and the rest are dropped. Written as length
        // + 1 so that a size of 0 stores nothing instead of wrapping.
        if (length + 1 < dstChars)
            dst[length++] = ch == u'/' ? u'\\' : ch;
    }
    void Put(const char16_t* text, size_t count) {
        for (size_t i = 0; i < count; ++i)
            Put(text[i]);
    }
    void Finish() {
        if (dstChars)
            dst[length] = 0;
    }
};

// Fills a fresh PathParts.
void PathParse(PathParts* parts, const char16_t* path) {
    const char16_t* p = path;
    // Only the server goes into the drive fields. The share becomes the first ordinary part, so
    // "\\srv\share\a" gives drive "srv" and parts "share" and "a".
    if (PathIsSlash(p[0]) && PathIsSlash(p[1])) {
        parts->flags |= PATH_UNC;
        p += 2;
        parts->drive = p;
        while (*p && !PathIsSlash(*p))
            ++p;
        parts->driveLength = static_cast<unsigned>(p - parts->drive);
    } else if (IsDriveLetter(p[0]) && p[1] == u':') {
        parts->drive = p;
        parts->driveLength = 1;
        p += 2;
    }
    // "C:\a" is rooted, "C:a" is not.
    if (PathIsSlash(*p)) {
        parts->flags |= PATH_ROOTED;
        ++p;
    }
    while (*p) {
        const char16_t* start = p;
        while (*p && !PathIsSlash(*p)) {
            if (IsInvalidChar(*p))
                parts->flags |= PATH_INVALID;
            ++p;
        }
        // Doubled or trailing separators give empty runs, which are not added.
        if (p != start)
            AddPart(&parts->parts, {static_cast<unsigned>(p - start), start});
        if (*p)
            ++p;
    }
}

// Writes a valid parsed path: its root when it is rooted, then its parts.
void PathPartsRender(const PathParts& parts, unsigned dstChars, char16_t* dst) {
    Writer out{dst, dstChars};
    // An unrooted path would lose its drive here; the caller lets only rooted ones through.
    if (parts.flags & PATH_ROOTED) {
        if (parts.flags & PATH_UNC) {
            out.Put(u'\\');
            out.Put(u'\\');
            out.Put(parts.drive, parts.driveLength);
        } else if (parts.driveLength) {
            out.Put(parts.drive[0]);
            out.Put(u':');
        }
        out.Put(u'\\');
    }
    for (unsigned i = 0; i < parts.parts.Count(); ++i) {
        // Separators go between parts only, so a root without parts renders as "C:\" and other
        // paths end without a separator.
        if (i)
            out.Put(u'\\');
        out.Put(parts.parts[i].text, parts.parts[i].length);
    }
    out.Finish();
}

}  // namespace

// Cuts "C:\a\b.txt" into "C:", "\a\", "b" and ".txt". The separators stay with the folder and the
// dot with the extension, so the pieces joined in order give the source again unless one was cut
// to PATH_COMPONENT_CHARS. Outputs may be null but not the source, which is still being read while
// they are written.
void PathSplit(const char16_t* path, char16_t* drive, char16_t* dir, char16_t* fname, char16_t* ext) {
    ASSERT(path);
    ASSERT(path != drive);
    ASSERT(path != dir);
    ASSERT(path != fname);
    ASSERT(path != ext);
    if (!path)
        return;
    const char16_t* rest = DriveEnd(path);
    CopyRange(drive, PATH_COMPONENT_CHARS, path, static_cast<size_t>(rest - path));
    const char16_t* end = End(rest);
    const char16_t* name = rest;
    const char16_t* dot = nullptr;
    for (const char16_t* p = rest; p != end; ++p) {
        if (PathIsSlash(*p))
            name = p + 1;
        else if (*p == u'.')
            dot = p;
    }
    CopyRange(dir, PATH_COMPONENT_CHARS, rest, static_cast<size_t>(name - rest));
    // A dot before the last separator belongs to a folder: "a.b\c" has no extension. Pointing dot
    // at the end makes the extension empty and the name run to the end.
    if (!dot || dot < name)
        dot = end;
    CopyRange(fname, PATH_COMPONENT_CHARS, name, static_cast<size_t>(dot - name));
    CopyRange(ext, PATH_COMPONENT_CHARS, dot, static_cast<size_t>(end - dot));
}

// Null or empty pieces are skipped. The inputs are read while dst is written, so they must not
// overlap it.
void PathMake(char16_t* dst, unsigned dstChars, const char16_t* drive, const char16_t* dir, const char16_t* fname,
              const char16_t* ext) {
    ASSERT(dst);
    ASSERT(dstChars);
    if (!dst)
        return;
    Writer out{dst, dstChars};
    if (drive && *drive) {
        const char16_t* path = End(drive);
        // The drive is not empty here, so path[-1] is inside the string; the same holds for
        // end[-1] below.
        ASSERTMSG(!PathIsSlash(path[-1]), "!IsSlash(path[-1])");
        out.Put(drive, static_cast<size_t>(path - drive));
    }
    if (dir && *dir) {
        const char16_t* end = End(dir);
        out.Put(dir, static_cast<size_t>(end - dir));
        if (!PathIsSlash(end[-1]))
            out.Put(u'\\');
    }
    if (fname && *fname) {
        // One leading separator is dropped so that "dir\" and "\name" do not meet in a double one.
        // This happens without a folder too.
        if (PathIsSlash(*fname))
            ++fname;
        out.Put(fname, static_cast<size_t>(End(fname) - fname));
    }
    if (ext && *ext) {
        if (*ext != u'.')
            out.Put(u'.');
        out.Put(ext, static_cast<size_t>(End(ext) - ext));
    }
    out.Finish();
}

void PathJoin(char16_t* dst, const char16_t* dir, const char16_t* fname, unsigned dstChars) {
    char16_t copy[PATH_MAX_CHARS];
    // PathMake can't read from the buffer it writes, so an input that is the same pointer as dst
    // is copied first.
    if (dst && dst == dir) {
        StrCopy(copy, dir, PATH_MAX_CHARS);
        dir = copy;
    } else if (dst && dst == fname) {
        StrCopy(copy, fname, PATH_MAX_CHARS);
        fname = copy;
    }
    PathMake(dst, dstChars, nullptr, dir, fname, nullptr);
}

void PathGetDirectory(char16_t* dst, const char16_t* src, unsigned dstChars) {
    ASSERT(src);
    char16_t drive[PATH_COMPONENT_CHARS], dir[PATH_COMPONENT_CHARS];
    // The pieces land in local buffers before dst is written, so dst may be src. The folder keeps
    // its last separator: "C:\a\b.txt" gives "C:\a\".
    PathSplit(src, drive, dir, nullptr, nullptr);
    PathMake(dst, dstChars, drive, dir, nullptr, nullptr);
}

void PathGetFileName(char16_t* dst, const char16_t* src, unsigned dstChars) {
    ASSERT(src);
    char16_t fname[PATH_COMPONENT_CHARS], ext[PATH_COMPONENT_CHARS];
    PathSplit(src, nullptr, nullptr, fname, ext);
    PathMake(dst, dstChars, nullptr, nullptr, fname, ext);
}

void PathRemoveExtension(char16_t* dst, char16_t* extOut, const char16_t* src, unsigned dstChars, unsigned extChars) {
    ASSERT(src);
    ASSERTMSG(dst != extOut, "dst != ext");
    char16_t drive[PATH_COMPONENT_CHARS], dir[PATH_COMPONENT_CHARS], fname[PATH_COMPONENT_CHARS],
        ext[PATH_COMPONENT_CHARS];
    PathSplit(src, drive, dir, fname, ext);
    PathMake(dst, dstChars, drive, dir, fname, nullptr);
    // Receives the extension with its dot, or an empty string when there was none.
    if (extOut)
        StrCopy(extOut, ext, extChars);
}

void PathSetExtension(char16_t* dst, const char16_t* src, const char16_t* ext, unsigned dstChars) {
    ASSERT(src);
    char16_t drive[PATH_COMPONENT_CHARS], dir[PATH_COMPONENT_CHARS], fname[PATH_COMPONENT_CHARS];
    PathSplit(src, drive, dir, fname, nullptr);
    // "dat" and ".dat" have the same effect, as PathMake adds a missing dot; a null or empty ext
    // strips the extension.
    PathMake(dst, dstChars, drive, dir, fname, ext);
}

void PathSetDefaultExtension(char16_t* dst, const char16_t* src, const char16_t* ext, unsigned dstChars) {
    ASSERT(src);
    char16_t drive[PATH_COMPONENT_CHARS], dir[PATH_COMPONENT_CHARS], fname[PATH_COMPONENT_CHARS],
        own[PATH_COMPONENT_CHARS];
    PathSplit(src, drive, dir, fname, own);
    // With "dat" as the default, "a" becomes "a.dat" and "a.txt" stays. A name ending in a dot
    // counts as having an extension.
    PathMake(dst, dstChars, drive, dir, fname, own[0] ? own : ext);
}

const char16_t* PathGetFileNamePtr(const char16_t* path) {
    ASSERT(path);
    // Starting after the UNC root keeps a share from passing for a file name: "\\srv\share" yields
    // an empty name.
    const char16_t* name = UncRootEnd(path);
    for (const char16_t* p = name; *p; ++p) {
        if (PathIsSlash(*p) || *p == u':')
            name = p + 1;
    }
    return name;
}

const char16_t* PathGetExtensionPtr(const char16_t* path) {
    const char16_t* name = PathGetFileNamePtr(path);
    const char16_t* dot = nullptr;
    const char16_t* p = name;
    for (; *p; ++p) {
        if (*p == u'.')
            dot = p;
    }
    // Not null in either case: without a dot the result is the terminator, so callers can read it
    // as an empty string. Searching from the file name leaves dots in folders out.
    return dot ? dot : p;
}

bool PathIsRelative(const char16_t* src) {
    ASSERT(src);
    const char16_t* p = src;
    if (PathIsSlash(p[0]) && PathIsSlash(p[1])) {
        p += 2;
        while (*p && !PathIsSlash(*p))
            ++p;
    } else if (p[0] && p[1] == u':') {
        p += 2;
    }
    // A drive alone does not make a path absolute: "C:a" is relative, "C:\a" and "\a" are not.
    return !PathIsSlash(*p);
}

// Skips only the server of a UNC path, not the share: "\\srv\share\a" gives "share\a", and "C:\a"
// gives "a".
const char16_t* PathSkipRoot(const char16_t* path) {
    ASSERT(path);
    const char16_t* p = path;
    if (PathIsSlash(p[0]) && PathIsSlash(p[1])) {
        p += 2;
        while (*p && !PathIsSlash(*p))
            ++p;
    }
    if (p[0] && p[1] == u':')
        p += 2;
    if (PathIsSlash(*p))
        ++p;
    return p;
}

bool PathCombineNormalized(char16_t* dst, const char16_t* base, const char16_t* rel, unsigned dstChars) {
    ASSERT(dst);
    ASSERT(base);
    ASSERT(rel);
    if (!dstChars)
        return false;
    // Makes every later failure leave an empty string. It also runs before the inputs are parsed,
    // so dst must not be base or rel.
    dst[0] = 0;
    PathParts baseParts, relParts;
    PathParse(&baseParts, base);
    PathParse(&relParts, rel);
    if ((baseParts.flags | relParts.flags) & PATH_INVALID)
        return false;
    if (!(baseParts.flags & PATH_ROOTED) || (relParts.flags & PATH_ROOTED))
        return false;
    // Adding through AddPart lets rel climb into base: "C:\a\b" with "..\c" gives "C:\a\c".
    for (const PathPart& part : relParts.parts)
        AddPart(&baseParts.parts, part);
    // Checking the first part is enough, since surplus ".." parts gather at the front. "C:\a" with
    // "..\..\x" leaves ".." and "x" and is refused for climbing above the root.
    if (baseParts.parts.Count() && IsDotDot(baseParts.parts[0]))
        return false;
    PathPartsRender(baseParts, dstChars, dst);
    return true;
}
