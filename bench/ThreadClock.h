#pragma once
// The processor time of the calling thread, in seconds: on a machine shared
// with other work it counts only what this thread did, as the wall clock
// does not.

#include <ctime>

inline double threadSeconds()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
