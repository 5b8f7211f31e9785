#include "platform/process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace platform {
namespace {

constexpr std::array<std::string_view, 4> kOwnPrograms = {"QIM7PLUS", "QIMEDIT", "QIMFWD",
                                                          "QIMBBS"};
constexpr std::string_view kEditor = "QIMEDIT";
constexpr std::string_view kStoredEditor = "NOTEPAD";
constexpr std::string_view kDesktopOpener = "xdg-open";

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The stored name without its folder (either slash) and without ".EXE", upper case.
std::string StoredBaseName(std::string_view program) {
    if (const auto slash = program.find_last_of("\\/:"); slash != std::string_view::npos)
        program.remove_prefix(slash + 1);
    std::string upper = Upper(program);
    if (upper.size() > 4 && upper.ends_with(".EXE")) upper.resize(upper.size() - 4);
    return upper;
}

// The station program `name`: beside the running program, else in PATH.
std::optional<std::string> FindOwnProgram(std::string_view name) {
    if (const std::string folder = ProgramFolder(); !folder.empty()) {
        const std::string beside = folder + "/" + std::string(name);
        if (IsExecutableFile(beside)) return beside;
    }
    return FindInPath(std::string(name));
}

// Children are not waited for; each start collects the ones that have ended.
std::vector<pid_t>& Started() {
    static std::vector<pid_t> started;
    return started;
}

void ReapEnded() {
    auto& started = Started();
    std::erase_if(started, [](pid_t pid) {
        int status = 0;
        const pid_t result = ::waitpid(pid, &status, WNOHANG);
        return result == pid || result < 0;
    });
}

bool SystemSpawn(const Spawn& spawn) {
    ReapEnded();
    if (spawn.executable.empty() || spawn.argv.empty()) return false;
    std::vector<char*> argv;
    argv.reserve(spawn.argv.size() + 1);
    for (const std::string& arg : spawn.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error =
        spawn.executable.find('/') == std::string::npos
            ? ::posix_spawnp(&pid, spawn.executable.c_str(), nullptr, nullptr, argv.data(), environ)
            : ::posix_spawn(&pid, spawn.executable.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) return false;
    Started().push_back(pid);
    return true;
}

Spawner& CurrentSpawner() {
    static Spawner spawner;
    return spawner;
}

}  // namespace

std::string ProgramFolder() {
    std::array<char, 4096> buffer{};
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return {};
    std::string path(buffer.data(), static_cast<std::size_t>(length));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::optional<std::string> FindInPath(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = rest.find(':');
        std::string folder(rest.substr(0, colon));
        if (folder.empty()) folder = ".";
        const std::string candidate = folder + "/" + name;
        if (IsExecutableFile(candidate)) return candidate;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

std::optional<Spawn> ResolveProgram(const std::string& program,
                                    const std::vector<std::string>& args) {
    if (program.empty()) return std::nullopt;
    const std::string base = StoredBaseName(program);
    const auto withArgs = [&](std::string executable, std::string argv0) {
        Spawn spawn{std::move(executable), {std::move(argv0)}};
        spawn.argv.insert(spawn.argv.end(), args.begin(), args.end());
        return spawn;
    };
    for (std::string_view own : kOwnPrograms) {
        if (base != own) continue;
        return withArgs(FindOwnProgram(own).value_or(std::string(own)), std::string(own));
    }
    if (base == kStoredEditor) {
        if (const auto editor = FindOwnProgram(kEditor))
            return withArgs(*editor, std::string(kEditor));
        return withArgs(std::string(kDesktopOpener), std::string(kDesktopOpener));
    }
    return withArgs(program, program);
}

bool StartProgram(const std::string& program, const std::vector<std::string>& args) {
    const auto spawn = ResolveProgram(program, args);
    if (!spawn) return false;
    if (const Spawner& spawner = CurrentSpawner()) return spawner(*spawn);
    return SystemSpawn(*spawn);
}

Spawner SetSpawner(Spawner spawner) {
    Spawner previous = std::move(CurrentSpawner());
    CurrentSpawner() = std::move(spawner);
    return previous;
}

}  // namespace platform
