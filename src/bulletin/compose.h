// Makes the bulletin's bytes from the labels and figures of a finished
// count: 22 lines of display codes and code page 437 bytes.
#ifndef ORVALMERE_BULLETIN_COMPOSE_H_
#define ORVALMERE_BULLETIN_COMPOSE_H_

#include <string>

#include "figures/figures.h"
#include "figures/labels.h"

// Appends the bulletin's 22 lines to `out`. The grand total field is made
// while the Total row is written, so a record count too wide stops the run.
void composeBulletin(const RegionLabels& labels, const Figures& figures,
                     float recordCount, std::string& out);

#endif  // ORVALMERE_BULLETIN_COMPOSE_H_
