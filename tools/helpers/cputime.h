#pragma once

// CPU time, for the tests and the benchmarks that check that the program stays idle. One source
// file per system: cputime_unix.cpp, cputime_win.cpp.

// This process's CPU time, every thread's, user and system, in seconds.
double CpuSeconds();

// Another process's, by its id; 0 when it cannot be seen.
double CpuSeconds(long long processId);
