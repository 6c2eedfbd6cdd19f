/*
 * Builds the grid in SetUp between BeginUpdate and EndUpdate, then makes it active, shows it,
 * focuses it and processes events so it is ready for input before any test starts. The helpers
 * send key and mouse events synchronously, the mouse ones to the grid's viewport, and find targets
 * through the centres of CellRect.
 */
#pragma once
// A shown, focused property grid 300 pixels wide with three editable fields
// (name, city, state), for the property grid's suites.
#include "tessaly/widgets/property_grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

class PropertyGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With no frame and no vertical scroll bar, the cell positions depend only on the
        // 300-pixel width.
        grid.setFrameShape(QFrame::NoFrame);
        grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid.resize(300, 200);
        grid.BeginUpdate();
        for (const char *name : {"Name", "City", "State"}) {
            // Add returns the new field's index, which is used to make that field editable.
            const int i = grid.Fields.Add(QString::fromLatin1(name), QString::fromLatin1(name));
            grid.Fields[i]->SetEditable(true);
        }
        grid.EndUpdate();
        grid.SetActive(true);
        grid.show();
        QApplication::setActiveWindow(&grid);
        grid.setFocus();
        QApplication::processEvents();
    }
    // Processing events lets the deferred deletions run while the grid still exists.
    void TearDown() override { QApplication::processEvents(); } // deferred deletes

    TNUQEditorField *field(int i) { return grid.Fields[i]; }
    void key(QWidget *target, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(target, &press);
    }
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
               Qt::MouseButtons buttons = Qt::LeftButton)
    {
        // The global position is mapped from the viewport's own coordinates, as a real event would
        // carry it.
        QMouseEvent event(type, pos, grid.viewport()->mapToGlobal(pos), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &event);
    }
    void click(QPoint pos)
    {
        mouse(QEvent::MouseButtonPress, pos);
        // The release reports no buttons still held, as after a real click.
        mouse(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
    }
    // The middle of a row's caption or value cell.
    QPoint caption(int row) { return cell(0, row); }
    QPoint value(int row) { return cell(1, row); }
    QPoint cell(int col, int row) { return grid.CellRect(col, row).center(); }

    TNUQDBEditor grid;
};
