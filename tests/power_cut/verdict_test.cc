/*
 * Feeds hand-written guest records through parseResults and checks what judge and checkFailures
 * make of them. A test builds the body of a crash state with vfatState, extState or a function of
 * its own, and records wraps it in a whole run with a good last state after it. parsed turns that
 * text into Results, and the judgement of the state is compared with the expected one. Several
 * tests are tables whose rows differ in one detail, and SCOPED_TRACE names the row that fails. The
 * tests share constants only.
 */
#include "tests/power_cut/verdict.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using verdict::Outcome;

// The board before the run, and the names a state holds when it holds
// them all as they were.
const char kBase[] =
    "base\n"
    "dir BOARD\n"
    "file BOARD/STATES.BBS 3207 same\n"
    "file BOARD/USERS.DAT 256000 same\n"
    "file BOARD/VORMAK.CFG 34 same\n"
    "file NOTES.TXT 24 same\n"
    "end\n";
// The bulletin BOARD/STATES.BBS, which kBase lists, is left out, so that a case can add its own
// line for it. Used alone, this is a state that lost its target.
const char kUnchanged[] =
    "dir BOARD\n"
    "file BOARD/USERS.DAT 256000 same\n"
    "file BOARD/VORMAK.CFG 34 same\n"
    "file NOTES.TXT 24 same\n";
// A dot, the target's name, two more fields and .tmp, in the target's own directory. The cases
// below let this form pass, but .STATES.BBS.tmp without the two fields, or the same name outside
// BOARD, must fail.
const char kTemporary[] =
    "file BOARD/.STATES.BBS.139.1af9561a00.tmp 3207 other 50";
const char kEmptied[] =
    "file BOARD/STATES.BBS 0 other d41d8cd98f00b204e9800998ecf8427e";
// What fsck.vfat -n says of a bulletin whose clusters the FAT freed.
const char kFreedClusters[] =
    "fsck-n| /BOARD/STATES.BBS\n"
    "fsck-n|   Contains a free cluster (131). Assuming EOF.\n"
    "fsck-n| /BOARD/STATES.BBS\n"
    "fsck-n|   File size is 3207 bytes, cluster chain length is 0 bytes.\n"
    "fsck-n|   Truncating file to 0 bytes.\n";
// Two vfat states below carry all of these lines, the empty one among them, and must still hold. A
// line added here is thereby expected to be harmless.
const char kFsckOwnWords[] =
    "fsck-n| fsck.fat 4.2 (2021-01-31)\n"
    "fsck-n| Cannot initialize conversion from codepage 850 to X: Invalid\n"
    "fsck-n| Dirty bit is set. Fs was not properly unmounted and some data "
    "may be corrupt.\n"
    "fsck-n|  Automatically removing dirty bit.\n"
    "fsck-n| FATs differ but appear to be intact.\n"
    "fsck-n|   Using first FAT.\n"
    "fsck-n| Reclaimed 2 unused clusters (4096 bytes).\n"
    "fsck-n| \n"
    "fsck-n| Leaving filesystem unchanged.\n"
    "fsck-n| /dev/mapper/state: 7 files, 133/32687 clusters\n";

// The records of one workload on the board `base`: its first state `state`
// and its last one `last`, the disk after its last write.
std::string records(const std::string& fs, const std::string& state,
                    const std::string& workload = "orvalmere BOARD/STATES.BBS",
                    const std::string& last =
                        "mount ok\n"
                        "file BOARD/STATES.BBS 3207 new\n"
                        "rerun 0 new\n",
                    const std::string& base = kBase) {
  // `state` goes in as it stands, so it must finish with a newline, or "end" would join its last
  // line. It becomes states.at(0), and `last` becomes states.at(1).
  return "fs " + fs + "\n" + base + "workload " + workload +
         "\n"
         "run 0 new\n"
         "seed 0x5eed\n"
         "state after 10\n" +
         state +
         "end\n"
         "state after 11\n" +
         last +
         "end\n"
         "replay same\n"
         "done\n";
}

verdict::Results parsed(const std::string& text) {
  std::istringstream in(text);
  return verdict::parseResults(in);
}

// Judges the first state of the run. checkFailures is asked first, so that records which are
// themselves incomplete show up as such and not as a verdict on the state.
verdict::Judgement judged(const std::string& fs, const std::string& state) {
  const verdict::Results results = parsed(records(fs, state));
  EXPECT_TRUE(verdict::checkFailures(results).empty());
  return verdict::judge(results, results.workloads.at(0),
                        results.workloads.at(0).states.at(0));
}

