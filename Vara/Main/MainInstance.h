#pragma once
// Whether another client of the product already runs on this machine, for
// the user: the first client holds the named mutex "TL-Mutex-Window-" plus
// the product title for as long as it runs, and listens on the mutex's
// doorbell (a socket of the user's, beside the lock file). A second client
// rings it; the first then brings its own window to the front.

// True when another client runs: its doorbell took the ring, its holder
// was found, or the mutex stayed held for a minute without a holder to be
// found (*timedOut then true, and likewise when the mutex cannot be had at
// all). False when this process now holds the mutex: it was free, or its
// holder ended without letting go; it then listens on the doorbell.
bool WindowMutexCheck(const char16_t* title, bool* timedOut);

// The first client's side: takes the rings that wait (without waiting) and
// calls raise once when any came. The number of rings.
using WindowMutexRaise = void (*)();
unsigned WindowMutexAnswer(WindowMutexRaise raise);
