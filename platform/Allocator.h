#pragma once

// Large blocks are mapped on their own and go back to the system when freed. A long UART capture
// keeps replacing multi-megabyte text buffers; with the allocator's default, which raises that
// threshold as it sees such blocks freed, they come from the heap instead and the freed ones are
// mostly kept, so the resident memory drifts upward although the program holds no more.
// Call once at start, before any threads.
void releaseLargeBlocksWhenFreed();
