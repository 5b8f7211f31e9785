// The converter's windows driven as a user would: the file dialog with a chosen file,
// the Encode and Decode dialogs, the run in the process dialog, the question box and the
// About box, with the common dialog and the boxes answered by the test.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "platform/qt/widgets/common_dialogs.h"
#include "platform/qt/widgets/dialog_controls.h"
#include "platform/qt/widgets/message_box.h"
#include "sevenplus/converter_run.h"
#include "sevenplus/qt/converter_app.h"
#include "tests/sevenplus/converter_fixture.h"
#include "tests/sevenplus/front_fakes.h"
#include "tests/support/qt_app_env.h"

namespace qim::test {
namespace {

namespace fs = std::filesystem;

// The converter's windows close one after another; the application stays for the next test.
class ConverterAppEnvironment : public QtAppEnvironment<QApplication> {
  public:
    ConverterAppEnvironment() : QtAppEnvironment("sevenplus_qt_test") {}
    void SetUp() override {
        QtAppEnvironment::SetUp();
        // Closing a window in one test would otherwise count as the last window closed and ask the
        // shared application to quit.
        QApplication::setQuitOnLastWindowClosed(false);
    }
};

::testing::Environment* const kQtAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new ConverterAppEnvironment);

// Runs the event loop in short slices until `done` holds or 20 seconds pass. The condition is
// tested first, so one that already holds returns without handling an event. A timeout only
// returns false, so the caller has to assert on the result.
bool WaitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A missing control is recorded with its id and null is still returned, since a function with a
// result cannot use ASSERT. A caller that clicks the result straight away relies on the id
// existing.
template <typename T = QAbstractButton>
T* Control(const QWidget* dialog, int id) {
    T* control = platform::FindControl<T>(dialog, id);
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// The files of the current folder with their bytes.
std::map<std::string, std::string> Folder() {
    // Keyed by name, so two snapshots compare equal whatever order the directory iterator gives.
    // Subfolders are left out.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator("."))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = ReadFile(entry.path());
    return files;
}

// A test calls Start, answers the dialogs through Next or SelectFile, then waits in WaitForEnd.
// The hooks and the Ended handler write into the members below, and the test reads them
// afterwards.
class ConverterWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::CommonDialogHooks hooks;
        // Answers the common dialog with `chosen` as it stands at the click, so a test sets it
        // before pressing Browse. `filters` keeps the latest request's list.
        hooks.openFile = [this](const platform::OpenFileRequest& request) {
            filters = request.filters;
            return chosen;
        };
        platform::SetCommonDialogHooks(hooks);
        platform::SetMessageBoxHook(
            [this](std::string_view text, std::string_view caption, platform::MessageIcon icon) {
                boxes.push_back(std::string(caption) + "|" + std::string(text));
                icons.push_back(icon);
                // Taken while the box is up, because afterwards the process dialog's state could
                // differ. A dialog tested on its own has no program, and a program may have no
                // process dialog yet, so both pointers are checked.
                processShown.push_back(program && program->ProcessDlg() &&
                                       program->ProcessDlg()->isVisible());
            });
        // Questions share `boxes` with the messages but add nothing to `icons` or `processShown`,
        // so the three lists need not be of equal length.
        platform::SetQuestionBoxHook([this](std::string_view text, std::string_view caption) {
            boxes.push_back(std::string(caption) + "|" + std::string(text));
            return answer;
        });
    }
    void TearDown() override {
        // The hooks are set globally and capture this fixture, so they must go before it is
        // destroyed.
        platform::SetCommonDialogHooks({});
        platform::SetMessageBoxHook({});
        platform::SetQuestionBoxHook({});
    }

