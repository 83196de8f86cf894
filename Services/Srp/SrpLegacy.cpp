// The predecessor game's password hash.

#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Services/Crypt/CptCbc.h"
#include "Services/Crypt/CptSha.h"
#include "Services/Srp/Srp.h"

// Converts the password and then the name to UTF-16 in one array, folds only the name's A to Z,
// and hashes the units with SHA-1 before wiping both scratch arrays.
void LegacyPasswordHash(uint8_t out[20], const char* name, const void* password, uint32_t passwordBytes) {
    const char* text = static_cast<const char*>(password);
    if (passwordBytes == SRP_PASSWORD_TERMINATED)
        passwordBytes = static_cast<uint32_t>(std::strlen(text));
    const uint32_t nameBytes = static_cast<uint32_t>(std::strlen(name));
    // Each UTF-8 byte gives at most one unit; one more for each terminator.
    TArray<char16_t> units;
    units.SetCount(passwordBytes + nameBytes + 2);
    const unsigned passwordUnits = StrConvertUtf8ToWide(units.Data(), text, passwordBytes + 1, passwordBytes);
    // Starts right behind the password's units, so the name takes the place of the password's
    // terminator and the two texts are hashed with nothing between them.
    const unsigned nameUnits =
        StrConvertUtf8ToWide(units.Data() + passwordUnits, name, nameBytes + 1, nameBytes);
    for (unsigned i = passwordUnits; i < passwordUnits + nameUnits; ++i) {
        if (units[i] >= u'A' && units[i] <= u'Z')
            units[i] = static_cast<char16_t>(units[i] + 32);
    }
    const unsigned count = passwordUnits + nameUnits;
    TArray<uint8_t> bytes;
    bytes.SetCount(2 * count);
    // Writes the low byte first whatever the host's order: password "Ab" and name "Cd" give 41 00
    // 62 00 63 00 64 00.
    for (unsigned i = 0; i < count; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(units[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
    }
    ShaDigestWords(out, bytes.Data(), bytes.Count());
    CryptWipe(units.Data(), units.Count() * sizeof(char16_t));
    CryptWipe(bytes.Data(), bytes.Count());
}
