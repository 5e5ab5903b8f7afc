// The shared libraries norvela-cli binds on first use instead of at its start.
//
// ICU (conversions, collation) and OpenSSL (mail) are linked with every symbol bound at load,
// which costs every command a few milliseconds before it does anything, while most commands
// need one of them or neither. norvela-cli therefore does not link them: LazyIcu.cpp and
// LazyOpenSsl.cpp define each function the program calls, with the declaration of the
// library's own header, and the first call of one opens the library and looks up the real
// function. A missing library ends the program as the dynamic loader would have at its start.
#pragma once

#include <mutex>

class LazyLibrary {
  public:
    constexpr explicit LazyLibrary(const char* soname) : soname_(soname) {}
    // The function of that name in the library, opened on the first call.
    void* Symbol(const char* name);

  private:
    const char* soname_;
    std::once_flag opened_;
    void* handle_ = nullptr;
};

// The real function of a stub's own name (the name as the library's header spells it after
// its macros, such as ICU's version suffix).
template <typename F>
F* RealFunction(LazyLibrary& library, const char* name) {
    return reinterpret_cast<F*>(library.Symbol(name));
}
#define NORVELA_LAZY_NAME_(f) #f
#define NORVELA_LAZY_NAME(f) NORVELA_LAZY_NAME_(f)
#define NORVELA_REAL(library, f) \
    static auto* const real = RealFunction<decltype(f)>(library, NORVELA_LAZY_NAME(f))
