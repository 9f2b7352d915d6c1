#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>

#include "cli/output.h"

// Through the C runtime, whose errno texts match those of the other
// platforms; binary mode, so that the bytes go out exactly as given.
bool WriteStream(StdStream stream, std::string_view bytes, std::string& reason) {
    const int fd = stream == StdStream::Out ? 1 : 2;
    ::_setmode(fd, _O_BINARY);
    while (!bytes.empty()) {
        const unsigned chunk =
            bytes.size() > (1u << 30) ? 1u << 30 : static_cast<unsigned>(bytes.size());
        const int written = ::_write(fd, bytes.data(), chunk);
        if (written < 0) {
            reason = std::strerror(errno);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}
