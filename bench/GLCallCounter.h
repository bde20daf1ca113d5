// Counters of GL calls in libepoxy's dispatch table, which a program and the
// modules it loads share: each wrapped entry point counts its calls and
// calls the driver's own. A benchmark lists the entry points to wrap as
// COUNTED(glName) lines, made at build time from a module's symbol table
// (ListGLImports.cmake), and installs them with
//   #define COUNTED(name) all = glcalls::install<&epoxy_##name>(#name, epoxy_##name) && all;
// Linux only: the Windows module carries its own copy of libepoxy. The
// counters stay in place for the rest of the program.
#pragma once

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <type_traits>
#include <vector>

namespace glcalls
{
struct Wrapped
{
    const char* name;
    std::uint64_t calls = 0;
};

inline std::vector<Wrapped>& wrapped()
{
    static std::vector<Wrapped> all;
    return all;
}

template <auto* Slot> struct Counter
{
    static inline std::remove_pointer_t<decltype(Slot)> real = nullptr;
    static inline std::size_t index = 0;
};

template <auto* Slot, typename R, typename... A> R GLAPIENTRY counted(A... args)
{
    ++wrapped()[Counter<Slot>::index].calls;
    return Counter<Slot>::real(args...);
}

// The counter goes into the slot, and calls the entry point itself, which
// the context's EGL hands out (as it does to libepoxy's own resolver):
// libepoxy's resolver stubs call back through the slot, so they cannot be
// wrapped. Wrapping a slot twice (two lists naming it) counts once.
template <auto* Slot, typename R, typename... A> bool install(const char* name, R(GLAPIENTRY*)(A...))
{
    if (Counter<Slot>::real != nullptr)
        return true;
    using Function = R(GLAPIENTRY*)(A...);
    Counter<Slot>::real = reinterpret_cast<Function>(eglGetProcAddress(name));
    if (Counter<Slot>::real == nullptr)
        return false;
    Counter<Slot>::index = wrapped().size();
    wrapped().push_back({name});
    *Slot = &counted<Slot, R, A...>;
    return true;
}

inline void reset()
{
    for (auto& w : wrapped())
        w.calls = 0;
}

inline std::uint64_t total()
{
    std::uint64_t all = 0;
    for (const auto& w : wrapped())
        all += w.calls;
    return all;
}
} // namespace glcalls
