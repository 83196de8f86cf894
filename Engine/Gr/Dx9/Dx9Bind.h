#pragma once
// The Direct3D 9 binding: the one process-wide Direct3D object, made by the
// back-end factory (D3d9Factory.h) where the program would load the system
// library, counted by the devices that hold it, and the adapter enumeration
// made when it loads. When the chosen back end is not there the load fails
// and the device open reports that Direct3D 9 is absent.
//
// The vendor display libraries (NVIDIA's NVAPI, AMD's AGS) have no Linux
// build: the binding takes their specified failure paths, so stereo and the
// centre-display rectangle of display groups are off.

#include <cstdint>

class IDirect3D9;

// Open flag 1: start without the vendor libraries.
constexpr uint32_t DX_BIND_NO_VENDOR_LIBRARIES = 0x1;

// The Direct3D object, loading with flags 0 when it is not loaded; null when
// loading fails.
IDirect3D9* DxBindGet();
// Device open: when loaded, counts the device and returns 1; else loads with
// the flags, counts the device whatever the outcome and returns the load's
// result (1 loaded, 0 failed).
int DxBindAcquire(uint32_t flags);
// Device close: asserts "m_refCount", uncounts, and unloads at 0.
void DxBindRelease();
// Process exit: asserts "!m_refCount", then unloads (the adapter list with it).
void DxBindShutdown();
// Registers DxBindShutdown on the exit list.
void DxBindStartup();
// The loaded object without loading (the enumeration's query commands).
IDirect3D9* IDxBindPeek();

bool IDxBindNvApiIsLoaded();
// NVAPI's stereo switch; false without NVAPI.
bool IDxBindNvApiStereoEnabled();
// ALT+S in the device window: a stereo image capture through the vendor
// library; nothing without it (always, on this platform).
void DxStereoCapture();
bool DxBindAmdIsAvailable();

class CAmdAgs;
// The AMD object when one exists and is initialized, else null; the result
// says which.
bool DxBindGetAmd(CAmdAgs** out);

// The centre display of a display group at this back-buffer size as left,
// top, right, bottom; 1 when one was found. The rectangle is all zero when
// none was, which the caller uses as it stands.
int DxGetCentreDisplayRect(uint32_t width, uint32_t height, float outRect[4]);

// Called once at start-up with the archive name of the AMD library; kept
// for the day a Linux build of it exists (asserts "dllFilePath").
void AmdSetDllPath(const char16_t* dllFilePath);
