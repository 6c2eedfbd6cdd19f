/*
 * Defines the form edit's constructor and destructor; neither adds anything to the plain line
 * edit.
 */
#include "tessaly/widgets/line_edit.h"

TAEdit::TAEdit(QWidget *owner) : QLineEdit(owner) {}

TAEdit::~TAEdit() = default;
