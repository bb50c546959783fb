#pragma once

#include <vector>

// How many CPUs the calling thread may run on: those of its affinity mask
// (sched_getaffinity), which a process started under `taskset` or in a
// cgroup's cpuset shares with every thread it starts, not the machine's count.
// At least 1; the machine's count when the mask cannot be read.
//
// Every count of threads meant to keep the process's CPUs busy starts here.
int allowed_cpu_count();

// The numbers of those CPUs, in order; empty when the mask cannot be read.
std::vector<int> allowed_cpus();

// Keeps the calling thread on the CPU from now on; false, nothing changed,
// when the system refuses.
bool keep_thread_on_cpu(int cpu);
