#pragma once
// The access cookie every content-server request carries: it opens the
// latest-build, manifest and program-file paths of this program, signed by
// the content access token (a deployment setting, see ContentAccessToken).
// The text is a credential: it is sent, never logged.

#include <cstdint>

// Writes the cookie text for the program into out (at most chars bytes,
// always terminated, cut when short) and answers its length. programId must
// be this program's (ProgramId).
unsigned AssetCookieBuild(uint32_t programId, unsigned chars, char* out);
// The value the downloader receives beside the cookie: none for this
// program.
const char* AssetCookieGetExtra(uint32_t programId);
