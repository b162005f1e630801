/*
 * Turns the line records of a power-cut run into Results, and judges them. parseResults hands each
 * line to one of three readers, chosen by what the Reader has open: the names before the run, a
 * crash state, or neither. judge takes one state, settles a hung or failed mount at once, and
 * otherwise passes a shared Judging through the checks, which add failures and notes to it. Their
 * order matters at the end: knownFailureOf reads what the fsck and name checks left, and counts
 * the failures of them all. checkFailures asks whether the run as a whole was complete.
 */
#include "tests/power_cut/verdict.h"

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace verdict {

namespace {

// ---- Reading the records ----

// The first word of a line, and the rest after one blank.
std::pair<std::string, std::string> split(const std::string& line) {
  // Just the first blank parts the line, so further blanks stay in the rest. That keeps the
  // indentation of fsck.vfat's output, which messagesOf needs.
  const std::size_t blank = line.find(' ');
  if (blank == std::string::npos) return {line, ""};
  return {line.substr(0, blank), line.substr(blank + 1)};
}

[[noreturn]] void unreadable(const std::string& line) {
  throw std::runtime_error("an unreadable record line: \"" + line + "\"");
}

// stoi stops at the first character it cannot use, so the count of used ones is compared with the
// length: "12x" is refused, not read as 12. Text that is no number, or too large for an int,
// throws and ends in the same error, which quotes the whole line.
int number(const std::string& text, const std::string& line) {
  try {
    std::size_t used = 0;
    const int value = std::stoi(text, &used);
    if (used == text.size()) return value;
  } catch (const std::exception&) {
  }
  unreadable(line);
}

// "dir PATH", "odd PATH" or "file PATH SIZE HOLDS..."; false for any other
// line.
bool readName(const std::string& line, std::vector<Name>* names) {
  const auto [kind, rest] = split(line);
  if (kind != "dir" && kind != "odd" && kind != "file") return false;
  Name name;
  name.kind = kind;
  if (kind != "file") {
    name.path = rest;
  } else {
    std::istringstream fields(rest);
    fields >> name.path >> name.size >> std::ws;
    std::getline(fields, name.holds);
    if (!fields.eof() && fields.fail()) unreadable(line);
    // A file line that ends after its size leaves nothing for this field, and is refused here.
    if (name.holds.empty()) unreadable(line);
  }
  if (name.path.empty()) unreadable(line);
  names->push_back(name);
  return true;
}

// "STATUS HOLDS...": a run's exit status and what its target holds.
void readRun(const std::string& rest, const std::string& line, int* status,
             std::string* holds) {
  const auto [code, what] = split(rest);
  *status = number(code, line);
  *holds = what;
}

// The lines of a state's record, by their first word.
using StateField = void (*)(const std::string& rest, const std::string& line,
                            StateRecord* state);

// Keys are compared whole, so "fsck-n", which carries the exit status, and "fsck-n|", which
// carries one line of output, do not clash. The output lines are appended in the order they come.
const std::pair<const char*, StateField> kStateFields[] = {
    {"writes", [](const std::string& rest, const std::string&,
                  StateRecord* state) { state->writes = rest; }},
    {"epoch-writes",
     [](const std::string& rest, const std::string&, StateRecord* state) {
       std::size_t from = 0;
       while (from < rest.size()) {
         // After the last piece find returns npos, which min cuts to the end of the text; from
         // then passes the end and the loop stops. "first FAT; cluster 5" gives two pieces, an
         // empty text none.
         const std::size_t end = std::min(rest.find("; ", from), rest.size());
         state->epochWrites.push_back(rest.substr(from, end - from));
         from = end + 2;
       }
     }},
    {"fsck-n",
     [](const std::string& rest, const std::string& line, StateRecord* state) {
       state->check.status = number(rest, line);
     }},
    {"fsck-n|", [](const std::string& rest, const std::string&,
                   StateRecord* state) { state->check.lines.push_back(rest); }},
    {"fsck-a",
     [](const std::string& rest, const std::string& line, StateRecord* state) {
       state->repair.status = number(rest, line);
     }},
    {"fsck-a|",
     [](const std::string& rest, const std::string&, StateRecord* state) {
       state->repair.lines.push_back(rest);
     }},
    {"mount",
     [](const std::string& rest, const std::string& line, StateRecord* state) {
       state->mounted = rest == "ok";
       // A hung mount leaves mounted false as well, so judge has to look at hungFor before it
       // looks at mounted.
       if (rest.rfind("hung ", 0) == 0) {
         state->hungFor = number(rest.substr(5), line);
         return;
       }
       if (rest.rfind("failed:", 0) != 0 && !state->mounted) unreadable(line);
       // Drops "failed:" but keeps the blank after it, which judge relies on when it joins the
       // error to its own words.
       if (!state->mounted) state->mountError = rest.substr(7);
     }},
    {"rerun",
     [](const std::string& rest, const std::string& line, StateRecord* state) {
       readRun(rest, line, &state->rerunStatus, &state->rerunHolds);
     }},
    {"history-check",
     [](const std::string& rest, const std::string& line, StateRecord* state) {
       state->historyCheckStatus = number(rest, line);
     }},
    {"history|",
     [](const std::string& rest, const std::string&, StateRecord* state) {
       state->historyCheck.push_back(rest);
     }},
};

void readStateLine(const std::string& line, StateRecord* state) {
  const auto [key, rest] = split(line);
  for (const auto& [name, read] : kStateFields) {
    if (key == name) return read(rest, line, state);
  }
  // The names of a state have no block of their own: a key that is not in the table must be a dir,
  // odd or file line.
  if (!readName(line, &state->names)) unreadable(line);
}

// Where the reading is: inside the board's names, or a state's record.
struct Reader {
  // names and state point into these results, and both are null between blocks. A pointer into a
  // vector holds only until the vector grows, so no state or workload may be added while a state
  // is open. parseResults ensures this, as it reads the lines that add them only when nothing is
  // open.
  Results results;
  std::vector<Name>* names = nullptr;
  StateRecord* state = nullptr;
  std::string line;

  // The workload that run, seed, state and replay lines belong to is the latest one. Such a line
  // before the first workload is refused.
  WorkloadRecord& workload() {
    if (results.workloads.empty()) unreadable(line);
    return results.workloads.back();
  }
};

// The lines outside a state's record, by their first word.
using RecordField = void (*)(Reader* reader, const std::string& rest);

const std::pair<const char*, RecordField> kRecordFields[] = {
    {"fs", [](Reader* r, const std::string& rest) { r->results.fs = rest; }},
    {"base",
     [](Reader* r, const std::string&) { r->names = &r->results.base; }},
    {"workload",
     [](Reader* r, const std::string& rest) {
       WorkloadRecord record;
       std::string kind;
       // The first split leaves "TARGET KIND" together in target, and the second parts them. split
       // returns its own copies, so assigning over its argument does no harm. A line without a
       // kind leaves it empty, which means an ordinary file.
       std::tie(record.name, record.target) = split(rest);
       std::tie(record.target, kind) = split(record.target);
       if (!kind.empty() && kind != "history") unreadable(r->line);
       record.history = kind == "history";
       r->results.workloads.push_back(record);
     }},
    {"run",
     [](Reader* r, const std::string& rest) {
       readRun(rest, r->line, &r->workload().runStatus,
               &r->workload().runHolds);
     }},
    {"seed",
     [](Reader* r, const std::string& rest) { r->workload().seed = rest; }},
    {"state",
     [](Reader* r, const std::string& rest) {
       // From here the lines go to readStateLine, until an "end" closes the state.
       r->workload().states.emplace_back();
       r->state = &r->workload().states.back();
       r->state->state = rest;
     }},
    {"replay",
     [](Reader* r, const std::string& rest) { r->workload().replay = rest; }},
    {"done", [](Reader* r, const std::string&) { r->results.done = true; }},
    {"stopped",
     [](Reader* r, const std::string&) { r->results.stopped = true; }},
};

void readRecordLine(Reader* reader) {
  const auto [key, rest] = split(reader->line);
  for (const auto& [name, read] : kRecordFields) {
    if (key == name) return read(reader, rest);
  }
  unreadable(reader->line);
}

// ---- Judging a state ----

// One message of fsck.vfat: a line, and the indented lines below it.
using Message = std::vector<std::string>;

std::vector<Message> messagesOf(const std::vector<std::string>& lines) {
  std::vector<Message> messages;
  for (const std::string& line : lines) {
    // An indented line with nothing before it starts a message itself, as there is none to join.
    // An empty line also stands alone, and has a harmless pattern of its own.
    if (!messages.empty() && !line.empty() &&
        (line[0] == ' ' || line[0] == '\t')) {
      messages.back().push_back(line);
    } else {
      messages.push_back({line});
    }
  }
  return messages;
}

// The counts must agree and each pattern must match its whole line, so a known message with one
// more line below it is not taken for the known one.
bool matchesAll(const Message& message, const std::vector<std::regex>& lines) {
  if (message.size() != lines.size()) return false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!std::regex_match(message[i], lines[i])) return false;
  }
  return true;
}

