#pragma once
// Numbers are stored in the cache and sent to the server with "." as the
// decimal separator; the dispatcher sees and types them with the separator of
// the user's locale (the default QLocale). These two turn one form into the
// other and leave any other text as it is. Main thread only.

#include <QString>

// A stored number as shown: "." becomes the locale's decimal separator.
QString ShownNumber(const QString &stored);
// A shown or typed number as stored: the locale's decimal separator becomes
// ".". A "." already typed stays.
QString StoredNumber(const QString &shown);
