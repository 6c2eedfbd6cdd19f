// The report editor over a template file: its bands, selection, deleting,
// moving areas, closing without saving, and the object dialog's refusals and
// centimetre edits.
#include "printlib/editor/rep_edit_form.h"

#include "printlib/custom_report.h"
#include "printlib/dialog_seam.h"
#include "printlib/editor/edit_rep_obj.h"
#include "printlib/editor/moved_label.h"
#include "printlib/print_master.h"
#include "printlib/print_master_form.h"
#include "printlib/print_report_params.h"
#include "printlib/ruler.h"
#include "support/artefacts.h"
#include "support/locale_guard.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <algorithm>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>

namespace {

QByteArray object(int index, int type, int area, int top, int bottom, const char *caption,
                  int left = 0, int right = 100)
{
    return "[RP_OBJECT : " + QByteArray::number(index) + "]\r\nType=" + QByteArray::number(type) +
           "\r\nPrintArea=" + QByteArray::number(area) + "\r\nCaption=" + caption +
           "\r\nObj_Left=" + QByteArray::number(left) + "\r\nObj_Top=" + QByteArray::number(top) +
           "\r\nObj_Right=" + QByteArray::number(right) +
           "\r\nObj_Bottom=" + QByteArray::number(bottom) + "\r\n";
}

class RepEditFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        QByteArray text = "[MAIN_OPTIONS]\r\nObj_Count=9\r\nReport_Desc=Orders\r\n";
        text += object(0, 17, 1, 0, 40, "Title");
        text += object(1, 18, 2, 0, 30, "Header");
        text += object(2, 19, 3, 0, 20, "Rows");
        text += object(3, 21, 4, 0, 25, "Footer");
        text += object(4, 20, 5, 0, 35, "Total");
        text += object(5, 2, 1, 4, 22, "Report of orders", 10, 210);
        text += object(6, 0, 3, 0, 20, "str_no", 0, 120);
        text += object(7, 2, 2, 2, 20, "Order", 0, 120);
        text += object(8, 7, 4, 2, 20, "", 600, 700);
        QFile file(Dir.filePath(QStringLiteral("r.drp")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        APrintReportParams params;
        params.SetName("r.drp");
        params.SetPath(Dir.path().toUtf8().constData());
        Master.SetPrintObject(&params, potReport);
        ASSERT_TRUE(report().LoadFromFile());
        Hook = vokprint::SetDialogHook([this](QDialog &dialog) {
            Asked << dialog.windowTitle();
            if (auto *box = qobject_cast<QMessageBox *>(&dialog))
                Asked.last() += QLatin1Char('|') + box->text();
            return Answer ? Answer(dialog) : int(QMessageBox::Yes);
        });
        Editor = new TRepEditForm(nullptr, Master, &report());
        Editor->resize(1000, 800);
        Editor->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        delete Editor.data();
        vokprint::SetDialogHook(Hook);
    }

    TPrMCustomReport &report() { return *static_cast<TPrMCustomReport *>(Master.PrintObject); }
    TPrMReportObject *obj(int index)
    {
        return report().Objects[static_cast<std::size_t>(index)].get();
    }
    const TRepEditForm::Band &band(int areaId)
    {
        for (const auto &b : Editor->Bands())
            if (b.Area->PrintArea == areaId)
                return b;
        throw std::runtime_error("no band");
    }
    void press(QWidget *control, Qt::KeyboardModifiers shift = Qt::NoModifier)
    {
        Editor->SelectByMouse(control, Qt::LeftButton, shift);
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, k, m);
        QApplication::sendEvent(Editor, &event);
    }

    QTemporaryDir Dir;
    TCustomPrintMaster Master{nullptr, nullptr};
    QPointer<TRepEditForm> Editor;
    vokprint::DialogHook Hook;
    QStringList Asked;
    std::function<int(QDialog &)> Answer;
};

} // namespace

