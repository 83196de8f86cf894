// Arbitrary bytes as a client's upload of the account's configuration to the
// login peer: the check never reads outside the bytes, and what it keeps is
// a pack of the account's type, within the message's 4096 bytes, whose
// chunks tile it exactly; the client's pack reader takes what the peer keeps
// without reading outside it either.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Core/Collections/Array.h"
#include "Services/Packfile/Packfile.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Pref/Pref.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Peers/VaraAccountConfig.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

FuzzBytes Written(unsigned cores) {
    IPackFile* pack = PackFileCreateEmpty(PrefLocationFileType(PREF_LOCATION_ACCOUNT));
    const PackPrefCore core = {62094};
    if (cores)
        pack->WriteChunk(PREF_CHUNK_CORE, PREF_CORE_VERSION, PACK_PREF_CORE_V0, &core);
    if (cores > 1)
        pack->WriteChunk(PackFourCC("sqwd"), 0, PACK_PREF_CORE_V0, &core);
    TArray<uint8_t> bytes;
    pack->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT);
    pack->Release();
    return FuzzBytes(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Written(0));
        seeds.Add(Written(1));
        seeds.Add(Written(2));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (LoginPeerAccountConfigError(bytes))
        return 0;
    if (size > LOGIN_PEER_CONFIG_MAX_BYTES || size < 12 ||
        PackFileGetType(static_cast<uint32_t>(size), data) != PrefLocationFileType(PREF_LOCATION_ACCOUNT))
        __builtin_trap();
    // The chunks the peer walked tile the bytes.
    size_t chunk = 12;
    while (chunk < size)
        chunk += 8 + (data[chunk + 4] | data[chunk + 5] << 8 | data[chunk + 6] << 16 | uint32_t(data[chunk + 7]) << 24);
    if (chunk != size)
        __builtin_trap();
    if (IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(size), data))
        pack->Release();
    return 0;
}
