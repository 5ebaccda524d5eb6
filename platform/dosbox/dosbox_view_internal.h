// What making and carrying back a view share: the links of a level by
// their DOS names.
#pragma once

#include <string_view>

#include "platform/dosbox/dosbox_view.h"

namespace dosbox {

// to: from upper-cased, cut to an 8.3 name's length.
void copy_name(char (&to)[13], std::string_view from);
// The order of a level's links.
bool by_dos_name(const ViewLink& a, const ViewLink& b);
// The link of level named dos_name (any case), or -1.
int link_named(const ViewLevel& level, std::string_view dos_name);

} // namespace dosbox
