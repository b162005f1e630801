// The host path of a file the run names, as an operator would look it up:
// shown on standard error when a run fails.
#ifndef ORVALMERE_PLATFORM_HOST_PATH_H_
#define ORVALMERE_PLATFORM_HOST_PATH_H_

#include <string>

// The host path from the root, with the links and drive letters of its
// directories followed; the last part is kept as it is (a link refused is
// the link). A path that cannot be made absolute stays as it is.
std::string resolvedHostPath(const std::string& path);

#endif  // ORVALMERE_PLATFORM_HOST_PATH_H_
