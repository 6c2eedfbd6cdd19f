/*
 * Answers whether the current user may use a table, and optionally some of its fields, in a given
 * mode. It asks the rights object once for the table and once per field, and shows the denial or
 * application-error box. The comma-text variant keeps its last split list in function statics, so
 * both checks serve the main thread only.
 */
#include "tessaly/widgets/access_check.h"

#include "platform/widgets/message_box.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/link/access_rights.h"
#include "tessaly/widgets/guarded_message_box.h"

#include <QRegularExpression>

#include <string>

namespace {

bool Granted(const std::string &table, const char *field, int mode)
{
    if (!AccessRights)
        return false;
    // Every bit of mode must be set: with mode 3 and rights 1, 1 & 3 is 1, not 3, so access is
    // refused; mode 0 passes whenever a rights object exists.
    return (AccessRights->GetAccess(0, table.c_str(), field) & mode) == mode;
}

} // namespace

bool NUQ_CheckAccess(const std::string &tableName, const QStringList *fields, int mode, bool show)
{
    bool granted = Granted(tableName, nullptr, mode);
    // A given but empty list leaves only the table-level answer.
    if (granted && fields) {
        for (const QString &field : *fields) {
            if (!Granted(tableName, field.toUtf8().constData(), mode)) {
                granted = false;
                break;
            }
        }
    }
    if (!granted && show) {
        NUQ_MessageBox(nullptr,
                       QStringLiteral("Performing operation is impossible because you not have\n"
                                      "permissions for access to necessary data.\n\n"
                                      "Please call to system administrator"),
                       QStringLiteral("ACCESS DENIED"), platform::MB_ICONINFORMATION);
    }
    return granted;
}

bool NUQ_CheckFieldsAccess(const std::string &tableName, const std::string &fields, int mode,
                           bool show)
{
    // Comma-text rules: names are separated by commas or blanks.
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    // Callers ask about the same few lists over and over (once per request
    // of a long run): the last list is split once. Main thread only.
    static std::string lastFields;
    static QStringList lastNames;
    // A text of only separators splits to an empty list, so it is split again on every call and
    // the table alone is checked.
    if (fields != lastFields || lastNames.isEmpty()) {
        lastNames = QString::fromStdString(fields).split(separators, Qt::SkipEmptyParts);
        lastFields = fields;
    }
    const QStringList names = lastNames;
    return NUQ_CheckAccess(tableName, &names, mode, show);
}

void NUQ_ShowApplicationError()
{
    NUQ_MessageBox(nullptr,
                   QStringLiteral("Application has unknown error.\nPlease restart application.\n"
                                  "If this error will repeat please call to the developer."),
                   QStringLiteral("APPLICATION ERROR"), platform::MB_ICONERROR);
}
