// A find item's section of the find settings file.

#include "tessaly/model/find_item.h"

#include "platform/ini_file.h"

#include <exception>

namespace {

// Key names of the section; All_Words holds the ExactPhrase option.
const QString CaseSensKey = QStringLiteral("Case_Sens");
const QString AllWordsKey = QStringLiteral("All_Words");
const QString ExpressionKey = QStringLiteral("Expression");
const QString PageSizeKey = QStringLiteral("Page_Size");
const QString LastFieldKey = QStringLiteral("Last_Field");

// Key of history entry n, counted from 0: History_0, History_1 and so on.
QString HistoryKey(int n)
{
    return QStringLiteral("History_%1").arg(n);
}

} // namespace

// The section is the prefix, an underscore, the table name in upper case and _FITEM. Prefix Find
// and table orders give Find_ORDERS_FITEM, so names that differ only in case share one section.
QString TKT_FindItem::SettingsSection(const QString &prefix) const
{
    return prefix + u'_' + QString::fromStdString(TableName).toUpper() + QStringLiteral("_FITEM");
}

// Without a table name there is no section, so nothing is written and the result is false.
bool TKT_FindItem::SaveSettings(const QString &fileName, const QString &prefix) const
{
    if (TableName.empty())
        return false;
    try {
        platform::IniFile ini(fileName);
        const QString section = SettingsSection(prefix);
        ini.WriteBool(section, CaseSensKey, (Options & CaseSensitive) != 0);
        ini.WriteBool(section, AllWordsKey, (Options & ExactPhrase) != 0);
        ini.WriteString(section, ExpressionKey, TKT_FindText(Expression));
        ini.WriteInteger(section, PageSizeKey, PageSize);
        // A field is stored only when the search covers exactly one; any other count writes an
        // empty string, which LoadSettings reads as no field.
        ini.WriteString(section, LastFieldKey, Fields.size() == 1 ? Fields.first() : QString());
        int n = 0;
        for (; n < History.size() && n < MaxHistory; ++n)
            ini.WriteString(section, HistoryKey(n), TKT_FindText(History[n]));
        // Entries of a longer history written before would read back after
        // this one's end.
        for (; n < MaxHistory; ++n)
            ini.DeleteKey(section, HistoryKey(n));
        ini.UpdateFile();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Members set before a thrown exception keep their new values, so a false result can leave the
// item partly loaded.
bool TKT_FindItem::LoadSettings(const QString &fileName, const QString &prefix)
{
    if (TableName.empty())
        return false;
    try {
        const platform::IniFile ini(fileName);
        const QString section = SettingsSection(prefix);
        // Options is rebuilt from the two stored flags alone; a missing key reads as false.
        Options = 0;
        if (ini.ReadBool(section, CaseSensKey, false))
            Options |= CaseSensitive;
        if (ini.ReadBool(section, AllWordsKey, false))
            Options |= ExactPhrase;
        Expression = ini.ReadString(section, ExpressionKey, Expression);
        SetPageSize(ini.ReadInteger(section, PageSizeKey, PageSize));
        Fields.clear();
        const QString lastField = ini.ReadString(section, LastFieldKey, QString());
        if (!lastField.isEmpty())
            Fields << lastField;
        History.clear();
        // Reading stops at the first empty or missing entry, so the history has no gaps and holds
        // at most MaxHistory entries.
        for (int n = 0; n < MaxHistory; ++n) {
            const QString entry = ini.ReadString(section, HistoryKey(n), QString());
            if (entry.isEmpty())
                break;
            History << entry;
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
