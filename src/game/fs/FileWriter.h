#pragma once
/// The file writer: a thread of its own that puts whole files in place, so
/// that a save costs the frame the printing of its bytes and not the disk.
///
/// The main thread opens the target (`writeFileLater`: a replacing open, as
/// `fs::open` makes one, which writes a temporary file beside the target)
/// and hands the open file and its bytes over. The writer writes them,
/// flushes the file to the disk and renames it over the target, then flushes
/// the folder: the target holds the old file or the new one, never a part,
/// whenever the process ends. Writes run one at a time in the order they
/// were handed, so of two saves of one file the later one is what stays.
///
/// What a write came to is told on the main thread, by `finishWrites` (the
/// frame loop calls it every frame) or `drainWrites`, which first waits
/// until every write handed so far has landed (at a level change, before
/// the next level reads what the last one saved, and at the end of the run).
/// At process exit the writer lands what is still handed before it ends.
/// Threading: every function here is called on the main thread.

#include <cstddef>
#include <functional>
#include <string>

namespace fs {

/// Told on the main thread: whether the file was put in place and, when not,
/// the file system's report of why.
using WriteDone = std::function<void(bool written, const std::string& cause)>;

/// Opens `path` to be replaced and hands `bytes` to the writer; `done` is
/// called by a later `finishWrites` or `drainWrites`. A path that cannot be
/// opened (no mount, a read-only folder) is told there too, as not written.
void writeFileLater(const std::string& path, std::string bytes, WriteDone done);
/// Tells every write that has landed since the last call, in the order they
/// were handed.
void finishWrites();
/// Waits until every write handed so far has landed, then tells them all.
void drainWrites();
/// Writes handed and not yet told.
size_t writesPending();

}  // namespace fs
