// The coroutine library types under one name, kest::coro, for Routine.h and its scheduler. C++20
// standard libraries have <coroutine>; the older one the WebAssembly build's toolchain ships has the
// same types in <experimental/coroutine> only, and its compiler accepts either.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace kest::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace kest::coro
#else
#include <experimental/coroutine>
namespace kest::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace kest::coro
#endif
