#pragma once
// The alert steps of vl2-charplay: the alert context of the view, made
// active and let go by the script, with what it announces printed as
// "alert:" lines.

#include <cstdint>
#include <string>
#include <vector>

// An alert step; false when the name is not one (*ok: whether it held).
bool CharPlayAlertsCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the model empties: the alerts stop.
void CharPlayAlertsStop();
