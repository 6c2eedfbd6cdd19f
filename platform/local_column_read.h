#pragma once
// A result column read as a dataset reads a field's value: the conversions
// of LocalDataSet::IntegerOf, FloatOf and StringOf. Readers of thousands of
// rows take integers, reals, texts and nulls straight from the row; any
// other storage class goes through the column's value. A column below 0 (a
// field the statement does not select) reads as null.

#include <QtGlobal>

#include <string>

namespace platform {

class LocalStatement;

qint64 LocalColumnInteger(const LocalStatement &row, int column);
double LocalColumnFloat(const LocalStatement &row, int column);
std::string LocalColumnText(const LocalStatement &row, int column);
// LocalColumnText into a text the caller keeps, whose room is reused.
void LocalColumnTextInto(const LocalStatement &row, int column, std::string &text);

} // namespace platform