    // The program started with a command line (empty: the dialogs).
    TConverterApp& Start(const std::vector<std::string>& commandLine) {
        // A second Start in one test replaces the program but keeps `ended`, `boxes` and the
        // notice's count. Reset `ended` first if the test waits for the second end, or WaitForEnd
        // returns at once with the old exit code.
        program = std::make_unique<TConverterApp>(commandLine, notice, clock);
        // Connected before InitMainWindow, so an end reported while the windows are being set up
        // is not missed.
        QObject::connect(program.get(), &TConverterApp::Ended, [this](int code) { ended = code; });
        program->InitMainWindow();
        return *program;
    }
    // The dialog of type D once the program shows it.
    template <typename D>
    D* Next() {
        // The cast gives null for a dialog of another type, so the wait passes over the previous
        // dialog while it is still the open one. After a timeout the result may be null, which
        // callers check.
        D* dialog = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            dialog = qobject_cast<D*>(program->OpenDialog());
            return dialog != nullptr && dialog->isVisible();
        }));
        return dialog;
    }
    void Choose(const std::string& file) {
        // The dialog gets an absolute path, as a common dialog would return, with error 0. The
        // file need not exist.
        chosen = {QString::fromStdString((fs::current_path() / file).string()), 0};
    }
    // Browse to `file`, then OK in the file dialog.
    void SelectFile(const std::string& file) {
        auto* select = Next<SELECTFILEDIAL>();
        // A failure here leaves only this helper and the test carries on, so tests check the next
        // dialog's pointer themselves.
        ASSERT_NE(select, nullptr);
        Choose(file);
        Control(select, IDC_SELECT_BROWSE)->click();
        Control(select, IDOK)->click();
    }
    bool WaitForEnd() {
        return WaitFor([this] { return ended.has_value(); });
    }

    TempDir dir;
    FakeClock clock;
    CountingNotice notice;
    // Declared after `clock` and `notice`, so it is destroyed before the two objects it was given.
    std::unique_ptr<TConverterApp> program;
    std::optional<int> ended;
    platform::OpenFileResult chosen;
    QStringList filters;
    std::vector<std::string> boxes;
    std::vector<platform::MessageIcon> icons;
    std::vector<bool> processShown;  // the process dialog behind each box
    bool answer = false;
};

