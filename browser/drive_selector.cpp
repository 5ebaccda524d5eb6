#include "browser/drive_selector.h"

// Not built yet: d does nothing until the drive strip lands.
void select_drive() {}
