// The event trace of the headless machine: one line per event, each written
// with one write() on an O_APPEND descriptor, prefixed with the program name.
#pragma once

#include <string>
#include <vector>

namespace machine {

void trace_open(const std::string& program_name); // no-op without [headless] trace
void trace_event(const std::string& text);        // "setvisualpage 1"
// Joins words with blanks, double-quoting any that hold a blank.
std::string trace_words(const std::vector<std::string>& words);

} // namespace machine
