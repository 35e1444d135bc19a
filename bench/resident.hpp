#pragma once
// The benchmark process's resident memory in MiB, read from /proc/self/statm once the allocator
// has given its free pages back, so that what the figure counts is what the work still holds.
#include <malloc.h>
#include <unistd.h>

#include <fstream>

namespace quirewell::bench {

inline double trimmed_resident_mib() {
    malloc_trim(0);
    std::ifstream in("/proc/self/statm");
    long size = 0, resident = 0;
    in >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace quirewell::bench
