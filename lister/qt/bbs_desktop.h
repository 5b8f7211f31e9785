// BBSDSKTP: the MDI client of the lister's frame. It asks at its set-up whether a
// forwarder runs, holds the "BBS List" and "Send List" windows, restores and saves their
// show states ([WINDOWBBS]), opens the settings sheet, the reader font, the help and the
// about box, and hands the forwarder's and the 7PLUS
// converter's registered messages to the two windows.
#pragma once

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "lister/lister_shell.h"
#include "lister/qt/bbs_view_window.h"
#include "lister/qt/command_target.h"
#include "lister/qt/send_list_window.h"

namespace qim {

class BBSDSKTP final : public QMdiArea, public CommandTarget {
    Q_OBJECT

  public:
    BBSDSKTP(const ListerHosts& hosts, ListerShell& shell, QWidget* parent = nullptr);
    ~BBSDSKTP() override;

    // Registers BBSREADNOW and ISQIMFWDACTIVE, asks once whether a forwarder runs, then
    // opens "BBS List" and "Send List".
    void SetupWindow();
    // The first showing of the two windows, after the main window is shown.
    void RestoreChildren();
    // At close, before the windows go: the show states, `mainShow` that of the frame.
    void CleanupWindow(int mainShow);

    bool HandlesCommand(int id) const override;
    void Command(int id) override;

    void CmBbsList();
    void CmSendList();
    void CmAbout();
    // The settings sheet; after OK the list takes the colours and the reader face again.
    void CmProperties();
    void PropertiesApplied();
    void CmFontSelection();
    void CmHelpTopics();
    void CmWhatsThis();

    // A registered message from the bus.
    void EvRegisteredMessage(unsigned message, std::uint32_t wParam, std::int32_t lParam);

    BBSVIEW* BbsView() const { return bbsView_; }
    SNDVIEW* SendView() const { return sendView_; }
    QMdiSubWindow* BbsChild() const { return bbsChild_; }
    QMdiSubWindow* SendChild() const { return sendChild_; }
    // The window commands go to first.
    CommandTarget* ActiveView() const;

  signals:
    // The active document window changed or one was closed: the commands' route changed.
    void RouteChanged();

  private:
    SNDVIEW* MakeSendView();
    void OpenBbsList();
    void OpenSendList(SNDVIEW* view);
    QMdiSubWindow* AddChild(QWidget* view, std::string_view caption);
    // Widens a child in view (and the frame with it) until its lists show every column
    // at its width.
    void FitColumns(QMdiSubWindow* child);

    ListerHosts hosts_;
    ListerShell& shell_;
    QPointer<BBSVIEW> bbsView_;
    QPointer<SNDVIEW> sendView_;
    QPointer<QMdiSubWindow> bbsChild_;
    QPointer<QMdiSubWindow> sendChild_;
};

}  // namespace qim
