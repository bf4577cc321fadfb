// A file replaced whole or not at all: the new bytes go to a temporary file in the target's
// folder (unnamed, O_TMPFILE, where the file system allows), are flushed to the disk, and only
// then named and renamed over the target. A full disk, a failed write or a signal (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT; SIGKILL too while the file is unnamed) on the way leaves the old
// file as it was and no temporary file; one of the tool's own left for an hour is cleared.
#pragma once

#include <cstddef>
#include <string>

// Writes size bytes of data to path. An existing path is an error unless replace is set; a
// symbolic link at path is replaced, not followed; a regular file replaced keeps its
// permission bits; anything else (a directory, a device, a FIFO, a socket) is never replaced,
// replace or not. Returns false with a reason, having left path untouched and no temporary
// file behind.
bool write_file_safely(const std::string& path, const void* data, std::size_t size, bool replace,
                       std::string& error);

// Whether write_file_safely may put a file at path: nothing is there, or a regular file or a
// symbolic link (not followed). False with the reason, naming path and what it is, for
// anything else; also for a path that can't be looked at. Lets a command refuse before it
// does its work.
bool replaceable_path(const std::string& path, std::string& error);
