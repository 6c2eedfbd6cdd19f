// The message list window: plain texts, the list, closing rules of the two
// windows the client keeps, and saving the list.
#include "tessaly/widgets/message_list_window.h"

#include "support/file_size_limit.h"
#include "tessaly/cache/global_vars.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

namespace {

QPixmap picture()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::blue);
    return pixmap;
}

// Runs deferred deletions, so a window that freed itself is gone.
void flushDeletes()
{
    // Delivers only the queued deferred deletions, so a window freed by deleteLater is destroyed
    // at once and its QPointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Types a file name into the save dialog as the user would.
void typeFileName(QFileDialog *dialog, const QString &path)
{
    // Only a widget-based dialog has this child; if it is missing, the assertion fails and returns
    // from this helper, not from the test.
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(path);
}

class ErrFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The online check is replaced so each test decides it through the online member, and
        // TearDown restores the saved one.
        savedOnline = TErrOrvCForm::IsOnline;
        TErrOrvCForm::IsOnline = [this] { return online; };
    }
    void TearDown() override
    {
        TErrOrvCForm::IsOnline = savedOnline;
        // Both globals are cleared so that a window pointer left by one test never reaches the
        // next.
        NotificationsWindow = nullptr;
        TripInfoWindow = nullptr;
    }

    TErrOrvCForm *make(const QString &message = QStringLiteral("Message"))
    {
        // The owner is the parent, so any form a test leaves alive is freed with the fixture.
        return new TErrOrvCForm(&owner, picture(), QStringLiteral("Server notifications"), message);
    }

    QWidget owner;
    bool online = false;
    std::function<bool()> savedOnline;
};

TEST_F(ErrFormTest, ShowsCaptionMessageAndListAsPlainText)
{
    // A QPointer turns null when the form is destroyed, which lets the tests tell a freed window
    // from one that is kept.
    QPointer<TErrOrvCForm> form = make(QStringLiteral("<b>Server</b> says & more"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Server notifications"));
    EXPECT_EQ(form->stMess->text(), QStringLiteral("<b>Server</b> says & more"));
    EXPECT_EQ(form->stMess->textFormat(), Qt::PlainText);
    EXPECT_TRUE(form->Lines().isEmpty());
    EXPECT_TRUE(form->ErrMemo->isReadOnly());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form->imInfo->pos(), QPoint(20, 5));
    EXPECT_EQ(form->imInfo->size(), QSize(32, 32));

    // AddText splits on CR LF, on CR alone and on LF, one entry per line; markup is kept as
    // literal text.
    form->AddText(QStringLiteral("first\r\nsecond"));
    form->AddText(QStringLiteral("<font color=red>third</font>"));
    form->AddText(QStringLiteral("fourth\rfifth"));
    EXPECT_EQ(form->Lines(),
              (QStringList{"first", "second", "<font color=red>third</font>", "fourth", "fifth"}));
    delete form;
}

TEST_F(ErrFormTest, ButtonsKeepToTheRightAndTheMessageTakesTheRest)
{
    QPointer<TErrOrvCForm> form = make();
    form->show();
    const int width = form->pnInfo->width();
    // The buttons stay 20 from the right edge and are 87 wide: a 400-pixel panel puts Save at 293,
    // and the message then gets 293 - 103 - 10 = 180.
    EXPECT_EQ(form->btSave->x(), width - 87 - 20);
    EXPECT_EQ(form->btClose->x(), form->btSave->x());
    EXPECT_GT(form->btClose->y(), form->btSave->y());
    EXPECT_EQ(form->stMess->width(), form->btSave->x() - 103 - 10);
    EXPECT_EQ(form->pnInfo->height(), 87);

    // Adding 100 to the width moves the buttons by exactly 100, so they are anchored to the right
    // edge.
    form->resize(form->width() + 100, form->height());
    EXPECT_EQ(form->btSave->x(), width + 100 - 87 - 20);
    delete form;
}

TEST_F(ErrFormTest, EscAndEnterCloseAndFreeTheWindow)
{
    struct Case
    {
        int key;
        bool closes;
        bool onMemo;
    };
    // Esc, Return and Enter close the window whether the memo or the form has the key; a letter
    // and a space leave it open.
    const Case cases[] = {{Qt::Key_Escape, true, true}, {Qt::Key_Return, true, true},
                          {Qt::Key_Enter, true, false}, {Qt::Key_Escape, true, false},
                          {Qt::Key_A, false, true},     {Qt::Key_Space, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " on memo " << c.onMemo);
        QPointer<TErrOrvCForm> form = make();
        // The form is registered as the notifications window, so the test can see that closing it
        // clears the global.
        NotificationsWindow = form;
        form->show();
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QCoreApplication::sendEvent(c.onMemo ? static_cast<QWidget *>(form->ErrMemo)
                                             : static_cast<QWidget *>(form),
                                    &press);
        // Closing frees the window through a deferred deletion, which has to be delivered before
        // isNull is checked.
        flushDeletes();
        EXPECT_EQ(form.isNull(), c.closes);
        EXPECT_EQ(NotificationsWindow == nullptr, c.closes);
        // If the window is already gone, this deletes a null pointer and does nothing; otherwise
        // the destructor runs, and it must clear the global as well.
        delete form.data();
        EXPECT_EQ(NotificationsWindow, nullptr) << "the destructor clears the global";
    }
}

TEST_F(ErrFormTest, TripWindowOnlyHidesWhileOnline)
{
    QPointer<TErrOrvCForm> form = make();
    TripInfoWindow = form;
    form->show();

    // While online, Close on the trip window only hides it; the object and the global pointing to
    // it both stay.
    online = true;
    form->btClose->click();
    flushDeletes();
    ASSERT_FALSE(form.isNull());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(TripInfoWindow, form.data());

    form->show();
    // Once offline, the same click frees the window and clears the global.
    online = false;
    form->btClose->click();
    flushDeletes();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(TripInfoWindow, nullptr);
}

TEST_F(ErrFormTest, SaveWritesEveryLineAndCancelWritesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPointer<TErrOrvCForm> form = make();
    form->AddText(QStringLiteral("one\ntwo"));
    form->AddText(QStringLiteral("three"));

    // Cancelled: nothing written.
    const QString cancelled = dir.filePath(QStringLiteral("cancelled.txt"));
    // The dialog is the timer's context, so the lambda runs inside the dialog's own loop once it
    // opens, and is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, form->dlSave, [&] {
        typeFileName(form->dlSave, cancelled);
        form->dlSave->reject();
    });
    form->btSave->click();
    EXPECT_FALSE(QFile::exists(cancelled));

    // Confirmed: the default extension is added.
    const QString saved = dir.filePath(QStringLiteral("list.txt"));
    QTimer::singleShot(0, form->dlSave, [&] {
        typeFileName(form->dlSave, dir.filePath(QStringLiteral("list")));
        // accept is virtual, so the file dialog's own accept still runs through the QDialog
        // pointer; it is expected to add the default .txt suffix.
        static_cast<QDialog *>(form->dlSave)->accept();
    });
    form->btSave->click();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Every line is followed by a newline, the last one included.
    EXPECT_EQ(file.readAll(), QByteArray("one\ntwo\nthree\n"));
    file.close();

    // An old file is replaced as a whole.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Old contents longer than the new ones would leave a tail behind if the file were not
    // replaced whole.
    file.write("old contents that are longer than the new ones\n");
    file.close();
    ASSERT_TRUE(form->SaveLines(saved));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("one\ntwo\nthree\n"));
    delete form;
}

