#pragma once

// The game's process-wide static fields, put back to their start-up values. Every game test
// starts with them reset (a listener registered in static_state.cpp runs this before each
// test); harnesses call it again when they end a runtime. A component that gains a static
// field adds it here.

namespace gametest {

void resetGameStatics();

} // namespace gametest
