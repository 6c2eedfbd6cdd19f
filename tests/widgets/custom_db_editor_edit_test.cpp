// The property grid's in-place editors: what each style reads back, pick
// lists by id and text, commits by Enter and by leaving, Escape, the popup,
// and the owner's say over the value.
#include "property_grid_fixture.h"

#include "platform/widgets/message_box.h"
#include "tessaly/widgets/combo_box.h"
#include "tessaly/widgets/date_time_popup.h"
#include "tessaly/widgets/line_edit.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimeEdit>

#include <functional>
#include <utility>

namespace {

// The fixture records each OnAcceptValue call as "EditText/EditValueId" in `accepted` and answers
// with `take`. Tests can thereby see both what the owner is offered and how it decides.
class Editing : public PropertyGrid
{
protected:
    void SetUp() override
    {
        PropertyGrid::SetUp();
        grid.OnAcceptValue = [this](TNUQCustomDBEditor *, TNUQEditorField *f, bool &accept) {
            // The grid must hand `accept` in as false. Any call that comes preset fails the test.
            EXPECT_FALSE(accept) << "the owner decides";
            // For example, text "same" with id 0 is recorded as "same/0".
            accepted.push_back(f->EditText + QLatin1Char('/') + QString::number(f->EditValueId));
            accept = take;
        };
    }
    // Opens the City field's editor in `style` over `value`.
    QWidget *open(TNUQEditStyle style, const QString &value, int valueId = 0)
    {
        // The handler refills PickList with one/1, two/2 and three/3 on every opening. Each list
        // case therefore sees the same three entries whatever an earlier case left.
        grid.OnGetEditStyle = [style](TNUQCustomDBEditor *g, TNUQEditorField *f, bool &) {
            f->EditStyle = style;
            g->PickList.Clear();
            g->PickList.Add("one", 1);
            g->PickList.Add("two", 2);
            g->PickList.Add("three", 3);
        };
        // City is field(1), shown on row 2. valueId is stored so that pick lists can select by id
        // before trying the text.
        city()->SetValue(value);
        city()->ValueId = valueId;
        grid.SetRow(2);
        // The editor control is returned even if StartEdit fails, so callers assert on it
        // themselves.
        EXPECT_TRUE(grid.StartEdit());
        return grid.GetEditorControl();
    }
    TNUQEditorField *city() { return field(1); }
    // The result is null when the open editor is not a TAComboBox, so tests assert it before use.
    TAComboBox *combo() { return qobject_cast<TAComboBox *>(grid.GetEditorControl()); }
    void enter(QWidget *editor) { key(editor, Qt::Key_Return); }

    std::vector<QString> accepted;
    // The answer the fixture gives the grid. Tests set it to false to see a refusal.
    bool take = true;
};

// An editor of each kind over a value, to be left untouched: a picker over
// an empty field shows today or 00:00, a list its entry.
struct UntouchedEditor
{
    TNUQEditStyle style;
    QString value;
};

// The date and time pickers get empty values, so they show today and 00:00, while the lists get a
// value matching one of their entries. In each case merely opening puts a value on screen that the
// record must not receive unless the user changes something.
std::vector<UntouchedEditor> UntouchedEditors()
{
    return {
        {esDate, QString()},
        {esTime, QString()},
        {esText, QStringLiteral("a")},
        {esPickList, QStringLiteral("two")},
        {esPickEdit, QStringLiteral("one")},
    };
}

} // namespace

TEST_F(Editing, ReadBackByStyle)
{
    // A value that does not parse as a date reads back as today, formatted like the other dates.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    struct Case
    {
        TNUQEditStyle style;
        QString value, expected;
    };
    // " \tBoston \x01" is trimmed of blanks and control characters to "Boston". "2005-3-7" comes
    // back padded as "2005-03-07", and "7:05" as "07:05".
    const Case cases[] = {
        {esText, QStringLiteral(" \tBoston \x01"), QStringLiteral("Boston")},
        {esDate, QStringLiteral("2005-3-7"), QStringLiteral("2005-03-07")},
        {esDate, QStringLiteral("not a date"), today},
        {esTime, QStringLiteral("7:05"), QStringLiteral("07:05")},
        {esTime, QStringLiteral("23:59"), QStringLiteral("23:59")},
    };
    // Each case commits by Enter. Afterwards the editor is closed, the row moved to 3 and the
    // focus back on the grid.
    for (const Case &c : cases) {
        QWidget *editor = open(c.style, c.value);
        ASSERT_TRUE(editor) << c.value.toStdString();
        enter(editor);
        EXPECT_EQ(city()->Value, c.expected) << c.value.toStdString();
        EXPECT_EQ(grid.GetEditingField(), nullptr);
        EXPECT_EQ(grid.Row(), 3) << "Enter moves on";
        EXPECT_TRUE(grid.hasFocus());
    }
    // One offer per case, five in all.
    EXPECT_EQ(accepted.size(), std::size(cases));
}

