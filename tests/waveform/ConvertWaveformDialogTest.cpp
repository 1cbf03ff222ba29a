// The conversion's dialogs and the main window's two Tools commands: the delimiter rule, the browse
// buttons, "Use same path && name", "Destination = Source", the overwrite question, what Convert stores,
// a picture of each dialog, and both commands end to end from the main window.
#include "WaveformTestSupport.h"
#include "framework/AppPaths.h"
#include "framework/Profile.h"
#include "framework/ui/DialogRunner.h"
#include "resources/ResourceIds.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/MainFrame.h"
#include "support/ScriptedPrompter.h"
#include "support/ScriptedServices.h"
#include "support/TestMainFrame.h"
#include "support/TestProfile.h"
#include "waveform/ui/ConvertWaveformDialogs.h"

#include "QtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

namespace {

using D = CWaveformOptionsDialog;

// Controls carry the decimal text of their resource id as object name, which is how these helpers
// find them. The pointer is used unchecked, so the id must belong to a widget of this dialog.
bool Enabled(QDialog& d, int id) {
    return d.findChild<QWidget*>(QString::number(id))->isEnabled();
}
// An ASSERT leaves this helper and not the calling test, which goes on after the failure. click()
// takes the path of a user's click, signals included, and does nothing on a disabled button.
void Click(QDialog& d, int id) {
    QAbstractButton* b = d.findChild<QAbstractButton*>(QString::number(id));
    ASSERT_TRUE(b) << id;
    b->click();
}
QLineEdit* Edit(QDialog& d, int id) {
    return d.findChild<QLineEdit*>(QString::number(id));
}

// The dialog as the user sees it: over 20 colours (text, frames, the buttons' shading).
void Picture(QDialog& d, const char* name) {
    // The dialog has to be laid out and painted before the grab, hence the event round between
    // show() and grab().
    d.show();
    QCoreApplication::processEvents();
    // RGB32 makes each pixel opaque, so two pixels of one colour give the same QRgb value and
    // count once in the set below.
    const QImage shot = d.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    shot.save(QStringLiteral(QUORVEX_BIN_DIR "/") + QString::fromLatin1(name));
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            colours.insert(shot.pixel(x, y));
    }
    // An unpainted or empty dialog would give just a few colours, so the count tells a drawn
    // dialog from a blank one without a reference picture.
    EXPECT_GT(colours.size(), 20u) << name;
    d.hide();
}

// Each test queues its answers in the scripted services first and then opens the dialog. A
// function given to dialogs.Act runs on the open dialog, and what it returns decides DoModal's
// result: Rejected comes back as IDCANCEL.
class ConvertDialogTest : public ::testing::Test {
protected:
    // The defaults name the per-user data folder: the test's own, never the user's.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("QUORVEX_DATA_DIR", QFile::encodeName(profile.Folder()));
    }
    void TearDown() override {
        // The variable belongs to the whole process, so a later test would inherit this folder if
        // it stayed set. TearDown also runs after a failed ASSERT in the test body.
        qunsetenv("QUORVEX_DATA_DIR");
        EXPECT_EQ(dialogs.UnexpectedCount(), 0);
        EXPECT_EQ(prompter.UnexpectedCount(), 0) << prompter.Texts().join('|').toStdString();
    }
    // Joins the name to the temporary folder without creating anything, so it also serves for
    // files that must not exist yet.
    QString Path(const QString& name) const { return dir.filePath(name); }

    TestProfile profile;
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
    ScriptedFileDialogs files;
    ScriptedFolderChooser folders;
};

