#pragma once
// The coroutine types under one name for both toolchains: the browser
// build's standard library (emscripten's libc++ 14) has them only in
// <experimental/coroutine>, which its clang uses for co_await.
#ifdef __EMSCRIPTEN__
#include <experimental/coroutine>
namespace eng::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace eng::coro
#else
#include <coroutine>
namespace eng::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace eng::coro
#endif
