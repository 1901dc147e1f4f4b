#include "driver/run_settings.h"

namespace arborist {

RunSettings runSettings;

}  // namespace arborist
