// The refusals of host errors, with the host's words for the operator.
#ifndef ORVALMERE_DOS_REFUSAL_H_
#define ORVALMERE_DOS_REFUSAL_H_

#include <string>

#include "failure/failure.h"

// The refusal of host error `error` at host path `path`, in the host's
// words. `error` is as the disk gives it (-errno).
Refused refusalAt(const std::string& path, int error);

// The owner of a file a refusal names, as the operator knows them: "bbs (uid
// 1001)", or "another user (uid 61234)" where the system has no name for
// the number (a user made for one service).
std::string describeUser(unsigned uid);

#endif  // ORVALMERE_DOS_REFUSAL_H_