TEST_F(RepEditFormTest, BandsStackFromTheTopAndFromTheBottom)
{
    test_support::SaveArtefact(Editor, QStringLiteral("report_editor"));
    ASSERT_EQ(Editor->Bands().size(), 5U);
    EXPECT_EQ(report().PageWidth, TRepEditForm::PageWidth);
    EXPECT_EQ(report().PageHeight, TRepEditForm::PageHeight);
    const int split = TRepEditForm::SplitterHeight;
    EXPECT_EQ(band(1).Panel->geometry(), QRect(0, 0, Editor->PagePanel->width(), 40));
    EXPECT_EQ(band(2).Panel->y(), 40 + split);
    EXPECT_EQ(band(3).Panel->y(), 40 + split + 30 + split);
    // Bottom areas from the bottom in list order: the footer lowest.
    EXPECT_EQ(band(4).Panel->geometry().bottom() + 1, TRepEditForm::PageHeight);
    EXPECT_EQ(band(5).Panel->geometry().bottom() + 1, TRepEditForm::PageHeight - 25 - split);
    // Labels sit in their band's inner panel; the first object is selected.
    AMovedLabel *title = Editor->LabelOf(obj(5));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->parentWidget(), band(1).Inner);
    EXPECT_EQ(title->geometry(), QRect(10, 4, 200, 18));
    EXPECT_EQ(Editor->LabelOf(obj(6))->Text(), QStringLiteral("_Data_field_[\"\"]"));
    EXPECT_EQ(Editor->Selection, std::vector<TPrMReportObject *>{obj(5)});
}

TEST_F(RepEditFormTest, SelectionKeysAndMoves)
{
    press(Editor->LabelOf(obj(7)));
    press(Editor->LabelOf(obj(6)), Qt::ShiftModifier);
    EXPECT_EQ(Editor->Selection.size(), 2U);
    EXPECT_FALSE(Editor->LabelOf(obj(6))->Movable) << "only a single selection drags";
    // Shift + right click keeps the selection.
    Editor->SelectByMouse(Editor->LabelOf(obj(5)), Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(Editor->Selection.size(), 2U);
    // Areas with an object selected: the areas leave.
    press(band(1).Inner);
    press(band(2).Inner, Qt::ShiftModifier);
    EXPECT_EQ(Editor->Selection.size(), 2U);
    press(Editor->LabelOf(obj(7)), Qt::ShiftModifier);
    EXPECT_EQ(Editor->Selection, std::vector<TPrMReportObject *>{obj(7)});

    // Ctrl + arrows move, kept inside the band.
    key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(obj(7)->Bounds.Left, 0);
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(obj(7)->Bounds.Left, 1);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(obj(7)->Bounds.Bottom - obj(7)->Bounds.Top, 19);
    EXPECT_TRUE(Editor->Modified);

    // The first top area cannot move up; the header can.
    press(band(1).Inner);
    EXPECT_FALSE(Editor->MenuAction("MMoveTop")->isEnabled());
    EXPECT_TRUE(Editor->MenuAction("MMoveBottom")->isEnabled());
    press(band(2).Inner);
    EXPECT_TRUE(Editor->MenuAction("MMoveTop")->isEnabled());
}

namespace {

// What the screen shows of a label, read back from the window as last
// painted rather than drawn anew.
QImage OnScreen(QWidget *window, const QWidget *label)
{
    QApplication::processEvents();
    const QRect at(label->mapTo(window, QPoint(0, 0)), label->size());
    return QGuiApplication::primaryScreen()
        ->grabWindow(window->winId(), at.x(), at.y(), at.width(), at.height())
        .toImage();
}

} // namespace

// Only the one selected label shows the square that resizes it: the label
// that was selected before loses it as it loses the selection.
TEST_F(RepEditFormTest, TheResizeSquareLeavesALabelThatLosesTheSelection)
{
    AMovedLabel *first = Editor->LabelOf(obj(5));
    AMovedLabel *second = Editor->LabelOf(obj(7));
    const auto square = [this](const AMovedLabel *label) {
        const QImage shown = OnScreen(Editor, label);
        return shown.pixelColor(shown.width() - 3, shown.height() - 3);
    };
    press(first);
    EXPECT_EQ(square(first), QColor(Qt::blue));
    press(second);
    EXPECT_EQ(square(second), QColor(Qt::blue));
    EXPECT_EQ(square(first), QColor(Qt::white)) << "no square left behind";
    press(band(1).Inner);
    EXPECT_EQ(square(second), QColor(Qt::white));
}

// The ruler beside each band is white, as the bands are, whatever colour the
// page's scroll box shows around the page.
TEST_F(RepEditFormTest, EachBandsRulerIsWhite)
{
    for (const auto &b : Editor->Bands()) {
        const QImage shown = b.Ruler->grab().toImage();
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::white)) << b.Area->PrintArea;
    }
}

