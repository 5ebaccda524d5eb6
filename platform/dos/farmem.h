// The far-memory budget that farmalloc and the graphics driver draw on.
#pragma once

namespace farmem {

// Takes size bytes from the budget; false (and nothing taken) when short.
bool far_take(unsigned long size);
void far_give(unsigned long size);

} // namespace farmem