TEST_F(Editing, DateTimePopupCommitsOnOkAndMovesOnEitherWay)
{
    // For esDateTime the editor is a TNUQDateTimeDlg popup, whose date is taken from the value.
    auto *popup =
        qobject_cast<TNUQDateTimeDlg *>(open(esDateTime, QStringLiteral("2005-03-07 14:05")));
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->SetDate->date(), QDate(2005, 3, 7));
    // Only the time changes. OK commits "2005-03-07 09:05" with the date kept.
    popup->SetTime->setTime(QTime(9, 5));
    popup->BtOk->click();
    EXPECT_EQ(city()->Value, QStringLiteral("2005-03-07 09:05"));
    EXPECT_EQ(grid.Row(), 3);

    // With an unparsable value, Cancel keeps "x" and offers nothing, so `accepted` holds only the
    // OK's entry. Either button moves on to row 3.
    popup = qobject_cast<TNUQDateTimeDlg *>(open(esDateTime, QStringLiteral("x")));
    ASSERT_TRUE(popup);
    popup->BtCancel->click();
    EXPECT_EQ(city()->Value, QStringLiteral("x"));
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(accepted.size(), 1u);
}

TEST_F(Editing, PickListsSelectByIdThenByText)
{
    struct Case
    {
        TNUQEditStyle style;
        QString value;
        int valueId, index;
    };
    // Each case is a style, a value, a ValueId and the expected index. Some are worked through
    // here. esPickEdit "one" with id 3 selects index 2: the id wins over the text. "TWO" with no
    // id matches "two" regardless of case, at 1. esPickEdit "none" selects nothing (-1), while
    // esPickList "none" with an unknown id 7 falls to index 0.
    for (const Case &c : {Case{esPickEdit, "one", 3, 2}, Case{esPickEdit, "TWO", 0, 1},
                          Case{esPickEdit, "none", 0, -1}, Case{esPickList, "THREE", 0, 2},
                          Case{esPickList, "none", 7, 0}}) {
        open(c.style, c.value, c.valueId);
        ASSERT_TRUE(combo());
        EXPECT_EQ(combo()->currentIndex(), c.index) << c.value.toStdString();
        if (c.style == esPickEdit) {
            // An editable list keeps the field's own text even when the index points at another
            // entry, for example "one" shown while "three" is selected.
            EXPECT_EQ(combo()->currentText(), c.value) << "the text stays the value";
        }
        grid.CancelEdit();
    }
}

TEST_F(Editing, UntouchedUnmatchedListCommitsNothingAPickDoes)
{
    // A fixed list over the unmatched "none" shows entry 0. Enter without a pick offers nothing
    // and keeps "none".
    enter(open(esPickList, QStringLiteral("none"), 0));
    EXPECT_TRUE(accepted.empty());
    EXPECT_EQ(city()->Value, QStringLiteral("none"));

    open(esPickList, QStringLiteral("none"), 0);
    combo()->FSetItemIndex(1); // as the user's pick
    enter(combo());
    // A pick commits the entry's text and id together.
    EXPECT_EQ(city()->Value, QStringLiteral("two"));
    EXPECT_EQ(city()->ValueId, 2);

    enter(open(esPickList, QStringLiteral("THREE"), 0));
    // "THREE" matches the entry regardless of case, and the value is rewritten in the entry's
    // spelling.
    EXPECT_EQ(city()->Value, QStringLiteral("three")) << "a matched entry commits as it is";
}

