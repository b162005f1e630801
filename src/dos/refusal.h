// The one table from host errors to failure kinds.
#ifndef ORVALMERE_DOS_REFUSAL_H_
#define ORVALMERE_DOS_REFUSAL_H_

#include "failure/failure.h"

// The failure kind of a host error (a positive errno value). `otherwise` is
// the kind for an error the table does not list.
FailureCode refusalFor(
    int err, FailureCode otherwise = FailureCode::kPathFileAccessError);

#endif  // ORVALMERE_DOS_REFUSAL_H_
