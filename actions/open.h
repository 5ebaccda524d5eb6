// Enter in the browser: what happens to the highlighted entry.
#pragma once

void open_selected();