// Format 1 (time and amplitude) needs a delimiter between its two values, format 0 (amplitude
// only) does not. Both the stored start value and a later click must set the three radios, in both
// dialogs.
TEST_F(ConvertDialogTest, TheDelimiterRadiosFollowTheFileFormat) {
    for (int format : {0, 1}) {
        Profile::WriteInt("ConvertWaveform", "FileFormat", format);
        Profile::WriteInt("BatchConvertWaveform", "FileFormat", format);
        CConvertWaveformDialog one;
        CBatchConvertDialog batch;
        // The casts give the braced list one element type; without them the two dialog classes
        // could not share the loop.
        for (Dialog* d : {static_cast<Dialog*>(&one), static_cast<Dialog*>(&batch)}) {
            dialogs.Act([&](QDialog& dialog) {
                for (int id : {D::IDC_SPACE, D::IDC_COMMA, D::IDC_TAB})
                    EXPECT_EQ(Enabled(dialog, id), format == 1) << format;
                // Picks the format opposite to the stored one, so the second loop must find the
                // reverse: stored 1 starts with the radios enabled and ends with them disabled.
                Click(dialog, format == 1 ? D::IDC_AMPLITUDE_ONLY : D::IDC_TIME_AND_AMPLITUDE);
                for (int id : {D::IDC_SPACE, D::IDC_COMMA, D::IDC_TAB})
                    EXPECT_EQ(Enabled(dialog, id), format == 0) << format;
                return QDialog::Rejected;
            });
            EXPECT_EQ(d->DoModal(), IDCANCEL);
        }
    }
}

