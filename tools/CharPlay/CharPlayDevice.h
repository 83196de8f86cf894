#pragma once
// The keyboard display steps of vl2-charplay: the device context over the
// game's contexts (the controlled character, the world-versus-world match and
// its chat lines), a display manager of the tool's own that keeps the frames
// it receives, and the frames written as PNG files (printed as "device:"
// lines).

#include <cstdint>
#include <string>
#include <vector>

// A device step; false when the name is not one (*ok: whether it held).
bool CharPlayDeviceCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the model empties.
void CharPlayDeviceStop();
