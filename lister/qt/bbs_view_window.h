// BBSVIEW: the window of the "BBS List" MDI child. Its pane splitter holds the folder tree
// on the left and, on the right, the message list over the reader pane; it routes the
// list's commands, the folder selection, the search, the column clicks and the
// column-order dialog to the core (lister/bbs_view.h), and keeps the split and the columns
// at close.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "common/settings.h"
#include "lister/bbs_view.h"
#include "lister/lister_host.h"
#include "lister/lister_shell.h"
#include "lister/message_commands.h"
#include "lister/qt/command_target.h"
#include "lister/qt/kill_dialog.h"
#include "lister/qt/pane_list_window.h"
#include "lister/qt/prepare4send_dialog.h"
#include "lister/qt/prepare_dialog.h"
#include "lister/qt/send_list_window.h"
#include "lister/qt/share_splitter.h"

class QMenu;

namespace qim {

class MessageListModel;
class ReaderWindow;
class TPaneTreeWindow;

struct ListerHosts {
    const Settings& settings;
    StatusText& status;
    ListerDialogs& dialogs;
    const ListerClock& clock;
};

// What the "BBS List" reaches outside itself.
struct BbsViewLinks {
    // Whether a forwarder may hold offsets into the index (asked at close).
    std::function<bool()> forwarderRuns;
    // BBSREADNOW to every program.
    std::function<void(std::uint32_t)> postReadNow;
    // The "Send List" open now; none while it is closed.
    std::function<SNDVIEW*()> sendList;
};

class BBSVIEW final : public ShareSplitter, public CommandTarget {
    Q_OBJECT

  public:
    // `forwarderRuns` tells at close whether a forwarder may hold offsets into the index.
    BBSVIEW(const ListerHosts& hosts, SNDVIEW* sendList, std::function<bool()> forwarderRuns,
            QWidget* parent = nullptr);
    BBSVIEW(const ListerHosts& hosts, BbsViewLinks links, QWidget* parent = nullptr);
    ~BBSVIEW() override;

    bool HandlesCommand(int id) const override;
    void Command(int id) override;

    BbsView& Core() { return core_; }
    TPaneTreeWindow* Tree() const { return tree_; }
    TPaneListWindow* List() const { return list_; }
    ReaderWindow* Reader() const { return reader_; }
    ShareSplitter* ListSplitter() const { return right_; }
    QMenu* ContextMenu() const { return contextMenu_; }
    SNDVIEW* SendList() const;
    MessageCommands& Commands() { return *commands_; }
    Prepare4SendDialog* PartProgressBox() const { return partsBox_.get(); }

    // The registered messages of the forwarder change the rows behind the view's back:
    // keep the selection before, and start the view afresh after.
    void BeforeListUpdate();
    void AfterListUpdate(const ShellEvent& event);
    // After the settings sheet or the font dialog: the colours of the marked rows and the
    // reader's face in the owner-drawn rows.
    void RefreshColours();

    // The message commands on the selected rows.
    void CmReadMsg();
    void CmGetMsg();
    void CmKillMsg();
    void CmMoveMsg();
    void CmReplyMsg();
    void CmDecode7Plus();
    void NmDblClick();

    void CmSearch();
    void CmNewFolder();
    void CmColumns();
    void ShowFolder(std::int32_t id);
    void ColumnClick(int index);

    // Saves the split and the columns and closes (and trims) the index, once.
    void CleanupWindow();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    class CommandHost;

    // The selected row the reader of an owner-drawn list shows; -1 when none is selected.
    int ReaderRow() const;
    void FollowSelection();
    void ShowInReader(int row);
    // Runs a message command on the selected rows and repaints the rows it changed.
    void OnSelection(void (MessageCommands::*command)(const std::vector<int>&));

    const Settings& settings_;
    BbsView core_;
    BbsViewLinks links_;
    std::unique_ptr<CommandHost> commandHost_;
    std::unique_ptr<KillDialogQuestion> killQuestion_;
    std::unique_ptr<PrepareMsgDialog> prepareBox_;
    std::unique_ptr<Prepare4SendDialog> partsBox_;
    std::unique_ptr<MessageCommands> commands_;
    ReaderWindow* reader_ = nullptr;
    TPaneTreeWindow* tree_ = nullptr;
    MessageListModel* model_ = nullptr;
    TPaneListWindow* list_ = nullptr;
    ShareSplitter* right_ = nullptr;
    QMenu* contextMenu_ = nullptr;
    std::optional<TPaneListWindow::Kept> kept_;
    bool cleanedUp_ = false;
};

}  // namespace qim
