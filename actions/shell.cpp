#include "actions/shell.h"

// Not built yet: F9 does nothing until the DOS shell lands.
void shell_to_dos() {}
