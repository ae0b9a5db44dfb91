#include "cputime.h"

#include <fstream>
#include <string>

#include <dirent.h>
#include <sys/resource.h>

double CpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Summed over the threads' schedstat, in nanoseconds: the clock ticks of /proc/<id>/stat are
// too coarse for the fraction of a percent an idle program may use.
double CpuSeconds(long long processId)
{
    const std::string tasks = "/proc/" + std::to_string(processId) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (!dir)
        return 0;
    double total = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        double nanoseconds = 0;
        if (stat >> nanoseconds)
            total += nanoseconds / 1e9;
    }
    ::closedir(dir);
    return total;
}