TEST_F(ConvertDialogTest, OneFileBrowsesTakesTheSameNameAndStoresTheChoice) {
    // The folder has a dot and the file has none, so an extension search over the whole path would
    // wrongly find ".data/run".
    Profile::WriteString("ConvertWaveform", "SourceFileName", Path("my.data/run"));
    CConvertWaveformDialog dialog;
    // The choices are used up in the order queued: the first answers the source's browse button,
    // the second the destination's.
    files.Choose(Path("my.data/run.trc"));
    files.Choose(Path("picked.txt"));
    dialogs.Act([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Convert Velmar Binary Waveform to ASCII");
        EXPECT_EQ(d.findChild<QPushButton*>(QString::number(IDOK))->text(), "Convert");
        // The source has no extension: the destination stays (the folder's dot is none).
        const QString before = Edit(d, D::IDC_DEST)->text();
        Click(d, D::IDC_SAME_AS_SOURCE);
        EXPECT_EQ(Edit(d, D::IDC_DEST)->text(), before);
        Click(d, D::IDC_BROWSE_SOURCE);
        EXPECT_EQ(Edit(d, D::IDC_SOURCE)->text(), Path("my.data/run.trc"));
        // Now the source has an extension, and the destination becomes the same path with it
        // replaced: my.data/run.trc gives my.data/run.txt.
        Click(d, D::IDC_SAME_AS_SOURCE);
        EXPECT_EQ(Edit(d, D::IDC_DEST)->text(), Path("my.data/run.txt"));
        Click(d, D::IDC_BROWSE_DEST);
        EXPECT_EQ(Edit(d, D::IDC_DEST)->text(), Path("picked.txt"));
        Click(d, D::IDC_TIME_AND_AMPLITUDE);
        Click(d, D::IDC_TAB);
        Click(d, D::IDC_RAW_ADC_VALUES);
        // accept() may be refused, so the result is read back from the dialog; a fixed Accepted
        // here would hide a refusal.
        d.accept();
        return d.result();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);

    ASSERT_EQ(files.Requests().size(), 2);
    const FileDialogRequest& open = files.Requests()[0];
    EXPECT_FALSE(open.save);
    EXPECT_EQ(open.defaultExtension, "trc");
    // Each file dialog starts from what its field held when the button was clicked: the stored
    // name here, and run.txt, left by the same-name step, for the save below.
    EXPECT_EQ(open.fileName, Path("my.data/run"));
    EXPECT_EQ(open.filter, "Trace Files (*.trc)|*.trc|All Files (*.*)|*.*||");
    EXPECT_TRUE(open.flags & OFN_PATHMUSTEXIST);
    const FileDialogRequest& save = files.Requests()[1];
    EXPECT_TRUE(save.save);
    EXPECT_EQ(save.defaultExtension, "txt");
    EXPECT_EQ(save.fileName, Path("my.data/run.txt"));
    EXPECT_EQ(save.filter, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    EXPECT_EQ(save.flags, unsigned(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY));

    EXPECT_EQ(dialog.m_settings.options.m_nFileFormat, 1);
    EXPECT_EQ(dialog.m_settings.options.Delimiter(), '\t');
    // The default of -1 is returned when an entry was not stored, which keeps an absent entry
    // apart from a stored 0, as for IncludeHeader, which nobody clicked.
    EXPECT_EQ(Profile::GetInt("ConvertWaveform", "DelimiterEnum", -1), 2);
    EXPECT_EQ(Profile::GetInt("ConvertWaveform", "RawADCValues", -1), 1);
    EXPECT_EQ(Profile::GetInt("ConvertWaveform", "IncludeHeader", -1), 0);
    EXPECT_EQ(Profile::GetString("ConvertWaveform", "SourceFileName"), Path("my.data/run.trc"));
    EXPECT_EQ(Profile::GetString("ConvertWaveform", "DestFileName"), Path("picked.txt"));
    EXPECT_TRUE(prompter.Texts().isEmpty()); // a new file: no question
}

TEST_F(ConvertDialogTest, AnExistingDestinationIsOverwrittenOnlyOnYes) {
    // An empty file is enough, since the question depends on the file's existence.
    QFile existing(Path("dest.txt"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    Profile::WriteString("ConvertWaveform", "DestFileName", Path("dest.txt"));
    // One answer for each accept() below, in this order.
    prompter.Answer(IDNO);
    prompter.Answer(IDYES);
    CConvertWaveformDialog dialog;
    dialogs.Act([&](QDialog& d) {
        d.accept(); // No: the dialog stays
        // A refused accept() leaves the result at 0, the value it had when the dialog opened, so
        // the second accept() can still end it.
        EXPECT_EQ(d.result(), 0);
        d.accept(); // Yes
        return d.result();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    const QString question = Path("dest.txt") + "\n\nThis file already exists !\nO.K. to overwrite it ?";
    // Two equal texts prove that the question is asked anew on each attempt and that the first No
    // is not remembered.
    EXPECT_EQ(prompter.Texts(), QStringList({question, question}));
    EXPECT_EQ(prompter.Prompts()[0].type, unsigned(MB_YESNO | MB_ICONQUESTION));
}

TEST_F(ConvertDialogTest, TheBatchBrowsesFoldersAndStoresTheChoice) {
    CBatchConvertDialog dialog;
    folders.Select(Path("in"));
    dialogs.Act([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Batch Waveform Conversion (Velmar Binary to ASCII)");
        // Nothing is stored in the fresh profile, so both fields start from the default folders,
        // which lie under the data folder named in SetUp.
        EXPECT_EQ(Edit(d, D::IDC_SOURCE)->text(), QDir::toNativeSeparators(AppPaths::TracesFolder()));
        EXPECT_EQ(Edit(d, D::IDC_DEST)->text(), QDir::toNativeSeparators(AppPaths::AsciiTracesFolder()));
        Click(d, D::IDC_BROWSE_SOURCE);
        EXPECT_EQ(Edit(d, D::IDC_SOURCE)->text(), Path("in"));
        // Set after the first browse has used its selection, so it is the second browse that gets
        // the cancel.
        folders.CancelAtEnd();
        Click(d, D::IDC_BROWSE_DEST); // cancelled: the field stays
        EXPECT_EQ(Edit(d, D::IDC_DEST)->text(), QDir::toNativeSeparators(AppPaths::AsciiTracesFolder()));
        // For folders the source path is copied whole; there is no extension to replace as in the
        // one-file dialog.
        Click(d, D::IDC_SAME_AS_SOURCE);
        EXPECT_EQ(Edit(d, D::IDC_DEST)->text(), Path("in"));
        Click(d, D::IDC_INCLUDE_HEADER);
        d.accept();
        return d.result();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(folders.requests.size(), 2);
    EXPECT_EQ(folders.requests[0].title, "Select source path");
    EXPECT_EQ(folders.requests[1].title, "Select destination path");
    EXPECT_EQ(Profile::GetString("BatchConvertWaveform", "SourcePathName"), Path("in"));
    EXPECT_EQ(Profile::GetString("BatchConvertWaveform", "DestPathName"), Path("in"));
    EXPECT_EQ(Profile::GetInt("BatchConvertWaveform", "IncludeHeader", -1), 1);
    EXPECT_EQ(Profile::GetInt("BatchConvertWaveform", "FileFormat", -1), 0);
}

TEST_F(ConvertDialogTest, BothDialogsRenderOffscreen) {
    // Format 1 enables the delimiter radios, so the picture shows them as usable and with a stored
    // choice.
    Profile::WriteInt("ConvertWaveform", "FileFormat", 1);
    Profile::WriteInt("ConvertWaveform", "DelimiterEnum", 1);
    Profile::WriteInt("ConvertWaveform", "IncludeHeader", 1);
    CConvertWaveformDialog one;
    CBatchConvertDialog batch;
    dialogs.Act([](QDialog& d) {
        Picture(d, "conv-convert-dialog.png");
        return QDialog::Rejected;
    });
    dialogs.Act([](QDialog& d) {
        Picture(d, "conv-batch-dialog.png");
        return QDialog::Rejected;
    });
    // The pictures are queued by order and not by dialog, so these two calls must keep the order
    // of the Act calls above.
    one.DoModal();
    batch.DoModal();
}

// The commands from the main window, with the progress window up while they run.
class ConvertCommandsTest : public ConvertDialogTest {
protected:
    // The base comes first, so the data folder is the test's own before the main frame is made.
    void SetUp() override {
        ConvertDialogTest::SetUp();
        frame = MakeTestMainFrame(app);
        ASSERT_TRUE(frame);
        tpl = InstalledTemplate();
        ASSERT_TRUE(tpl);
    }
    void TearDown() override {
        // Documents are closed and deferred deletions run before the base checks its counters, so
        // a question raised while closing is counted too.
        app.CloseAllDocuments();
        FlushDeletes();
        ConvertDialogTest::TearDown();
    }
    // Sample i has the value i, and the file holds exactly as many samples as asked for. The file
    // is flushed and closed when f goes out of scope, before a conversion reads it.
    void WriteWaveform(const QString& path, int points) const {
        WaveformBlockParams p;
        for (int i = 0; i < points; ++i)
            p.samples.push_back(i);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(BuildBlock(tpl.get(), p));
    }

    CQuorvexApp app;
    CMainFrame* frame = nullptr;
    TemplatePtr tpl;
};

TEST_F(ConvertCommandsTest, ConvertOneFileFromTheToolsMenu) {
    WriteWaveform(Path("run.trc"), 2000);
    Profile::WriteString("ConvertWaveform", "SourceFileName", Path("run.trc"));
    Profile::WriteString("ConvertWaveform", "DestFileName", Path("run.txt"));
    dialogs.Act([](QDialog& d) {
        d.accept();
        return d.result();
    });
    EXPECT_TRUE(app.UpdateCommand(ID_CONVERT_WAVEFORM).IsEnabled());
    app.ExecuteCommand(ID_CONVERT_WAVEFORM);
    QFile out(Path("run.txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // One line per sample and no header line, as IncludeHeader is not stored: 2000 points give
    // 2000 line ends.
    EXPECT_EQ(out.readAll().count('\n'), 2000);
    EXPECT_TRUE(frame->isEnabled()); // the progress window has gone and given the window back

    // Cancelled: nothing is converted.
    dialogs.Answer(QDialog::Rejected);
    // The first run's output has to go, or the check below would find it and say nothing about the
    // cancelled run.
    QFile::remove(Path("run.txt"));
    app.ExecuteCommand(ID_CONVERT_WAVEFORM);
    EXPECT_FALSE(QFile::exists(Path("run.txt")));
}

TEST_F(ConvertCommandsTest, BatchConvertAFolderFromTheToolsMenu) {
    ASSERT_TRUE(QDir().mkpath(Path("Traces")));
    WriteWaveform(Path("Traces/a.trc"), 10);
    WriteWaveform(Path("Traces/b.trc"), 20);
    Profile::WriteString("BatchConvertWaveform", "SourcePathName", Path("Traces"));
    // This folder is not made here, so the conversion has to create it before it can write.
    Profile::WriteString("BatchConvertWaveform", "DestPathName", Path("ASCII"));
    dialogs.Act([](QDialog& d) {
        d.accept();
        return d.result();
    });
    app.ExecuteCommand(ID_BATCH_CONVERT_WAVEFORM);
    QStringList outputs = QDir(Path("ASCII")).entryList(QDir::Files);
    outputs.sort();
    // The batch appends .txt to the full file name, a.trc to a.trc.txt, while the one-file
    // dialog's same-name button replaces the extension.
    EXPECT_EQ(outputs, QStringList({"a.trc.txt", "b.trc.txt"}));
    EXPECT_TRUE(frame->isEnabled());
}

} // namespace
