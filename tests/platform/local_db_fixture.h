#pragma once
// A fresh cache database in a temporary directory with one small table of
// the cache's kind, for the local database tests.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/local_database.h"
#include "platform/local_table.h"

using NameList = std::vector<QByteArray>;

class LocalDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = std::make_shared<platform::LocalDatabase>(dir.path());
        db->ExecSql(" CREATE TABLE \"t_people\"( JUBNETRECORDID INTEGER,person_id INTEGER,"
                    "name CHARACTER(8),score NUMERIC,notes BLOB(128,1),photo BLOB(0,2),"
                    "grid_flag INTEGER , PRIMARY KEY (JUBNETRECORDID,person_id))");
    }

    // Appends one record through a cursor.
    void Add(platform::LocalTable &table, qint64 id, const QByteArray &name, double score = 0)
    {
        table.Append();
        table.SetValue("JUBNETRECORDID", id);
        table.SetValue("person_id", id * 10);
        table.SetAsString("name", name);
        table.SetValue("score", score);
        table.Post();
    }

    std::unique_ptr<platform::LocalTable> OpenTable(const QByteArray &index = {})
    {
        auto table = std::make_unique<platform::LocalTable>();
        table->SetDatabase(db);
        table->SetTableName("t_people");
        table->SetIndexName(index);
        table->Open();
        return table;
    }

    // The names in cursor order, walked from First to Eof.
    static std::vector<QByteArray> NamesInOrder(platform::LocalTable &table)
    {
        std::vector<QByteArray> names;
        for (table.First(); !table.Eof(); table.Next()) {
            names.push_back(table.AsString("name"));
        }
        return names;
    }

    QTemporaryDir dir;
    std::shared_ptr<platform::LocalDatabase> db;
};
