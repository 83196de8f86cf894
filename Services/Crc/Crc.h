#pragma once
// CRC-32 (IEEE 802.3, reflected polynomial 0xEDB88320) and CRC-32C (Castagnoli,
// reflected polynomial 0x82F63B78) in their standard forms: the register starts
// as the complement of `previous` and the result is complemented again, so 0
// starts a new checksum and a result passed back continues it over more bytes.
// Pure functions over read-only tables: any thread may call them.

#include <cstddef>
#include <cstdint>

uint32_t CrcCompute(uint32_t previous, const void* data, size_t bytes);
uint32_t CrcComputeC(uint32_t previous, const void* data, size_t bytes);

// The two ways of computing CRC-32C; CrcComputeC picks one by the processor
// feature flag that CrcStartup sets. The hardware form may only be called when
// CrcHasHardware() is true.
uint32_t CrcComputeCTable(uint32_t previous, const void* data, size_t bytes);
uint32_t CrcComputeCHardware(uint32_t previous, const void* data, size_t bytes);
bool CrcHasHardware();

// The two ways of computing CRC-32, picked the same way: the table, and folding
// with the carry-less multiply instruction, which may only be called when
// CrcHasClmul() is true.
uint32_t CrcComputeTable(uint32_t previous, const void* data, size_t bytes);
uint32_t CrcComputeClmul(uint32_t previous, const void* data, size_t bytes);
bool CrcHasClmul();

// CRC-32C by the same folding on 256-bit lanes (the multiply's wide form),
// which CrcComputeC picks for long inputs; it may only be called when
// CrcHasWideClmul() is true.
uint32_t CrcComputeCClmul(uint32_t previous, const void* data, size_t bytes);
bool CrcHasWideClmul();

// Reads the processor's features: CRC-32C uses the CRC32 instructions (and the
// wide carry-less multiply on long inputs) and CRC-32 the carry-less multiply
// from then on when the processor has them. Until it
// runs, the table forms are used.
void CrcStartup();
