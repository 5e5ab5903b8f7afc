/*
 * Opens a shared library on the first request for a symbol and looks each name up in it; either
 * failure ends the process, so Symbol never returns null.
 */
#include "LazyLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

void* LazyLibrary::Symbol(const char* name) {
    std::call_once(opened_, [this] {
        // RTLD_NOW makes an unresolved function of the library fail here, where it is reported,
        // instead of at some later call.
        handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            std::fprintf(stderr, "norvela-cli: %s\n", ::dlerror());
            std::_Exit(127);
        }
    });
    void* symbol = ::dlsym(handle_, name);
    if (!symbol) {
        std::fprintf(stderr, "norvela-cli: %s has no %s\n", soname_, name);
        std::_Exit(127);
    }
    return symbol;
}