TEST_F(ConverterWindows, BrowseShowsTheFileAndChecksItsAction) {
    CONVOPTIONS options;
    // The dialog is used without the program, and its choices are read from the options it was
    // given.
    SELECTFILEDIAL select(&options);
    select.show();
    auto* text = Control<QLabel>(&select, IDC_SELECT_TEXT);
    EXPECT_EQ(text->text(), "Press <BROWSE> To Select A File");
    EXPECT_EQ(select.windowTitle(), "QIM7PLUS ");
    for (int action : {IDC_SELECT_ENCODE, IDC_SELECT_DECODE, IDC_SELECT_CORRECT})
        EXPECT_FALSE(Control(&select, action)->isChecked());

    // One dialog serves all rows, so each Browse must replace the previous name and action. For
    // "in.box/x" the dot belongs to the folder, the file has no extension, and Encode is expected.
    for (const auto& c : kFileActions) {
        Choose(c.path);
        Control(&select, IDC_SELECT_BROWSE)->click();
        EXPECT_EQ(options.FileName, c.path);
        EXPECT_EQ(text->text().toStdString(), c.path);
        EXPECT_TRUE(Control(&select, c.action)->isChecked()) << c.path;
    }
    EXPECT_EQ(filters, (QStringList{"ZIP Files (*.zip)", "EXE Files (*.exe)", "All Files (*.*)",
                                    "Plus7 Files (*.7pl;*.p*;*.err;*.cor)"}));
    EXPECT_TRUE(boxes.empty());

    // Cancelled: no name, Encode. Failed: the warning, and the dialog stays.
    chosen = {};
    // An empty path with error 0 means cancelled; an error other than 0, such as 12 below, brings
    // up the warning with that number.
    Control(&select, IDC_SELECT_BROWSE)->click();
    EXPECT_EQ(options.FileName, "");
    EXPECT_EQ(text->text(), "");
    EXPECT_TRUE(Control(&select, IDC_SELECT_ENCODE)->isChecked());
    chosen = {QString(), 12};
    Control(&select, IDC_SELECT_BROWSE)->click();
    EXPECT_EQ(boxes, (std::vector<std::string>{"WARNING|GetOpenFileName returned Error #12"}));
    EXPECT_EQ(icons, (std::vector<platform::MessageIcon>{platform::MessageIcon::Stop}));

    // Any length and any character a name may hold; a name the command line would take
    // for an option is named from here.
    const std::string deep = std::string(60, 'd') + "/" + std::string(60, 'e') + "/my photo.zip";
    // The first name is 134 characters long and lies under the current folder, so it is expected
    // back relative. This one is 113 long and lies elsewhere, so it stays absolute.
    const std::string elsewhere = "/tmp/" + std::string(100, 'f') + "/a b.p01";
    const struct {
        QString path;
        std::string name;
        int action;
    } names[] = {
        {QString::fromStdString((fs::current_path() / deep).string()), deep, IDC_SELECT_ENCODE},
        {QString::fromStdString(elsewhere), elsewhere, IDC_SELECT_DECODE},
        {QString::fromStdString((fs::current_path() / "-x.err").string()), "./-x.err",
         IDC_SELECT_CORRECT},
    };
    for (const auto& n : names) {
        chosen = {n.path, 0};
        Control(&select, IDC_SELECT_BROWSE)->click();
        EXPECT_EQ(options.FileName, n.name);
        // Too long for the line: its middle goes, the file's own name stays in sight.
        const std::string file = fs::path(n.name).filename().string();
        EXPECT_TRUE(text->text().toStdString().ends_with(file)) << text->text().toStdString();
        // The label may be shortened, so the tool tip is where the full name can be read.
        EXPECT_EQ(text->toolTip().toStdString(), n.name);
        EXPECT_TRUE(Control(&select, n.action)->isChecked()) << n.name;
    }
    // Still the one box from error 12: none of these names raised another.
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ConverterWindows, OkWithoutAChosenFileIsRefused) {
    Start({});
    auto* select = Next<SELECTFILEDIAL>();
    ASSERT_NE(select, nullptr);
    for (int action : {IDC_SELECT_ENCODE, IDC_SELECT_DECODE, IDC_SELECT_CORRECT}) {
        // Emptied each round, so the comparison sees only the warning for this action.
        boxes.clear();
        Control(select, action)->click();
        Control(select, IDOK)->click();
        EXPECT_EQ(boxes, (std::vector<std::string>{"WARNING|Press <BROWSE> To Select A File"}))
            << action;
        EXPECT_TRUE(select->isVisible());
        EXPECT_EQ(program->OpenDialog(), select);
    }
    EXPECT_FALSE(ended.has_value());
    EXPECT_EQ(program->ProcessDlg(), nullptr);
    // The refusals left the program running, so it is ended here through Cancel.
    Control(select, IDCANCEL)->click();
    ASSERT_TRUE(WaitForEnd());
}

TEST_F(ConverterWindows, AFailedRunShowsItsReportBeforeTheProgramEnds) {
    WriteFile("big.bin", RandomBytes(20000));
    // With a command line the run starts without the file dialog. This split would take more than
    // 255 parts for 20000 bytes, so it is refused.
    Start({"big.bin", "-S", "1"});
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(*ended, CNV_TOO_MANY_PARTS);
    EXPECT_EQ(notice.posts, 1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"WARNING|Not more than 255 parts allowed."}));
    EXPECT_EQ(icons, (std::vector<platform::MessageIcon>{platform::MessageIcon::Stop}));
    EXPECT_EQ(processShown, (std::vector<bool>{true}));

    // A write that fails: exit code 1, and the run's last word.
    boxes.clear();
    // Without this the wait below would end at once on the first run's code.
    ended.reset();
    // Set before Start so that it is in force when the second part is written. It is a static
    // setting, not the program's own, so it is cleared after the run.
    ConvStream::FailWritesForTesting("big.p02");
    Start({"big.bin", "-Y"});
    ASSERT_TRUE(WaitForEnd());
    ConvStream::FailWritesForTesting("");
    EXPECT_EQ(*ended, CNV_EXIT_WRITE_ERROR);
    EXPECT_EQ(boxes, (std::vector<std::string>{"WARNING|Write error. Break."}));
}

