// A binary copy between two machine handles in large host pieces, for COPY.
#pragma once

namespace file_copy {

// Everything from the source handle's position to its end, written at the
// target handle's position: both drives checked once, then the host copies
// (in the kernel where it can). Bytes copied, or -1 when a handle is not an
// open binary file for that use, a drive is not ready or the host failed.
long long copy_to_end(int from, int to);

} // namespace file_copy