TEST_F(Editing, TypedTextGivesTheIdOfItsEntryOrNone)
{
    struct Case
    {
        QString typed;
        int id;
    };
    // "Nowhere" gets id 0 although the field had id 3. "Two" gets 2 by a match regardless of case,
    // and "  one " is trimmed before matching and gets 1.
    for (const Case &c : {Case{"Nowhere", 0}, Case{"Two", 2}, Case{"  one ", 1}}) {
        open(esPickEdit, QStringLiteral("three"), 3);
        combo()->EditControl()->setText(c.typed);
        enter(combo()->EditControl());
        // The value is the trimmed typed text, not the entry's spelling, so "Two" stays "Two".
        EXPECT_EQ(city()->Value, c.typed.trimmed());
        EXPECT_EQ(city()->ValueId, c.id) << c.typed.toStdString();
    }
}

// A text of several lines pasted into a one-line editor is taken as the line
// it shows; a value left untouched keeps its own line breaks.
TEST_F(Editing, PastedLinesAreTakenAsTheLineShown)
{
    for (const TNUQEditStyle style : {esText, esPickEdit}) {
        QWidget *editor = open(style, QStringLiteral("Old"));
        // The esText editor is itself a QLineEdit, while esPickEdit's line edit is the combo's
        // EditControl.
        QLineEdit *edit =
            style == esText ? qobject_cast<QLineEdit *>(editor) : combo()->EditControl();
        ASSERT_TRUE(edit);
        edit->selectAll();
        edit->insert(QStringLiteral("12 Main St\r\nSpringfield\nIL\n"));
        enter(edit);
        // Each line break, "\r\n" or "\n", becomes one space and the trailing one is dropped. "12
        // Main St\r\nSpringfield\nIL\n" becomes "12 Main St Springfield IL".
        EXPECT_EQ(city()->Value.toStdString(), "12 Main St Springfield IL") << int(style);
    }
    accepted.clear();
    QWidget *editor = open(esText, QStringLiteral("two\nlines"));
    enter(editor);
    ASSERT_EQ(accepted.size(), 1u);
    // The untouched value is offered with its line break intact and id 0.
    EXPECT_EQ(accepted[0], QStringLiteral("two\nlines/0"));
}

TEST_F(Editing, APickedEntryGivesItsOwnIdWhateverBlanksItsTextHas)
{
    // Names as the dictionaries hold them: one with a trailing blank, one
    // the same without it.
    grid.OnGetEditStyle = [](TNUQCustomDBEditor *g, TNUQEditorField *f, bool &) {
        f->EditStyle = esPickList;
        g->PickList.Clear();
        g->PickList.Add("Empty", 0);
        g->PickList.Add("Smith ", 7);
        g->PickList.Add("Smith", 9);
        g->PickList.Add(" Jones", 4);
    };
    struct Case
    {
        int pick, id;
    };
    // Pick 1, "Smith ", gives 7 and pick 2, "Smith", gives 9. The id comes from the picked entry,
    // not from a text match that trimming would make ambiguous. Pick 3, " Jones", gives 4.
    for (const Case c : {Case{1, 7}, Case{2, 9}, Case{3, 4}}) {
        // Each pass reopens over "Empty" with id 0, which matches entry 0, so only the pick
        // changes.
        city()->SetValue(QStringLiteral("Empty"));
        city()->ValueId = 0;
        grid.SetRow(2);
        ASSERT_TRUE(grid.StartEdit());
        ASSERT_TRUE(combo());
        combo()->FSetItemIndex(c.pick); // as the user's pick
        enter(combo());
        EXPECT_EQ(city()->ValueId, c.id) << "entry " << c.pick;
    }
}

TEST_F(Editing, EmptyFixedListOpensNothingAndEnterMovesOn)
{
    grid.OnGetEditStyle = [](TNUQCustomDBEditor *g, TNUQEditorField *f, bool &) {
        f->EditStyle = esPickList;
        g->PickList.Clear();
    };
    // An esPickList with an empty PickList opens no editor, so Enter on row 2 moves on to row 3.
    grid.SetRow(2);
    key(&grid, Qt::Key_Return);
    EXPECT_EQ(grid.GetEditingField(), nullptr);
    EXPECT_EQ(grid.Row(), 3);
}

