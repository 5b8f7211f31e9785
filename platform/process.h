// Starting other programs: one function for the whole station. A program is started with
// an argument vector, directly, never through a shell, and is not waited for.
//
// Program names are stored as they were on the original station ("QIM7PLUS.EXE",
// "NOTEPAD.EXE"); StartProgram resolves them:
// - one of the station's own programs (QIM7PLUS, QIMEDIT, QIMFWD, QIMBBS in any case,
//   with or without ".EXE", with or without a folder) starts from the folder of the
//   running program, or else from PATH;
// - "NOTEPAD.EXE" (any case, any folder) starts the station's editor QIMEDIT; while no
//   QIMEDIT is installed, the desktop's opener xdg-open takes the arguments;
// - any other name is started as given, from PATH when it holds no '/'.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What is handed to the system: the file to execute (a path, or a bare name looked up in
// PATH) and the argument vector, argv[0] first.
struct Spawn {
    std::string executable;
    std::vector<std::string> argv;
    bool operator==(const Spawn&) const = default;
};

// The spawn a stored program name and its arguments resolve to; nothing for an empty
// name.
std::optional<Spawn> ResolveProgram(const std::string& program,
                                    const std::vector<std::string>& args);

// Starts the program; true when the system started it (the program may still fail on
// its own later).
bool StartProgram(const std::string& program, const std::vector<std::string>& args);

// The words of a stored command line ("NOTEPAD.EXE", "medit -r"), split without a shell:
// words are separated by blanks and tabs; a stretch in double quotes keeps its blanks and
// loses its quotes ("\"/opt/My Editor/medit\" -r").
std::vector<std::string> CommandLineWords(std::string_view commandLine);

// Starts a stored command line with `args` after its own words: its first word is the
// program, resolved as StartProgram does; a whole line without quotes that is the path of
// a program file is that program alone, blanks and all. False for a line without a word.
bool StartCommandLine(std::string_view commandLine, const std::vector<std::string>& args);

// The program and the arguments StartCommandLine starts; nothing for a line without a word.
struct CommandStart {
    std::string program;
    std::vector<std::string> args;
};
std::optional<CommandStart> CommandLineStart(std::string_view commandLine,
                                             const std::vector<std::string>& args);

// Replaces what StartProgram hands its resolved spawn to (tests record it there);
// an empty function puts the system's spawner back. Returns the previous one.
using Spawner = std::function<bool(const Spawn&)>;
Spawner SetSpawner(Spawner spawner);

// Runs `argv` (argv[0] looked up in PATH when it holds no '/') directly, without a shell,
// and waits for it. Standard input comes from `input`, standard output and error go to
// `output` and `error` (created or truncated) when they are given; otherwise the caller's
// are used. The exit code, or nothing when the program could not be started or did not
// exit.
std::optional<int> RunProgram(const std::vector<std::string>& argv, const std::string& input = {},
                              const std::string& output = {}, const std::string& error = {});

// Runs `argv` as RunProgram does and returns what it wrote to standard output; nothing
// when it could not be started or did not exit with 0.
std::optional<std::string> ProgramOutput(const std::vector<std::string>& argv);

// The folder of the running program's executable; empty when it cannot be told.
std::string ProgramFolder();

// The executable file `name` in PATH; nothing when none is found.
std::optional<std::string> FindInPath(const std::string& name);

}  // namespace platform
