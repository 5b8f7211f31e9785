// SNDVIEW: the window of the "Send List" MDI child. For now it shows the queued messages
// of SEND\BBS.SND, newest on top, and follows the forwarder's status changes; writing,
// sending and killing messages come with the send list's commands.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>

#include "common/index_file.h"
#include "lister/lister_shell.h"
#include "lister/qt/command_target.h"

class QTableView;

namespace qim {

class SendListModel final : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit SendListModel(QObject* parent = nullptr);

    // Opens SEND\BBS.SND (creating it with the header 10 when missing).
    bool Open();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Row i shows the record at index (last index - i).
    std::optional<INDEXREC> Record(int row) const;
    // Reads the file again: new records add rows, changed ones repaint.
    void Refresh();

  private:
    IndexFile index_;
    int rows_ = 0;
};

class SNDVIEW final : public QWidget, public SendListHooks, public CommandTarget {
    Q_OBJECT

  public:
    inline static constexpr int kControlId = 500;

    explicit SNDVIEW(QWidget* parent = nullptr);

    void RefreshMsg(std::int32_t number) override;
    void Queue7PlusParts() override;

    bool HandlesCommand(int id) const override;
    void Command(int id) override;

    QTableView* List() const { return list_; }
    SendListModel* Model() const { return model_; }

  private:
    SendListModel* model_;
    QTableView* list_;
};

}  // namespace qim