// What fsck.vfat says of any board that was in use: its own words, a
// dirty bit, a second FAT behind the first, lost clusters it reclaims.
const std::vector<std::vector<std::regex>>& harmlessMessages() {
  // Compiled once, on the first call. Each inner list is one message, a pattern for each line in
  // order, with the indentation that fsck.vfat prints. What matches none of them counts as a
  // failure, so new harmless wording has to be added here.
  static const std::vector<std::vector<std::regex>> kHarmless = {
      {std::regex(R"(fsck\.fat \d.*)")},
      {std::regex("Cannot initialize conversion .*")},
      {std::regex("Using internal CP850 conversion table")},
      {std::regex("")},
      {std::regex(R"(\S+: \d+ files, \d+/\d+ clusters)")},
      {std::regex(R"(Leaving filesystem unchanged\.)")},
      {std::regex(R"(Dirty bit is set\. Fs was not properly unmounted and )"
                  R"(some data may be corrupt\.)"),
       std::regex(R"( Automatically removing dirty bit\.)")},
      {std::regex(R"(FATs differ but appear to be intact\.)"),
       std::regex(R"(  Using first FAT\.)")},
      {std::regex(R"(Reclaimed \d+ unused clusters? \(\d+ bytes\)\.)")},
  };
  return kHarmless;
}

