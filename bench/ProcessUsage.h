#pragma once

// What the benchmark process itself has used so far.

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>

// Processor time of the process (user and system), in milliseconds.
inline double cpuMs()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The largest resident set of the process so far, in MB.
inline double peakMb()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Runs `work` `runs` times and prints one line: the median wall time, the
// mean processor time and the peak memory so far.
inline void timeCase(const std::string &name, int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    double cpu = 0;
    for (int i = 0; i < runs; ++i) {
        const double cpu0 = cpuMs();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
        cpu += cpuMs() - cpu0;
    }
    std::printf("%-30s median_s=%.3f cpu_s=%.3f peak_mb=%.0f\n", name.c_str(), median(times), cpu / runs / 1e3,
                peakMb());
    std::fflush(stdout);
}
