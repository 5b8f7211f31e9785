// A private FBB BBS for one test, set up and stopped by tools/fbb_peer.sh in a folder
// below the test's own, with the station's call registered for telnet access.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace qim::e2e {

class FbbPeer {
  public:
    static constexpr const char* kCall = "QQ9ZZZ";
    static constexpr const char* kPassword = "QIMPASS";
    // Another user of the BBS, with the same password.
    static constexpr const char* kOtherCall = "QQ8OTH";
    static constexpr const char* kDaemon = "/usr/sbin/xfbbd";

    static bool Installed() { return std::filesystem::exists(kDaemon); }

    explicit FbbPeer(std::string folder) : folder_(std::move(folder)) {
        const std::optional<std::string> out = Script({"start", folder_, kCall, kPassword}, 90000);
        if (!out || out->rfind("PORT ", 0) != 0) return;
        port = std::stoi(out->substr(5));
    }
    ~FbbPeer() { Script({"stop", folder_}, 10000); }
    FbbPeer(const FbbPeer&) = delete;
    FbbPeer& operator=(const FbbPeer&) = delete;

    // Posts `body` (lines ended by LF) as `from` (the station's call or kOtherCall) with
    // the BBS's S command; its number, or 0.
    int Post(const std::string& type, const std::string& to, const std::string& title,
             const std::string& body, const std::string& from = kCall) {
        const std::string file = folder_ + ".post";
        std::ofstream(file, std::ios::binary) << body;
        const std::optional<std::string> out =
            Script({"post", folder_, from, kPassword, type, to, title, file}, 120000);
        return out && out->rfind("POSTED ", 0) == 0 ? std::stoi(out->substr(7)) : 0;
    }

    // The message file the BBS keeps for message `number`.
    std::string Stored(int number) const {
        char name[32];
        std::snprintf(name, sizeof name, "/mail/mail%d/m_%06d.mes", number % 10, number);
        std::ifstream in(folder_ + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The BBS's files of messages, for a test that looks for one it did not post.
    std::vector<std::string> StoredFiles() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_ + "/mail"))
            if (entry.is_regular_file() && entry.path().extension() == ".mes")
                files.push_back(entry.path().string());
        return files;
    }

    int port = 0;

  private:
    std::optional<std::string> Script(const std::vector<std::string>& words, int limitMs) {
        QStringList arguments;
        for (const std::string& word : words) arguments << QString::fromStdString(word);
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(QIM_FBB_PEER), arguments);
        if (!process.waitForFinished(limitMs) || process.exitCode() != 0) {
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }
        return process.readAllStandardOutput().trimmed().toStdString();
    }

    std::string folder_;
};

}  // namespace qim::e2e
