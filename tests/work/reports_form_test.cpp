// The reports dialog offscreen: its lists of report types and templates,
// creating and deleting report types, unique names, the trip report's type
// choices and refusals.
#include "support/artefacts.h"
#include "support/file_size_limit.h"
#include "support/window_harness.h"

#include "tessaly/work/reports_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Every test gets a fresh temporary program directory that holds copies of the shipped templates.
// It also gets a message box recorder and a form with no parent whose ProgramDir points at that
// directory. Nothing outside the temporary directory is written.
class ReportsFormTest : public ::testing::Test
{
protected:
    // ProgramDir is set right after construction and before any ShowMode call, so the lists that
    // ShowMode fills come from the temporary copies and not from the source tree.
    void SetUp() override
    {
        // Without a valid temporary directory there is no place to copy the templates, so the test
        // stops here.
        ASSERT_TRUE(Dir.isValid());
        const QString program = Dir.path() + QLatin1Char('/');
        // The shipped templates.
        QDir().mkpath(program + QStringLiteral("KTReports/PrTempls"));
        // TESSALY_SOURCE_DIR is a string literal joined at compile time, so the path always ends
        // in a slash and the names from entryList can be appended directly.
        const QString shipped = QStringLiteral(TESSALY_SOURCE_DIR "/data/KTReports/PrTempls/");
        for (const QString &name : QDir(shipped).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped + name, program + "KTReports/PrTempls/" + name));
        Form = std::make_unique<TOrvCReportsFrm>(nullptr);
        Form->ProgramDir = program;
    }

    // Keeps the list's display order, so comparing against a QStringList checks the sorting as
    // well as the contents.
    QStringList Lines(QListWidget *list) const
    {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }

    // Matches the shown description exactly, not the file name. An ASSERT inside a void helper
    // only returns from the helper, so the calling test goes on after a failed match with the
    // selection unchanged.
    void SelectTemplate(const QString &text)
    {
        const auto found = Form->TemplatesList->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        Form->TemplatesList->setCurrentItem(found.first());
    }

    // Every test that uses this helper calls it before ShowMode, so the new template appears in
    // the list. The QFile closes when it leaves scope, and the CRLF text is written byte for byte.
    void WriteTemplate(const QString &name, const QByteArray &text)
    {
        QFile file(Form->TemplatesDirectory() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir Dir;
    // Records each box as "title|text|…". The answer callback picks the button, and an empty
    // callback leaves the recorder's default answer.
    test_support::MessageBoxRecorder Boxes;
    std::unique_ptr<TOrvCReportsFrm> Form;
};

} // namespace

TEST_F(ReportsFormTest, TemplatesModeCreatesAndDeletesReportTypes)
{
    Form->ShowMode(1, nullptr);
    EXPECT_TRUE(Form->windowTitle().startsWith(QStringLiteral("Qel Scheduler - Report templates")));
    EXPECT_EQ(Lines(Form->TemplatesList), QStringList({"Orders", "Orders with items", "Trips"}));
    EXPECT_TRUE(Form->ReportsList->count() == 0);
    EXPECT_FALSE(Form->BtEdit->isEnabled());
    EXPECT_TRUE(Form->BtCreate->isEnabled());
    EXPECT_TRUE(Form->pnTmpls->isVisible());
    EXPECT_FALSE(Form->pnOpts->isVisible());

    // Selecting a template proposes its description as the new name. Once "Orders" exists, the
    // next proposal gains the suffix " - 1".
    SelectTemplate(QStringLiteral("Orders"));
    EXPECT_EQ(Form->EdNewName->text(), QStringLiteral("Orders"));
    Form->BtCreateClick();
    SelectTemplate(QStringLiteral("Orders"));
    EXPECT_EQ(Form->EdNewName->text(), QStringLiteral("Orders - 1"));
    // An empty name falls back to "New report", and the second empty name becomes "New report -
    // 1".
    Form->EdNewName->clear();
    Form->BtCreateClick();
    Form->EdNewName->clear();
    Form->BtCreateClick();
    // The newline is turned into a space, giving "Two lines".
    Form->EdNewName->setText(QStringLiteral("Two\nlines"));
    Form->BtCreateClick();
    // The types were made in the order Orders, New report, New report - 1, Two lines, yet the list
    // is sorted by name.
    EXPECT_EQ(Lines(Form->ReportsList),
              QStringList({"New report", "New report - 1", "Orders", "Two lines"}));
    // The file names are the template's id followed by a counter that counts up from 1, with one
    // file per type made.
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(
            QFile::exists(Form->ReportsDirectory() + "KTRPORDTPL" + QString::number(n) + ".drp"))
            << n;
    // The type just created becomes the current line.
    EXPECT_EQ(Form->ReportsList->currentItem()->text(), QStringLiteral("Two lines"));
    test_support::SaveArtefact(Form.get(), QStringLiteral("reports_dialog_templates"));

    // Deleting the last line selects the new last line; Cancel keeps it.
    Boxes.answer = [](const QString &, const QString &, unsigned) { return 2; };
    Form->BtDelClick();
    EXPECT_EQ(Form->ReportsList->count(), 4);
    Boxes.answer = {};
    Form->BtDelClick();
    ASSERT_EQ(Form->ReportsList->count(), 3);
    // Deleting the last line leaves the new last line, "Orders", current.
    EXPECT_EQ(Form->ReportsList->currentItem()->text(), QStringLiteral("Orders"));
    EXPECT_TRUE(Boxes.boxes.last().startsWith(
        QStringLiteral("Delete...|Do you want to delete report :\n\"Two lines\" ?|")));
}

