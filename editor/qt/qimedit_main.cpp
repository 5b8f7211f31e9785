// QIMEDIT, the DOS text editor of the packet-radio mail station: QIMEDIT [FILE].
#include <QApplication>

#include "editor/qt/editor_app.h"
#include "platform/config_folder.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(qim::kApplicationName));
    QStringList words = QApplication::arguments();
    words.removeFirst();
    qim::TEditorApp editor(words, platform::UserConfigFile("QIMEDIT.INI"));
    if (!editor.InitInstance()) return 1;
    return QApplication::exec();
}
