// The program-wide invariants of the browser state, checked after every key
// of the main loop in a checking build.
#pragma once

// A description of the first invariant the state breaks, with the values
// involved; nullptr when every one holds. The text lives until the next call.
const char* broken_invariant();

// Writes the broken invariant to standard error and aborts; returns when
// every invariant holds.
void check_invariants();
