#pragma once
// Independent pieces of work on the cores: natively on oneTBB's pool, in the
// browser build in order on its one thread. Each piece writes only its own
// results, so they are the same for any number of threads.
#include <cstddef>

#ifndef __EMSCRIPTEN__
#include <tbb/blocked_range.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>
#endif

#ifndef __EMSCRIPTEN__
// Runs work() on an arena of `threads` threads (0: every core). Work already
// on an arena of that many threads stays on it, so that pieces run together
// (runTogether) share their threads rather than each taking as many again.
template <typename Work>
void onThreads(int threads, Work&& work) {
    const int wanted = threads > 0 ? threads : tbb::info::default_concurrency();
    if (tbb::this_task_arena::max_concurrency() == wanted) {
        work();
        return;
    }
    tbb::task_arena arena(wanted);
    arena.execute(work);
}
#endif

// Runs work(0) .. work(count - 1) on up to `threads` threads (0: every core).
template <typename Work>
void forEachIndex(size_t count, int threads, Work&& work) {
#ifdef __EMSCRIPTEN__
    (void)threads;
    for (size_t index = 0; index < count; ++index) work(index);
#else
    onThreads(threads, [&] {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, count, 1), [&](const tbb::blocked_range<size_t>& range) {
            for (size_t index = range.begin(); index != range.end(); ++index) work(index);
        });
    });
#endif
}

// Runs each of the pieces of work at the same time on up to `threads`
// threads, each free to split further on the same threads.
template <typename... Work>
void runTogether(int threads, Work&&... work) {
#ifdef __EMSCRIPTEN__
    (void)threads;
    (work(), ...);
#else
    onThreads(threads, [&] {
        tbb::task_group group;
        (group.run([&work] { work(); }), ...);
        group.wait();
    });
#endif
}
