/*
 * Spreads numbered items over threads that draw the next index from one shared counter, so a slow
 * item occupies only the thread that took it.
 */
#include "SideBySide.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

void SideBySide(size_t count, size_t threads, const std::function<void(size_t)>& work) {
    std::atomic<size_t> next{0};
    std::mutex failed;
    std::exception_ptr failure;
    auto worker = [&] {
        for (size_t i = next++; i < count; i = next++) {
            try {
                work(i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failed);
                if (!failure) failure = std::current_exception();
                // Ends each loop at its next draw; items already running still finish.
                next = count;
            }
        }
    };
    std::vector<std::thread> started;
    try {
        // Starts at 1 because the caller works too: count 3 with threads 8 starts two.
        for (size_t t = 1; t < std::min(count, threads); ++t) started.emplace_back(worker);
    } catch (const std::system_error&) {
        // No thread to spare: the ones started and this one do the rest.
    }
    worker();
    for (std::thread& t : started) t.join();
    if (failure) std::rethrow_exception(failure);
}
