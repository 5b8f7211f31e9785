// The search commands of a text pane: Find, Replace and Find Next, with their modeless
// dialog. A read-only pane can be searched but refuses the replacements.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace platform {

struct SearchRequest {
    QString what;
    QString with;
    bool matchCase = false;
    bool wholeWord = false;
};

class FindReplaceDialog;

class TextSearch : public QObject {
    Q_OBJECT

  public:
    explicit TextSearch(QPlainTextEdit* edit);
    ~TextSearch() override;

    void Find();
    void Replace();
    // Repeats the last search from the caret; without one it opens Find.
    void FindNext();

    // One search from the caret on, going round to the start once; selects the hit. False
    // when there is none.
    bool FindStep(const SearchRequest& request);
    // Replaces the selection when it is a hit, then finds the next one.
    bool ReplaceStep(const SearchRequest& request);
    int ReplaceAll(const SearchRequest& request);
    // The box that tells the last search found nothing.
    void ReportNotFound();
    // Replacements whose text the check refuses are not made.
    void SetReplacementCheck(std::function<bool(const QString& with)> check) {
        replacementCheck_ = std::move(check);
    }

    const SearchRequest& LastRequest() const { return last_; }
    FindReplaceDialog* Dialog() const { return dialog_; }

  private:
    void Open(bool replace);

    QPlainTextEdit* edit_;
    SearchRequest last_;
    bool searched_ = false;
    QPointer<FindReplaceDialog> dialog_;
    std::function<bool(const QString&)> replacementCheck_;
};

class FindReplaceDialog : public QDialog {
    Q_OBJECT

  public:
    FindReplaceDialog(TextSearch& search, bool replace, QWidget* parent);

    SearchRequest Request() const;
    void SetRequest(const SearchRequest& request);
    QLineEdit* FindEdit() const { return what_; }
    QLineEdit* ReplaceEdit() const { return with_; }
    QPushButton* FindNextButton() const { return findNext_; }
    QPushButton* ReplaceButton() const { return replace_; }
    QPushButton* ReplaceAllButton() const { return replaceAll_; }

  private:
    TextSearch& search_;
    QLineEdit* what_;
    QLineEdit* with_;
    QLabel* withLabel_;
    QCheckBox* matchCase_;
    QCheckBox* wholeWord_;
    QPushButton* findNext_;
    QPushButton* replace_;
    QPushButton* replaceAll_;
};

}  // namespace platform
