#include "tessaly/widgets/form_placement.h"

#include "platform/ini_file.h"

#include <QAbstractItemModel>
#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSignalBlocker>
#include <QString>
#include <QTableView>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <functional>
#include <vector>

namespace {

constexpr Qt::WindowStates notNormal =
    Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

int stateCode(Qt::WindowStates state)
{
    if (state & Qt::WindowMinimized)
        return 1;
    if (state & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return 2;
    return 0;
}

// Codes other than 1 and 2 read as the normal state.
Qt::WindowStates stateFromCode(int code)
{
    switch (code) {
    case 1:
        return Qt::WindowMinimized;
    case 2:
        return Qt::WindowMaximized;
    default:
        return Qt::WindowNoState;
    }
}

// A column's width, also while it is hidden: Qt reports 0 for a hidden
// section but keeps its width for when it is shown again. Showing it for the
// moment of the look-up, with the header silent, gives that width.
int columnWidth(QHeaderView &header, int logical)
{
    if (!header.isSectionHidden(logical))
        return header.sectionSize(logical);
    const QSignalBlocker silent(&header);
    header.showSection(logical);
    const int width = header.sectionSize(logical);
    header.hideSection(logical);
    return width;
}

// A frame the window manager put around a window: no side negative and not
// all of them empty.
bool isFrame(const QMargins &margins)
{
    return !margins.isNull() && margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0 &&
           margins.bottom() >= 0;
}

// The window manager's frame around a window, as the window system reports it
// now. QWidget keeps its own copy, which it takes at each move or resize of
// the window and not when only the frame changes. Taken before the window
// manager framed the window, that copy is empty; taken while the window
// manager was still building the frame it is wrong: with the window already
// inside a frame window not yet sized, its right and bottom sides are negative
// by nearly the window's size (and Qt's frameGeometry() 1x1), and with the
// window not yet moved into place it has no left and top sides. Such a copy
// stays for as long as the window is framed where it asked to be. The copy
// serves once the window is hidden, when the window system reports no frame
// any more.
QMargins frameMargins(const QWidget &form)
{
    const QWindow *handle = form.windowHandle();
    const QMargins reported = handle ? handle->frameMargins() : QMargins();
    if (isFrame(reported))
        return reported;
    const QRect outer = form.frameGeometry();
    const QRect inner = form.geometry();
    const QMargins kept(inner.left() - outer.left(), inner.top() - outer.top(),
                        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    return isFrame(kept) ? kept : QMargins();
}

QRect outerRect(const QWidget &form)
{
    return form.geometry().marginsAdded(frameMargins(form));
}

bool isDataGrid(const QWidget &widget)
{
    return qobject_cast<const QTableView *>(&widget) && !widget.objectName().isEmpty() &&
           !widget.objectName().startsWith(QLatin1String("qt_"));
}

// Visits the data grids below `parent` in child order; a separate window (a
// dialog owned by `parent`) is not part of it, a floating dock is.
bool forEachGrid(QWidget &parent, const std::function<bool(QTableView *)> &action)
{
    bool ok = true;
    for (QObject *child : parent.children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || (widget->isWindow() && !qobject_cast<QDockWidget *>(widget)))
            continue;
        if (isDataGrid(*widget))
            ok = action(static_cast<QTableView *>(widget)) && ok;
        else if (!qobject_cast<QAbstractItemView *>(widget))
            ok = forEachGrid(*widget, action) && ok;
    }
    return ok;
}

// The stored rectangle is the window's outer one, frame included, but a
// window that has not been shown yet, or is only now being shown, has no
// frame: the window manager adds it on the first showing, and a window sized
// to the whole stored rectangle would grow by its frame at every opening.
// Until the frame is known this watcher keeps the outer size asked for, and
// once it is (the first move, resize, showing or paint after the window
// manager framed the window) it takes the frame off the inner size and puts
// the outer corner where it was stored. A width or height that the user or
// the program gave the window meanwhile is kept, and the frame comes off the
// other. Without a stored rectangle the size is the window's own and only the
// outer corner is put where it was asked for. The frame is the one the window
// system reports (see frameMargins). It goes after it acted.
// A window that has been maximised or minimised waits until it is back in the
// normal state at the normal size: the window manager may report the normal
// state while the window still has its maximised size (when it is restored,
// and also while it is being maximised), which is no change of the user's.
const QString PendingFrameSizeName = QStringLiteral("PendingFrameSize");

class PendingFrameSize : public QObject
{
public:
    PendingFrameSize(QWidget *form, QRect outer, bool takeOuterSize)
        : QObject(form), Form(form), Outer(outer), Inner(form->size()), TakeOuterSize(takeOuterSize)
    {
        setObjectName(PendingFrameSizeName);
        form->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != Form)
            return false;
        switch (event->type()) {
        case QEvent::WindowStateChange:
            if (Form->windowState() & notNormal)
                Restoring = true;
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            Apply();
            break;
        case QEvent::Paint:
            // A window framed where it asked to be gets no move: its first
            // paint comes after the framing. Not resized inside the paint.
            QMetaObject::invokeMethod(this, &PendingFrameSize::Apply, Qt::QueuedConnection);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Apply()
    {
        // A maximised window keeps the size for when it is restored.
        if (Acted || (Form->windowState() & notNormal))
            return;
        if (Form->size() != Inner && !SizeTaken) {
            if (Restoring)
                return; // the restored size is still on its way
            // Changed by the user or the program: a width or height they
            // gave is theirs, while the rest still waits for the frame.
            SizeTaken = true;
        }
        // Until the window manager has mapped the window the frame may still
        // be in the making, and a reading of it taken from the window tree
        // then finds the window in a frame not yet sized or not yet placed
        // inside it; by the mapping the window manager has said what its
        // frame is.
        const QWindow *handle = Form->windowHandle();
        if (!handle || !handle->isExposed())
            return;
        const QMargins margins = frameMargins(*Form);
        const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
        if (frame.width() <= 0 && frame.height() <= 0)
            return; // not framed yet
        Acted = true;
        Form->removeEventFilter(this);
        // Placed before it was framed, the window may have been put with its
        // inner corner where the frame's belongs. Set as the inner rectangle,
        // which does not depend on the frame Qt remembers for the window.
        const QSize now = Form->size();
        const QSize inner(
            TakeOuterSize && now.width() == Inner.width() ? Outer.width() - frame.width()
                                                          : now.width(),
            TakeOuterSize && now.height() == Inner.height() ? Outer.height() - frame.height()
                                                            : now.height());
        const QRect wanted(Outer.topLeft() + QPoint(margins.left(), margins.top()), inner);
        if (Form->geometry() != wanted)
            Form->setGeometry(wanted);
        deleteLater();
    }

    QWidget *Form;
    QRect Outer;
    QSize Inner;
    bool TakeOuterSize; // false: the size is the window's own, only the corner is placed
    bool Acted = false;
    bool SizeTaken = false; // resized by someone else since the placement
    bool Restoring = false; // maximised or minimised since the placement
};

} // namespace

QString GridColumnFieldName(const QTableView &grid, int logicalColumn)
{
    const QAbstractItemModel *model = grid.model();
    if (!model)
        return {};
    const QString field = model->headerData(logicalColumn, Qt::Horizontal, Qt::UserRole).toString();
    if (!field.isEmpty())
        return field;
    return model->headerData(logicalColumn, Qt::Horizontal, Qt::DisplayRole).toString();
}

bool NUQ_SaveFormPlacement(QWidget *form, const QString &fileName, const QString &section)
{
    if (!form)
        return false;
    try {
        platform::IniFile ini(fileName);
        const int state = stateCode(form->windowState());
        ini.WriteInteger(section, "Form_State", state);
        if (state == 0) {
            const QRect frame = outerRect(*form);
            ini.WriteInteger(section, "Form_Left", frame.x());
            ini.WriteInteger(section, "Form_Top", frame.y());
            ini.WriteInteger(section, "Form_Right", frame.x() + frame.width());
            ini.WriteInteger(section, "Form_Bottom", frame.y() + frame.height());
        }
        ini.UpdateFile();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool NUQ_LoadFormPlacement(QWidget *form, const QString &fileName, const QString &section)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!form || !screen)
        return false;
    try {
        const platform::IniFile ini(fileName);
        const QRect frame = outerRect(*form);
        const int state = ini.ReadInteger(section, "Form_State", stateCode(form->windowState()));
        // 64-bit: the sums below must not overflow whatever the file says.
        const qint64 left = ini.ReadInteger(section, "Form_Left", frame.x());
        const qint64 top = ini.ReadInteger(section, "Form_Top", frame.y());
        qint64 right = ini.ReadInteger(section, "Form_Right", frame.x() + frame.width());
        qint64 bottom = ini.ReadInteger(section, "Form_Bottom", frame.y() + frame.height());

        if (form->windowState() & notNormal)
            form->setWindowState(form->windowState() & ~notNormal);

        // No larger than the screen.
        const QRect area = screen->geometry();
        right = std::min(right, left + area.width());
        bottom = std::min(bottom, top + area.height());
        // A rectangle turned inside out by a damaged file keeps the present
        // size rather than collapsing the window.
        const int width = right > left ? static_cast<int>(right - left) : frame.width();
        const int height = bottom > top ? static_cast<int>(bottom - top) : frame.height();
        // resize() sets the inner size; the stored rectangle includes the frame.
        delete form->findChild<QObject *>(PendingFrameSizeName, Qt::FindDirectChildrenOnly);
        const QSize margins = frame.size() - form->size();
        form->resize(width - margins.width(), height - margins.height());

        // Onto the screen.
        const qint64 x = std::max<qint64>(
            area.left(), std::min<qint64>(left, qint64(area.left()) + area.width() - width));
        const qint64 y = std::max<qint64>(
            area.top(), std::min<qint64>(top, qint64(area.top()) + area.height() - height));
        form->move(static_cast<int>(x), static_cast<int>(y));
        // Also while it is being shown: the dialogs read their placement
        // then, before the window manager has put its frame around them.
        // Without a stored rectangle the size was the window's own, but its
        // outer corner still belongs on the screen: a window opened maximised
        // would otherwise be restored with its title bar above the screen.
        const bool stored =
            ini.ValueExists(section, "Form_Left") && ini.ValueExists(section, "Form_Top") &&
            ini.ValueExists(section, "Form_Right") && ini.ValueExists(section, "Form_Bottom");
        if (margins.width() <= 0 && margins.height() <= 0)
            new PendingFrameSize(
                form, QRect(static_cast<int>(x), static_cast<int>(y), width, height), stored);

        form->setWindowState((form->windowState() & ~notNormal) | stateFromCode(state));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool NUQ_SaveGridLayout(QTableView *grid, const QString &fileName, const QString &prefix)
{
    if (!grid)
        return false;
    try {
        platform::IniFile ini(fileName);
        const QString section = prefix + grid->objectName();
        QHeaderView &header = *grid->horizontalHeader();
        for (int visual = 0; visual < header.count(); ++visual) {
            const int logical = header.logicalIndex(visual);
            const QString field = GridColumnFieldName(*grid, logical);
            ini.WriteBool(section, field + "_Visible", !header.isSectionHidden(logical));
            ini.WriteInteger(section, field + "_Width", columnWidth(header, logical));
            ini.WriteInteger(section, field + "_Pos", visual);
        }
        ini.UpdateFile();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool NUQ_LoadGridLayout(QTableView *grid, const QString &fileName, const QString &prefix)
{
    if (!grid)
        return false;
    try {
        const platform::IniFile ini(fileName);
        const QString section = prefix + grid->objectName();
        QHeaderView &header = *grid->horizontalHeader();
        const int count = header.count();

        struct StoredPosition
        {
            QString field;
            int position = 0;
        };
        std::vector<StoredPosition> positions;
        for (int visual = 0; visual < count; ++visual) {
            const int logical = header.logicalIndex(visual);
            const QString field = GridColumnFieldName(*grid, logical);
            const bool visible =
                ini.ReadBool(section, field + "_Visible", !header.isSectionHidden(logical));
            const int current = columnWidth(header, logical);
            const int width = ini.ReadInteger(section, field + "_Width", current);
            grid->setColumnHidden(logical, !visible);
            if (width != current)
                header.resizeSection(logical, width); // kept for later while hidden
            positions.push_back({field, ini.ReadInteger(section, field + "_Pos", visual)});
        }

        for (const StoredPosition &stored : positions) {
            const int target = std::clamp(stored.position, 0, count - 1);
            for (int logical = 0; logical < count; ++logical)
                if (GridColumnFieldName(*grid, logical) == stored.field)
                    header.moveSection(header.visualIndex(logical), target);
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool NUQ_SaveGridsLayout(QWidget *parent, const QString &fileName, const QString &prefix)
{
    if (!parent)
        return false;
    return forEachGrid(
        *parent, [&](QTableView *grid) { return NUQ_SaveGridLayout(grid, fileName, prefix); });
}

bool NUQ_LoadGridsLayout(QWidget *parent, const QString &fileName, const QString &prefix)
{
    if (!parent)
        return false;
    return forEachGrid(
        *parent, [&](QTableView *grid) { return NUQ_LoadGridLayout(grid, fileName, prefix); });
}
