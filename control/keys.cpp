/*
 * Drops type-ahead through DOS function 12, so waits see fresh keys.
 */
#include "control/keys.h"

#include "platform/dos.h"

void flush_keys() {
    dos::bdos(12, 0, 0);
}

int wait_key() {
    flush_keys();
    return dos::getch();
}
