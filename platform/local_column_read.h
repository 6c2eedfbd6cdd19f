#pragma once
// A result column read as a dataset reads a field's value: the conversions
// of LocalDataSet::IntegerOf, FloatOf and StringOf. Readers of thousands of
// rows take integers, reals, texts and nulls straight from the row; any
// other storage class goes through the column's value. A column below 0 (a
// field the statement does not select) reads as null.

#include <QtGlobal>

#include <string>
#include <string_view>

namespace platform {

class LocalStatement;

qint64 LocalColumnInteger(const LocalStatement &row, int column);
double LocalColumnFloat(const LocalStatement &row, int column);
std::string LocalColumnText(const LocalStatement &row, int column);
// LocalColumnText into a text the caller keeps, whose room is reused.
void LocalColumnTextInto(const LocalStatement &row, int column, std::string &text);
// LocalColumnText without a copy where it can: a TEXT column's bytes as the
// row holds them, valid until the statement steps on; any other column is
// converted into `scratch`, which the view then shows.
std::string_view LocalColumnTextView(const LocalStatement &row, int column, std::string &scratch);

} // namespace platform
