#include "removal/stages.h"

namespace vexmoor {

void remove_store_packages(System&, ProgressLog&) {}

}  // namespace vexmoor
