#pragma once
// Independent pieces of work on the cores: natively on oneTBB's pool, in the
// browser build in order on its one thread. Each piece writes only its own
// results, so they are the same for any number of threads.
#include <cstddef>

#ifndef __EMSCRIPTEN__
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#endif

// Runs work(0) .. work(count - 1) on up to `threads` threads (0: every core).
template <typename Work>
void forEachIndex(size_t count, int threads, Work&& work) {
#ifdef __EMSCRIPTEN__
    (void)threads;
    for (size_t index = 0; index < count; ++index) work(index);
#else
    tbb::task_arena arena(threads > 0 ? threads : tbb::task_arena::automatic);
    arena.execute([&] {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, count, 1), [&](const tbb::blocked_range<size_t>& range) {
            for (size_t index = range.begin(); index != range.end(); ++index) work(index);
        });
    });
#endif
}
