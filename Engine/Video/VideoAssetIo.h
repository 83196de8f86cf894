#pragma once
// Video files read out of the data archive through the asset layer, for a
// decoder that reads through a VideoIo record: headers and reads the ring
// cannot serve are read at once, and the decoder's background thread keeps
// the ring filled ahead of playback in whole chunks. No read reaches past
// the end of the video: one that would is refused as a read error.

#include "Engine/Video/VideoIo.h"

// Looks the file up and installs the callbacks; false when the file is
// unknown or too large. The name must stay valid until the close callback.
bool VideoAssetIoOpen(VideoIo* io, const char16_t* fileName, uint32_t openFlags);
