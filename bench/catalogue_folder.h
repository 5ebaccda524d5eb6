// The folder the catalogue benchmark lists, and the host's least work on it.
#pragma once

#include <filesystem>

// root/c/BIG with 100,000 entries, root/c/EGAVGA.BGI, root/machine.ini
// (headless, C: = root/c) and an empty key script.
std::filesystem::path make_catalogue_folder();
// The best of five runs of the least listing work on the folder, in seconds.
double seconds_of_least_work(const std::filesystem::path& folder);
void least_listing_work(const std::filesystem::path& folder);
