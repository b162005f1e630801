// A file written whole: the bulletin, and make-users' user file.
#ifndef ORVALMERE_FILES_REPLACEMENT_FILE_H_
#define ORVALMERE_FILES_REPLACEMENT_FILE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "dos/walk.h"
#include "failure/failure.h"
#include "files/input_file.h"
#include "files/kept_attributes.h"
#include "platform/disk.h"
#include "platform/process.h"

// The bytes go to a new hidden file beside the target. It replaces the
// target only at commit. Unless committed, the new file is removed, also
// when the run is interrupted, and the target stays. All work is done in
// the directory handle the walk found, never by its name again. The new
// file keeps what a write in place would keep: the target's mode without
// set-id bits, its owner and group where the run may set them, its ACL,
// and its extended attributes except those of its bytes, such as a
// capability. A group it cannot keep gets no access. Only a target of the
// run's user, root or its directory's owner gives all this. Anyone else's
// target, or none, leaves the new file what the host gives any new file
// in that directory.
class ReplacementFile {
 public:
  ReplacementFile(Disk& disk, const RunUser& user) : disk_(disk), user_(user) {}
  ~ReplacementFile() { abandon(); }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Opens at a DOS path. Refuses a target that is one of `inputs`.
  Refusal create(const std::string& dosPath,
                 const std::vector<InputIdentity>& inputs = {});
  // Opens at a host path. Unless `mayReplace`, no file may be there, up to
  // the commit itself.
  Refusal createHostFile(const std::string& hostPath, bool mayReplace);
  Refusal write(const void* data, std::size_t size);
  // Syncs the new file and puts it in the target's place. Then removes the
  // new files that earlier runs left beside the target, and notes each.
  Refusal commit();
  // Removes the new file, if any. The target is left as it was.
  void abandon();
  // What the operator is told of a replacement that went well, such as a
  // group that could not be kept, or a new file of an earlier run removed.
  const std::vector<FailureDetail>& notes() const { return notes_; }

 private:
  Refusal takeTarget(WalkEnd&& end, const std::vector<InputIdentity>& inputs);
  Refusal mayTake(const WalkEnd& end, const FileStatus& directory,
                  const std::vector<InputIdentity>& inputs);
  Refusal takeWhatTheTargetHas(const WalkEnd& end, const FileStatus& directory);
  Refusal mayWrite(const WalkEnd& end);
  Refusal mayChange(int handle, const std::string& path, const char* what);
  Refusal createTemporary();
  void lockTemporary();
  Refusal giveWhatTheTargetHad();
  Refusal giveOwner(bool* groupKept);
  Refusal clearGroupAccess();
  Refusal giveWhatANewFileGets();
  Refused refusedHere(int error);
  Refused undone(Refused refused);
  int removeTemporary();
  void makeTheRenameDurable();
  void syncDirectory();
  void removeLeftovers();

  Disk& disk_;
  RunUser user_;
  FileHandle file_;
  FileHandle lock_;  // the new file again: holds its lock, syncs it renamed
  FileHandle directory_;
  FileHandle target_;  // a handle on the earlier file, until the new is in
  std::string name_;   // the target's, in directory_
  std::string path_;   // the target's host path, for the operator
  std::string directoryPath_;   // its directory's host path
  FileStatus directoryStatus_;  // as the walk judged it
  std::string temporary_;       // the new file's name, in directory_
  bool mayReplace_ = true;
  bool keepsTarget_ = false;  // keeps the target's mode, owner and attributes
  unsigned mode_ = 0;
  unsigned uid_ = 0;
  unsigned gid_ = 0;
  std::vector<Attribute> attributes_;
  std::vector<FailureDetail> notes_;
};

#endif  // ORVALMERE_FILES_REPLACEMENT_FILE_H_
