#pragma once
// A shared library opened at its first use rather than linked, so the
// program's start does not load it and what it brings.
#include <dlfcn.h>

#include <type_traits>

class LoadedLibrary {
public:
    // The library is never closed: its functions are kept for the process.
    explicit LoadedLibrary(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {}

    // Sets f to the named function; a missing one makes ok() false.
    template <class F>
    void get(F& f, const char* name) {
        f = handle_ ? reinterpret_cast<std::remove_reference_t<F>>(dlsym(handle_, name)) : nullptr;
        all_ = all_ && f;
    }
    // Opened and every function asked for found.
    bool ok() const { return handle_ && all_; }

private:
    void* handle_;
    bool all_ = true;
};
