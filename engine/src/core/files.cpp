#include <engine/files.hpp>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string envValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The program does not move while it runs: read its folder once.
const fs::path& executableDir()
{
    static const fs::path dir = [] {
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        if (ec || exe.empty()) {
            return fs::current_path(ec);
        }
        return exe.parent_path();
    }();
    return dir;
}

fs::path homeDir()
{
    const std::string home = envValue("HOME");
    if (!home.empty()) {
        return home;
    }
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return fs::temp_directory_path();
}

std::string failure(const fs::path& path, int error)
{
    return path.string() + ": " + std::strerror(error);
}

bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace

fs::path resourceDir()
{
    const std::string overridden = envValue("VORLUNE_RES_DIR");
    if (!overridden.empty()) {
        return overridden;
    }
    return executableDir() / "res";
}

fs::path documentsDir()
{
    fs::path dir;
    const std::string overridden = envValue("VORLUNE_DATA_DIR");
    const std::string xdg = envValue("XDG_DATA_HOME");
    if (!overridden.empty()) {
        dir = overridden;
    } else if (!xdg.empty() && fs::path(xdg).is_absolute()) {
        // A relative XDG_DATA_HOME is invalid and ignored.
        dir = fs::path(xdg) / "vorlune";
    } else {
        dir = homeDir() / ".local" / "share" / "vorlune";
    }
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        fs::create_directories(dir, ec);
    }
    return dir;
}

std::optional<std::string> readFile(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string content;
    if (info.st_size > 0) {
        content.reserve(static_cast<size_t>(info.st_size));
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return content;
}

WriteResult writeFileAtomic(const fs::path& path, std::string_view data)
{
    static std::atomic<unsigned> counter{0};
    fs::path temp = path;
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);

    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return {false, failure(path, errno)};
    }
    int error = 0;
    if (!writeAll(fd, data) || ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temp.c_str());
        return {false, failure(path, error)};
    }
    // Make the rename itself durable; a folder that cannot be synced still holds the new file.
    fs::path parent = path.parent_path();
    if (parent.empty()) {
        parent = ".";
    }
    const int dirFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {true, {}};
}

namespace {

// The process id in a name written as "<name>.tmp-<pid>-<n>", or 0 when the name is no temporary file's.
pid_t tempFileOwner(const std::string& name)
{
    const size_t at = name.rfind(".tmp-");
    if (at == std::string::npos) {
        return 0;
    }
    const std::string rest = name.substr(at + 5);
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size() ||
        rest.find_first_not_of("0123456789-") != std::string::npos || rest.find('-', dash + 1) != std::string::npos ||
        dash > 9) {
        return 0;
    }
    return static_cast<pid_t>(std::stol(rest.substr(0, dash)));
}

} // namespace

size_t removeStaleTempFiles(const fs::path& folder)
{
    size_t removed = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) {
            continue;
        }
        const pid_t owner = tempFileOwner(it->path().filename().string());
        if (owner <= 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) {
            continue;
        }
        if (::unlink(it->path().c_str()) == 0) {
            ++removed;
        }
    }
    return removed;
}

void prepareFiles()
{
    ::signal(SIGXFSZ, SIG_IGN);
    removeStaleTempFiles(documentsDir());
}

bool removeFile(const fs::path& path)
{
    if (::unlink(path.c_str()) == 0) {
        return true;
    }
    return errno == ENOENT;
}

bool fileExists(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    ::close(fd);
    return regular;
}

} // namespace engine
