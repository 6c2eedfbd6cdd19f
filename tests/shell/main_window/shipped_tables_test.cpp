// A damaged city or state table shipped beside the program is named to the
// user when the program starts, instead of every look-up finding nothing.

#include "main_window_fixture.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/widgets/message_list_window.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <functional>

namespace {

class ShippedTablesTest : public MainWindowTest
{
protected:
    // Deletes the notifications window that the last Build in this test made.
    void TearDown() override { delete NotificationsWindow; }

    QString Shipped(const char *name) const
    {
        // The copy's path under KTTables in the test folder; the expected messages name the table
        // by this relative form.
        return Path(QStringLiteral("KTTables/") + QLatin1String(name));
    }
    void ShipTables()
    {
        // mkpath also succeeds when the folder is already there, so each case and the final check
        // can call ShipTables again.
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("KTTables")));
        for (const char *name : {"US_City.db", "US_State.db"}) {
            // QFile::copy will not overwrite, so the copy damaged by the case before is removed
            // first.
            QFile::remove(Shipped(name));
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(TESSALY_DATA_DIR "/KTTables/") + QLatin1String(name),
                            Shipped(name)));
            // The copies get owner read and write, so the damage functions can rewrite or alter
            // them whatever the permissions of the source files were.
            QFile::setPermissions(Shipped(name), QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    QStringList Lines() const
    {
        return NotificationsWindow ? NotificationsWindow->Lines() : QStringList();
    }
};

// Replaces a file's whole contents with what `change` makes of its old bytes.
void Rewrite(const QString &path, const std::function<QByteArray(QByteArray)> &change)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray changed = change(file.readAll());
    // Truncating first means a shorter result, as in the cut-short case, leaves no old tail behind
    // it.
    ASSERT_TRUE(file.resize(0));
    // readAll left the position at the end, so it is moved back to the start before writing.
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(changed), changed.size());
}

TEST_F(ShippedTablesTest, ADamagedTableIsNamedAtStart)
{
    // Each case gives a trace name, the table to damage, how to damage it, and the text that the
    // single start-up line must hold.
    const struct
    {
        const char *name;
        const char *file;
        std::function<void(const QString &)> damage;
        const char *says;
    } cases[] = {
        {"not a database", "US_City.db",
         [](const QString &path) {
             // Four kilobytes of 'x' carry no SQLite header, so SQLite reports that the file is
             // not a database.
             Rewrite(path, [](const QByteArray &) { return QByteArray(4096, 'x'); });
         },
         "KTTables/US_City.db is not a sound database (file is not a database)"},
        {"cut short", "US_City.db",
         [](const QString &path) {
             // Keeping the first third leaves the header readable but the pages missing, which
             // SQLite reports as a malformed image.
             Rewrite(path, [](QByteArray b) { return b.left(b.size() / 3); });
         },
         "KTTables/US_City.db is not a sound database (database disk image is malformed)"},
        {"another table", "US_State.db",
         [](const QString &path) {
             // Here the file stays a sound database, but the table the program reads is renamed
             // away.
             sqlite3 *db = nullptr;
             ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE US_State RENAME TO Other", nullptr, nullptr,
                                    nullptr),
                       SQLITE_OK);
             // The handle is closed so the rename is on disk before Build opens the file.
             sqlite3_close(db);
         },
         "KTTables/US_State.db does not hold the table US_State as the program reads it"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh copies for every case, so only this case's table is damaged.
        ShipTables();
        c.damage(Shipped(c.file));
        // The previous window is deleted so that Lines reads only what this Build reports.
        delete NotificationsWindow;
        Build();
        const QStringList lines = Lines();
        // Exactly one line: only the damaged table is named, and only once.
        ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines[0].contains(QLatin1String(c.says))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("Find address")));
    }

    // Sound tables say nothing.
    ShipTables();
    delete NotificationsWindow;
    Build();
    // With both tables sound, the notifications window lists nothing.
    EXPECT_TRUE(Lines().isEmpty()) << Lines().join(QLatin1Char('\n')).toStdString();
}

} // namespace
