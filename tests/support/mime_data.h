// A small freedesktop MIME database for tests: the types of the files a station receives,
// with their globs, magic rules, parents and aliases as the desktop's shared database
// gives them, so that a test does not depend on what the machine has installed.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace qim::test {

// One line of a mime/magic section.
struct MagicLine {
    // 0 is a rule of its own. A deeper line counts only if the line above it with a smaller indent
    // has matched, so the order of the lines matters.
    int indent = 0;
    int offset = 0;
    std::string value;
    // Written without a length of its own, so it must be as long as the value.
    std::string mask;  // empty: none
    int wordSize = 0;  // 0: none
    int range = 0;     // 0: none
};

// The value at `offset` or within `range` bytes after it; nested under the line before at
// `indent`.
inline MagicLine Rule(int offset, std::string value, int range = 0, int indent = 0) {
    // Range comes before indent here, the other way round than in MagicLine. Rule(5, "\x01", 0, 1)
    // is therefore a nested rule without a range.
    return {indent, offset, std::move(value), {}, 0, range};
}

struct MagicSection {
    std::string head;  // "priority:type"
    std::vector<MagicLine> lines;
};

// The bytes of a mime/magic file.
inline std::string MagicFile(const std::vector<MagicSection>& sections) {
    // The length 12 is given because of the NUL in the header; without it the string would end
    // after "MIME-Magic".
    std::string bytes("MIME-Magic\0\n", 12);
    for (const MagicSection& section : sections) {
        bytes += "[" + section.head + "]\n";
        for (const MagicLine& line : section.lines) {
            // The format leaves out an indent of 0, so such a line starts with ">".
            if (line.indent > 0) bytes += std::to_string(line.indent);
            bytes += ">" + std::to_string(line.offset) + "=";
            // The length takes two bytes, high byte first: 15 is written as 00 0F. The value may
            // therefore contain NUL or a line feed, but must not exceed 65535 bytes.
            bytes += static_cast<char>(line.value.size() >> 8);
            bytes += static_cast<char>(line.value.size() & 0xFF);
            bytes += line.value;
            if (!line.mask.empty()) bytes += "&" + line.mask;
            if (line.wordSize > 0) bytes += "~" + std::to_string(line.wordSize);
            // Left out, the value is looked for at the offset alone; 1025 is written as "+1025".
            if (line.range > 0) bytes += "+" + std::to_string(line.range);
            bytes += "\n";
        }
    }
    return bytes;
}

inline void WriteTextFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps the bytes as they are. The stream is a temporary, so the file is closed
    // when the statement ends and can be read at once.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Writes globs2, magic, subclasses and aliases into the `mime` folder of a data folder.
inline void WriteMimeData(const std::filesystem::path& mimeFolder) {
    // Each line is weight, type and pattern. "a.tar.gz" fits both *.gz and *.tar.gz, and the
    // weight of 55 over 50 favours the compressed tar.
    WriteTextFile(mimeFolder / "globs2",
                  "50:text/plain:*.txt\n"
                  "50:text/csv:*.csv\n"
                  "50:text/html:*.html\n"
                  "50:text/x-python3:*.py\n"
                  "50:image/jpeg:*.jpg\n"
                  "50:image/svg+xml:*.svg\n"
                  "50:audio/x-mpegurl:*.m3u\n"
                  "50:application/pdf:*.pdf\n"
                  "50:application/zip:*.zip\n"
                  "50:application/vnd.openxmlformats-officedocument.wordprocessingml.document:"
                  "*.docx\n"
                  "50:application/x-java-archive:*.jar\n"
                  "50:application/x-ms-shortcut:*.lnk\n"
                  "50:application/x-shellscript:*.sh\n"
                  "50:application/x-desktop:*.desktop\n"
                  "50:application/x-ms-dos-executable:*.exe\n"
                  "50:application/gzip:*.gz\n"
                  "55:application/x-compressed-tar:*.tar.gz\n");
    // Each line is a type and its parent, and parents chain: text/x-python3 leads over
    // text/x-python to application/x-executable as well as to text/plain.
    WriteTextFile(mimeFolder / "subclasses",
                  "text/x-python3 text/x-python\n"
                  "text/x-python application/x-executable\n"
                  "text/x-python text/plain\n"
                  "application/x-shellscript application/x-executable\n"
                  "application/x-shellscript text/plain\n"
                  "application/x-desktop text/plain\n"
                  "application/x-java-archive application/zip\n"
                  "application/vnd.openxmlformats-officedocument.wordprocessingml.document "
                  "application/zip\n"
                  "application/x-compressed-tar application/gzip\n"
                  "image/svg+xml application/xml\n"
                  "application/xml text/plain\n"
                  "audio/x-mpegurl text/plain\n"
                  "text/html text/plain\n"
                  "text/csv text/plain\n");
    // The alias comes first, then the type it stands for.
    WriteTextFile(mimeFolder / "aliases",
                  "application/x-gzip application/gzip\n"
                  "application/x-zip-compressed application/zip\n");
    // Used to join NULs into a value, since a string made from a plain literal would stop at the
    // first one.
    const std::string nul(1, '\0');
    // "\x7f" and "ELF" are separate literals because the E would otherwise be read as another hex
    // digit. The two ELF rules each carry a nested one, so byte 5 must be 1 or 2. "MZ" stands in
    // two sections, and priority 50 puts the DOS type ahead of the general executable at 40.
    WriteTextFile(
        mimeFolder / "magic",
        MagicFile({
            {"60:application/zip", {Rule(0, "PK\x03\x04")}},
            {"50:application/pdf", {Rule(0, "%PDF-", 1025)}},
            {"50:image/jpeg", {Rule(0, "\xff\xd8\xff"), Rule(0, "\xff\xd8")}},
            {"50:application/x-shellscript", {Rule(2, "/bin/sh", 15), Rule(2, "/bin/bash", 15)}},
            {"50:text/x-python", {Rule(0, "#!/usr/bin/python"), Rule(2, "/bin/env python", 15)}},
            {"50:text/html", {Rule(0, "<html", 257), Rule(0, "<HTML", 257)}},
            {"50:application/x-desktop", {Rule(0, "[Desktop Entry]", 33)}},
            {"50:application/x-ms-dos-executable", {Rule(0, "MZ")}},
            {"50:application/x-ms-shortcut",
             {Rule(0, "L" + nul + nul + nul + "\x01\x14\x02" + nul)}},
            {"50:application/gzip", {Rule(0, "\x1f\x8b")}},
            {"40:application/x-executable",
             {Rule(0,
                   "\x7f"
                   "ELF"),
              Rule(5, "\x01", 0, 1),
              Rule(0,
                   "\x7f"
                   "ELF"),
              Rule(5, "\x02", 0, 1), Rule(0, "MZ")}},
        }));
}

}  // namespace qim::test
