#include "platform/process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <iterator>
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
    // The colon is among the separators so that "C:QIMEDIT.EXE" loses its drive as well.
    if (const auto slash = program.find_last_of("\\/:"); slash != std::string_view::npos)
        program.remove_prefix(slash + 1);
    std::string upper = Upper(program);
    // The length test keeps a name that is just ".EXE" from becoming empty.
    if (upper.size() > 4 && upper.ends_with(".EXE")) upper.resize(upper.size() - 4);
    return upper;
}

// The station program `name`: beside the running program, else in PATH.
std::optional<std::string> FindOwnProgram(std::string_view name) {
    if (const std::string folder = ProgramFolder(); !folder.empty()) {
        const std::string beside = folder + "/" + std::string(name);
        // A copy beside the running program is preferred to one in PATH.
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
        // With WNOHANG, 0 means still running and the id is kept. An error also drops the id,
        // since it can no longer be waited for and would otherwise stay in the list for good.
        const pid_t result = ::waitpid(pid, &status, WNOHANG);
        return result == pid || result < 0;
    });
}

// Spawns `executable` with `argv` directly; `actions` may redirect its descriptors.
std::optional<pid_t> SpawnDirect(const std::string& executable,
                                 const std::vector<std::string>& args,
                                 const posix_spawn_file_actions_t* actions) {
    if (executable.empty() || args.empty()) return std::nullopt;
    // Holds pointers into `args`, which therefore has to stay unchanged until the spawn call
    // returns. The closing null pointer ends the vector, as the spawn calls require.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // A bare name is searched for in PATH and one with a slash is used as it stands. Both calls
    // return the error number instead of setting errno.
    const int error =
        executable.find('/') == std::string::npos
            ? ::posix_spawnp(&pid, executable.c_str(), actions, nullptr, argv.data(), environ)
            : ::posix_spawn(&pid, executable.c_str(), actions, nullptr, argv.data(), environ);
    if (error != 0) return std::nullopt;
    return pid;
}

std::optional<int> WaitExit(pid_t pid) {
    int status = 0;
    // A signal caught by this program can interrupt the wait, which is then taken up again.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    // A child ended by a signal has no exit code and gives nothing.
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

bool SystemSpawn(const Spawn& spawn) {
    // Collecting ended children here keeps them from piling up as zombies while the program goes
    // on starting others.
    ReapEnded();
    const std::optional<pid_t> pid = SpawnDirect(spawn.executable, spawn.argv, nullptr);
    if (!pid) return false;
    Started().push_back(*pid);
    return true;
}

Spawner& CurrentSpawner() {
    static Spawner spawner;
    return spawner;
}

}  // namespace

std::optional<int> RunProgram(const std::vector<std::string>& argv, const std::string& input,
                              const std::string& output, const std::string& error) {
    if (argv.empty()) return std::nullopt;
    // The redirections are carried out in the child, so the caller's own descriptors stay as they
    // are.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (!input.empty())
        ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    if (!output.empty())
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                           O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!error.empty())
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error.c_str(),
                                           O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::optional<pid_t> pid = SpawnDirect(argv.front(), argv, &actions);
    ::posix_spawn_file_actions_destroy(&actions);
    if (!pid) return std::nullopt;
    return WaitExit(*pid);
}

std::optional<std::string> ProgramOutput(const std::vector<std::string>& argv) {
    if (argv.empty()) return std::nullopt;
    int fds[2];
    // Both ends close in the child when the program is executed, but the copy made by dup2 does
    // not inherit the flag and stays open as its standard output.
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const std::optional<pid_t> pid = SpawnDirect(argv.front(), argv, &actions);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string text;
    if (pid) {
        std::array<char, 65536> chunk;
        ssize_t got = 0;
        // Reads to the end before waiting: a child that fills the pipe blocks until someone reads,
        // so waiting first could hang both. The end is seen only because the parent has already
        // closed its own writing end.
        while ((got = ::read(fds[0], chunk.data(), chunk.size())) != 0) {
            if (got < 0) {
                if (errno == EINTR) continue;
                break;
            }
            text.append(chunk.data(), static_cast<std::size_t>(got));
        }
    }
    ::close(fds[0]);
    if (!pid) return std::nullopt;
    const std::optional<int> exit = WaitExit(*pid);
    // Output of a failed program is dropped, even when some was read.
    if (!exit || *exit != 0) return std::nullopt;
    return text;
}

std::string ProgramFolder() {
    std::array<char, 4096> buffer{};
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    // readlink adds no terminating zero, so the text is built from the returned length.
    if (length <= 0) return {};
    std::string path(buffer.data(), static_cast<std::size_t>(length));
    const auto slash = path.rfind('/');
    // "/opt/qim/QIMFWD" gives "/opt/qim", while a program directly in the root gives "/" instead
    // of an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::optional<std::string> FindInPath(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = rest.find(':');
        std::string folder(rest.substr(0, colon));
        // An empty entry in PATH, as in "/bin::/usr/bin", means the current directory.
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
        // When the program is not found its bare name is still returned, so the failure shows at
        // the start and not here. argv[0] is the bare name in both cases.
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
    // A replacement takes over completely: no child is recorded or collected by this call.
    if (const Spawner& spawner = CurrentSpawner()) return spawner(*spawn);
    return SystemSpawn(*spawn);
}

std::vector<std::string> CommandLineWords(std::string_view commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

std::optional<CommandStart> CommandLineStart(std::string_view commandLine,
                                             const std::vector<std::string>& args) {
    // A program chosen with Browse is stored as its path, blanks and all.
    const auto first = commandLine.find_first_not_of(" \t");
    const auto last = commandLine.find_last_not_of(" \t");
    if (first != std::string_view::npos) {
        std::string whole(commandLine.substr(first, last - first + 1));
        if (whole.find('"') == std::string::npos && whole.find('/') != std::string::npos &&
            whole.find_first_of(" \t") != std::string::npos && IsExecutableFile(whole))
            return CommandStart{std::move(whole), args};
    }
    std::vector<std::string> words = CommandLineWords(commandLine);
    if (words.empty() || words.front().empty()) return std::nullopt;
    CommandStart start{std::move(words.front()), {}};
    start.args.assign(std::make_move_iterator(words.begin() + 1),
                      std::make_move_iterator(words.end()));
    start.args.insert(start.args.end(), args.begin(), args.end());
    return start;
}

bool StartCommandLine(std::string_view commandLine, const std::vector<std::string>& args) {
    const auto start = CommandLineStart(commandLine, args);
    return start && StartProgram(start->program, start->args);
}

Spawner SetSpawner(Spawner spawner) {
    // The state of a moved-from function is unspecified, so the next line has to assign a new one
    // before anyone tests it.
    Spawner previous = std::move(CurrentSpawner());
    CurrentSpawner() = std::move(spawner);
    return previous;
}

}  // namespace platform
