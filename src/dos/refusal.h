// The one table from host errors to failure kinds, and the refusals made
// from it, with the host's words for the operator.
#ifndef ORVALMERE_DOS_REFUSAL_H_
#define ORVALMERE_DOS_REFUSAL_H_

#include <string>

#include "failure/failure.h"

// The failure kind of a host error (a positive errno value). `otherwise` is
// the kind for an error the table does not list.
FailureCode refusalFor(
    int err, FailureCode otherwise = FailureCode::kPathFileAccessError);

// The refusal of a host error met at `path`: its kind from the table, and
// the host's text for the error as the reason.
Refused hostRefusal(int err, const std::string& path,
                    FailureCode otherwise = FailureCode::kPathFileAccessError);

// A refusal the run makes itself, with its reason in plain words.
Refused runRefusal(FailureCode code, const std::string& path,
                   const std::string& reason);

#endif  // ORVALMERE_DOS_REFUSAL_H_
