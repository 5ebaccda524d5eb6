#include "actions/open.h"

// Not built yet: Enter does nothing until the open action lands.
void open_selected() {}
