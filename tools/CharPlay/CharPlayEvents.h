#pragma once
// The special-event steps of vl2-charplay: event content (flag progress
// definitions and a directive set of three directives), and what the
// special-event context and an event's directives report, printed as
// "event:" lines.

#include <cstdint>
#include <string>
#include <vector>

// Before the client context starts: the special-event context's slot.
void CharPlayEventsStartup();
// A special-event step; false when the name is not one (*ok: whether it held).
bool CharPlayEventsCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the model empties: the printers leave.
void CharPlayEventsStop();
// After the model is empty: releases the content's archive.
void CharPlayEventsRelease();
