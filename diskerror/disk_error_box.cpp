#include "diskerror/disk_error.h"

// Not built yet: nothing asks for the box until the handler is installed.
void draw_disk_error_box() {}
void wait_disk_error_key() {}
