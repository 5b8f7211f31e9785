// The help window: shows a program's help file (HTML) at its contents, with the
// contents, back and forward commands. One window per help file; asking again brings it
// to the front at the contents.
#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace platform {

class HelpWindow : public QWidget {
    Q_OBJECT

  public:
    explicit HelpWindow(const QString& helpFile, QWidget* parent = nullptr);

    void ShowContents();
    QTextBrowser* Browser() const { return browser_; }
    const QString& HelpFile() const { return file_; }

  private:
    QString file_;
    QTextBrowser* browser_;
};

// The help file as the program names it ("QIMFWD.HLP"): in the station folder, beside
// the program, or else in the program's resources (":/help/NAME").
QString FindHelpFile(const QString& dosName);

// Opens (or raises) the window of `helpFile` at its contents; nullptr when the file
// cannot be read.
HelpWindow* ShowHelpContents(QWidget* owner, const QString& helpFile);

}  // namespace platform