TEST_F(Editing, LeavingCommitsButOwnDropDownsDoNot)
{
    QWidget *edit = open(esText, QStringLiteral("a"));
    qobject_cast<TAEdit *>(edit)->setText(QStringLiteral("b"));
    // A focus-out with PopupFocusReason, as when the editor's own context menu comes up, keeps the
    // editor open.
    QFocusEvent toPopup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(edit, &toPopup);
    EXPECT_EQ(grid.GetEditingField(), city()) << "its own context menu";
    // Tabbing to the grid is a real leaving and commits "b".
    grid.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(city()->Value, QStringLiteral("b"));

    open(esPickEdit, QStringLiteral("one"), 1);
    // Showing and hiding the combo's drop-down keeps the editor open. Only tabbing away closes it.
    combo()->showPopup();
    QApplication::processEvents();
    EXPECT_EQ(grid.GetEditingField(), city()) << "its drop-down";
    combo()->hidePopup();
    QApplication::processEvents();
    EXPECT_EQ(grid.GetEditingField(), city());
    grid.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(grid.GetEditingField(), nullptr);
    // The commits are "b" from the text editor and "one" from the pick edit.
    EXPECT_EQ(accepted.size(), 2u);
}

TEST_F(Editing, KeysTheEditorDoesNotUseNeitherMoveNorScrollTheGrid)
{
    // The height is the header plus two field rows plus 3 px. With row 2 open, TopRow is 1.
    grid.resize(300, grid.RowHeight(0) + 2 * grid.RowHeight(1) + 3); // two field rows shown
    auto *edit = qobject_cast<TAEdit *>(open(esText, QStringLiteral("old")));
    ASSERT_TRUE(edit);
    edit->setFocus();
    edit->setText(QStringLiteral("typed"));
    // None of the four keys moves the row, scrolls or closes the editor. The typed text then
    // commits on Enter as usual.
    for (int k : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_PageUp}) {
        key(edit, k);
        EXPECT_EQ(grid.Row(), 2) << k;
        EXPECT_EQ(grid.TopRow(), 1) << k;
        EXPECT_EQ(grid.GetEditingField(), city()) << k;
    }
    enter(edit);
    EXPECT_EQ(city()->Value, QStringLiteral("typed"));
    EXPECT_EQ(grid.Row(), 3);
}

TEST_F(Editing, EscapeClosesWithoutReadingBack)
{
    auto *edit = qobject_cast<TAEdit *>(open(esText, QStringLiteral("old")));
    edit->setText(QStringLiteral("new"));
    key(edit, Qt::Key_Escape);
    EXPECT_EQ(grid.GetEditingField(), nullptr);
    EXPECT_EQ(city()->Value, QStringLiteral("old"));
    EXPECT_TRUE(accepted.empty());
    EXPECT_TRUE(grid.hasFocus());
    // Unlike Enter, Escape leaves the current row where it was.
    EXPECT_EQ(grid.Row(), 2);
    // The QPointer turns null once the editor widget is deleted. The posted DeferredDelete events
    // are sent so that its deletion has run before the check.
    QPointer<QWidget> gone(edit);
    QApplication::processEvents(); // the deferred delete
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(gone);
    EXPECT_TRUE(grid.viewport()) << "only the editor goes";
}

TEST_F(Editing, TheOwnerDecidesAndWithoutOneTheValueIsTaken)
{
    // The owner refuses everything from here on, yet an unchanged value is still offered.
    take = false;
    enter(open(esText, QStringLiteral("same")));
    EXPECT_EQ(accepted, std::vector<QString>{QStringLiteral("same/0")}) << "unchanged still asks";
    auto *edit = qobject_cast<TAEdit *>(open(esText, QStringLiteral("kept")));
    edit->setText(QStringLiteral("refused"));
    enter(edit);
    EXPECT_EQ(city()->Value, QStringLiteral("kept"));

    // With no handler at all, the committed value is taken.
    grid.OnAcceptValue = nullptr;
    edit = qobject_cast<TAEdit *>(open(esText, QStringLiteral("kept")));
    edit->setText(QStringLiteral("taken"));
    enter(edit);
    EXPECT_EQ(city()->Value, QStringLiteral("taken"));
}

