#pragma once
// The vendor and item steps of vl2-charplay: the vendor and item contexts'
// property slots, what the vendor context reports (printed as "vendor:"
// lines) and the panels' requests: buy an offer, buy one back, select a
// tab, close; the world's items as the inventory's, listed and told of as
// "item:" lines, and a stack split.

#include <cstdint>
#include <string>
#include <vector>

// Before the first property context.
void CharPlayVendorStartup();
// A vendor step; false when the name is not one (*ok: whether it held).
bool CharPlayVendorCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the model empties: the printer leaves.
void CharPlayVendorStop();
