#pragma once
// The mail steps of vl2-charplay: the mailbox's property slot and messages,
// what the mailbox reports (printed as "mail:" lines) and the panels'
// requests: read, delete, take an item, return, a parcel action, a letter
// with coins and items, trading-post listings and the pickup box.

#include <cstdint>
#include <string>
#include <vector>

// Before the first property context.
void CharPlayMailStartup();
// With the world's messages, before the game connection opens.
void CharPlayMailMessages();
// A mail step; false when the name is not one (*ok: whether it held).
bool CharPlayMailCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the model empties: the printer leaves.
void CharPlayMailStop();
