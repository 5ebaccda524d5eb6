/*
 * Defines the single shared list_view, all zero until it is set.
 */
#include "browser/list_view.h"

ListView list_view;
