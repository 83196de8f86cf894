#pragma once
// The compatibility tables of the adapter enumeration: GPU family by PCI
// vendor and device id, the Windows version id, and the rules that turn
// (family, subfamily, OS id, driver version) into the compatibility flags
// that switch behaviour off or change it in the Parts that read them.

#include <cstdint>

struct DxGpuFamily {
    uint32_t family;     // 0: vendor not listed
    uint32_t subfamily;  // 0: device id in no listed range
};

// Every row of the vendor sets the family; the first row whose range holds
// the device sets the subfamily.
DxGpuFamily Dx9CompatFindFamily(uint32_t vendorId, uint32_t deviceId);

// The OS id of the low word of a Windows version (major version in the low
// byte, minor in the high byte): 1 to 7, or 0 for any other version.
uint32_t Dx9CompatOsId(uint16_t versionWord);
// The running system's OS id. Linux has no Windows version: 0, so that no
// rule keyed by a Windows version fires.
uint32_t Dx9CompatGetOsId();

// The OR of the flags of every matching rule. driverVersion holds the high
// 32 bits of the adapter's driver version above the low 32 bits.
uint32_t Dx9CompatFlags(uint32_t family, uint32_t subfamily, uint32_t osId, uint64_t driverVersion);
