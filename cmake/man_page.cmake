# Writes manual page SOURCE to OUTPUT with the version put in. Only the one
# word is replaced: the pages quote the board's "@NAME@" codes as they are.
file(READ ${SOURCE} page)
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
