#pragma once
// Whether this build can start threads. A browser build without shared memory cannot: every
// user of a worker thread then does that work on the calling thread instead.

namespace engine {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreadsAvailable = false;
#else
inline constexpr bool kThreadsAvailable = true;
#endif

}  // namespace engine
