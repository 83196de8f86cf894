#pragma once
// The content that vl2-charplay's content steps write: one archive holds the
// packs of every step, and the common set is loaded from all of them, so a
// script can load the travel maps and the WvW records together. The common
// set is reloaded when a step adds a pack: content steps come before the
// messages that read the records. A set reads its type table from its first
// pack: a table pack with the types of every pack joined loads first.

#include <cstdint>

class CContentPackBuilder;

// Writes the pack under the file id and loads the common set anew from
// every pack written so far. False when the archive or the set fails.
bool CharPlayContentAdd(uint32_t fileId, const CContentPackBuilder& pack);
// Releases the common set and removes the archive (after every context
// that read the content is gone).
void CharPlayContentRelease();
