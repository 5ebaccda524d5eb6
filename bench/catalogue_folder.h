// The folders the catalogue benchmark lists, and the host's least work on them.
#pragma once

#include <filesystem>
#include <string>

// The folder sizes the benchmark lists.
inline constexpr int catalogue_sizes[] = {1000, 10000, 100000, 1000000};

// root/c/N<size> for every size (made once and kept for later runs, under
// $ROAMER_BENCH_CACHE or the temp directory), root/c/EGAVGA.BGI,
// root/machine.ini (headless, C: = root/c) and an empty key script.
std::filesystem::path make_catalogue_folders();
// The DOS directory of the folder of `size` entries: "C:\N1000".
std::string catalogue_dos_dir(int size);
// The best of five runs of the least listing work on the folder, in seconds.
double seconds_of_least_work(const std::filesystem::path& folder);
void least_listing_work(const std::filesystem::path& folder);
