// bbsview's work, once its options are read: a display file shown, its
// counts given, or the history added to or read. It reaches the disk only
// through `disk`.
#ifndef ORVALMERE_VIEWER_VIEWER_H_
#define ORVALMERE_VIEWER_VIEWER_H_

#include "display/view_options.h"
#include "failure/failure.h"
#include "platform/disk.h"

// Does what `options` ask, other than the help or the version. Returns the
// exit status: 0, or 1 after one line on standard error for each failure.
int runBbsview(Disk& disk, const ViewOptions& options);

// Says a refusal in bbsview's one line, "bbsview: PATH: WHY", and returns 1.
// WHY is the host's words, or else the failure's message.
int sayRefused(const Refused& refused);

#endif  // ORVALMERE_VIEWER_VIEWER_H_
