// What a program of the machine includes for the DOS services.
#pragma once

#include "platform/dos_calls.h"
#include "platform/dos_names.h"
