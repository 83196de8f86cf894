#pragma once
// The launcher's native pieces for when its page is not the right tool: the
// progress dialogs of the one-time archive copy from the installation medium
// and of archive verification and repair, and the texts of the launcher's
// native status line (GBK texts turned wide, texts turned coloured bitmaps).

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"

constexpr unsigned LAUNCH_MAX_MESSAGE_LENGTH = 1024;

// Copies the archive from the installation medium once: not when the
// ".cop" marker beside the archive exists, the source folder is empty, the
// source ("<sourceFolder>/<programName>.dat") is missing or is the archive
// itself. Shows the copy dialog while it copies; false when a copy was made
// and failed.
bool DatCopyFromMedia(const char16_t* archivePath, const char16_t* sourceFolder, const char16_t* programName);
// The copy's progress callback: bytes just copied; true to go on.
bool DatCopyProgress(uint64_t bytes);
// Shows, updates and closes the verify dialog: done == total closes it.
void VerifyProgress(uint32_t done, uint32_t total);
// The verify dialog's line (the embedded text the launcher gives it).
void VerifySetText(const char* text);

// GBK (code page 936) text to wide text: byte pairs that decode to CJK
// ideographs, CJK punctuation, full-width forms, U+A1A4 to U+A3FD or U+2026
// are taken as pairs, every other byte as a character of its own. False for
// texts above 1024 bytes.
bool GbkToWide(const char* text, TString<char16_t>* out);

// A text as a 32-bit top-down bitmap (0xAARRGGBB): white-on-black coverage c
// becomes red c × R / 256, green c × G / 256, blue c × B / 256 and alpha c,
// for the colour 0x00BBGGRR. False (no bitmap) for a text without extent.
struct LaunchBitmap {
    int32_t width = 0;
    int32_t height = 0;
    TArray<uint32_t> pixels;
};
bool TextBitmap(const char* text, int32_t fontHeight, bool bold, uint32_t colourBgr, LaunchBitmap* out);
