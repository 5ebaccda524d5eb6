// F9 in the browser: the interactive command processor, then the browser again.
#pragma once

void shell_to_dos();