// A picture taller than its band, at the label's width, makes the band grow:
// the bands below make room, so that the editor shows the height the
// template keeps and the preview prints.
TEST_F(RepEditFormTest, ABandGrowsToAPictureAndTheBandsBelowMakeRoom)
{
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(Dir.filePath(QStringLiteral("logo.bmp")), "BMP"));
    auto image = std::make_unique<TPrMReportObject>();
    image->Type = rotImage;
    image->Source = QStringLiteral("logo.bmp");
    image->PrintArea = 2;
    image->Bounds = {0, 0, 100, 18};
    report().Objects.push_back(std::move(image));
    Editor->BuildView();
    const int split = TRepEditForm::SplitterHeight;
    EXPECT_EQ(Editor->LabelOf(report().Objects.back().get())->size(), QSize(100, 50));
    EXPECT_EQ(band(2).Panel->height(), 50);
    EXPECT_EQ(obj(1)->Bounds.Bottom - obj(1)->Bounds.Top, 50) << "the header keeps what is shown";
    EXPECT_EQ(band(2).Splitter->y(), 40 + split + 50);
    EXPECT_EQ(band(3).Panel->y(), 40 + split + 50 + split);
}

TEST_F(RepEditFormTest, OneDeleteRemovesOneAreaWithItsObjects)
{
    press(band(2).Inner);
    press(band(1).Inner, Qt::ShiftModifier);
    key(Qt::Key_Delete);
    EXPECT_EQ(Asked.size(), 1) << Asked.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(
        Asked.first().endsWith(QStringLiteral("Do you want to delete selected print area ?")));
    // The title goes (first in template order) with its label; the header
    // stays.
    int index = 0;
    EXPECT_EQ(report().FindArea(1, index), nullptr);
    EXPECT_NE(report().FindArea(2, index), nullptr);
    EXPECT_EQ(Editor->Bands().size(), 4U);
    for (const auto &o : report().Objects)
        EXPECT_NE(o->PrintArea, 1);
}

TEST_F(RepEditFormTest, CloseWithoutSavingReloadsTheFile)
{
    press(Editor->LabelOf(obj(7)));
    key(Qt::Key_Right, Qt::ControlModifier);
    ASSERT_EQ(obj(7)->Bounds.Left, 1);
    Answer = [](QDialog &) { return int(QMessageBox::No); };
    Editor->close();
    QApplication::processEvents();
    EXPECT_TRUE(Asked.last().endsWith(QStringLiteral("Do you want to save changes ?")));
    EXPECT_EQ(report().Objects[7]->Bounds.Left, 0) << "the file's layout is back";
    EXPECT_EQ(report().PageWidth, -1);
}