// Adds a newline only where a part lacks one, so single lines and blocks can be mixed, and skips
// empty parts, so optional pieces can be "". {"mount ok", kUnchanged, ""} gives five lines and no
// blank one.
std::string lines(std::initializer_list<std::string> parts) {
  std::string text;
  for (const std::string& part : parts) {
    text += part;
    if (!part.empty() && part.back() != '\n') text += "\n";
  }
  return text;
}

// outcome and targetLost are apart because a state can fail with its target whole, for example
// when only the user file changed. named has a default, so rows that expect no known failure leave
// it out.
struct Case {
  const char* what;
  std::string fs;
  std::string state;
  Outcome outcome;
  bool targetLost;
  bool named = false;  // as the failure seen before
};

// A state of a vfat board, checked and repaired, that has the target as
// `target`, the writes of its last epoch to the parts `writes`, and fsck.vfat's
// words `fsck`.
std::string vfatState(const std::string& target, const std::string& writes,
                      const std::string& fsck, const std::string& more = "") {
  // Both fsck runs give status 1, which is no failure in itself: states built here can hold, while
  // the row below with status 4 fails. `more` adds names after the target.
  return lines({"writes after write 10: first FAT, 1 sector at 4",
                "epoch-writes " + writes, "fsck-n 1", fsck, "fsck-a 1",
                "mount ok", kUnchanged, target, more, "rerun 0 new"});
}

// Has no fsck lines, so both FsckRun statuses stay at -1. `names` is the whole list, the target's
// line included, so that a row can drop or change a bystander.
std::string extState(const std::string& names,
                     const std::string& rerun = "rerun 0 new") {
  return lines({"writes after write 3: sector 50178, 8 sectors at 50178",
                "epoch-writes sector 50178", "mount ok", names, rerun});
}

