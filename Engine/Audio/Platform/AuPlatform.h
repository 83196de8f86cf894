#pragma once
// The audio platform layer: the watch for changes of the sound-output
// devices, and the positional-voice block.
//
// Linux has no device-notification service that all systems share, so the
// layer counts the playback devices every 5000 ms and reports a change of the
// count (a change of the system default cannot be seen that way; a notifier
// may report it through AuPlatformNotifyDeviceChange). The positional-voice
// shared memory is a Windows facility: its block is absent here, so the game
// side writes no positional-voice record.
//
// Start, poll, take and stop run on the audio thread; the notifier may run on
// any thread.

#include <cstdint>

constexpr uint32_t AU_PLATFORM_POLL_MS = 5000;

bool AuPlatformInitialize();
void AuPlatformPoll();
// Copies and clears the two pending flags; returns the default-device flag.
bool AuPlatformTakeDeviceChanges(bool* devicesChanged, bool* defaultDeviceChanged);
// The mapped positional-voice record, or null (always, on this platform).
void* AuPlatformGetMumbleLink();
void AuPlatformShutdown();

// Sets the pending flags (a device notifier, or a test standing in for one).
void AuPlatformNotifyDeviceChange(bool defaultDeviceChanged);
// The source of the device count: -1 when there is no audio subsystem.
using AuDeviceCountProc = int (*)();
void AuPlatformSetDeviceCounter(AuDeviceCountProc proc);

// True for a path that names a regular file (not a folder, device or pipe).
bool AuPlatformIsRegularFile(const char16_t* path);