TEST_F(RepEditFormTest, ObjectDialogRefusesTypeChangesAndReadsCentimetres)
{
    const test_support::DefaultLocaleGuard german{QLocale(QLocale::German)};
    TPrMReportObject copy = *obj(7);
    TEditRepObj dialog(Editor);
    dialog.SetObject(&copy, &report(), true);
    dialog.UpdateControls();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Report Object..."));
    EXPECT_EQ(dialog.EdWidth->text(), QStringLiteral("3,17")) << "120 px";
    dialog.CbObjTypeChange(rotDetailsArea);
    EXPECT_EQ(copy.Type, rotLabel);
    EXPECT_TRUE(Asked.last().endsWith(QStringLiteral("print-object to print-area !")));
    // An unchanged edit keeps its pixels; a typed one converts.
    dialog.EdLeftExit(dialog.EdWidth);
    EXPECT_EQ(copy.Bounds.Right - copy.Bounds.Left, 120);
    dialog.EdWidth->setText(QStringLiteral("-1,5"));
    dialog.EdLeftExit(dialog.EdWidth);
    EXPECT_EQ(copy.Bounds.Right - copy.Bounds.Left, 56);
    EXPECT_EQ(dialog.EdWidth->text(), QStringLiteral("1,50"));
    dialog.EdLeft->setText(QStringLiteral("2"));
    dialog.EdLeftExit(dialog.EdLeft);
    EXPECT_EQ(copy.Bounds.Left, 75);
    EXPECT_EQ(copy.Bounds.Right - copy.Bounds.Left, 56) << "moving keeps the width";
    // A number too large for any page stops at the largest position.
    for (QLineEdit *edit : {dialog.EdWidth, dialog.EdLeft}) {
        edit->setText(QStringLiteral("99999999"));
        dialog.EdLeftExit(edit);
        EXPECT_EQ(copy.Bounds.Right, std::numeric_limits<int>::max());
    }
}

TEST_F(RepEditFormTest, APictureKeepsItsAspectWhileResized)
{
    QWidget parent;
    parent.resize(400, 300);
    AMovedLabel label(&parent);
    label.setGeometry(10, 10, 100, 50);
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    label.SetPicture(picture);
    label.Movable = label.Resizable = true;
    // A drag at the right edge: the height follows the width.
    label.MousePress(Qt::LeftButton, Qt::NoModifier, 98, 20);
    label.MouseMove(Qt::LeftButton, Qt::NoModifier, 158, 20);
    label.MouseRelease(Qt::LeftButton, Qt::NoModifier, 158, 20);
    EXPECT_EQ(label.size(), QSize(160, 80));
    // A move keeps the size; a drag back to its start changes nothing.
    label.MousePress(Qt::LeftButton, Qt::NoModifier, 20, 20);
    label.MouseMove(Qt::LeftButton, Qt::NoModifier, 20, 20);
    EXPECT_EQ(label.pos(), QPoint(10, 10));
    label.MouseMove(Qt::LeftButton, Qt::NoModifier, 30, 25);
    label.MouseRelease(Qt::LeftButton, Qt::NoModifier, 30, 25);
    EXPECT_EQ(label.geometry(), QRect(20, 15, 160, 80));
}

TEST_F(RepEditFormTest, ExecuteForEditingOpensTheEditorAndItsCloseEndsThePrintWindow)
{
    delete Editor.data();
    ASSERT_TRUE(Master.Execute(petEditReport));
    QPointer<TRepEditForm> editor;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *e = qobject_cast<TRepEditForm *>(w); e && e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    // The print window refuses to close while the editor is open.
    Master.Close();
    QApplication::processEvents();
    EXPECT_TRUE(Master.GetActive());
    editor->close();
    for (int i = 0; i < 5 && Master.GetActive(); ++i)
        QApplication::processEvents();
    EXPECT_FALSE(Master.GetActive());
    EXPECT_TRUE(editor.isNull() || !editor->isVisible());
}

TEST_F(RepEditFormTest, TheEditorOutlivesTheHostClosingItsOwnFormsAsThePrintWindowOpens)
{
    delete Editor.data();
    // The host closes every other window of its own when the print window
    // opens; the report editor is not one of them.
    Master.OnMasterShow = [](QWidget *printWindow) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != printWindow && w->isVisible() && w->isWindow())
                w->close();
    };
    ASSERT_TRUE(Master.Execute(petEditReport));
    QApplication::processEvents();
    bool editorOpen = false;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *e = qobject_cast<TRepEditForm *>(w); e && e->isVisible())
            editorOpen = true;
    EXPECT_TRUE(editorOpen);
    EXPECT_TRUE(Master.GetActive());
    Master.OnMasterShow = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *e = qobject_cast<TRepEditForm *>(w))
            e->close();
    for (int i = 0; i < 5 && Master.GetActive(); ++i)
        QApplication::processEvents();
}

