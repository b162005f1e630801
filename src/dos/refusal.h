// Refusals made from host errors, in the host's words for the operator.
#ifndef ORVALMERE_DOS_REFUSAL_H_
#define ORVALMERE_DOS_REFUSAL_H_

#include <string>

#include "failure/failure.h"

// Refuses host path `path` for host error `error`, in the host's words.
// `error` is a negative errno, as the disk gives it.
Refused refusalAt(const std::string& path, int error);

// Names the owner of a file for the operator, as "bbs (uid 1001)". A uid
// the system has no name for, such as a user made for one service, reads
// "another user (uid 61234)".
std::string describeUser(unsigned uid);

// Names a group for the operator after the words "its group": "board
// (gid 1002)", or "with no name (gid 61234)" where the system has none.
std::string describeGroup(unsigned gid);

#endif  // ORVALMERE_DOS_REFUSAL_H_
