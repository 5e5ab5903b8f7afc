// Work that waits (file syncs, removals) or that splits into independent parts (the postal
// files) done on a few threads at once.
#pragma once

#include <cstddef>
#include <functional>

// Runs work(0) .. work(count - 1) on up to `threads` threads, this one among them, and returns
// when all have ended. When a work throws, the works not yet started are skipped and the first
// exception is rethrown here. With no thread to spare, this thread does all.
void SideBySide(size_t count, size_t threads, const std::function<void(size_t)>& work);