TEST_F(ConverterWindows, AFileWithBlanksPickedWithBrowseIsEncoded) {
    const std::string spaced = RandomBytes(3000, 1);
    WriteFile("my file.txt", spaced);
    // A decoy with other bytes: were the name split at its blank, "my" would be encoded and the
    // comparison at the end would fail.
    WriteFile("my", RandomBytes(3000, 2));
    Start({});
    SelectFile("my file.txt");
    auto* encode = Next<ENCODEDIAL>();
    ASSERT_NE(encode, nullptr);
    // This button starts the run by itself; OK is not pressed.
    Control(encode, IDC_OPT_DEFAULTS)->click();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(*ended, 0);
    EXPECT_EQ(program->Window()->CmdLine, (std::vector<std::string>{"my file.txt"}));
    EXPECT_TRUE(boxes.empty());
    // With the source gone, the text read back can only come from decoding. The encoded file's
    // name has lost the blank, hence "myfile".
    fs::remove("my file.txt");
    RecordingHost terminal;
    ASSERT_EQ(RunEngine(std::vector<std::string>{"myfile.7pl"}, terminal).exitCode, 0);
    EXPECT_EQ(ReadFile("myfile.txt"), spaced);
}

TEST_F(ConverterWindows, EachSplitModePutsItsPresetInTheCount) {
    CONVOPTIONS options;
    ENCODEDIAL encode(&options);
    EXPECT_EQ(encode.windowTitle(), "QIM 7Plus Encode");
    const std::pair<int, const char*> presets[] = {
        {IDC_SPLIT_LINES, "30"}, {IDC_SPLIT_PARTS, "10"}, {IDC_SPLIT_BYTES, "5000"}};
    for (const auto& [radio, preset] : presets) {
        // The same dialog takes all three clicks, so each preset must overwrite the one before.
        Control(&encode, radio)->click();
        EXPECT_EQ(Control<QLineEdit>(&encode, IDC_SPLIT_COUNT)->text(), preset) << radio;
    }
}

TEST_F(ConverterWindows, EncodeRunsTheBuiltCommandLineLikeTheTerminal) {
    WriteFile("x.bin", RandomBytes(20000));
    Start({});
    SelectFile("x.bin");
    auto* encode = Next<ENCODEDIAL>();
    ASSERT_NE(encode, nullptr);
    Control(encode, IDC_SPLIT_PARTS)->click();
    // Must follow the radio click, which puts its preset of 10 into the count and would overwrite
    // the 3.
    Control<QLineEdit>(encode, IDC_SPLIT_COUNT)->setText("3");
    Control(encode, IDC_OPT_KILL)->click();
    Control(encode, IDOK)->click();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(*ended, 0);
    EXPECT_EQ(notice.posts, 1);
    EXPECT_EQ(program->Window()->CmdLine, (std::vector<std::string>{"x.bin", "-SP", "3", "-K"}));
    ConvProcessDialog* process = program->ProcessDlg();
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->windowTitle(), "QIM7+ Process");
    EXPECT_EQ(process->LineText(IDC_PROCESS_FILE), "x.bin");
    EXPECT_EQ(process->LineText(IDC_PROCESS_STATUS), "ENCODE");
    EXPECT_EQ(process->LineText(IDC_PROCESS_ACTION), "Encoding successful!");

    const auto windowed = Folder();
    EXPECT_EQ(windowed.size(), 4u);  // x.bin and three parts
    // The parts are removed so that the terminal run starts from the same folder and finds nothing
    // to overwrite. The two snapshots must then match in names and bytes.
    for (const auto& [name, bytes] : windowed)
        if (name != "x.bin") fs::remove(name);
    RecordingHost terminal;
    CountingNotice terminalNotice;
    ASSERT_EQ(RunConverter("x.bin -SP 3 -K", terminal, terminalNotice), 0);
    EXPECT_EQ(Folder(), windowed);
}

