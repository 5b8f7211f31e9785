/*
 * Drives the send list and its dialogs through a real lister running on a temporary station
 * folder. A test first writes the index and message files, then calls Start(), then issues
 * commands, drops files or delivers bus messages, and reads the outcome from the model, the files,
 * the fake boxes and the posts. Commands that open a modal dialog do not return until it closes,
 * so its handler has to be registered with OnNextDialog beforehand. Rows run from the highest
 * message number down, which decides the row numbers used throughout.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "common/msg_files.h"
#include "common/record_bytes.h"
#include "common/window_messages.h"
#include "lister/qt/compose_dialog.h"
#include "lister/qt/kill_dialog.h"
#include "lister/qt/lister_app.h"
#include "lister/qt/lister_resources.h"
#include "lister/qt/send_dialog.h"
#include "lister/qt/send_list_window.h"
#include "platform/dos_path.h"
#include "platform/qt/widgets/common_dialogs.h"
#include "platform/qt/widgets/dialog_controls.h"
#include "tests/lister_qt/lister_qt_fixture.h"

namespace {

using namespace qim;
using qim::test::ColumnTexts;
using qim::test::OnNextDialog;
using qim::test::Record;
using Texts = std::vector<std::string>;

// Finds a dialog's control by its numeric id and type. A wrong id or type is reported with the id;
// EXPECT is used because ASSERT cannot stand in a function that returns a value. Callers use the
// pointer at once, so ids here must follow the dialog's.
template <typename T>
T* Control(const QWidget* dialog, int id) {
    T* control = platform::FindControl<T>(dialog, id);
    EXPECT_NE(control, nullptr) << id;
    return control;
}

class SendListWindowTest : public qim::test::StationTest {
  protected:
    // The hooks outlive a test, and one test's hook refers to its local variables. Clearing them
    // here keeps a later test from calling into variables that are gone.
    void TearDown() override {
        platform::SetCommonDialogHooks({});
        StationTest::TearDown();
    }
    // Builds and shows a lister with the send list as active window. Index and message files for
    // the first display must be written before this. The caller owns the result; as a local of the
    // test it is destroyed before the fixture's settings, bus, dialogs and clock, which it was
    // given.
    std::unique_ptr<TQIMWINBBS> Start() {
        Write(Key::PacketMyCall, "QQ9ZZZ-1");
        Write(Key::BbsBbsCall, "QQ9BBS");
        auto lister = std::make_unique<TQIMWINBBS>(settings, bus, &dialogs, &clock);
        lister->InitMainWindow(false);
        lister->InitInstance();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(lister->Frame()));
        lister->Desktop()->setActiveSubWindow(lister->Desktop()->SendChild());
        QCoreApplication::processEvents();
        return lister;
    }
    static SNDVIEW* View(TQIMWINBBS& lister) { return lister.Desktop()->SendView(); }
    // The row's status image is the one of that index.
    static bool ShowsImage(SNDVIEW* view, int row, int image) {
        // QPixmap has no comparison, so both pictures are turned into images and compared by
        // pixels. Two status images that look alike could not be told apart here.
        const QPixmap shown =
            view->Model()->index(row, 0).data(Qt::DecorationRole).value<QPixmap>();
        return shown.toImage() == StatusImages().At(image).toImage();
    }
    // Plays a drop by sending the enter and drop events straight to the view, without a mouse. The
    // mime data is a local and gone once this returns, so a view that opens its dialogs later must
    // have taken the file names by then.
    static void Drop(SNDVIEW* view, const QStringList& files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : files) urls << QUrl::fromLocalFile(file);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(view, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &drop);
    }

    qim::test::DeliveringBus bus;
};

TEST_F(SendListWindowTest, TheSendDialogStartsOnTheKindAndWritesTheHeaderOnOk) {
    // The start kind must select 116 for text or 117 for binary, while 114 is checked and the
    // address and title fields are empty in both cases.
    for (const SendKind start : {SEND_KIND_TEXT, SEND_KIND_BINARY}) {
        OUTHEADER header;
        SendKind kind = start;
        SENDMESSAGEDIALOG dialog(nullptr, "/home/op/report.TXT", header, kind);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Send A file as Msg");
        EXPECT_EQ(Control<QLabel>(&dialog, 113)->text().toStdString(), "/home/op/report.TXT");
        EXPECT_TRUE(Control<QRadioButton>(&dialog, 114)->isChecked());
        EXPECT_EQ(Control<QRadioButton>(&dialog, 116)->isChecked(), start == SEND_KIND_TEXT);
        EXPECT_EQ(Control<QRadioButton>(&dialog, 117)->isChecked(), start == SEND_KIND_BINARY);
        EXPECT_FALSE(Control<QRadioButton>(&dialog, 118)->isChecked());
        for (int id : {103, 104, 105})
            EXPECT_TRUE(Control<QLineEdit>(&dialog, id)->text().isEmpty()) << id;
    }
    OUTHEADER header;
    SendKind kind = SEND_KIND_TEXT;
    SENDMESSAGEDIALOG dialog(nullptr, "big.bin", header, kind);
    // Lower case goes in and upper case must come out: "all-ww" is stored as ALL-WW. The title
    // gets 120 letters, of which the header keeps 94.
    QTest::keyClicks(Control<QLineEdit>(&dialog, 103), "all-ww");
    QTest::keyClicks(Control<QLineEdit>(&dialog, 104), "ww");
    Control<QLineEdit>(&dialog, 105)->setText(QString(120, QLatin1Char('t')));
    Control<QRadioButton>(&dialog, 115)->setChecked(true);
    Control<QRadioButton>(&dialog, 118)->setChecked(true);
    // Control 1 accepts the dialog. Header and kind are the variables passed to the constructor,
    // so the choices are read from them afterwards; kind began as text and must now be 7PLUS.
    Control<QPushButton>(&dialog, 1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(kind, SEND_KIND_7PLUS);
    EXPECT_EQ(header.Type, 'B');
    EXPECT_EQ(FieldText(header.To), "ALL-WW");
    EXPECT_EQ(FieldText(header.AtBbs), "WW");
    EXPECT_EQ(FieldText(header.Title), std::string(94, 't'));
}

TEST_F(SendListWindowTest, TheListShowsSixColumnsAndTheContextMenu) {
    qim::test::WriteIndex("SEND/BBS.SND", {Record(41, 'B'), Record(42, 'E'), Record(43, 'K')});
    auto lister = Start();
    SNDVIEW* view = View(*lister);
    EXPECT_EQ(view->List()->property("id").toInt(), 500);
    SendListModel* model = view->Model();
    Texts columns;
    for (int column = 0; column < model->columnCount(); ++column)
        columns.push_back(
            model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString() +
            " " + std::to_string(view->List()->horizontalHeader()->sectionSize(column)));
    // Title and width are checked together, as "Msg 80" for a column named Msg that is 80 pixels
    // wide.
    EXPECT_EQ(columns,
              (Texts{"Msg 80", "destination 70", "Title 180", "Size 50", "@BBS 50", "Date 100"}));
    // The mask drops any vertical alignment the model may add and leaves just the right-aligned
    // bit to compare.
    EXPECT_EQ(
        model->index(0, 3).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
        Qt::AlignRight);
    // The index was written as 41, 42, 43 and shows in reverse. Numbers are padded to eight
    // characters, so 43 has six blanks before it.
    EXPECT_EQ(ColumnTexts(*model), (Texts{"      43", "      42", "      41"}));
    EXPECT_EQ(ColumnTexts(*model, 2), (Texts{"Msg 43", "Msg 42", "Msg 41"}));
    // Top to bottom these are 43 with status 'K', 42 with 'E' and 41 with 'B', shown as images 1,
    // 9 and 6.
    EXPECT_TRUE(ShowsImage(view, 0, 1));
    EXPECT_TRUE(ShowsImage(view, 1, 9));
    EXPECT_TRUE(ShowsImage(view, 2, 6));

    Texts items;
    for (QAction* action : view->ContextMenu()->actions())
        items.push_back(action->text().toStdString() + " " +
                        std::to_string(action->property("commandId").toInt()));
    EXPECT_EQ(items, (Texts{"&Read Msg 1102", "&Kill Msg 1105"}));
}

TEST_F(SendListWindowTest, AWrittenMessageIsQueuedAndFollowsTheForwarder) {
    auto lister = Start();
    SNDVIEW* view = View(*lister);
    // Fills in and accepts the compose dialog from inside the modal loop that the command below
    // starts. With no index in the folder, the new message gets number 11, as the draft's name
    // shows.
    OnNextDialog<WRITEMESSAGEDIALOG>([](WRITEMESSAGEDIALOG* dialog) {
        EXPECT_EQ(Control<QLabel>(dialog, 1000)->text().toStdString(), "SEND\\11.TXT");
        QTest::keyClicks(Control<QLineEdit>(dialog, 103), "ab1cd");
        QTest::keyClicks(Control<QLineEdit>(dialog, 105), "Hello");
        QTest::keyClicks(dialog->Body(), "Hi there");
        dialog->CmOk();
    });
    EXPECT_TRUE(lister->Frame()->Command(CM_WRITEMSG));
    EXPECT_EQ(ColumnTexts(*view->Model()), Texts{"      11"});
    EXPECT_TRUE(ShowsImage(view, 0, 5));
    EXPECT_EQ(ColumnTexts(*view->Model(), 1), Texts{"AB1CD"});
    EXPECT_EQ(qim::test::Bytes(platform::MapPath("send\\11.msg")), "Hi there");
    EXPECT_TRUE(platform::FileExists(OutFilePath(11)));
    // Searches all posts, since the lister may have posted other messages before or after this
    // one.
    EXPECT_NE(std::find(bus.posts.begin(), bus.posts.end(),
                        qim::test::FakeBus::Posted{"BBSREADNOW", 0, 0}),
              bus.posts.end());

    // The explicit pair fixes the element type, which lets the second entry be a plain braced
    // list.
    for (const auto& [status, image] : {std::pair{'C', 7}, {'B', 6}}) {
        // Plays the forwarder's part: the status changes in the index file first, then the bus
        // names message 11 as updated. The view has to pick up the new status from that message;
        // in the other order it could read the old record.
        auto records = qim::test::ReadIndex("SEND/BBS.SND");
        records[0].Status = status;
        qim::test::WriteIndex("SEND/BBS.SND", records);
        bus.Deliver(BBSLISTUPDATE, LISTUPDATE_SEND, 11);
        EXPECT_TRUE(ShowsImage(view, 0, image)) << status;
    }
}

TEST_F(SendListWindowTest, KillAsksWithTheKillDialogOrThePostponeBox) {
    // 52 has status 'A' and an .out file, 51 has status 'B' and none. That difference leads to the
    // two questions below.
    qim::test::WriteIndex("SEND/BBS.SND", {Record(51, 'B'), Record(52, 'A')});
    std::ofstream(platform::MapPath("send\\51.msg")) << "x";
    std::ofstream(platform::MapPath("send\\52.msg")) << "x";
    std::ofstream(platform::MapPath("send\\52.out")) << "x";
    auto lister = Start();
    SNDVIEW* view = View(*lister);
    view->List()->selectRow(0);  // 52, still waiting
    std::string asked;
    // Cancelling must leave the message queued, which the .out file still being there shows.
    OnNextDialog<QMessageBox>([&asked](QMessageBox* box) {
        asked = box->text().toStdString() + " | " + box->windowTitle().toStdString();
        box->button(QMessageBox::Cancel)->click();
    });
    view->Command(CM_KILLMSG);
    EXPECT_EQ(asked, "Postpone Sending This Message | QIMBBS Send");
    EXPECT_TRUE(platform::FileExists("send\\52.out"));

    view->List()->selectRow(1);  // 51, sent
    OnNextDialog<KILLDIAL>([&asked](KILLDIAL* dialog) {
        asked = dialog->Question().toStdString();
        // With a single row selected there is nothing more to kill, so the button for all must be
        // disabled.
        EXPECT_FALSE(dialog->KillAllEnabled());
        dialog->done(KILL_OK);
    });
    view->Command(CM_KILLMSG);
    EXPECT_EQ(asked, "Kill 51.MSG ?");
    EXPECT_FALSE(platform::FileExists("send\\51.msg"));
    // A killed message keeps its row: 51 is still in row 1, now with image 1, the one status 'K'
    // shows.
    EXPECT_TRUE(ShowsImage(view, 1, 1));
}

TEST_F(SendListWindowTest, DroppedFilesOpenOneSendDialogEachInDropOrder) {
    auto lister = Start();
    SNDVIEW* view = View(*lister);
    for (const char* file : {"report.TXT", "photo.jpg", "notes.txt"}) std::ofstream(file) << "x";
    const QString folder = QString::fromStdString(dir.path()) + QStringLiteral("/");
    auto seen = std::make_shared<Texts>();
    // A handler serves one dialog, so it registers its successor until three have been seen. The
    // function refers to itself by reference and must therefore live until the last dialog is
    // done, which the wait below sees to.
    std::function<void()> next = [seen, &next] {
        OnNextDialog<SENDMESSAGEDIALOG>([seen, &next](SENDMESSAGEDIALOG* dialog) {
            const std::string path = Control<QLabel>(dialog, 113)->text().toStdString();
            const bool text = Control<QRadioButton>(dialog, 116)->isChecked();
            // Keeps the file name and the preselected kind: a path ending in /photo.jpg is noted
            // as "photo.jpg File Bin".
            seen->push_back(path.substr(path.rfind('/') + 1) + (text ? " Text" : " File Bin"));
            dialog->reject();
            if (seen->size() < 3) next();
        });
    };
    next();
    Drop(view, {folder + "report.TXT", folder + "photo.jpg", folder + "notes.txt"});
    // The dialogs may open from the event loop after the drop has returned. The limit of ten
    // seconds turns a missing dialog into a failed comparison instead of a hang.
    QDeadlineTimer deadline(10000);
    while (seen->size() < 3 && !deadline.hasExpired()) QCoreApplication::processEvents();
    // The .TXT and .txt files both start as text, so the case of the extension must not matter. As
    // all three dialogs were rejected, nothing may be queued.
    EXPECT_EQ(*seen, (Texts{"report.TXT Text", "photo.jpg File Bin", "notes.txt Text"}));
    EXPECT_EQ(view->Model()->rowCount(), 0);
}

// The open dialog's filter chooses what it lists; a file typed by its full path opens
// whatever its type, by the Open button as by Return.
TEST_F(SendListWindowTest, AFullPathTypedIntoTheOpenDialogOpensWhateverItsType) {
    for (const char* file : {"report.TXT", "photo.jpg", "README"}) std::ofstream(file) << "x";
    const std::string folder = dir.path() + "/";
    struct Case {
        const char* typed;  // after the folder
        bool byReturn;
        const char* kind;
    } cases[] = {
        {"photo.jpg", false, "File Bin"},
        {"README", true, "File Bin"},
        {"report.TXT", true, "Text"},
    };
    auto lister = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Texts listed;
        OnNextDialog<QFileDialog>([&](QFileDialog* dialog) {
            // "listView" and "fileNameEdit" are the object names inside Qt's own file dialog. A
            // native dialog of the platform has no such children, so the test relies on the Qt
            // one.
            auto* names = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
            ASSERT_NE(names, nullptr);
            // Reads the list anew on each call, as the model fills while events are processed.
            // Folders are skipped by testing the bare name against the current folder, so the
            // station's own folders don't count as listed files.
            const auto files = [names] {
                Texts shown;
                for (int row = 0; row < names->model()->rowCount(names->rootIndex()); ++row) {
                    const std::string shownName = names->model()
                                                      ->index(row, 0, names->rootIndex())
                                                      .data()
                                                      .toString()
                                                      .toStdString();
                    if (!std::filesystem::is_directory(shownName)) shown.push_back(shownName);
                }
                return shown;
            };
            QDeadlineTimer loaded(10000);
            while (files().empty() && !loaded.hasExpired()) QCoreApplication::processEvents();
            listed = files();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(folder + c.typed));
            auto* open = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
            EXPECT_TRUE(open->isEnabled());
            // With Open disabled, neither a click nor Return might close the dialog; rejecting it
            // lets the command return and the test fail instead of blocking.
            if (!open->isEnabled()) dialog->reject();
            if (c.byReturn) {
                QTest::keyClick(name, Qt::Key_Return);
            } else {
                open->click();
            }
        });
        std::string sent;
        // Registered before the command as well, because the send dialog follows the open dialog
        // within that same call.
        OnNextDialog<SENDMESSAGEDIALOG>([&](SENDMESSAGEDIALOG* dialog) {
            sent = Control<QLabel>(dialog, 113)->text().toStdString() +
                   (Control<QRadioButton>(dialog, 116)->isChecked() ? " Text" : " File Bin");
            dialog->reject();
        });
        View(*lister)->Command(CM_SENDFILE);
        // The filter in force lists report.TXT alone, whatever its case, yet photo.jpg and README
        // must open when typed. For README the expected text is the full path followed by "File
        // Bin".
        EXPECT_EQ(listed, Texts{"report.TXT"});
        EXPECT_EQ(sent, folder + c.typed + " " + c.kind);
    }
}

TEST_F(SendListWindowTest, AFailingOpenDialogReportsItsErrorCode) {
    auto lister = Start();
    platform::CommonDialogHooks hooks;
    std::vector<QStringList> filters;
    // Stands in for the open dialog and notes the filters it was asked for. The request is counted
    // before the test on the size, so the first call returns error 12 and the second code 0
    // without a file, as a cancelled dialog does.
    hooks.openFile = [&filters](const platform::OpenFileRequest& request) {
        filters.push_back(request.filters);
        return platform::OpenFileResult{{}, filters.size() == 1 ? 12 : 0};
    };
    platform::SetCommonDialogHooks(hooks);
    View(*lister)->Command(CM_SENDFILE);
    View(*lister)->Command(CM_SENDFILE);  // cancelled: nothing
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0], (QStringList{"Text Files (*.txt)", "Doc Files (*.doc)",
                                       "WRITE Files (*.wri)", "All Files (*.*)"}));
    // Two requests but one box: the error is reported with its code, the cancel stays silent.
    EXPECT_EQ(dialogs.shown, (std::vector<qim::test::Box>{{"GetOpenFileName returned Error #12",
                                                           "WARNING", BoxIcon::Stop}}));
}

}  // namespace