// A failure this check has seen before, and a run closed since: a part of
// the disk that a write of the state's last epoch went to, and what
// fsck.vfat -n says of the target, message by message (SIZE stands for the
// earlier file's size). The state must hold in all else, and the target be
// left empty. Such a state still fails, but its report names the fault
// that came back. The writes of an
// epoch come into the log in the order they completed, which may change
// from run to run; so the write may be any of the epoch's.
struct KnownFailure {
  const char* fs;
  // Compared whole with the state's epoch writes, so it has to be spelt as fatRegion spells the
  // region.
  const char* epochWrite;
  // A list for each message, in the order they are printed. The line with the target's path is
  // left out, because judgeFsck drops it before it keeps the message.
  std::vector<std::vector<const char*>> fsckOfTarget;
  const char* words;
};

const KnownFailure kKnownFailures[] = {
    {"vfat",
     "first FAT",
     {{R"(  Contains a free cluster \(\d+\)\. Assuming EOF\.)"},
      {R"(  File size is SIZE bytes, cluster chain length is 0 bytes\.)",
       R"(  Truncating file to 0 bytes\.)"}},
     "the first FAT frees the earlier file's clusters while the directory "
     "entry still names them; fsck.vfat empties the file. The run syncs the "
     "renamed file before it lets the earlier one go, so this means that "
     "order was lost"},
};

// What the checks of one state share. The references are the input and must outlive it; the rest
// fills up as the checks run. judgeFsck gathers aboutTarget and judgeNames sets targetEmptied.
struct Judging {
  const Results& results;
  const WorkloadRecord& workload;
  const StateRecord& state;
  Judgement judgement;
  std::vector<Message> aboutTarget;  // fsck.vfat -n's messages of it
  // judgeNames sets this from the size alone. That nothing else failed is settled in
  // knownFailureOf, by counting the failures.
  bool targetEmptied = false;  // it holds 0 bytes, and nothing else failed
};

// Keeps the slash, so baseName can cut by length alone: "a/b.db" parts into "a/" and "b.db", and a
// name without a slash into "" and itself.
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string baseName(const std::string& path) {
  return path.substr(directoryOf(path).size());
}

// A temporary of the run's own naming, beside its target: a hidden name
// with the process ID and a number.
bool isRunsTemporary(const std::string& path, const std::string& target) {
  if (directoryOf(path) != directoryOf(target)) return false;
  std::string name = baseName(target);
  std::string pattern;
  for (char c : name) {
    // The dot is escaped so that it matches just a dot. For the target "d/h.db" the pattern takes
    // "d/.h.db.4711.1f.tmp", but neither the same name in another directory nor one without the
    // leading dot.
    pattern += c == '.' ? std::string("\\.") : std::string(1, c);
  }
  return std::regex_match(
      baseName(path), std::regex("\\." + pattern + R"(\.\d+\.[0-9a-f]+\.tmp)"));
}

