/*
 * Copies the first three bytes at kTelephoneOffset as they stand, digits or not.
 */
#include "tally/tally.h"

AreaCode areaCodeOf(const UserRecord& record) {
  const auto* telephone = record.bytes.data() + kTelephoneOffset;
  return {static_cast<char>(telephone[0]), static_cast<char>(telephone[1]),
          static_cast<char>(telephone[2])};
}
