/*
 * Finds a wave file and hands it to a command-line player in a process of its own. PlaySound asks
 * the replaceable player first; without one it needs both a file from FindSoundFile and a program
 * from FindPlayer, and gives false if either is missing.
 */
#include "platform/qt/widgets/sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "platform/dos_path.h"

namespace platform {

namespace {

SoundPlayer& Player() {
    static SoundPlayer player;
    return player;
}

// The desktop's players, in the order they are tried.
QString FindPlayer() {
    for (const char* name : {"pw-play", "paplay", "aplay"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) return path;
    }
    return {};
}

}  // namespace

std::string FindSoundFile(std::string_view dosFileName) {
    if (dosFileName.empty()) return {};
    const std::string local = MapPath(dosFileName);
    if (QFileInfo(QString::fromStdString(local)).isFile()) return local;
    // applicationDirPath needs an application object, so without one only the mapped path is
    // tried.
    if (QCoreApplication::instance() == nullptr) return {};
    const QString beside = QDir(QCoreApplication::applicationDirPath())
                               .filePath(QString::fromStdString(std::string(dosFileName)));
    if (QFileInfo(beside).isFile()) return beside.toStdString();
    return {};
}

bool PlaySound(std::string_view dosFileName) {
    // The replacement comes before the file search, so it is also called for names that have no
    // file.
    if (Player()) return Player()(dosFileName);
    const std::string file = FindSoundFile(dosFileName);
    if (file.empty()) return false;
    // Searched once per process; a player installed later is noticed after a restart.
    static const QString player = FindPlayer();
    if (player.isEmpty()) return false;
    // The player's own complaints (no audio device) are nothing the user must see.
    QProcess process;
    process.setProgram(player);
    process.setArguments({QString::fromStdString(file)});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Detached, the player outlives this local QProcess. True means that it started, not that
    // anything was heard.
    return process.startDetached();
}

void SetSoundPlayer(SoundPlayer player) {
    Player() = std::move(player);
}

}  // namespace platform