// SQLite's journal beside the history that the run adds to.
bool isHistoryJournal(const std::string& path, const WorkloadRecord& workload) {
  return workload.history && path == workload.target + "-journal";
}

// A file the run makes beside its target and lets go: its temporary, or
// the journal of the history. What becomes of it is judged by the target.
bool isRunsOwn(const std::string& path, const WorkloadRecord& workload) {
  return isRunsTemporary(path, workload.target) ||
         isHistoryJournal(path, workload);
}

void judgeFsck(Judging* j) {
  const StateRecord& state = j->state;
  // With a status of -1 nothing is judged here, not even the repair's status.
  if (state.check.status == -1) return;
  // fsck.vfat exits 1 when it found something to correct, which a crash state may well show. Then
  // its messages decide; a higher status is a failure in itself.
  if (state.check.status > 1 || state.repair.status > 1) {
    j->judgement.failures.push_back(
        "fsck.vfat exited " + std::to_string(state.check.status) +
        " to check and " + std::to_string(state.repair.status) + " to repair");
  }
  for (const Message& message : messagesOf(state.check.lines)) {
    const std::string& head = message.front();
    // fsck.vfat names a file by its path from the root, with a leading slash that the records'
    // paths lack. The path line is dropped, so that the rest lines up with fsckOfTarget.
    if (head == "/" + j->workload.target) {
      j->aboutTarget.push_back(Message(message.begin() + 1, message.end()));
      continue;
    }
    if (!head.empty() && head[0] == '/' &&
        isRunsOwn(head.substr(1), j->workload)) {
      // Damage to the run's own temporary or journal is a note, not a failure, as the run would
      // have let that file go.
      j->judgement.notes.push_back("fsck.vfat -n of " + head.substr(1) + ":" +
                                   message.back());
      continue;
    }
    const auto& harmless = harmlessMessages();
    if (std::none_of(harmless.begin(), harmless.end(),
                     [&](const std::vector<std::regex>& lines) {
                       return matchesAll(message, lines);
                     })) {
      std::string words;
      for (const std::string& line : message) words += " " + line;
      j->judgement.failures.push_back("fsck.vfat -n says:" + words);
    }
  }
  // Exactly one failure for each message: knownFailureOf compares the count of failures with the
  // count of these messages.
  for (const Message& message : j->aboutTarget) {
    std::string words;
    for (const std::string& line : message) words += line;
    j->judgement.failures.push_back("fsck.vfat -n says of /" +
                                    j->workload.target + ":" + words);
  }
}

void judgeNames(Judging* j) {
  std::map<std::string, const Name*> found;
  // Names found in the base are taken out of this map as they are judged, so what is left at the
  // end has appeared since.
  for (const Name& name : j->state.names) found[name.path] = &name;
  for (const Name& was : j->results.base) {
    const auto it = found.find(was.path);
    if (it == found.end()) {
      j->judgement.failures.push_back(was.path + " is missing");
      // A missing target is lost but not emptied, so it can never pass for a known failure.
      j->judgement.targetLost |= was.path == j->workload.target;
      continue;
    }
    const Name& now = *it->second;
    // now refers to the state's own record, not to the map's entry, so it outlives this erase.
    found.erase(it);
    // A changed kind is reported alone, since comparing the contents as well would tell nothing
    // more.
    if (now.kind != was.kind) {
      j->judgement.failures.push_back(was.path + " is a " + now.kind +
                                      " now, not a " + was.kind);
    } else if (was.path == j->workload.target) {
      // A cut may leave either version of the target, whole. Whether the earlier one is still
      // acceptable after the last write is for judgeLastState to say.
      if (now.holds != "same" && now.holds != "new") {
        j->judgement.targetLost = true;
        j->targetEmptied = now.size == 0;
        j->judgement.failures.push_back(
            was.path + " holds " + std::to_string(now.size) +
            " bytes, neither the earlier file nor the new one");
      }
    } else if (now.kind == "file" && now.holds != "same") {
      j->judgement.failures.push_back(was.path + " changed: it holds " +
                                      std::to_string(now.size) + " bytes (" +
                                      now.holds + ")");
    }
  }
  // The names under which fsck.vfat saves lost clusters. The pattern has no slash and must match
  // the whole path, so it takes them in the root directory alone.
  static const std::regex kRecovered(R"(FSCK\d{4}\.REC)");
  for (const auto& [path, name] : found) {
    if (isRunsTemporary(path, j->workload.target)) {
      j->judgement.notes.push_back("the run's temporary " + path + " (" +
                                   std::to_string(name->size) + " bytes)");
    } else if (isHistoryJournal(path, j->workload)) {
      j->judgement.notes.push_back("SQLite's journal " + path + " (" +
                                   std::to_string(name->size) + " bytes)");
    } else if (j->results.fs == "vfat" && std::regex_match(path, kRecovered)) {
      j->judgement.notes.push_back("fsck.vfat saved lost clusters as " + path);
    } else {
      j->judgement.failures.push_back(path + " appeared");
    }
  }
}

