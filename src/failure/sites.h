// Each point of the program that can raise a failure, with its address.
// They are listed in one place so that no two share an address.
#ifndef ORVALMERE_FAILURE_SITES_H_
#define ORVALMERE_FAILURE_SITES_H_

#include "failure/failure.h"

namespace sites {

// The directory -C names, entered before the configuration is read. A
// missing directory is a path not found, as MS-DOS's CHDIR says.
constexpr FailureSite kDirectoryChange{0x1A2B, 0x0008,
                                       FailureCode::kPathNotFound};

// Configuration file. An error on opening it that the table does not list
// is taken for a missing file.
constexpr FailureSite kConfigOpen{0x1A2B, 0x0014, FailureCode::kFileNotFound};
constexpr FailureSite kConfigRead{0x1A2B, 0x003C};
constexpr FailureSite kConfigPastEnd{0x1A2B, 0x0052};
constexpr FailureSite kConfigLineTooLong{0x1A2B, 0x0071};

// User file.
constexpr FailureSite kUserFileOpen{0x2C41, 0x0019};
constexpr FailureSite kUserFileRead{0x2C41, 0x0047};

// Count fields and totals.
constexpr FailureSite kCountField{0x33D7, 0x0108};
constexpr FailureSite kGrandTotalField{0x33D7, 0x0162};

// Bulletin file.
constexpr FailureSite kBulletinCreate{0x3A08, 0x0023};
constexpr FailureSite kBulletinWrite{0x3A08, 0x00B6};
constexpr FailureSite kBulletinClose{0x3A08, 0x01D4};

// Console.
constexpr FailureSite kConsoleColour{0x1E52, 0x0031};
constexpr FailureSite kConsoleCursor{0x1E52, 0x0058};

// The driver, for what the C++ library throws: no memory left, or a fault
// in the program itself.
constexpr FailureSite kOutOfMemory{0x0F3E, 0x0027};
constexpr FailureSite kInternalError{0x0F3E, 0x004D};

constexpr FailureSite kAll[] = {
    kDirectoryChange,   kConfigOpen,     kConfigRead,    kConfigPastEnd,
    kConfigLineTooLong, kUserFileOpen,   kUserFileRead,  kCountField,
    kGrandTotalField,   kBulletinCreate, kBulletinWrite, kBulletinClose,
    kConsoleColour,     kConsoleCursor,  kOutOfMemory,   kInternalError,
};

}  // namespace sites

#endif  // ORVALMERE_FAILURE_SITES_H_