TEST_F(ErrFormTest, FailedSaveSaysWhyAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPointer<TErrOrvCForm> form = make();
    form->AddText(QStringLiteral("line"));
    QString error;
    // A missing directory makes the save fail and fills in the reason.
    EXPECT_FALSE(form->SaveLines(dir.filePath(QStringLiteral("missing/list.txt")), &error));
    EXPECT_FALSE(error.isEmpty());

    const QString path = dir.filePath(QStringLiteral("kept.txt"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("kept\n");
    }
    // The directory loses its write permission while the old file stays writable, and the save is
    // still expected to fail.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const bool saved = form->SaveLines(path, &error);
    // Permissions are restored before any assertion, so the temporary directory can always be
    // removed.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Root ignores permission checks, so there the save may succeed.
    if (::geteuid() != 0) { // root writes anywhere
        EXPECT_FALSE(saved);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The old contents are checked only when the save failed.
    if (!saved) {
        EXPECT_EQ(file.readAll(), QByteArray("kept\n"));
    }
    delete form;
}

// The disk fills up while the list is written: the save fails with the
// reason and the file that was there stays whole.
TEST_F(ErrFormTest, AFullDiskFailsTheSaveAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPointer<TErrOrvCForm> form = make();
    // Forty lines of about 47 bytes each come to well over the 512-byte limit set below.
    for (int i = 0; i < 40; ++i)
        form->AddText(QStringLiteral("notification line %1 with some words to fill it").arg(i));
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("kept\n");
    }
    QString error;
    bool saved = true;
    {
        // The size limit holds only inside this block, so the later save has room again.
        test_support::FileSizeLimit limit;
        ASSERT_TRUE(limit.Apply(512));
        saved = form->SaveLines(path, &error);
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("kept\n"));
    file.close();

    // With room again the whole list is saved.
    EXPECT_TRUE(form->SaveLines(path));
    // The file size is the lines joined by newlines in UTF-8, plus one for the final newline.
    EXPECT_EQ(QFileInfo(path).size(), form->Lines().join(QLatin1Char('\n')).toUtf8().size() + 1);
    delete form;
}

} // namespace
