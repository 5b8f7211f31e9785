// The reader pane of the "BBS List" window (control 534): a message file shown in the
// reader font of [FREADER], scrolled past the routing lines the BBS puts at its head.
#pragma once

#include <QString>
#include <QTextEdit>
#include <cstdint>

#include "common/settings.h"

namespace qim {

class ReaderWindow final : public QTextEdit {
    Q_OBJECT

  public:
    inline static constexpr int kControlId = 534;

    explicit ReaderWindow(QWidget* parent = nullptr);

    // Loads the message file in the font [FREADER] gives now (a change on the settings
    // sheet applies to the next message); false, with the reader cleared, when the
    // message has no file that reads (none, a folder, a FIFO, an unreadable one).
    bool ShowMessage(std::int32_t number, const Settings& settings);
    void Clear();

    // The file shown ("bbs\%ld.msg"); empty when none.
    const QString& FileName() const { return fileName_; }
    // The first line in view.
    int FirstVisibleLine() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Room below the text, so that even a short message can scroll its routing lines out of
    // view, as far as its last line standing at the top.
    void KeepRoomBelow();
    void ScrollToLine(int line);

    QString fileName_;
};

}  // namespace qim