TEST_F(Editing, FieldRemovedWhileOpenIsNotCommitted)
{
    // A QPointer is used because the editor is deleted after its field goes.
    QPointer<QWidget> edit = open(esText, QStringLiteral("a"));
    grid.BeginUpdate();
    // field(1), the one being edited, is deleted while updates are held back. The editing field
    // must clear at once, before EndUpdate rebuilds the rows.
    grid.Fields.Delete(1);
    EXPECT_EQ(grid.GetEditingField(), nullptr) << "even while the rebuild waits";
    grid.EndUpdate();
    // Moving the focus afterwards must commit nothing into the removed field.
    grid.setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(accepted.empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(edit);
    // The header plus the two remaining fields gives 3 rows.
    EXPECT_EQ(grid.RowCount(), 3);
}

TEST_F(Editing, RebuildingClosesWithoutCommitting)
{
    auto *edit = qobject_cast<TAEdit *>(open(esText, QStringLiteral("a")));
    edit->setText(QStringLiteral("b"));
    // A rebuild closes the editor and drops the typed "b".
    grid.UpdateRows();
    EXPECT_EQ(grid.GetEditingField(), nullptr);
    EXPECT_EQ(city()->Value, QStringLiteral("a"));
    EXPECT_TRUE(accepted.empty());
}

TEST_F(Editing, ScrollingOrResizingUnderAnOpenEditorKeepsWhatWasTyped)
{
    const int twoRows = grid.RowHeight(0) + 2 * grid.RowHeight(1) + 3;
    grid.resize(300, twoRows);
    // Unlike a rebuild, both a scroll and a resize commit the typed text before closing.
    const std::pair<const char *, std::function<void()>> cases[] = {
        {"scroll bar", [&] { grid.verticalScrollBar()->setValue(1); }},
        {"resize", [&] { grid.resize(280, twoRows); }},
    };
    for (const auto &[name, change] : cases) {
        // TopRow is reset each pass because the scroll-bar change moves it.
        grid.SetTopRow(1);
        auto *edit = qobject_cast<TAEdit *>(open(esText, QStringLiteral("old")));
        ASSERT_TRUE(edit) << name;
        edit->setText(QStringLiteral("typed"));
        change();
        EXPECT_EQ(grid.GetEditingField(), nullptr) << name;
        EXPECT_EQ(city()->Value, QStringLiteral("typed")) << name;
    }
    // One commit per change.
    EXPECT_EQ(accepted.size(), std::size(cases));
}

TEST_F(Editing, PopupOnTheLastShownRowCommitsBeforeScrolling)
{
    // Only one field row fits, and row 1 shows field(0).
    grid.resize(300, grid.RowHeight(0) + grid.RowHeight(1) + 3); // one field row shown
    grid.SetRow(1);
    grid.OnGetEditStyle = [](TNUQCustomDBEditor *, TNUQEditorField *f, bool &) {
        f->EditStyle = esDateTime;
    };
    ASSERT_TRUE(grid.StartEdit());
    auto *popup = qobject_cast<TNUQDateTimeDlg *>(grid.GetEditorControl());
    ASSERT_TRUE(popup);
    popup->SetDate->setDate(QDate(2024, 2, 29));
    popup->SetTime->setTime(QTime(0, 0));
    popup->BtOk->click();
    // The value lands in field(0) before the grid moves on. Row 2 is below the single visible row,
    // so TopRow follows to 2.
    EXPECT_EQ(field(0)->Value, QStringLiteral("2024-02-29 00:00"));
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.TopRow(), 2);
}

TEST_F(Editing, AValueShownAnewWhileEditingNeverLosesTheTypedText)
{
    struct Case
    {
        const char *typed;
        const char *newer; // the value the field is shown with meanwhile
        // The reply the message box hook returns.
        int answer;
        const char *taken; // what the owner is offered; none: nothing
        // How many message boxes are expected.
        int boxes;
        const char *shown; // the field's value afterwards
    };
    // These cases are worked through here. Typed "b" over an unchanged "a" offers "b" with no box.
    // Typed "a" (the opening value) over a newer "c" keeps "c" silently, and so does typed "c"
    // equal to the newer value. Typed "b" over "c" asks: No keeps "c", Yes offers and takes "b".
    const Case cases[] = {
        {"b", "a", platform::IDYES, "b/0", 0, "b"}, // not changed meanwhile
        {"a", "c", platform::IDYES, nullptr, 0, "c"}, {"c", "c", platform::IDYES, nullptr, 0, "c"},
        {"b", "c", platform::IDNO, nullptr, 1, "c"},  {"b", "c", platform::IDYES, "b/0", 1, "b"},
    };
    for (const Case &c : cases) {
        accepted.clear();
        int boxes = 0;
        // The hook stands in for the message box. It counts boxes, checks their caption and
        // returns the case's answer.
        platform::ScopedMessageBoxHook hook([&](const QString &, const QString &caption, unsigned) {
            ++boxes;
            EXPECT_EQ(caption, QStringLiteral("Editor"));
            return c.answer;
        });
        auto *edit = qobject_cast<TAEdit *>(open(esText, QStringLiteral("a")));
        ASSERT_TRUE(edit);
        edit->setText(QLatin1String(c.typed));
        // The value changes behind the open editor.
        city()->SetValue(QLatin1String(c.newer));
        EXPECT_EQ(edit->text(), QLatin1String(c.typed)) << "the open editor keeps the typed text";
        enter(edit);
        EXPECT_EQ(boxes, c.boxes) << c.typed << " over " << c.newer;
        const std::vector<QString> taken =
            c.taken ? std::vector<QString>{QLatin1String(c.taken)} : std::vector<QString>{};
        EXPECT_EQ(accepted, taken) << c.typed << " over " << c.newer;
        EXPECT_EQ(city()->Value, QLatin1String(c.shown));
    }
}

