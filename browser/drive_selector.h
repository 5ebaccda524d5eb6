// The d key: the popup strip of drive letters.
#pragma once

void select_drive();
