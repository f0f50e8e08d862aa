/*
 * Gives the exported Clear its body by handing the samples to Wipe.
 */
#include "Wipe.h"

namespace dybys {

void Clear(std::vector<float>& samples) { Wipe(samples); }

}  // namespace dybys
