/*
 * Tests turn a flags word into a QMessageBox through CreateMessageBox and check its icon, its
 * buttons and their answers, its title, its text format and its stay-on-top hint. Each button
 * carries its answer in the "tessaly_message_box_result" property, and the tests read answers from
 * there. ShowMessageBox runs the box modally, unless a hook installed with SetMessageBoxHook or
 * ScopedMessageBoxHook answers first. Tests that need a real box queue a zero-delay timer before
 * the call, so the callback runs inside the box's own modal loop and can read, click or close it.
 */
#include "platform/widgets/message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>

#include <functional>
#include <memory>
#include <set>

using namespace platform;

namespace {

// A null button reads as -1, so a box without a default or escape button fails the comparison
// instead of crashing.
int resultOf(const QAbstractButton *button)
{
    return button ? button->property("tessaly_message_box_result").toInt() : -1;
}

TEST(MessageBox, FlagsGiveTheButtonsIconDefaultAndEscapeAnswer)
{
    struct Case
    {
        unsigned flags;
        QMessageBox::Icon icon;
        std::set<int> results;
        int defaultResult;
        int escapeResult;
    };
    // Numeric and named flags are mixed. A default-button flag beyond the set, as with
    // MB_DEFBUTTON4 on three buttons, is expected to leave the first button as the default.
    const Case cases[] = {
        {16, QMessageBox::Critical, {IDOK}, IDOK, IDOK},
        {48, QMessageBox::Warning, {IDOK}, IDOK, IDOK},
        {64, QMessageBox::Information, {IDOK}, IDOK, IDOK},
        {36, QMessageBox::Question, {IDYES, IDNO}, IDYES, IDNO},
        {33, QMessageBox::Question, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
        {35, QMessageBox::Question, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
        {4, QMessageBox::NoIcon, {IDYES, IDNO}, IDYES, IDNO},
        {36 | MB_DEFBUTTON2, QMessageBox::Question, {IDYES, IDNO}, IDNO, IDNO},
        {35 | MB_DEFBUTTON3, QMessageBox::Question, {IDYES, IDNO, IDCANCEL}, IDCANCEL, IDCANCEL},
        {35 | MB_DEFBUTTON4, QMessageBox::Question, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_ICONWARNING,
         QMessageBox::Warning,
         {IDABORT, IDRETRY, IDIGNORE},
         IDABORT,
         IDABORT},
        {MB_RETRYCANCEL | MB_DEFBUTTON2,
         QMessageBox::NoIcon,
         {IDRETRY, IDCANCEL},
         IDCANCEL,
         IDCANCEL},
        {MB_CANCELTRYCONTINUE,
         QMessageBox::NoIcon,
         {IDCANCEL, IDTRYAGAIN, IDCONTINUE},
         IDCANCEL,
         IDCANCEL},
        {0x50, QMessageBox::NoIcon, {IDOK}, IDOK, IDOK},
        {64 | MB_TOPMOST | MB_TASKMODAL, QMessageBox::Information, {IDOK}, IDOK, IDOK},
    };
    for (const Case &c : cases) {
        // Failures then print the flags of the case.
        SCOPED_TRACE(c.flags);
        const auto box = CreateMessageBox(nullptr, "text", "Caption", c.flags);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->icon(), c.icon);
        std::set<int> results;
        // A set makes the order of the buttons irrelevant, though two buttons with the same answer
        // would count once.
        for (const QAbstractButton *button : box->buttons())
            results.insert(resultOf(button));
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(resultOf(box->defaultButton()), c.defaultResult);
        EXPECT_EQ(resultOf(box->escapeButton()), c.escapeResult);
        EXPECT_EQ(box->windowTitle(), "Caption");
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        // No other window is shown here, so only MB_TOPMOST can set the hint.
        EXPECT_EQ(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                  (c.flags & MB_TOPMOST) != 0);
    }
}

TEST(MessageBox, AnUnknownButtonSetShowsNothingAndAnswersZero)
{
    // Each value is a button set the code does not know: no box is created, and the shown form
    // answers 0.
    for (const unsigned flags : {7u, 15u, 0x27u}) {
        EXPECT_FALSE(CreateMessageBox(nullptr, "text", "Caption", flags)) << flags;
        EXPECT_EQ(ShowMessageBox(nullptr, "text", "Caption", flags), 0) << flags;
    }
}

TEST(MessageBox, TheHookAnswersInsteadOfABoxAndIsPutBackAfterItsScope)
{
    std::vector<std::tuple<QString, QString, unsigned>> asked;
    {
        // The outer hook records every question it answers and always says IDNO.
        ScopedMessageBoxHook outer([&](const QString &text, const QString &caption, unsigned f) {
            asked.emplace_back(text, caption, f);
            return IDNO;
        });
        EXPECT_EQ(ShowMessageBox(nullptr, "Delete the order?", "Warning", 36), IDNO);
        {
            // The inner hook shadows the outer one until its scope ends; its question is not
            // recorded.
            ScopedMessageBoxHook inner(
                [](const QString &, const QString &, unsigned) { return IDYES; });
            EXPECT_EQ(ShowMessageBox(nullptr, "x", "y", 35), IDYES);
        }
        EXPECT_EQ(ShowMessageBox(nullptr, "again", "Error", 16), IDNO);
        // A hook may remove itself while it answers.
        SetMessageBoxHook([](const QString &, const QString &, unsigned) {
            SetMessageBoxHook(nullptr);
            return IDCANCEL;
        });
        EXPECT_EQ(ShowMessageBox(nullptr, "t", "c", 33), IDCANCEL);
        // SetMessageBoxHook returns whether a hook was installed before it, so false shows that
        // the self-removal took effect.
        EXPECT_FALSE(SetMessageBoxHook(nullptr));
    }
    // Only the two questions put to the outer hook were recorded.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], std::make_tuple(QString("Delete the order?"), QString("Warning"), 36u));
    EXPECT_EQ(asked[1], std::make_tuple(QString("again"), QString("Error"), 16u));
    EXPECT_FALSE(SetMessageBoxHook(nullptr)); // the scope restored "no hook"
}

// Runs `act` on the box once it is open and modal.
void onOpenBox(std::function<void(QMessageBox &)> act)
{
    // The timer fires only once an event loop runs, here the modal loop of the box, so the active
    // modal widget is that box.
    QTimer::singleShot(0, [act = std::move(act)] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(*box);
    });
}

TEST(MessageBox, AShownBoxRendersMarkupLiterallyAndAnswersTheClickedButton)
{
    const QString text = "Order <b>x</b> & <i>note</i>\nsecond line";
    QString shown;
    // It starts as RichText, so the check below fails if the callback never ran.
    Qt::TextFormat format = Qt::RichText;
    onOpenBox([&](QMessageBox &box) {
        // "qt_msgbox_label" is the object name QMessageBox gives the label that holds its text.
        const auto *label = box.findChild<QLabel *>("qt_msgbox_label");
        ASSERT_NE(label, nullptr);
        shown = label->text();
        format = label->textFormat();
        // The clicked button's answer is what ShowMessageBox returns.
        for (QAbstractButton *button : box.buttons())
            if (resultOf(button) == IDNO)
                button->click();
    });
    EXPECT_EQ(ShowMessageBox(nullptr, text, "Question", 35), IDNO);
    EXPECT_EQ(shown, text);
    EXPECT_EQ(format, Qt::PlainText);
}

TEST(MessageBox, TabbedLinesStandInColumnsAndStayLiteral)
{
    // Labels of different widths, a double tab, markup, a blank line and a
    // line without tabs.
    const QString text = "Order <b>Number</b>\t: A&1\r\nArea\t: x\nPersonell\t\t: Mary\n\n"
                         "Do you want to set appointment ?";
    const std::unique_ptr<QMessageBox> box = CreateMessageBox(nullptr, text, "Setting", MB_YESNO);
    ASSERT_NE(box, nullptr);
    const auto *label = box->findChild<QLabel *>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    // Tabs switch the label to rich text, unlike the plain text of a box without tabs.
    EXPECT_EQ(label->textFormat(), Qt::RichText);

    QTextDocument document;
    // The label's HTML is parsed back into a document so that its table can be inspected.
    document.setHtml(label->text());
    QTextTable *table = nullptr;
    for (QTextFrame *frame : document.rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable *>(frame);
    ASSERT_NE(table, nullptr);
    // Only the three lines with tabs make rows; the blank line and the question stay outside.
    ASSERT_EQ(table->rows(), 3) << "the tabbed lines";
    ASSERT_EQ(table->columns(), 2);
    const auto cellText = [&](int row, int column) {
        const QTextTableCell cell = table->cellAt(row, column);
        QTextCursor cursor = cell.firstCursorPosition();
        cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        // The cell's text runs from its first to its last cursor position, trimmed.
        return cursor.selectedText().trimmed();
    };
    // The markup shows as text, so it was escaped before it went into the HTML.
    EXPECT_EQ(cellText(0, 0), QStringLiteral("Order <b>Number</b>"));
    EXPECT_EQ(cellText(0, 1), QStringLiteral(": A&1"));
    EXPECT_EQ(cellText(1, 0), QStringLiteral("Area"));
    EXPECT_EQ(cellText(2, 1), QStringLiteral(": Mary")) << "a run of tabs is one step";
    // The blank line and the question follow the table as paragraphs.
    const QTextCursor question = document.find(QStringLiteral("Do you want to set appointment ?"));
    ASSERT_FALSE(question.isNull());
    EXPECT_EQ(question.currentTable(), nullptr);
    // The blank line survives as a paragraph holding a non-breaking space.
    EXPECT_EQ(question.block().previous().text(), QStringLiteral("\u00a0"))
        << "the blank line keeps its place";
}

TEST(MessageBox, EscapeAnswersCancelWhereTheSetHasIt)
{
    // Escape gives IDCANCEL for a set with Cancel, IDNO for yes/no and IDOK for OK alone, the same
    // as the escape buttons in the first test.
    for (const auto &[flags, expected] :
         {std::pair{35u, IDCANCEL}, std::pair{36u, IDNO}, std::pair{64u, IDOK}}) {
        onOpenBox([](QMessageBox &box) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // sendEvent hands the key to the box at once, inside its modal loop.
            QApplication::sendEvent(&box, &escape);
        });
        EXPECT_EQ(ShowMessageBox(nullptr, "t", "c", flags), expected) << flags;
    }
}

TEST(MessageBox, ABoxWhoseOwnerIsDestroyedWhileOpenAnswersCancel)
{
    // It is made with new because the callback deletes it while the box is open.
    auto *owner = new QWidget;
    owner->show();
    onOpenBox([owner](QMessageBox &) { delete owner; });
    // The set is yes/no and has no Cancel button, yet the box answers IDCANCEL once its owner is
    // gone.
    EXPECT_EQ(ShowMessageBox(owner, "t", "c", 36), IDCANCEL);
}

TEST(MessageBox, ABoxStaysOnTopWhileAWindowThatStaysOnTopShows)
{
    // A list kept on top of the other windows must not hide a box that asks
    // the user something: the box would be out of sight and the program
    // seemingly stuck.
    QWidget onTop(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    QWidget plain;
    struct Case
    {
        QWidget *shown;
        unsigned flags;
        bool staysOnTop;
    };
    const Case cases[] = {
        {nullptr, MB_YESNO, false},
        {&plain, MB_YESNO, false},
        {&onTop, MB_YESNO, true},
        {nullptr, MB_YESNO | MB_TOPMOST, true},
    };
    for (const Case &c : cases) {
        // The trace shows the index of the case, taken from its distance to the start of the
        // array.
        SCOPED_TRACE(static_cast<int>(&c - cases));
        // Each case shows its window only while its box is created and hides it after, so no case
        // sees another case's window.
        if (c.shown)
            c.shown->show();
        const auto box = CreateMessageBox(nullptr, "text", "Caption", c.flags);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.staysOnTop);
        if (c.shown)
            c.shown->hide();
    }
    // A minimised on-top window no longer makes boxes stay on top.
    onTop.showMinimized();
    EXPECT_FALSE(CreateMessageBox(nullptr, "text", "Caption", MB_OK)
                     ->windowFlags()
                     .testFlag(Qt::WindowStaysOnTopHint))
        << "a minimised window hides nothing";
}

} // namespace
