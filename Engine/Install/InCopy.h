#pragma once
// The disc install copy: the data archive, split into part files on the
// installation media, copied disc after disc beside the installed program.

#include <cstdint>

// Results of the copy.
enum InstallCopyResult : uint32_t {
    INSTALL_DVD_COPY_ACTION_NONE = 0,  // nothing copied, or the copy was given up
    INSTALL_DVD_COPY_ACTION_STOP = 1,  // the player stopped at the space prompt, or rights are missing
    INSTALL_DVD_COPY_ACTION_COMPLETE = 2,
    INSTALL_DVD_COPY_ACTION_ABORTED = 3,
};

// The install size when the media carries none: 18,684,783,568 bytes.
constexpr uint64_t INSTALL_DEFAULT_SIZE = 18684783568ull;

// What the copy asks the player; the default answers are message boxes.
struct InstallCopyPrompts {
    // Insert disc n: true to look again, false to cancel.
    bool (*insertDisc)(unsigned disc);
    // The progress callback answered stop: true when the player confirms.
    bool (*confirmCancel)();
    // A read or write error: 0 abort, 1 retry, 2 ignore.
    unsigned (*copyError)();
    // Not enough space (the text says how much): true to try again.
    bool (*notEnoughSpace)(const char16_t* text);
};
void InstallSetCopyPrompts(const InstallCopyPrompts* prompts);

// Percent 0 to 100; false asks to stop.
using InstallCopyProgress = bool (*)(unsigned percent, void* param);

// Copies the parts from the media folder (inout: a folder given is looked
// at first; the one found is written back, chars characters) into the
// temporary archive beside the installed program.
uint32_t InstallCopySplitFiles(InstallCopyProgress progress, void* param, unsigned mediaChars, char16_t* media,
                               bool* failed);
uint32_t InstallCopySplitFilesWithRetry(InstallCopyProgress progress, void* param, unsigned mediaChars,
                                        char16_t* media);
// The install size the media's "setup.dat" names, or the default; with the
// margin, 1.2 times it.
uint64_t InstallGetSize(const char16_t* media, bool withMargin);
// The running executable's size plus the install size with its margin (or
// 1 GiB without media).
uint64_t InstallGetRequiredBytes();
// Puts a completed copy in place of the archive (at the next start).
void InstallFinishSplitCopy();
