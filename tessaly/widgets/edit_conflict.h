#pragma once
// The question asked when a value being edited was changed meanwhile (another
// client saved the record while the dispatcher typed). Main thread only.

class QWidget;

// Asks whether the typed text is to be saved over the newer stored value;
// true for Yes. A box that cannot be answered (the session closed while it
// was open) counts as No.
bool AskKeepTypedText(QWidget *owner);
