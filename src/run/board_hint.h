// The words for an argument that names a board's directory. The run ignores
// every argument that is not an option, as a board's event line may pass one.
// An operator who names the board's directory meant -C, and is told so.
#ifndef ORVALMERE_RUN_BOARD_HINT_H_
#define ORVALMERE_RUN_BOARD_HINT_H_

#include <string>
#include <vector>

// One line for each of `ignored` that is a directory holding a VORMAK.CFG:
// "orvalmere: '/srv/bbs' is ignored; to run on that board: orvalmere -C
// /srv/bbs", and a line end. The command is quoted for the shell where it
// must be, and the line holds no character that a terminal obeys.
std::string boardHints(const std::vector<std::string>& ignored);

// `word` as one word for the shell: as it is when it needs no quotes, or
// else in single quotes.
std::string shellWord(const std::string& word);

#endif  // ORVALMERE_RUN_BOARD_HINT_H_
