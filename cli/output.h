// The system calls behind zendrel-scan's output: whole writes to the standard streams.
#pragma once

#include <string>
#include <string_view>

enum class StdStream { Out, Err };

// Writes all of bytes to the stream, going on after short writes and
// interruptions, with nothing buffered on the way. False when the stream
// refuses them, and reason is then the system's wording:
//
//   stdout on /dev/full             -> false, "No space left on device"
//   stdout closed                   -> false, "Bad file descriptor"
//   a pipe without a reader         -> false, "Broken pipe" (when SIGPIPE is
//                                      ignored; else the signal ends the process)
bool WriteStream(StdStream stream, std::string_view bytes, std::string& reason);
