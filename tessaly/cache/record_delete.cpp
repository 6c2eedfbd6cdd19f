/*
 * Turns a book's records into deletes of cached records. The nonzero ids are taken from value slot
 * 0 of each item. They then go either into server delete commands of bounded size or into one
 * local delete pass inside a single transaction. NUQ_BookRecordIds gives the id list that the
 * other two functions take.
 */
#include "tessaly/cache/record_delete.h"

#include "platform/local_database.h"
#include "platform/local_session.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/common/global_error.h"
#include "tessaly/common/sql_text.h"

#include <algorithm>
#include <exception>

std::vector<std::int32_t> NUQ_BookRecordIds(const TABook &book)
{
    std::vector<std::int32_t> ids;
    ids.reserve(static_cast<std::size_t>(book.Count()));
    for (int i = 0; i < book.Count(); ++i) {
        // An item with no slot 0 reads as 0 and is left out.
        const auto id = static_cast<std::int32_t>(book.Item(i)->GetValue(0));
        if (id != 0)
            ids.push_back(id);
    }
    return ids;
}

std::vector<std::string> NUQ_DeleteCommandTexts(const std::string &table,
                                                const std::vector<std::int32_t> &ids,
                                                int perCommand)
{
    std::vector<std::string> texts;
    // The table name is pasted into the command text, so only a plain name is used.
    if (!NUQ_IsPlainName(table) || perCommand < 1)
        return texts;
    std::string text;
    int conditions = 0;
    for (const std::int32_t id : ids) {
        if (id == 0)
            continue;
        // A finished command is pushed only when a further id arrives, so no empty command is
        // made. With perCommand 2 and ids 5, 0, 7, 9, this gives one command for 5 and 7 and one
        // for 9.
        if (conditions == perCommand) {
            texts.push_back(std::move(text));
            text.clear();
            conditions = 0;
        }
        text += conditions == 0 ? "delete from " + table + " where " : std::string(" or ");
        text += "JUBNETRECORDID='" + std::to_string(id) + "'";
        ++conditions;
    }
    if (conditions > 0)
        texts.push_back(std::move(text));
    return texts;
}

bool NUQ_DeleteLocalRecords(const std::string &table, const std::vector<std::int32_t> &ids)
{
    if (!NUQ_IsPlainName(table))
        return false;
    try {
        const std::shared_ptr<platform::LocalDatabase> db = NUQ_CacheDatabase();
        const QByteArray name = QByteArray::fromStdString(table);
        // An unknown table returns false before any transaction is opened.
        if (!db->TableExists(name))
            return false;
        platform::LocalTransaction transaction(*db);
        platform::LocalStatement &statement =
            db->CachedStatement("DELETE FROM " + name + " WHERE JUBNETRECORDID = ?1");
        for (const std::int32_t id : ids) {
            // Unlike the command texts, id 0 is not skipped here.
            statement.Bind({QVariant(static_cast<qint64>(id))});
            statement.Step();
        }
        statement.Reset();
        transaction.Commit();
        return true;
    } catch (const std::exception &) {
        AReportCaught("NUQ_DeleteLocalRecords");
        return false;
    }
}
