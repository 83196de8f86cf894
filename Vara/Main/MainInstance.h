#pragma once
// Whether another client of the product already runs on this machine, for
// the user: the first client holds the named mutex "TL-Mutex-Window-" plus
// the product title for as long as it runs.

// True when another client runs: its holder was found, or the mutex stayed
// held for a minute without a holder to be found (*timedOut then true, and
// likewise when the mutex cannot be had at all). False when this process
// now holds the mutex: it was free, or its holder ended without letting go.
bool WindowMutexCheck(const char16_t* title, bool* timedOut);