TEST_F(Editing, APickerLeftWithAPartBlankedCommitsNothing)
{
    // A picker opens on today (or 00:00) for an empty field. With a part of
    // it rubbed out it shows no whole date or time, and the last whole one
    // it had must not be written.
    struct Case
    {
        TNUQEditStyle style;
        QString value;
        bool byEnter;
    };
    const Case cases[] = {
        {esDate, QString(), false},
        {esDate, QString(), true},
        {esDate, QStringLiteral("2005-03-07"), false},
        {esTime, QString(), false},
        {esTime, QStringLiteral("07:05"), true},
    };
    for (const Case &c : cases) {
        const std::string what = c.value.toStdString() + (c.byEnter ? " Enter" : " leaving");
        // Both QDateEdit and QTimeEdit are QDateTimeEdit, so one cast serves either style.
        auto *picker = qobject_cast<QDateTimeEdit *>(open(c.style, c.value));
        ASSERT_TRUE(picker) << what;
        auto *edit = picker->findChild<QLineEdit *>();
        ASSERT_TRUE(edit);
        // The cursor goes to the end, and two backspaces blank the last section, leaving no whole
        // date or time.
        edit->end(false);
        for (int i = 0; i < 2; ++i)
            key(picker, Qt::Key_Backspace);
        ASSERT_FALSE(picker->hasAcceptableInput()) << what << ": " << edit->text().toStdString();
        // Either way the editor closes and the value stays. Enter moves to row 3, while leaving
        // keeps row 2.
        if (c.byEnter)
            enter(picker);
        else
            grid.setFocus(Qt::TabFocusReason);
        EXPECT_EQ(grid.GetEditingField(), nullptr) << what;
        EXPECT_EQ(city()->Value.toStdString(), c.value.toStdString()) << what;
        EXPECT_EQ(grid.Row(), c.byEnter ? 3 : 2) << what;
    }
    // None of the five cases offered anything.
    EXPECT_TRUE(accepted.empty());

    // Typed in full again, the date is taken.
    auto *picker = qobject_cast<QDateEdit *>(open(esDate, QStringLiteral("2005-03-07")));
    ASSERT_TRUE(picker);
    picker->findChild<QLineEdit *>()->end(false);
    // From "2005-03-07" two backspaces remove "07", and "1" then "9" make day 19. The digit
    // presses carry their text, and the backspaces carry none.
    for (int k : {Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_1, Qt::Key_9}) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier,
                        k == Qt::Key_Backspace ? QString() : QString(QChar(k)));
        QApplication::sendEvent(picker, &press);
    }
    // Leaving commits "2005-03-19", the only offer.
    grid.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(city()->Value.toStdString(), "2005-03-19");
    EXPECT_EQ(accepted.size(), 1u);
}