// A dispatcher working with the keyboard presses the focused button with
// Enter, as with Space: "<< Create" makes the report type, "Close" closes.
TEST_F(ReportsFormTest, EnterPressesTheFocusedButton)
{
    Form->ShowMode(1, nullptr);
    SelectTemplate(QStringLiteral("Orders"));
    // The window is activated and events are processed before the key is sent, so the button
    // really holds focus when it gets the key.
    const auto enter = [this](QPushButton *button, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        Form->activateWindow();
        button->setFocus();
        QApplication::processEvents();
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(button, &press);
    };
    enter(Form->BtCreate, Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(Lines(Form->ReportsList), QStringList({"Orders"}));
    // Key_Enter with KeypadModifier is the Enter key on the number pad, as opposed to Return on
    // the main block.
    enter(Form->BtClose, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(ReportsFormTest, OpensNearTheCentreOfTheScreenInBothModes)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Mode 1 is the templates mode and mode 0 the printing mode. Each mode gets its own form that
    // shares the fixture's program directory.
    for (const std::uint8_t mode : {1, 0}) {
        TOrvCReportsFrm form(nullptr);
        form.ProgramDir = Form->ProgramDir;
        form.ShowMode(mode, nullptr);
        // The window is centred at the form's size before it fits its mode,
        // so its middle stays within a few lines of the screen's middle.
        const QPoint middle = form.geometry().center();
        // The mode is a std::uint8_t, so it is cast to int to print as a number rather than as a
        // character.
        EXPECT_LE(std::abs(middle.x() - screen.center().x()), 4) << int(mode);
        EXPECT_LE(std::abs(middle.y() - screen.center().y()), 40) << int(mode);
        form.close();
    }
}

// One template has an id that climbs out of the reports directory, and the other has no
// Template_ID at all. Both must be refused with the same message and leave no file behind.
TEST_F(ReportsFormTest, ATemplateIdThatCannotNameAFileIsRefused)
{
    WriteTemplate(QStringLiteral("bad.dtl"),
                  "[MAIN_OPTIONS]\r\nReport_Desc=Bad\r\nTemplate_ID=../../x\r\n");
    WriteTemplate(QStringLiteral("none.dtl"), "[MAIN_OPTIONS]\r\nReport_Desc=None\r\n");
    Form->ShowMode(1, nullptr);
    for (const char *name : {"Bad", "None"}) {
        SelectTemplate(QString::fromLatin1(name));
        Form->BtCreateClick();
        EXPECT_TRUE(Boxes.boxes.last().startsWith(QStringLiteral(
            "Error|Error : template maybe corrupted.\nPlease reinstall application.|")))
            << name;
    }
    EXPECT_EQ(Form->ReportsList->count(), 0);
    EXPECT_TRUE(QDir(Form->ReportsDirectory()).entryList(QDir::Files).isEmpty());
}

// The disk fills up while a report type is made, before the copy or after
// it, before its name: no copy stays, the name typed is kept, and the user
// is told why.
TEST_F(ReportsFormTest, AReportTypeThatCannotBeWrittenIsNotMade)
{
    WriteTemplate(QStringLiteral("small.dtl"),
                  "[MAIN_OPTIONS]\r\nReport_Desc=Small\r\nTemplate_ID=SMALL\r\n");
    Form->ShowMode(1, nullptr);
    SelectTemplate(QStringLiteral("Small"));
    // A 300-character name makes the file that stores the name larger than 256 bytes, while the
    // copied template stays below that size.
    const QString name(300, QLatin1Char('W'));
    Form->EdNewName->setText(name);
    // No file may grow past the limit: at 16 bytes the copy fails, at 256
    // the copy fits and the file with the long name does not.
    for (const rlim_t bytes : {16, 256}) {
        SCOPED_TRACE(bytes);
        {
            // The limit holds only inside these braces, so the later create outside the loop has
            // room again.
            test_support::FileSizeLimit limit;
            ASSERT_TRUE(limit.Apply(bytes));
            Form->BtCreateClick();
        }
        ASSERT_FALSE(Boxes.boxes.isEmpty());
        EXPECT_TRUE(
            Boxes.boxes.last().startsWith(QStringLiteral("Error|Error of report creation.\n")))
            << Boxes.boxes.last().toStdString();
        // The error names the file that could not be written.
        EXPECT_TRUE(Boxes.boxes.last().contains(QStringLiteral("SMALL1.drp")));
        EXPECT_EQ(Form->ReportsList->count(), 0);
        EXPECT_FALSE(QFile::exists(Form->ReportsDirectory() + "SMALL1.drp"));
        // The typed name survives the failure, so the user can retry without typing it again.
        EXPECT_EQ(Form->EdNewName->text(), name);
    }

    // With room again the report is made under the name typed.
    Form->BtCreateClick();
    EXPECT_EQ(Lines(Form->ReportsList), QStringList{name});
}

TEST_F(ReportsFormTest, TripReportsOfferTheirTypesAndNeedAPerson)
{
    QDir().mkpath(Form->ReportsDirectory());
    for (const char *name : {"orders.dtl", "trips.dtl"})
        QFile::copy(Form->TemplatesDirectory() + name,
                    Form->ReportsDirectory() + QString::fromLatin1(name).replace(".dtl", ".drp"));
    Form->ShowMode(1, nullptr);
    const auto select = [this](const char *text) {
        Form->ReportsList->setCurrentItem(
            Form->ReportsList->findItems(QString::fromLatin1(text), Qt::MatchExactly).first());
    };
    // Selecting Trips before Orders shows that switching back from a trip report clears WithTrips
    // and restores all 8 order types.
    select("Trips");
    select("Orders");
    EXPECT_FALSE(Form->WithTrips);
    EXPECT_EQ(Form->CBOrdType->count(), 8);
    // "Completed" is one of the three types offered for trips, so it stays selected once Trips is
    // chosen.
    Form->CBOrdType->setCurrentText(QStringLiteral("Completed"));
    select("Trips");
    EXPECT_TRUE(Form->WithTrips);
    // The lamps are round: green when lit, black else, the corners blank.
    Form->show();
    // ShTrInfo is lit because the trip report carries trip information, and ShByItem is dark.
    const QImage trips = Form->ShTrInfo->grab().toImage();
    const QImage items = Form->ShByItem->grab().toImage();
    const QPoint middle(trips.width() / 2, trips.height() / 2);
    EXPECT_EQ(trips.pixelColor(middle), QColor(0, 255, 0));
    EXPECT_EQ(items.pixelColor(middle), QColor(Qt::black));
    EXPECT_NE(trips.pixelColor(0, 0), QColor(0, 255, 0));
    EXPECT_NE(items.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(Form->CBOrdType->count(), 3);
    EXPECT_EQ(Form->CBOrdType->currentText(), QStringLiteral("Completed")) << "kept when offered";

    // Printing mode refuses a trip report for all personnel (the check runs
    // before any data is gathered).
    Form->TemplatesMode = false;
    Form->NextProcessingStep();
    EXPECT_TRUE(Boxes.boxes.last().startsWith(QStringLiteral(
        "Attention...|For creation of report with trip information\nplease select personnel.|")));
    // The refusal leaves the processing at step 0.
    EXPECT_EQ(Form->ProcessingStep, 0);
}

// The hints of the report list and of the personnel combo show a name as it
// stands, also one that looks like markup.
TEST_F(ReportsFormTest, HintsShowNamesAsTheyStand)
{
    // A tooltip that looks like rich text is shown as HTML, so such hints are reduced to their
    // plain text. The check then passes whether the form escapes the markup or sets plain text.
    const auto shown = [](const QString &hint) {
        return Qt::mightBeRichText(hint) ? QTextDocumentFragment::fromHtml(hint).toPlainText()
                                         : hint;
    };
    // The names hold a tag together with an ampersand, an opening tag alone, and a bare ampersand.
    const QStringList names{QStringLiteral("Valve <B> & co"), QStringLiteral("<i>North"),
                            QStringLiteral("A&B")};
    Form->ShowMode(1, nullptr);
    for (const QString &name : names) {
        SelectTemplate(QStringLiteral("Orders"));
        Form->EdNewName->setText(name);
        Form->BtCreateClick();
        ASSERT_EQ(Form->ReportsList->currentItem()->text(), name);
        EXPECT_EQ(shown(Form->ReportsList->toolTip()).toStdString(), name.toStdString());
        // The first name selects Trips and the others select Orders, so the hints of both
        // templates are checked.
        SelectTemplate(name == names.first() ? QStringLiteral("Trips") : QStringLiteral("Orders"));
        EXPECT_EQ(shown(Form->TemplatesList->toolTip()).toStdString(),
                  Form->TemplatesList->currentItem()->text().toStdString());
    }
    for (const QString &name : names)
        Form->CbPersonnel->addItem(name, 7);
    // Index 0 is left out of the check.
    for (int i = 1; i < Form->CbPersonnel->count(); ++i) {
        Form->CbPersonnel->setCurrentIndex(i);
        EXPECT_EQ(shown(Form->CbPersonnel->toolTip()).toStdString(),
                  Form->CbPersonnel->currentText().toStdString());
    }
}

TEST_F(ReportsFormTest, ReportFilesWithoutDescriptionShowTheirPath)
{
    QDir().mkpath(Form->ReportsDirectory());
    // The upper-case extension must still be found. Its empty Report_Desc makes the list show the
    // full file path instead of a description.
    QFile file(Form->ReportsDirectory() + "x.DRP");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[MAIN_OPTIONS]\r\nReport_Desc=\r\n");
    file.close();
    // A directory whose name ends in .drp is not listed.
    QDir().mkpath(Form->ReportsDirectory() + "folder.drp");
    Form->ShowMode(1, nullptr);
    EXPECT_EQ(Lines(Form->ReportsList), QStringList({Form->ReportsDirectory() + "x.DRP"}));
    // The path-named entry does not clash, so an empty request still yields the plain default.
    EXPECT_EQ(Form->UniqueReportName({}), QStringLiteral("New report"));
}

TEST_F(ReportsFormTest, HeadTextsNameTheConditionsAndDates)
{
    Form->CBOrdType->addItem(QStringLiteral("All"));
    Form->DpTo->setDate(QDate(2024, 5, 1));
    Form->DpFrom->setDate(QDate(2024, 5, 1));
    // When From and To are the same, the head holds a single "Date:" line. The conditions are
    // joined by " | ", a CRLF follows, and the head ends with two spaces.
    EXPECT_EQ(Form->ReportHead(QStringLiteral("Orders")),
              QStringLiteral("Orders | Area : All | Personnel : All | Type : All\r\nDate: "
                             "2024.05.01  "));
    // Different dates turn the line into a From/To pair, with dates formatted as yyyy.MM.dd.
    Form->DpTo->setDate(QDate(2024, 5, 7));
    EXPECT_TRUE(Form->ReportHead(QStringLiteral("Orders"))
                    .endsWith(QStringLiteral("From: 2024.05.01 | To: 2024.05.07  ")));
    // All dates overrides both pickers.
    Form->CbAllDates->setChecked(true);
    EXPECT_TRUE(
        Form->ReportHead(QStringLiteral("Orders")).endsWith(QStringLiteral("\r\nFor all dates  ")));
    // In templates mode the head is only the title followed by the two spaces.
    Form->TemplatesMode = true;
    EXPECT_EQ(Form->ReportHead(QStringLiteral("Orders")), QStringLiteral("Orders  "));
}