// A state holds when the target is "same" or "new", the other names are as in kBase, and the run
// in it exits 0 and leaves "new". Beside them the run's temporary may be there. The failing rows
// break one of these rules, or have a mount that fails or damage that fsck.vfat reports.
TEST(VerdictTest, JudgesEachWayAStateCanHoldOrFail) {
  const std::string same = "file BOARD/STATES.BBS 3207 same";
  const std::string unchangedAndSame = std::string(kUnchanged) + same;
  // FSCK0000.REC is in two rows: it is allowed on vfat, where fsck.vfat ran and saved it, and
  // fails on ext4, where no such run can explain it.
  const Case cases[] = {
      {"the earlier bulletin", "ext4", extState(unchangedAndSame),
       Outcome::kHeld, false},
      {"the new bulletin, and the run's temporary", "ext4",
       extState(
           lines({kUnchanged, "file BOARD/STATES.BBS 3207 new", kTemporary})),
       Outcome::kHeld, false},
      {"a bulletin of both", "ext4",
       extState(lines({kUnchanged, "file BOARD/STATES.BBS 3207 other 5e"})),
       Outcome::kFailed, true},
      {"no bulletin", "ext4", extState(kUnchanged), Outcome::kFailed, true},
      {"the user file changed", "ext4",
       extState(
           lines({"dir BOARD", same, "file BOARD/USERS.DAT 256000 other 1",
                  "file BOARD/VORMAK.CFG 34 same", "file NOTES.TXT 24 same"})),
       Outcome::kFailed, false},
      {"a file beside the board gone", "ext4",
       extState(lines({"dir BOARD", same, "file BOARD/USERS.DAT 256000 same",
                       "file BOARD/VORMAK.CFG 34 same"})),
       Outcome::kFailed, false},
      {"a file of another name", "ext4",
       extState(lines({unchangedAndSame, "file BOARD/STATES.BAK 3207 same"})),
       Outcome::kFailed, false},
      {"a temporary of another naming", "ext4",
       extState(
           lines({unchangedAndSame, "file BOARD/.STATES.BBS.tmp 3207 new"})),
       Outcome::kFailed, false},
      {"a temporary in another directory", "ext4",
       extState(lines(
           {unchangedAndSame, "file .STATES.BBS.139.1af9561a00.tmp 3207 new"})),
       Outcome::kFailed, false},
      {"a name that is no file", "ext4",
       extState(lines({unchangedAndSame, "odd BOARD/FIFO"})), Outcome::kFailed,
       false},
      {"the run in the state fails", "ext4",
       extState(unchangedAndSame, "rerun 1 new"), Outcome::kFailed, false},
      {"the run in the state leaves no new bulletin", "ext4",
       extState(unchangedAndSame, "rerun 0 other 77"), Outcome::kFailed, false},
      {"no mount", "ext4",
       lines(
           {"writes after write 3", "epoch-writes sector 3",
            "mount failed: mount: mounting failed: Structure needs cleaning"}),
       Outcome::kFailed, false},
      {"fsck.vfat's own words and the lost clusters it saved", "vfat",
       vfatState(same, "second FAT", kFsckOwnWords,
                 "file FSCK0000.REC 4096 other 4a"),
       Outcome::kHeld, false},
      {"lost clusters saved where no fsck.vfat ran", "ext4",
       extState(lines({unchangedAndSame, "file FSCK0000.REC 4096 other 4a"})),
       Outcome::kFailed, false},
      {"fsck.vfat finds what it does not always find", "vfat",
       vfatState(
           same, "cluster 3",
           "fsck-n| /BOARD/VORMAK.CFG\nfsck-n|   Has a large number of bad "
           "entries.\n"),
       Outcome::kFailed, false},
      {"fsck.vfat cannot repair", "vfat",
       lines({"epoch-writes cluster 3", "fsck-n 4", "fsck-a 4", "mount ok",
              unchangedAndSame, "rerun 0 new"}),
       Outcome::kFailed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const verdict::Judgement judgement = judged(c.fs, c.state);
    EXPECT_EQ(judgement.outcome, c.outcome);
    EXPECT_EQ(judgement.targetLost, c.targetLost);
    EXPECT_EQ(judgement.failures.empty(), c.outcome == Outcome::kHeld);
  }
}

// Notes tell of leftovers without touching the outcome. The temporary is expected first, with its
// size, and then the saved clusters, which is also the order of the names in the record.
TEST(VerdictTest, NamesWhatElseAStateHolds) {
  const verdict::Judgement judgement = judged(
      "vfat",
      vfatState("file BOARD/STATES.BBS 3207 new", "first FAT", kFsckOwnWords,
                lines({kTemporary, "file FSCK0000.REC 4096 other 4a"})));
  ASSERT_EQ(judgement.outcome, Outcome::kHeld);
  ASSERT_EQ(judgement.notes.size(), 2u);
  EXPECT_EQ(judgement.notes[0],
            "the run's temporary BOARD/.STATES.BBS.139.1af9561a00.tmp (3207 "
            "bytes)");
  EXPECT_EQ(judgement.notes[1],
            "fsck.vfat saved lost clusters as FSCK0000.REC");
}

// The failure FAT showed before the run synced its renamed file fails, and
// is named by its signature exactly, and nothing near it.
TEST(VerdictTest, KnowsTheFreedClustersOfFatByTheirWriteAndWhatFsckSays) {
  // Keeps four of the five lines: rfind gives the start of the last one, and substr cuts there.
  // The second message is then incomplete, and the failure must go unnamed.
  const std::string freedButOneLine =
      std::string(kFreedClusters)
          .substr(0, std::string(kFreedClusters).rfind("fsck-n|   Trunc"));
  // The base gives the bulletin 3207 bytes. Only the number changes here, so a match that ignored
  // the size would be caught.
  std::string otherSize = kFreedClusters;
  otherSize.replace(otherSize.find("3207"), 4, "3208");
  // Every row fails with its target lost, and they differ in `named`. A name is expected only on
  // vfat, with the target emptied, the first FAT anywhere among the last epoch's writes, both
  // messages whole with the earlier size, and no other failure beside it. The unnamed rows miss at
  // least one of these.
  const Case cases[] = {
      {"the signature", "vfat",
       vfatState(kEmptied, "cluster 3; root directory; second FAT; first FAT",
                 kFreedClusters),
       Outcome::kFailed, true, true},
      {"the first FAT's write in before the second's", "vfat",
       vfatState(kEmptied, "cluster 3; first FAT; second FAT", kFreedClusters),
       Outcome::kFailed, true, true},
      {"the signature among fsck.vfat's own words", "vfat",
       vfatState(kEmptied, "first FAT",
                 std::string(kFsckOwnWords) + kFreedClusters,
                 "file FSCK0000.REC 4096 other 4a"),
       Outcome::kFailed, true, true},
      {"no write to the first FAT in the last epoch", "vfat",
       vfatState(kEmptied, "cluster 3; second FAT", kFreedClusters),
       Outcome::kFailed, true},
      {"no write in the last epoch", "vfat",
       vfatState(kEmptied, "", kFreedClusters), Outcome::kFailed, true},
      {"a size other than the earlier bulletin's", "vfat",
       vfatState(kEmptied, "first FAT", otherSize), Outcome::kFailed, true},
      {"one message of the two, cut short", "vfat",
       vfatState(kEmptied, "first FAT", freedButOneLine), Outcome::kFailed,
       true},
      {"no word of fsck.vfat", "vfat", vfatState(kEmptied, "first FAT", ""),
       Outcome::kFailed, true},
      {"the signature with another file changed too", "vfat",
       vfatState(kEmptied, "first FAT", kFreedClusters,
                 "file BOARD/WELCOME.BBS 23 same"),
       Outcome::kFailed, true},
      {"the signature, and the run in the state fails", "vfat",
       lines({"epoch-writes first FAT", "fsck-n 1", kFreedClusters, "fsck-a 1",
              "mount ok", kUnchanged, kEmptied, "rerun 1 same"}),
       Outcome::kFailed, true},
      {"the bulletin not emptied", "vfat",
       vfatState("file BOARD/STATES.BBS 2048 other 3c", "first FAT",
                 kFreedClusters),
       Outcome::kFailed, true},
      {"the signature on another file system", "ext4",
       lines({"epoch-writes first FAT", "mount ok", kUnchanged, kEmptied,
              "rerun 0 new"}),
       Outcome::kFailed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const verdict::Judgement judgement = judged(c.fs, c.state);
    EXPECT_EQ(judgement.outcome, c.outcome);
    EXPECT_EQ(judgement.targetLost, c.targetLost);
    EXPECT_EQ(judgement.known.empty(), !c.named);
  }
}

// The states of an add to the history: what history-check finds in each.
TEST(VerdictTest, JudgesTheHistoryByItsIntegrityAndItsRowSets) {
  // The third word marks the target as a history. The row with "orvalmere BOARD/HISTORY.DB" leaves
  // it out, and the -journal file is then an unexpected name.
  const std::string history = "bbsview-add BOARD/HISTORY.DB history";
  const std::string names =
      std::string(kUnchanged) + "file BOARD/STATES.BBS 3207 same";
  // Puts the history in front of the closing line of the base. "end" occurs nowhere earlier in
  // kBase, so find gives that line.
  const std::string base =
      std::string(kBase).replace(std::string(kBase).find("end"), 3,
                                 "file BOARD/HISTORY.DB 8192 same\nend");
  // The size is 12288 whatever `holds` says, though the base has 8192, and rows with "same" can
  // still hold: for a history that word decides, not the size. `check` may bring fsck lines along.
  const auto state = [&](const std::string& check, const std::string& holds,
                         const std::string& more = "") {
    return lines({"writes after write 3: sector 50178, 8 sectors at 50178",
                  "epoch-writes sector 50178", "mount ok", check, names,
                  "file BOARD/HISTORY.DB 12288 " + holds, more, "rerun 0 new"});
  };
  const std::string ok =
      "history-check 0\nhistory| journal none\nhistory| integrity ok\n"
      "history| rowset 1 1767225600 65";
  const std::string hotJournal =
      "history-check 0\nhistory| journal 4616 bytes\n"
      "history| integrity ok\nhistory| rowset 1 1767225600 65";
  const std::string journal = "file BOARD/HISTORY.DB-journal 0 other d4";
  // fsck.vfat empties a journal whose directory entry came before its FAT.
  const auto freed = [&](const std::string& file) {
    // Ends with `ok`, because a history's state without a history-check fails for that reason
    // alone. state puts these lines after "mount ok", while vfatState has fsck's lines before it,
    // so both orders have to parse.
    return lines({"fsck-n 1", "fsck-n| /" + file,
                  "fsck-n|   Contains a free cluster (142). Assuming EOF.",
                  "fsck-n| /" + file,
                  "fsck-n|   File size is 16928 bytes, cluster chain length "
                  "is 0 bytes.",
                  "fsck-n|   Truncating file to 0 bytes.", "fsck-a 1", ok});
  };
  // The last two rows carry the same fsck.vfat words about different files: with the journal
  // emptied the state holds, with the history emptied it fails although its content is "same".
  // targetLost follows "other", and a fault found by integrity_check does not set it.
  const struct {
    const char* what;
    std::string workload, state;
    Outcome outcome;
    bool targetLost;
    std::string fs = "ext4";
  } cases[] = {
      {"the earlier row set", history, state(ok, "same"), Outcome::kHeld,
       false},
      {"both row sets", history, state(ok, "new"), Outcome::kHeld, false},
      {"a hot journal rolled back", history, state(hotJournal, "same"),
       Outcome::kHeld, false},
      {"an empty journal left beside it", history,
       state(hotJournal, "same", journal), Outcome::kHeld, false},
      {"a journal beside a file that is no history",
       "orvalmere BOARD/HISTORY.DB", state("", "same", journal),
       Outcome::kFailed, false},
      {"the new row set in part", history, state(ok, "other 8e"),
       Outcome::kFailed, true},
      {"integrity_check finds a fault", history,
       state("history-check 0\nhistory| integrity *** in database main ***\n"
             "history| integrity Page 5: never used",
             "same"),
       Outcome::kFailed, false},
      {"integrity_check's answer missing", history,
       state("history-check 1\nhistory| open failed: file is not a database",
             "other 6b"),
       Outcome::kFailed, true},
      {"no history-check at all", history, state("", "same"), Outcome::kFailed,
       false},
      {"fsck.vfat empties the journal", history,
       state(freed("BOARD/HISTORY.DB-journal"), "same", journal),
       Outcome::kHeld, false, "vfat"},
      {"fsck.vfat empties the history", history,
       state(freed("BOARD/HISTORY.DB"), "same"), Outcome::kFailed, false,
       "vfat"},
  };
  // A good last state with a history-check of its own. Only the first state is judged below, so
  // this one just completes the records.
  const std::string last =
      lines({"mount ok", ok, names, "file BOARD/HISTORY.DB 12288 new",
             "rerun 0 new"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const verdict::Results results =
        parsed(records(c.fs, c.state, c.workload, last, base));
    const verdict::Judgement judgement = verdict::judge(
        results, results.workloads.at(0), results.workloads.at(0).states.at(0));
    EXPECT_EQ(judgement.outcome, c.outcome);
    EXPECT_EQ(judgement.targetLost, c.targetLost);
  }
}

// The run exited 0, so the state after its last write must hold its new
// file; the states before may hold the earlier one.
TEST(VerdictTest, TheStateAfterTheLastWriteHoldsTheNewFile) {
  const std::string unchanged = kUnchanged;
  const struct {
    const char* what;
    std::string last;
    Outcome outcome;
  } cases[] = {
      {"the new file", unchanged + "file BOARD/STATES.BBS 3207 new",
       Outcome::kHeld},
      {"the earlier file", unchanged + "file BOARD/STATES.BBS 3207 same",
       Outcome::kFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The first state has the earlier file in both rows and must hold. In the second row the last
    // state has the same names and must fail, so the place in the run decides.
    const verdict::Results results = parsed(
        records("ext4", extState(unchanged + "file BOARD/STATES.BBS 3207 same"),
                "orvalmere BOARD/STATES.BBS",
                lines({"mount ok", c.last, "rerun 0 new"})));
    const auto& states = results.workloads.at(0).states;
    EXPECT_EQ(
        verdict::judge(results, results.workloads.at(0), states.at(0)).outcome,
        Outcome::kHeld);
    EXPECT_EQ(
        verdict::judge(results, results.workloads.at(0), states.at(1)).outcome,
        c.outcome);
  }
}

TEST(VerdictTest, TheCheckItselfFailsWithoutWholeRecords) {
  // The first state names the target and none of the other files. judge would fail it for that,
  // but checkFailures must find nothing, as it does not weigh what states hold.
  const std::string good =
      records("ext4", extState("file BOARD/STATES.BBS 3207 same"));
  EXPECT_TRUE(verdict::checkFailures(parsed(good)).empty());
  const struct {
    const char* what;
    std::string from, to;
  } cases[] = {
      {"the logged run failed", "run 0 new", "run 1 same"},
      {"the logged run wrote something else", "run 0 new", "run 0 other 12"},
      {"the log does not give back the disk", "replay same", "replay differs"},
      {"the guest stopped", "done\n", ""},
      {"no crash state", "state after 10\n",
       "state after 10\nend\nreplay same\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = good;
    // Changes the first match only. "rerun 0 new" also contains "run 0 new", but the workload's
    // own line comes before its states. If `from` were absent, find would give npos and replace
    // would throw.
    text.replace(text.find(c.from), c.from.size(), c.to);
    if (std::string(c.what) == "no crash state") {
      // A workload whose log gave no state at all.
      text = "fs ext4\n" + std::string(kBase) +
             "workload orvalmere BOARD/STATES.BBS\nrun 0 new\nseed 0x5eed\n"
             "replay same\ndone\n";
    }
    EXPECT_FALSE(verdict::checkFailures(parsed(text)).empty());
  }
}

// A mount that hung stops the guest: the state is named as hung, and what
// the guest could not reach after it is not held against the check. All
// else still fails it.
TEST(VerdictTest, AHungMountStopsTheGuestAndIsNamed) {
  const std::string held =
      extState(std::string(kUnchanged) + "file BOARD/STATES.BBS 3207 new");
  const std::string hung =
      "state subset 12-20 seed 0x00000000000000ab\n"
      "writes of entries 12-20 holds 13: 8 sectors at 128, fua and leaves "
      "out 14: 8 sectors at 50178\n"
      "epoch-writes sector 128\n"
      "mount hung 60\n"
      "end\n";
  const std::string first = std::string("fs btrfs\n") + kBase +
                            "workload make-users BOARD/USERS.DAT\n"
                            "run 0 new\nseed 0x5eed\nstate after 10\n" +
                            held + "end\n";
  // Has no replay line, as the guest stopped before it. The closing word is left off too, so that
  // a text below can add "stopped" or end without it.
  const std::string second =
      "workload orvalmere BOARD/STATES.BBS\n"
      "run 0 new\nseed 0x5eed\nstate after 10\n" +
      held + "end\n" + hung;
  const std::string stopped = first + "replay same\n" + second + "stopped\n";
  const verdict::Results results = parsed(stopped);
  ASSERT_EQ(results.workloads.size(), 2u);
  const verdict::WorkloadRecord& workload = results.workloads[1];
  ASSERT_EQ(workload.states.size(), 2u);
  EXPECT_EQ(verdict::judge(results, workload, workload.states[0]).outcome,
            Outcome::kHeld);
  const verdict::Judgement judgement =
      verdict::judge(results, workload, workload.states[1]);
  EXPECT_EQ(judgement.outcome, Outcome::kHung);
  ASSERT_EQ(judgement.notes.size(), 1u);
  EXPECT_NE(judgement.notes[0].find("60 seconds"), std::string::npos);
  EXPECT_TRUE(verdict::checkFailures(results).empty());

  std::string runFailed = second;
  runFailed.replace(runFailed.find("run 0 new"), 9, "run 1 same");
  // Stopping excuses what comes after the hang and nothing before it. The last row has neither
  // "stopped" nor "done", so a guest that just broke off still fails the check.
  const struct {
    const char* what;
    std::string text;
  } failing[] = {
      {"the logged run failed",
       first + "replay same\n" + runFailed + "stopped\n"},
      {"an earlier workload's log does not give back the disk",
       first + "replay differs\n" + second + "stopped\n"},
      {"the guest neither stopped nor finished",
       first + "replay same\n" + second},
  };
  for (const auto& c : failing) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(verdict::checkFailures(parsed(c.text)).empty());
  }
}

// Each text has one fault: an unknown line, a run before its workload, a word where a size, status
// or number of seconds belongs, an unknown mount result or third workload word, or a state left
// open at the end.
TEST(VerdictTest, RefusesRecordsItCannotRead) {
  for (const std::string& text :
       {std::string("fs ext4\nsomething else\n"),
        std::string("fs ext4\nrun 0 new\n"),
        records("ext4", "file BOARD/STATES.BBS many same\n"),
        records("ext4", "rerun x new\n"), records("ext4", "mount maybe\n"),
        records("btrfs", "mount hung long\n"),
        records("ext4", "", "orvalmere BOARD/STATES.BBS bulletin"),
        records("ext4", "history-check x\n"),
        std::string("fs ext4\n") + kBase +
            "workload orvalmere BOARD/STATES.BBS\nstate after 1\nmount ok\n"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(parsed(text), std::runtime_error);
  }
}

}  // namespace