// A crash must not hinder the next run. The exit status and the target are judged apart, so a run
// that exits 0 without putting the new file in place still fails. A failure here also keeps the
// state from counting as a known one.
void judgeRerun(Judging* j) {
  const StateRecord& state = j->state;
  if (state.rerunStatus != 0) {
    j->judgement.failures.push_back("a run in this state exited " +
                                    std::to_string(state.rerunStatus));
  }
  if (state.rerunHolds != "new") {
    j->judgement.failures.push_back("a run in this state left " +
                                    j->workload.target + " holding " +
                                    state.rerunHolds);
  }
}

// A history must answer integrity_check with "ok" alone, read before
// anything else opened it.
void judgeHistory(Judging* j) {
  if (!j->workload.history) return;
  const StateRecord& state = j->state;
  std::string said;
  std::vector<std::string> integrity;
  for (const std::string& line : state.historyCheck) {
    said += (said.empty() ? "" : "; ") + line;
    if (line.rfind("integrity", 0) == 0) integrity.push_back(line);
  }
  if (state.historyCheckStatus != 0) {
    j->judgement.failures.push_back("history-check exited " +
                                    std::to_string(state.historyCheckStatus));
  }
  // Exactly one line will do. No answer at all fails like a list of faults does.
  if (integrity != std::vector<std::string>{"integrity ok"}) {
    j->judgement.failures.push_back(
        "the history does not pass integrity_check");
  }
  // Noted even when the history passes, so the report shows the journal and the row counts too.
  j->judgement.notes.push_back("history-check: " + said);
}

// The state after the run's last write is the disk the run left when it
// exited 0: it must hold the new file.
void judgeLastState(Judging* j) {
  static const std::regex kAfter(R"(after (\d+))");
  std::smatch match;
  std::size_t last = 0;
  // The last write is the highest number, not the last record. The numbers are compared as
  // numbers, since as text "after 9" would come behind "after 12".
  for (const StateRecord& state : j->workload.states) {
    if (std::regex_match(state.state, match, kAfter)) {
      last = std::max<std::size_t>(last, std::stoul(match[1]));
    }
  }
  if (j->state.state != "after " + std::to_string(last)) return;
  for (const Name& name : j->state.names) {
    // Just the earlier file is refused here. Contents that are neither version have been reported
    // by judgeNames already.
    if (name.path == j->workload.target && name.holds == "same") {
      j->judgement.failures.push_back(
          "the state after the run's last write holds the earlier " +
          name.path + ", though the run had exited 0");
    }
  }
}

// The size goes in before the pattern is compiled. It is digits only, so it needs no escaping:
// with 4096 the pattern asks for "File size is 4096 bytes".
std::string withSize(const char* pattern, std::uint64_t size) {
  std::string text = pattern;
  const std::size_t at = text.find("SIZE");
  if (at != std::string::npos) text.replace(at, 4, std::to_string(size));
  return text;
}

std::uint64_t baseSize(const Results& results, const std::string& path) {
  for (const Name& name : results.base) {
    if (name.path == path) return name.size;
  }
  return 0;
}

