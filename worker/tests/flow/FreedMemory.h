// A probe on the program's heap: while it watches, every block handed back to the allocator is
// searched for given bytes, so a test can tell whether audio or text was released unwiped.
#pragma once

#include <string>
#include <vector>

namespace freed_memory {

// Searches each block released from now on for any of `patterns`.
void Watch(std::vector<std::string> patterns);
// Stops watching; answers how many released blocks held a pattern.
int Stop();

}  // namespace freed_memory
