// The library's path normalisation, in place.

#include "Core/include/CoreFile.h"

namespace {

bool IsDriveLetter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

// True only when the segment and the word end together, so "." matches neither ".." nor ".a".
bool SegmentIs(const char* begin, const char* end, const char* word) {
    for (; begin < end && *word; ++begin, ++word) {
        if (*begin != *word)
            return false;
    }
    return begin == end && !*word;
}

}  // namespace

// Output never overtakes input, so one buffer serves for both. "c:\a\.\b\..\d" becomes "C:/a/d":
// "." is skipped, ".." takes "b/" away again.
void CorePathNormalize(char* path) {
    if (!path)
        return;
    for (char* p = path; *p; ++p) {
        if (*p == '\\')
            *p = '/';
    }

    char* out = path;
    const char* in = path;
    if (IsDriveLetter(in[0]) && in[1] == ':') {
        out[0] = static_cast<char>(in[0] >= 'a' ? in[0] - 'a' + 'A' : in[0]);
        out[1] = ':';
        out += 2;
        in += 2;
    }
    const bool absolute = *in == '/';
    if (absolute) {
        *out++ = '/';
        while (*in == '/')
            ++in;
    }
    // Segments already written start at `root`; `kept` counts those that a
    // later ".." may take away (not "..", not the leading ".").
    char* const root = out;
    unsigned kept = 0;
    bool first = true;
    while (*in) {
        const char* begin = in;
        while (*in && *in != '/')
            ++in;
        const char* end = in;
        const bool trailingSlash = *in == '/';
        while (*in == '/')
            ++in;

        // A relative path keeps its leading ".", so "./a" stays as it is, while "a/./b" becomes
        // "a/b" and "/./a" becomes "/a".
        if (SegmentIs(begin, end, ".") && !(first && !absolute)) {
            first = false;
            continue;
        }
        if (SegmentIs(begin, end, "..")) {
            first = false;
            // Another segment follows the last one written, so that one ended in a slash; the
            // first step back removes it and the loop removes the name.
            if (kept) {
                // Back over the last segment and its separator.
                --out;
                while (out > root && out[-1] != '/')
                    --out;
                --kept;
                continue;
            }
            // Nothing lies above the root, so "/../a" becomes "/a". A relative path keeps the
            // "..": "a/../../b" becomes "../b".
            if (absolute)
                continue;
        } else if (!SegmentIs(begin, end, ".")) {
            ++kept;
        }
        first = false;
        for (const char* p = begin; p < end; ++p)
            *out++ = *p;
        if (trailingSlash)
            *out++ = '/';
    }
    *out = 0;
}