TEST_F(ConverterWindows, DecodeOnALaterPartDecodesTheSet) {
    const std::string original = RandomBytes(20000);
    WriteFile("x.bin", original);
    RecordingHost terminal;
    CountingNotice terminalNotice;
    ASSERT_EQ(RunConverter("x.bin", terminal, terminalNotice), 0);
    // Removed so that the decode has to create it again.
    fs::remove("x.bin");
    const std::string part1 = ReadFile("x.p01"), part2 = ReadFile("x.p02");

    Start({});
    SelectFile("x.p02");
    auto* decode = Next<DECODEDIAL>();
    ASSERT_NE(decode, nullptr);
    EXPECT_EQ(decode->windowTitle(), "QIM 7Plus Decode");
    Control(decode, IDOK)->click();
    ASSERT_TRUE(WaitForEnd());
    // The second part was picked, yet the command line names the first.
    EXPECT_EQ(program->Window()->CmdLine, (std::vector<std::string>{"x.p01"}));
    EXPECT_EQ(*ended, 0);
    EXPECT_EQ(notice.posts, 1);
    EXPECT_EQ(ReadFile("x.bin"), original);
    EXPECT_EQ(ReadFile("x.p01"), part1);
    EXPECT_EQ(ReadFile("x.p02"), part2);
}

TEST_F(ConverterWindows, AnOverwriteDeclinedEndsWithTenAndOneBroadcast) {
    WriteFile("x.bin", RandomBytes(20000));
    RecordingHost terminal;
    CountingNotice terminalNotice;
    ASSERT_EQ(RunConverter("x.bin", terminal, terminalNotice), 0);
    // The folder now has a changed first part, an intact second and no third. An unchanged
    // snapshot afterwards shows that nothing was replaced and no missing part was added.
    WriteFile("x.p01", "mine");
    fs::remove(platform::MapPath("x.p03"));
    const auto before = Folder();

    answer = false;
    Start({"x.bin"});
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(*ended, CNV_EXIT_DECLINED);
    EXPECT_EQ(notice.posts, 1);
    // Two parts already exist, but the question comes once.
    EXPECT_EQ(boxes, (std::vector<std::string>{"SeptaWin|OutputFile Exists?\n Overwrite?"}));
    EXPECT_EQ(Folder(), before);
}

TEST_F(ConverterWindows, CancelInTheFileDialogEndsWithoutARun) {
    Start({});
    auto* select = Next<SELECTFILEDIAL>();
    ASSERT_NE(select, nullptr);
    Control(select, IDCANCEL)->click();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(*ended, 0);
    // No run took place, so no notice is posted, unlike a declined overwrite, which posts one.
    EXPECT_EQ(notice.posts, 0);
    EXPECT_EQ(program->ProcessDlg(), nullptr);
}

TEST_F(ConverterWindows, TheAboutBoxClosesAfterFifteenSecondsOrWithOk) {
    Start({});
    ASSERT_NE(Next<SELECTFILEDIAL>(), nullptr);
    ASSERT_NE(program->AboutDlg(), nullptr);
    EXPECT_TRUE(program->AboutDlg()->isVisible());
    // The clock starts at 1000. At 1015 the box is still there, and at 1016, more than fifteen
    // seconds on, the idle step removes it.
    clock.now += 15;
    program->IdleAction();
    ASSERT_NE(program->AboutDlg(), nullptr);
    clock.now += 1;
    program->IdleAction();
    EXPECT_EQ(program->AboutDlg(), nullptr);

    Start({});
    ASSERT_NE(Next<SELECTFILEDIAL>(), nullptr);
    Control(program->AboutDlg(), IDOK)->click();
    // OK hides the box but the dialog object remains, whereas after the timeout AboutDlg returns
    // null.
    EXPECT_FALSE(program->AboutDlg()->isVisible());
    EXPECT_EQ(program->Window()->AboutShown, 0);
}

}  // namespace
}  // namespace qim::test
