#pragma once
// The crypto module: RC4 and its key derivation, AES, SHA-256 and data
// protection.

#include "Services/Crypt/CptAes.h"
#include "Services/Crypt/CptProtect.h"
#include "Services/Crypt/CptRc4.h"
#include "Services/Crypt/CptSha256.h"

// A new hash object in the reset state (MemDelete frees it).
CCryptSha256* CryptCreateSha256();