TEST_F(RepEditFormTest, ANewObjectWithoutAreasBecomesADetailsArea)
{
    TPrMCustomReport empty;
    TPrMReportObject added;
    TEditRepObj dialog(Editor);
    dialog.SetObject(&added, &empty, false);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add new Report Object..."));
    dialog.UpdateControls();
    EXPECT_TRUE(Asked.last().endsWith(
        QStringLiteral("You must create print area for creating other objects.")));
    EXPECT_EQ(added.Type, rotDetailsArea);
    EXPECT_EQ(added.PrintArea, 1);
    EXPECT_FALSE(dialog.CbPrintAt->isEnabled());
    // The font text names its styles.
    added.FontName = QStringLiteral("Arial");
    added.FontSize = 8;
    added.IsBold = added.IsItalic = true;
    dialog.UpdateControls();
    EXPECT_EQ(dialog.EdFont->text(), QStringLiteral("Arial ( 8 ), [Bold,Italic,]"));
}

TEST_F(RepEditFormTest, DraggingASplitterSizesItsBandByTheWholeDrag)
{
    // The title band (40 high) dragged down by 30 and the footer band (25
    // high, below its splitter) dragged up by 20, each in three moves, the
    // bands following each move.
    for (const auto &[area, dy, height] : {std::tuple{1, 30, 70}, std::tuple{4, -20, 45}}) {
        QWidget *splitter = band(area).Splitter;
        const QPoint at(50, 8);
        const QPoint global = splitter->mapToGlobal(at);
        const auto send = [&](QEvent::Type type, int moved, Qt::MouseButton button) {
            const QPoint offset(0, moved);
            QMouseEvent event(type, QPointF(at + offset), QPointF(global + offset), button,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(splitter, &event);
        };
        send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
        for (int step = 1; step <= 3; ++step)
            send(QEvent::MouseMove, dy * step / 3, Qt::NoButton);
        // The band follows the drag before the button is let go, and the
        // next band keeps to its splitter.
        EXPECT_EQ(band(area).Panel->height(), height) << area;
        if (area == 1) {
            EXPECT_EQ(band(2).Panel->y(), height + TRepEditForm::SplitterHeight);
        }
        send(QEvent::MouseButtonRelease, dy, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(band(area).Panel->height(), height) << area;
    }
    EXPECT_TRUE(Editor->Modified);
}

TEST_F(RepEditFormTest, KeysAndWheelOnThePageReachTheEditor)
{
    // The page's scroll box is the control that holds the focus.
    auto *scroll = Editor->findChild<QScrollArea *>(QStringLiteral("PreviewScroll"));
    ASSERT_NE(scroll, nullptr);
    press(Editor->LabelOf(obj(7)));
    const auto keyOnPage = [scroll](int k, Qt::KeyboardModifiers m) {
        QKeyEvent event(QEvent::KeyPress, k, m);
        QApplication::sendEvent(scroll, &event);
    };
    keyOnPage(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(obj(7)->Bounds.Left, 1);
    keyOnPage(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(obj(7)->Bounds.Bottom - obj(7)->Bounds.Top, 19);
    keyOnPage(Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 5);
    QWheelEvent wheel(QPointF(10, 10), QPointF(scroll->viewport()->mapToGlobal(QPoint(10, 10))),
                      QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(scroll->viewport(), &wheel);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 10);
}

TEST_F(RepEditFormTest, AFailedSaveKeepsTheChangesAndTheEditorOpen)
{
    press(Editor->LabelOf(obj(7)));
    key(Qt::Key_Right, Qt::ControlModifier);
    // A folder where the file was: the template cannot be written.
    const QString file = Dir.filePath(QStringLiteral("r.drp"));
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("r.drp")));
    Editor->MSaveClick();
    EXPECT_TRUE(Editor->Modified);
    EXPECT_TRUE(Editor->MenuAction("MSave")->isEnabled());
    Asked.clear();
    Editor->close();
    QApplication::processEvents();
    ASSERT_FALSE(Editor.isNull());
    EXPECT_TRUE(Editor->isVisible());
    EXPECT_EQ(obj(7)->Bounds.Left, 1);
    EXPECT_NE(Editor->LabelOf(obj(7)), nullptr);
    ASSERT_EQ(Asked.size(), 2);
    EXPECT_TRUE(Asked[0].endsWith(QStringLiteral("Do you want to save changes ?")));
    EXPECT_TRUE(Asked[1].contains(QStringLiteral("could not be saved"))) << "told, not hidden";

    // Once the file can be written, Yes saves it and closes.
    ASSERT_TRUE(QDir(Dir.path()).rmdir(QStringLiteral("r.drp")));
    Editor->close();
    QApplication::processEvents();
    EXPECT_TRUE(Editor.isNull());
    ASSERT_TRUE(report().LoadFromFile());
    EXPECT_EQ(report().Objects[7]->Bounds.Left, 1);
}

TEST_F(RepEditFormTest, AnObjectMovedToAnotherAreaStaysInView)
{
    // The dialog moves the "Order" label from the header to the details.
    Answer = [](QDialog &dialog) {
        auto *edit = qobject_cast<TEditRepObj *>(&dialog);
        if (!edit)
            return int(QMessageBox::Yes);
        edit->UpdateControls();
        const int rows = edit->CbPrintAt->findData(3);
        edit->CbPrintAt->setCurrentIndex(rows);
        edit->CbPrintAtChange(rows);
        return int(QDialog::Accepted);
    };
    Editor->AddOrEditObject(obj(7), obj(7)->PrintArea);
    EXPECT_EQ(obj(7)->PrintArea, 3);
    AMovedLabel *label = Editor->LabelOf(obj(7));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parentWidget(), band(3).Inner);
    EXPECT_TRUE(label->isVisible());
}

// Opened over a maximised print window, the editor is maximised too; it is
// sized and placed at the screen's corner before it is shown, so that it
// comes back from maximised at the print window's normal size with its frame
// on the screen, not at the size of its contents with its title bar above it.
TEST_F(RepEditFormTest, OverAMaximisedPrintWindowTheEditorHasASizeOfItsOwn)
{
    delete Editor.data();
    TPrintMasterForm window(nullptr, Master);
    window.setGeometry(40, 60, 700, 500);
    window.setWindowState(Qt::WindowMaximized);
    TRepEditForm editor(&window, Master, &report());
    EXPECT_TRUE(editor.testAttribute(Qt::WA_Resized));
    EXPECT_EQ(editor.windowState(), Qt::WindowMaximized);
    EXPECT_EQ(editor.normalGeometry(), QRect(0, 0, 700, 500));
}

// The horizontal ruler's 0 lies just left of the bands' inner panels, whose
// left edge moves with the strip width the shown window measures; the ruler
// runs the whole width, its free square over the vertical ruler.
TEST_F(RepEditFormTest, TheRulersZeroMeetsTheBandsOnceShown)
{
    const int innerLeft = band(1).Inner->mapTo(Editor, QPoint(0, 0)).x() -
                          Editor->HorzRuler->mapTo(Editor, QPoint(0, 0)).x();
    EXPECT_EQ(band(1).Inner->x(), Editor->StripWidth);
    EXPECT_EQ(Editor->HorzRuler->ZeroPozition(), innerLeft - 3);
    // The horizontal ruler spans the width above the vertical one: its
    // scale starts where the page area does.
    EXPECT_EQ(Editor->HorzRuler->geometry(),
              QRect(0, 0, Editor->HorzRuler->parentWidget()->width(), 24));
    EXPECT_EQ(Editor->VertRuler->geometry().topLeft(), QPoint(0, 24));
}

// Tab walks the dialog in its own order: the buttons come before the format.
TEST_F(RepEditFormTest, TabWalksTheObjectDialogInItsOrder)
{
    TEditRepObj dialog(Editor);
    QStringList walked;
    QWidget *w = dialog.CbObjType;
    do {
        walked << w->objectName();
        do
            w = w->nextInFocusChain();
        while (w != dialog.CbObjType && !(w->focusPolicy() & Qt::TabFocus));
    } while (w != dialog.CbObjType && walked.size() < 20);
    EXPECT_EQ(walked.join(QLatin1Char(' ')).toStdString(),
              "CbObjType CbPrintAt CbSour EdCaption EdFont BtFont CbAlignment EdLeft EdTop "
              "EdWidth EdHeight BtOk BtCancel EdFormat");
}

// The font dialog starts from the object's font as this machine shows it: a
// face it lacks (templates name Arial) keeps its style, and its name when
// the user picks no other face.
TEST_F(RepEditFormTest, TheFontDialogKeepsTheObjectsStyleAndFace)
{
    for (const int size : {8, 10}) {
        TPrMReportObject copy = *obj(7);
        copy.FontName = QStringLiteral("Arial");
        copy.FontSize = 8;
        copy.IsBold = copy.IsItalic = true;
        copy.IsUnderline = false;
        Answer = [size](QDialog &dialog) {
            auto *fonts = qobject_cast<QFontDialog *>(&dialog);
            if (!fonts)
                return int(QMessageBox::Yes);
            QFont font = fonts->currentFont();
            font.setPointSize(size);
            fonts->setCurrentFont(font);
            fonts->accept();
            return int(QDialog::Accepted);
        };
        TEditRepObj dialog(Editor);
        dialog.SetObject(&copy, &report(), true);
        dialog.BtFontClick();
        EXPECT_EQ(copy.FontName.toStdString(), "Arial") << size;
        EXPECT_EQ(copy.FontSize, size);
        EXPECT_TRUE(copy.IsBold) << size;
        EXPECT_TRUE(copy.IsItalic) << size;
        EXPECT_FALSE(copy.IsUnderline) << size;
    }
}

// Accepting the font dialog unchanged keeps the object's style also in a
// face whose upright style has a name of its own (DejaVu Sans calls it
// "Book"): the dialog must not open on another of its styles, such as
// Oblique, and turn a plain text italic.
TEST_F(RepEditFormTest, TheFontDialogAcceptedUnchangedKeepsAPlainFace)
{
    // A face whose upright style is neither "Regular" nor "Normal" and is
    // not the first it lists.
    QString face;
    for (const QString &family : QFontDatabase::families()) {
        const QStringList styles = QFontDatabase::styles(family);
        const auto upright = [&family](const QString &style) {
            const QFont shown = QFontDatabase::font(family, style, 12);
            return !shown.bold() && !shown.italic();
        };
        if (styles.isEmpty() || upright(styles.front()) ||
            styles.contains(QStringLiteral("Regular")) ||
            styles.contains(QStringLiteral("Normal")) ||
            std::none_of(styles.begin(), styles.end(), upright) ||
            QFontInfo(QFont(family)).family() != family)
            continue;
        face = family;
        break;
    }
    if (face.isEmpty())
        GTEST_SKIP() << "no face here names its upright style otherwise";
    Answer = [](QDialog &dialog) {
        auto *fonts = qobject_cast<QFontDialog *>(&dialog);
        if (!fonts)
            return int(QMessageBox::Yes);
        fonts->accept();
        return int(QDialog::Accepted);
    };
    for (const auto &[bold, italic] : {std::pair{false, false}, std::pair{true, false},
                                       std::pair{false, true}, std::pair{true, true}}) {
        TPrMReportObject copy = *obj(7);
        copy.FontName = face;
        copy.FontSize = 9;
        copy.IsBold = bold;
        copy.IsItalic = italic;
        copy.IsUnderline = false;
        TEditRepObj dialog(Editor);
        dialog.SetObject(&copy, &report(), true);
        dialog.BtFontClick();
        const std::string what =
            face.toStdString() + (bold ? " bold" : "") + (italic ? " italic" : "");
        EXPECT_EQ(copy.FontName.toStdString(), face.toStdString()) << what;
        EXPECT_EQ(copy.FontSize, 9) << what;
        EXPECT_EQ(copy.IsBold, bold) << what;
        EXPECT_EQ(copy.IsItalic, italic) << what;
        EXPECT_FALSE(copy.IsUnderline) << what;
    }
}
