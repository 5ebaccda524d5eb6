// The e key: the popup strip of extension filters.
#pragma once

void select_filter();
