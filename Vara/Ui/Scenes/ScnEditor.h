#pragma once
// The editor scene (view 9): the editor lives in the test build only, so
// this client's scene logs that and stays an empty frame.

#include "Engine/Frame/Frame.h"

void ScnEditorProc(const FrameMsgHeader* hdr, void* in, void* out);