// The known failure the state is, if any: its signature exactly, and the
// state holding in all else.
const KnownFailure* knownFailureOf(const Judging& j) {
  // The only failures are the emptied target and fsck's words of it.
  if (!j.targetEmptied ||
      j.judgement.failures.size() != 1 + j.aboutTarget.size()) {
    // An emptied target gives one failure and each message about it one more, so two messages
    // allow three failures. A fourth, from the rerun say, means that more went wrong than the
    // known fault. This holds only if the other checks have all run before.
    return nullptr;
  }
  const std::uint64_t size = baseSize(j.results, j.workload.target);
  for (const KnownFailure& known : kKnownFailures) {
    const std::vector<std::string>& writes = j.state.epochWrites;
    if (j.results.fs != known.fs ||
        std::find(writes.begin(), writes.end(), known.epochWrite) ==
            writes.end() ||
        j.aboutTarget.size() != known.fsckOfTarget.size()) {
      continue;
    }
    bool same = true;
    // Messages are compared by position, and the counts were found equal above. The first that
    // differs ends the loop and rules this entry out.
    for (std::size_t i = 0; i < j.aboutTarget.size() && same; ++i) {
      std::vector<std::regex> lines;
      for (const char* line : known.fsckOfTarget[i]) {
        lines.emplace_back(withSize(line, size));
      }
      same = matchesAll(j.aboutTarget[i], lines);
    }
    if (same) return &known;
  }
  return nullptr;
}

}  // namespace

Results parseResults(std::istream& in) {
  Reader reader;
  while (std::getline(in, reader.line)) {
    // "end" closes a block only when one is open. Elsewhere it goes to readRecordLine, which
    // refuses it as an unknown key.
    if (reader.line == "end" && (reader.names || reader.state)) {
      reader.names = nullptr;
      reader.state = nullptr;
    } else if (reader.names) {
      if (!readName(reader.line, reader.names)) unreadable(reader.line);
    } else if (reader.state) {
      readStateLine(reader.line, reader.state);
    } else {
      readRecordLine(&reader);
    }
  }
  // Input that stops inside a block was cut short, and a state read in part must not be judged as
  // if it were whole.
  if (reader.names || reader.state) {
    throw std::runtime_error("the records end inside one");
  }
  return reader.results;
}

Judgement judge(const Results& results, const WorkloadRecord& workload,
                const StateRecord& state) {
  // The checks write into this one object. The order below matters where knownFailureOf reads the
  // outcome of the others.
  Judging j{results, workload, state, {}, {}, false};
  if (state.hungFor >= 0) {
    j.judgement.outcome = Outcome::kHung;
    j.judgement.notes.push_back(
        "the mount had not returned after " + std::to_string(state.hungFor) +
        " seconds: the kernel hung on this state, and the guest stopped "
        "here, so no later state was checked");
    return j.judgement;
  }
  // Without a mount there are no names, rerun or history to judge, so the mount's error is the
  // sole failure.
  if (!state.mounted) {
    j.judgement.outcome = Outcome::kFailed;
    j.judgement.failures.push_back("the file system did not mount:" +
                                   state.mountError);
    return j.judgement;
  }
  judgeFsck(&j);
  judgeHistory(&j);
  judgeNames(&j);
  judgeLastState(&j);
  judgeRerun(&j);
  if (j.judgement.failures.empty()) return j.judgement;
  j.judgement.outcome = Outcome::kFailed;
  // The outcome stays failed for a known failure too; only its explanation is added.
  if (const KnownFailure* known = knownFailureOf(j)) {
    j.judgement.known = known->words;
  }
  return j.judgement;
}

std::vector<std::string> checkFailures(const Results& results) {
  std::vector<std::string> failures;
  // A guest that stopped says so in its records, and that is accepted here as an end. Silence is
  // not.
  if (!results.done && !results.stopped) {
    failures.push_back("the guest did not finish its records");
  }
  if (results.base.empty()) failures.push_back("no board before the run");
  if (results.workloads.empty()) failures.push_back("no workload ran");
  for (const WorkloadRecord& workload : results.workloads) {
    // The workload whose state hung never reached its whole log.
    const bool reached =
        !results.stopped || &workload != &results.workloads.back();
    const std::string& name = workload.name;
    // judgeLastState takes for granted that the logged run exited 0 and left the new file. That is
    // checked here.
    if (workload.runStatus != 0 || workload.runHolds != "new") {
      failures.push_back(name + "'s logged run exited " +
                         std::to_string(workload.runStatus) + " and left " +
                         workload.target + " holding " + workload.runHolds);
    }
    // With no state there is nothing to judge, and the workload would otherwise pass untested.
    if (workload.states.empty())
      failures.push_back(name + " had no crash state");
    if (reached && workload.replay != "same") {
      failures.push_back(name +
                         "'s whole log does not give back the disk "
                         "the run left");
    }
  }
  return failures;
}

}  // namespace verdict
