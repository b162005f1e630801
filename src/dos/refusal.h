// The one table from host errors to failure kinds, and the refusals made
// from it, with the host's words for the operator.
#ifndef ORVALMERE_DOS_REFUSAL_H_
#define ORVALMERE_DOS_REFUSAL_H_

#include <string>

#include "failure/failure.h"

// The failure kind of a host error (a positive errno value). `otherwise` is
// the kind for an error the table does not list.
FailureCode failureKindOf(
    int err, FailureCode otherwise = FailureCode::kPathFileAccessError);

// The refusal of host error `err` at host path `path`, in the host's words.
Refused refusalAt(const std::string& path, int err,
                  FailureCode otherwise = FailureCode::kPathFileAccessError);

// The owner of a file a refusal names, as the operator knows them: "bbs (uid
// 1001)", or "another user (uid 61234)" where the system has no name for
// the number (a user made for one service).
std::string describeUser(unsigned uid);

#endif  // ORVALMERE_DOS_REFUSAL_H_
