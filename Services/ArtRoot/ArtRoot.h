#pragma once
// The art source tree and the tools folder of development machines, named
// by the environment variables ArtRoot, ArtRoot2 and ToolsRoot. Resolved on
// first use (on the main thread, before other threads ask) and kept; a root
// always ends with a separator. Without the variables the roots are "R:\"
// and "R:\Tools\".

constexpr unsigned ART_ROOT_CHARS = 260;

const char16_t* ArtRootGet();
const char16_t* ToolsRootGet();
// The root joined with a relative path.
void ArtRootMakePath(const char16_t* relative, unsigned chars, char16_t* out);
void ToolsRootMakePath(const char16_t* relative, unsigned chars, char16_t* out);
// The path without a leading art root (letter case and separator kind
// ignored); a path that does not start with it is copied whole. Nothing is
// written when the root is as long as chars or longer.
void ArtRootStripPath(const char16_t* path, unsigned chars, char16_t* out);
// Forgets the cached roots; the next use resolves them again.
void ArtRootReset();
