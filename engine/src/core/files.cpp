#include <engine/files.hpp>
#include <engine/log.hpp>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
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
    return readFile(path, kMaxReadBytes);
}

std::optional<std::string> readFile(const fs::path& path, size_t maxBytes)
{
    // A pipe or a device in a file's place must neither block the open nor be read without end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        logLine("readFile: " + path.string() + " is not a regular file and reads as missing");
        return std::nullopt;
    }
    const auto tooLarge = [&] {
        ::close(fd);
        logLine("readFile: " + path.string() + " is larger than " + std::to_string(maxBytes) +
                " bytes and reads as missing");
        return std::nullopt;
    };
    if (static_cast<uintmax_t>(info.st_size) > maxBytes) {
        return tooLarge();
    }
    // Back to blocking reads: a regular file never blocks, but a descriptor flag is not worth a surprise.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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
        // A file that grows while it is read is held to the same limit.
        if (content.size() + static_cast<size_t>(n) > maxBytes) {
            return tooLarge();
        }
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return content;
}

namespace {

std::mutex& writeHookMutex()
{
    static std::mutex mutex;
    return mutex;
}

WriteHook& writeHook()
{
    static WriteHook hook;
    return hook;
}

bool runWriteHook(const fs::path& path)
{
    WriteHook hook;
    {
        const std::lock_guard lock(writeHookMutex());
        hook = writeHook();
    }
    return !hook || hook(path);
}

// A name no other writer can pick, in this process or another one with the same process id.
std::string tempSuffix()
{
    static std::atomic<unsigned> counter{0};
    unsigned char bytes[8]{};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        std::memcpy(bytes, &now, sizeof bytes);
    }
    char text[40];
    std::snprintf(text, sizeof text, ".tmp-%02x%02x%02x%02x%02x%02x%02x%02x-%u", bytes[0], bytes[1], bytes[2], bytes[3],
                  bytes[4], bytes[5], bytes[6], bytes[7], counter++);
    return text;
}

} // namespace

WriteHook setWriteHook(WriteHook hook)
{
    const std::lock_guard lock(writeHookMutex());
    std::swap(writeHook(), hook);
    return hook;
}

WriteResult writeFileAtomic(const fs::path& path, std::string_view data)
{
    if (!runWriteHook(path)) {
        return {false, path.string() + ": refused by the write hook"};
    }
    fs::path temp = path;
    temp += tempSuffix();

    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return {false, failure(path, errno)};
    }
    // The lock tells a starting game that this file is still being written; it goes with the process.
    ::flock(fd, LOCK_EX | LOCK_NB);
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

// True for "<name>.tmp-<tag>-<n>": the tag is hex (this version) or a process id (older ones), n a counter.
bool isTempFileName(const std::string& name)
{
    const size_t at = name.rfind(".tmp-");
    if (at == std::string::npos || at == 0) {
        return false;
    }
    const std::string rest = name.substr(at + 5);
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size() || dash > 16 ||
        rest.find('-', dash + 1) != std::string::npos) {
        return false;
    }
    return rest.find_first_not_of("0123456789abcdef", 0) == dash &&
           rest.find_first_not_of("0123456789", dash + 1) == std::string::npos;
}

// A temporary file is left over when no writer holds its lock; where locks do not work, when it is old.
bool isLeftOver(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    bool leftOver = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        leftOver = true;
    } else if (errno != EWOULDBLOCK) {
        struct stat info {};
        leftOver = ::fstat(fd, &info) == 0 && info.st_mtime + kStaleTempSeconds < ::time(nullptr);
    }
    ::close(fd);
    return leftOver;
}

} // namespace

size_t removeStaleTempFiles(const fs::path& folder)
{
    size_t removed = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec) || !isTempFileName(it->path().filename().string()) || !isLeftOver(it->path())) {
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
    // Looked at, not opened: opening a pipe would wait for a writer.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

} // namespace engine
