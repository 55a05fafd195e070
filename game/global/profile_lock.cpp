#include "game/global/profile_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace kw {

ProfileLock::ProfileLock(const std::filesystem::path& settings_path) {
    if (settings_path.empty())
        return;
    std::error_code ec;
    if (settings_path.has_parent_path())
        std::filesystem::create_directories(settings_path.parent_path(), ec);
    const std::string lock_path = settings_path.string() + ".lock";
    _fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (_fd < 0)
        return; // a read-only place: nothing to tell, the settings stay as they are
    // flock, unlike fcntl locks, conflicts between two opens in one process as well.
    if (::flock(_fd, LOCK_EX | LOCK_NB) != 0) {
        _in_use_elsewhere = errno == EWOULDBLOCK;
        ::close(_fd);
        _fd = -1;
    }
}

ProfileLock::~ProfileLock() {
    if (_fd >= 0)
        ::close(_fd);
}

} // namespace kw
