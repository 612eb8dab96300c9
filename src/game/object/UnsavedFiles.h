#pragma once
/// The saves of template files and what they came to. Every save is told
/// here: one handed to the file writer (`fs::writeFileLater`) through
/// `saveFileLater`, one written at once by its caller through `noteFileSaved`
/// or `noteFileUnsaved`. A save that did not land (a full disk, a read-only folder, a folder where the
/// file must go) leaves the file as it was, and the run keeps the bytes it
/// meant the file to hold. Those are written again, as the file's latest
/// state, at the next save of any file, at a level change and at quit, until
/// one lands or a newer save of the same file takes their place; so a change
/// made while the disk was full reaches it once the disk takes files again.
///
/// A file's failure is logged on "error" once, until a save of it lands. At
/// quit a file that still cannot be saved gets one more line, naming it, and
/// the run's bytes for it are lost. Main thread only.

#include <string>

/// Hands `bytes` to the file writer as the new content of `path`, after
/// every file whose save failed but `path` (whose kept bytes these replace).
/// When the writer tells the write: landed, the file's kept bytes and its
/// report go and the `templSaved` service is called; failed, the failure is
/// logged with `cause`, once, and the bytes are kept unless a newer save of
/// `path` was handed meanwhile (that one is the file's latest state).
void saveFileLater(const std::string& path, std::string bytes);
/// Hands every file whose save failed but `path` to the file writer again,
/// and forgets the kept bytes of `path`: for a save of `path` that the caller
/// writes itself, which is the file's latest state.
void retryUnsavedFilesBut(const std::string& path);
/// What a save of `path` came to, when it landed: as a handed write's.
void noteFileSaved(const std::string& path);
/// What a save of `path` came to, when it failed with `cause`: `bytes` (what
/// it meant to write) are kept, as a handed write's.
void noteFileUnsaved(const std::string& path, const std::string& cause, const std::string& bytes);
/// Logs a failed save of `path` with nothing to keep (its bytes could not
/// even be printed), once until a save of it lands.
void reportUnsavedFile(const std::string& path, const std::string& cause);

/// Lands every write handed so far, then hands every file whose save failed
/// once more and lands those too: at a level change, before the next level
/// reads what the last one saved.
void landAllSaves();
/// The run's last save: `landAllSaves`, then one line on "error" for every
/// file that still did not land, naming it; the run's bytes for it are then
/// forgotten.
void landAllSavesAtQuit();

/// Forgets the kept bytes of the files below `folder` (a virtual path ending
/// in "/"): the folder's files were replaced by other means (a ship made
/// again from its level's default), and what the run meant them to hold is
/// no longer meant.
void forgetUnsavedFilesIn(const std::string& folder);
/// Forgets every kept file and report, for tests that start on save folders
/// of their own.
void forgetUnsavedFilesForTests();
