/*
 * Searches a plain-text edit and runs the Find or Replace dialog, whose buttons call back into
 * TextSearch. The edit's selection carries the state between steps: a hit is shown by selecting
 * it, the next search goes on behind it, and a replacement applies to it. The last request is kept
 * as well, so FindNext can repeat it without a dialog and a new dialog opens with it.
 */
#include "platform/qt/widgets/find_replace.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "platform/qt/widgets/message_box.h"

namespace platform {

namespace {

QTextDocument::FindFlags FlagsOf(const SearchRequest& request) {
    QTextDocument::FindFlags flags;
    if (request.matchCase) flags |= QTextDocument::FindCaseSensitively;
    if (request.wholeWord) flags |= QTextDocument::FindWholeWords;
    return flags;
}

bool SelectionIsHit(const QTextCursor& cursor, const SearchRequest& request) {
    if (!cursor.hasSelection()) return false;
    // The whole selection has to equal the searched words: for "cat" a selected "cats" is no hit,
    // while "Cat" is one unless the case must match.
    return cursor.selectedText().compare(
               request.what, request.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

}  // namespace

TextSearch::TextSearch(QPlainTextEdit* edit) : QObject(edit), edit_(edit) {}

TextSearch::~TextSearch() {
    // The dialog's parent is the edit's window, not this object, and it holds a reference to this
    // object, so it must not outlive it.
    delete dialog_;
}

void TextSearch::Find() {
    Open(false);
}

void TextSearch::Replace() {
    Open(true);
}

void TextSearch::FindNext() {
    if (!searched_ || last_.what.isEmpty()) {
        Find();
        return;
    }
    if (!FindStep(last_)) ReportNotFound();
}

void TextSearch::Open(bool replace) {
    // At most one dialog is open; asking for Replace while Find is showing puts a new dialog in
    // its place.
    delete dialog_;
    dialog_ = new FindReplaceDialog(*this, replace, edit_->window());
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    SearchRequest start = last_;
    const QString selected = edit_->textCursor().selectedText();
    // A selection over several lines contains the paragraph separator and cannot be found, as the
    // search works within one line; the last words are offered instead.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)) start.what = selected;
    dialog_->SetRequest(start);
    dialog_->show();
    dialog_->FindEdit()->setFocus();
}

void TextSearch::ReportNotFound() {
    // Names the words in last_, so it belongs after a FindStep, which stores them.
    ShowMessageBox(edit_->window(), ("\"" + last_.what + "\" not found.").toStdString(), "Find",
                   MessageIcon::Information);
}

bool TextSearch::FindStep(const SearchRequest& request) {
    last_ = request;
    searched_ = true;
    if (request.what.isEmpty()) return false;
    // The search starts behind the current selection. In "ab ab" with the first "ab" selected it
    // starts at 2 and finds the one at 3; the next call finds nothing from 5 on and returns to the
    // one at 0. A sole hit is therefore found again each time.
    QTextCursor hit = edit_->document()->find(request.what, edit_->textCursor(), FlagsOf(request));
    // A pane's caret sits at the end of the text, so the search goes round once.
    if (hit.isNull()) hit = edit_->document()->find(request.what, 0, FlagsOf(request));
    if (hit.isNull()) return false;
    edit_->setTextCursor(hit);
    return true;
}

bool TextSearch::ReplaceStep(const SearchRequest& request) {
    if (replacementCheck_ && !replacementCheck_(request.with)) return false;  // the hit stays
    if (!edit_->isReadOnly()) {
        QTextCursor cursor = edit_->textCursor();
        // When the selection is no hit, nothing is replaced and this call only finds one; the next
        // call then replaces it.
        if (SelectionIsHit(cursor, request)) cursor.insertText(request.with);
        // The caret now stands behind the inserted text, so the search below does not begin inside
        // it.
        edit_->setTextCursor(cursor);
    }
    // True means that a further hit is selected, not that something was replaced.
    return FindStep(request);
}

int TextSearch::ReplaceAll(const SearchRequest& request) {
    last_ = request;
    searched_ = true;
    if (edit_->isReadOnly() || request.what.isEmpty()) return 0;
    if (replacementCheck_ && !replacementCheck_(request.with)) return 0;
    int count = 0;
    // A new cursor stands at the start of the document, so the whole text is covered wherever the
    // caret is, and no second round is needed.
    QTextCursor cursor(edit_->document());
    // Groups all the replacements into one undo step.
    cursor.beginEditBlock();
    for (;;) {
        QTextCursor hit = edit_->document()->find(request.what, cursor, FlagsOf(request));
        if (hit.isNull()) break;
        hit.insertText(request.with);
        // Going on behind the inserted text makes the loop end even when the replacement contains
        // the searched words: "a" to "aa" in "aba" gives "aabaa" with a count of 2.
        cursor = hit;
        ++count;
    }
    // The cursor is a copy of the last hit by now, but the edit block belongs to the document, so
    // this still closes it.
    cursor.endEditBlock();
    return count;
}

FindReplaceDialog::FindReplaceDialog(TextSearch& search, bool replace, QWidget* parent)
    : QDialog(parent), search_(search) {
    setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    auto* grid = new QGridLayout;
    what_ = new QLineEdit;
    with_ = new QLineEdit;
    withLabel_ = new QLabel(QStringLiteral("Replace &with:"));
    withLabel_->setBuddy(with_);
    auto* whatLabel = new QLabel(QStringLiteral("Fi&nd what:"));
    whatLabel->setBuddy(what_);
    grid->addWidget(whatLabel, 0, 0);
    grid->addWidget(what_, 0, 1);
    grid->addWidget(withLabel_, 1, 0);
    grid->addWidget(with_, 1, 1);
    matchCase_ = new QCheckBox(QStringLiteral("Match &case"));
    wholeWord_ = new QCheckBox(QStringLiteral("Match &whole word only"));
    grid->addWidget(wholeWord_, 2, 0, 1, 2);
    grid->addWidget(matchCase_, 3, 0, 1, 2);

    auto* buttons = new QVBoxLayout;
    findNext_ = new QPushButton(QStringLiteral("&Find Next"));
    // Enter in either edit presses this button.
    findNext_->setDefault(true);
    replace_ = new QPushButton(QStringLiteral("&Replace"));
    replaceAll_ = new QPushButton(QStringLiteral("Replace &All"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    for (QPushButton* button : {findNext_, replace_, replaceAll_, cancel}) {
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);

    // The replace controls exist in both kinds of dialog, so Request and SetRequest need no
    // special case. This loop must follow the layouts, which give the widgets their parent:
    // showing one without a parent would open it as a window of its own.
    for (QWidget* widget : {static_cast<QWidget*>(with_), static_cast<QWidget*>(withLabel_),
                            static_cast<QWidget*>(replace_), static_cast<QWidget*>(replaceAll_)}) {
        widget->setVisible(replace);
    }
    connect(findNext_, &QPushButton::clicked, this, [this] {
        if (!search_.FindStep(Request())) search_.ReportNotFound();
    });
    // The result is dropped, so Replace shows no box when there is no further hit.
    connect(replace_, &QPushButton::clicked, this, [this] { search_.ReplaceStep(Request()); });
    connect(replaceAll_, &QPushButton::clicked, this, [this] { search_.ReplaceAll(Request()); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

SearchRequest FindReplaceDialog::Request() const {
    // Filled by position: the order has to match the fields of SearchRequest, and swapping the two
    // flags would still compile.
    return SearchRequest{what_->text(), with_->text(), matchCase_->isChecked(),
                         wholeWord_->isChecked()};
}

void FindReplaceDialog::SetRequest(const SearchRequest& request) {
    what_->setText(request.what);
    // Set even when the field is hidden, so a search from the Find dialog hands the replacement
    // text back and the next Replace dialog still has it.
    with_->setText(request.with);
    matchCase_->setChecked(request.matchCase);
    wholeWord_->setChecked(request.wholeWord);
}

}  // namespace platform
