// SNDVIEW: the window of the "Send List" MDI child: the queued messages of SEND\BBS.SND in
// list 500, newest on top, with their status images; commands 1110 "&Write New Msg",
// 1108 "&Send (Msg:File)", 1102 "&Read Msg" and 1105 "&Kill Msg", the context menu 90, and
// files dropped on it sent one after the other. QueueMsg records a prepared message for
// the other windows too (Reply of the "BBS List").
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "lister/lister_shell.h"
#include "lister/qt/command_target.h"
#include "lister/send_list.h"

class QMenu;
class QTableView;

namespace qim {

struct ListerHosts;
class PrepareMsgDialog;

class SendListModel final : public QAbstractTableModel, public SendListRows {
    Q_OBJECT

  public:
    explicit SendListModel(SendList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void BeforeReset() override { beginResetModel(); }
    void AfterReset() override { endResetModel(); }
    void BeforeInsert(int row) override { beginInsertRows({}, row, row); }
    void AfterInsert() override { endInsertRows(); }
    void RowChanged(int row) override;

  private:
    SendList& list_;
};

class SNDVIEW final : public QWidget,
                      public SendListHooks,
                      public CommandTarget,
                      private SendListHost {
    Q_OBJECT

  public:
    inline static constexpr int kControlId = 500;

    SNDVIEW(const ListerHosts& hosts, ListerShell& shell, QWidget* parent = nullptr);
    ~SNDVIEW() override;

    void RefreshMsg(std::int32_t number) override;
    void Queue7PlusParts() override;
    // Records a prepared message (the same path and header as the preparation); its
    // number.
    std::optional<std::int32_t> QueueMsg(std::string_view textPath, const OUTHEADER& header);
    void SendFile(const QString& path);

    bool HandlesCommand(int id) const override;
    void Command(int id) override;

    void CmWriteMsg();
    void CmSendFile();
    void CmReadMsg();
    void CmKillMsg();

    QTableView* List() const { return list_; }
    SendListModel* Model() const { return model_; }
    SendList& Core() { return core_; }
    QMenu* ContextMenu() const { return contextMenu_; }
    // The first selected row, -1 when none.
    int FirstSelected() const;

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // Sends the dropped files waiting, one dialog each, in the order of the drop.
    void SendDropped();

    bool RunSendDialog(std::string_view path, OUTHEADER& header, SendKind& kind) override;
    bool RunComposeDialog(std::string& draftPath, OUTHEADER& header) override;
    bool AskOkCancel(std::string_view text, std::string_view caption, BoxIcon icon) override;
    int AskKill(std::string_view question) override;
    void Beep() override;
    void SetWaitCursor(bool on) override;
    void PostReadNow() override;
    bool StartProgram(const std::string& program, const std::vector<std::string>& args) override;
    bool SendBinaryFile(std::string_view path, OUTHEADER& header) override;

    ListerShell& shell_;
    const Settings& settings_;
    ListerDialogs& dialogs_;
    const ListerClock& clock_;
    std::unique_ptr<PrepareMsgDialog> prepare_;
    SendList core_;
    SendListModel* model_ = nullptr;
    QTableView* list_ = nullptr;
    QMenu* contextMenu_ = nullptr;
    QStringList dropped_;
};

}  // namespace qim
