#include "actions/screen_saver.h"

// Not built yet: s only redraws until the screen saver lands.
int run_screen_saver() {
    return 0;
}
