// What the page module's C library declares for morvel-tool but does not have. The module has
// no threads and no processor affinity to tell: sched_getaffinity fails (ENOSYS), and the
// tool then reckons its workers from hardware_concurrency, each beyond the first refused at
// thread start, so that the calling thread does every job.
#include <sched.h>

#include <cerrno>
#include <cstddef>

extern "C" {

int sched_getaffinity(pid_t /*pid*/, size_t /*size*/, cpu_set_t* /*set*/) {
    errno = ENOSYS;
    return -1;
}

// NOLINTNEXTLINE(bugprone-reserved-identifier): the C library's own name
int __sched_cpucount(size_t /*size*/, const cpu_set_t* /*set*/) {
    return 1;
}
}
