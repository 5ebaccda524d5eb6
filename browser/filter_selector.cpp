#include "browser/filter_selector.h"

// Not built yet: e does nothing until the filter strip lands.
void select_filter() {}
