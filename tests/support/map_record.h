#pragma once
// A record of named fields for the grid and print cell rules; field names
// ignore case, as the cache's do, and a missing field is null.

#include "tessaly/model/grid_cell_rules.h"

#include <QByteArray>
#include <QVariant>

#include <initializer_list>
#include <map>
#include <utility>

class MapRecord : public TGridRecord
{
public:
    MapRecord(std::initializer_list<std::pair<const QByteArray, QVariant>> values)
    {
        for (const auto &[field, value] : values)
            Values[field.toLower()] = value;
    }
    QVariant Value(const QByteArray &field) const override
    {
        auto found = Values.find(field.toLower());
        return found == Values.end() ? QVariant() : found->second;
    }
    std::map<QByteArray, QVariant> Values;
};
