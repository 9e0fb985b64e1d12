#include "platform/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

void LoadFontConfiguration() {
    // A failure is Qt's to meet as it would have: it loads the configuration itself.
    (void)FcInit();
}
