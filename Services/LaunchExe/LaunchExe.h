#pragma once
// Starting other programs, at once or when the client exits (how it
// restarts itself), and checking a program's signature before it runs.
//
// Programs start with an argument vector, never through a shell: an
// argument text is split into words (a double quote starts a word that runs
// to the next double quote) and nothing in it is read as a command. The
// words are passed whole, however long. A failed start is logged with the
// values of the command line's secret switches masked (ArgSecret.h).
//
// Signed files carry their signature at the end: the file's content, then
// a 64-byte Ed25519 signature of that content, then the 8 bytes
// LAUNCH_SIGNATURE_MAGIC. Programs and libraries run the same with the
// trailer in place. The public key that signatures are checked against is
// pinned in the build.

#include <cstdint>

constexpr unsigned LAUNCH_SIGNATURE_BYTES = 64;
constexpr char LAUNCH_SIGNATURE_MAGIC[8] = {'V', 'L', '2', 'S', 'I', 'G', '0', '1'};
constexpr unsigned LAUNCH_SIGNATURE_TRAILER_BYTES = LAUNCH_SIGNATURE_BYTES + sizeof LAUNCH_SIGNATURE_MAGIC;
// The relaunch switch.
constexpr char16_t LAUNCH_RELAUNCH_SWITCH[] = u"-isRelaunch";

// Starts application (or, when it is null, the first word of arguments)
// with the words of arguments; true when the process was created.
bool LaunchApplication(const char16_t* application, const char16_t* arguments);
// Remembers a program to start when the process exits.
void LaunchOnExit(const char16_t* executable, const char16_t* arguments);
void LaunchSelfOnExit(const char16_t* arguments);
// Restarts the client at exit: with keepArguments, its current arguments
// less every secret switch and its value, plus the relaunch switch once.
void RelaunchOnExit(bool keepArguments);
// The arguments RelaunchOnExit would pass, into chars characters.
void LaunchGetRelaunchArguments(bool keepArguments, unsigned chars, char16_t* buffer);
// The client's own arguments less every secret switch and its value
// (ArgSecret.h), into chars characters: what another copy of the client it
// starts may see.
void LaunchGetForwardedArguments(unsigned chars, char16_t* buffer);

// True when the file ends in a valid signature by the pinned key.
bool VerifyFileSignature(const char16_t* path);
// The same for an open file, read from its descriptor (its position is
// not used), so that what is checked is what is then loaded.
bool LaunchVerifyDescriptor(int fd);
// The same for bytes in memory.
bool LaunchVerifyBytes(const void* data, uint64_t bytes);

// Copies the arguments text with the value of each secret switch replaced
// by ARG_SECRET_MASK, into chars characters.
void LaunchMaskSecrets(const char16_t* arguments, unsigned chars, char16_t* buffer);