TEST_F(Editing, AnotherWindowComingUpNeitherCommitsNorClosesTheEditor)
{
    // A message box, another program or any other window taking the focus is
    // no leaving of the editor: an untouched picker over an empty field must
    // not write today, nor 00:00, nor a list's entry into the record.
    QWidget other;
    other.setObjectName(QStringLiteral("AnotherWindow"));
    other.resize(100, 50);
    other.show();
    // Each untouched editor must survive another window becoming active. It stays open, offers
    // nothing and leaves the value as it was.
    for (const UntouchedEditor &c : UntouchedEditors()) {
        const std::string what = std::to_string(c.style) + " " + c.value.toStdString();
        QPointer<QWidget> editor = open(c.style, c.value);
        ASSERT_TRUE(editor) << what;
        QApplication::setActiveWindow(&other);
        QApplication::processEvents();
        EXPECT_TRUE(accepted.empty()) << what;
        EXPECT_EQ(grid.GetEditingField(), city()) << what;
        EXPECT_EQ(city()->Value, c.value) << what;

        // Back in the window, the editor has the focus again; leaving it for
        // another control commits as ever.
        QApplication::setActiveWindow(&grid);
        QApplication::processEvents();
        ASSERT_TRUE(editor) << what;
        // Pickers and combos keep the focus in an inner widget, so the editor itself or any widget
        // inside it counts.
        EXPECT_TRUE(editor == QApplication::focusWidget() ||
                    editor->isAncestorOf(QApplication::focusWidget()))
            << what;
        // Tabbing to the grid commits, one offer per editor, and `accepted` is cleared for the
        // next one.
        grid.setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(grid.GetEditingField(), nullptr) << what;
        EXPECT_EQ(accepted.size(), 1u) << what;
        accepted.clear();
    }
}

TEST_F(Editing, AWindowSwitchedOffForADialogKeepsOnlyWhatWasTyped)
{
    // While a dialog of the program works, the window under it is switched
    // off and the open editor loses the focus with it. That is no leaving of
    // the editor either: an untouched one writes nothing, but what the
    // dispatcher typed is still taken, not lost with the editor.
    for (const UntouchedEditor &c : UntouchedEditors()) {
        const std::string what = std::to_string(c.style) + " " + c.value.toStdString();
        QPointer<QWidget> editor = open(c.style, c.value);
        ASSERT_TRUE(editor) << what;
        // The editor must hold the focus first, so that disabling the grid really takes it away.
        ASSERT_TRUE(editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget()))
            << what;
        // Disabling the grid takes the focus, yet an untouched editor offers nothing.
        grid.setEnabled(false);
        QApplication::processEvents();
        EXPECT_TRUE(accepted.empty()) << what;
        EXPECT_EQ(city()->Value, c.value) << what;
        grid.setEnabled(true);
        // The editor is closed before the next opening so each case starts fresh.
        grid.CloseEditor();
        QApplication::processEvents();
    }

    // Typing "on" after "Bost" makes the editor touched. Disabling then commits "Boston" and
    // closes the editor.
    auto *edit = qobject_cast<QLineEdit *>(open(esText, QStringLiteral("Bost")));
    ASSERT_TRUE(edit);
    edit->end(false);
    edit->insert(QStringLiteral("on"));
    grid.setEnabled(false);
    QApplication::processEvents();
    grid.setEnabled(true);
    EXPECT_EQ(city()->Value, QStringLiteral("Boston"));
    EXPECT_EQ(accepted.size(), 1u);
    EXPECT_EQ(grid.GetEditingField(), nullptr);
}

TEST_F(Editing, ScrollingOrResizingUnderAnUntouchedEditorWritesNothing)
{
    // Rows moving under an editor the dispatcher has not changed only close
    // it: a picker showing today over an empty field writes nothing.
    const int twoRows = grid.RowHeight(0) + 2 * grid.RowHeight(1) + 3;
    grid.resize(300, twoRows);
    // The resize alternates between 280 and 290, so every call changes the width. From 300 the
    // first call gives 280, the next 290, then 280 again.
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"scroll bar", [&] { grid.verticalScrollBar()->setValue(1); }},
        {"resize", [&] { grid.resize(grid.width() == 280 ? 290 : 280, twoRows); }},
    };
    // For every style over an empty value and each change, the editor closes, the value stays
    // empty and nothing is offered.
    for (const TNUQEditStyle style : {esDate, esTime, esText, esPickList}) {
        for (const auto &[name, change] : changes) {
            const std::string what = std::to_string(style) + " " + name;
            grid.SetTopRow(1);
            ASSERT_TRUE(open(style, QString())) << what;
            change();
            EXPECT_EQ(grid.GetEditingField(), nullptr) << what;
            EXPECT_EQ(city()->Value, QString()) << what;
        }
    }
    EXPECT_TRUE(accepted.empty());
}
