#pragma once
// The items editor's grid: one row per item of the package being edited
// (one empty row for an empty package), the nine item columns. Values are the
// package's bytes, decoded as UTF-8 only here; an item not yet chosen shows
// its "Empty" item number in blue. The model reads the package it is given and
// never changes it. Main thread only.

#include <QAbstractTableModel>

class TNUQ_Items;

class TKT_ItemsGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TKT_ItemsGridModel(QObject *parent = nullptr);

    // The package shown; not owned, may be null. Resets the model.
    void SetPackage(const TNUQ_Items *package);
    // Re-reads every row (after items were added or removed).
    void Reload();
    // Re-reads one row (after its item changed).
    void RowChanged(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const TNUQ_Items *Package = nullptr;
};
