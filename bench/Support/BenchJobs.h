#pragma once
// The job manager in benchmarks: started once per process with its default
// set-up, however many of the program's benchmark files need it.

#include "Services/JobManager/JobManager.h"

inline void BenchJobsStartup() {
    static const bool started = (JmStartup(nullptr), true);
    (void)started;
}
