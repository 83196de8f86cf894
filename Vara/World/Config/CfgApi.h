#pragma once
// The configuration context's flag word as the rules read it.

// Bit 0 of the flag word; 0 without a context.
bool CfgApiGetOverride();
// Its inverse; 1 without a context.
bool CfgApiGetNotOverride();
// Bit 1; 1 without a context.
bool CfgApiGetFlag1();
// Sets or clears bit 1 (asserts a context).
void CfgApiSetFlag1(bool value);
