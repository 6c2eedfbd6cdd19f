#pragma once
// The search state of one cached table: the expression with its history, the
// options, the fields to search, the record ids the server found (in its
// order, each once) and the page of them on screen. The find window drives
// it; the find module (find_module.h) creates it and hands it the server's
// replies. Main thread only.

#include "tessaly/common/pointer_lists.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>

struct IntJUBSetStruct;

// The record ids of a result or of its page.
using TKT_FindRecords = ATypesList<std::int32_t>;

class TKT_FindItem
{
public:
    using Event = std::function<void(TKT_FindItem &sender)>;

    // Bits of Options.
    static constexpr std::uint8_t CaseSensitive = 0x01;
    static constexpr std::uint8_t ExactPhrase = 0x02;
    // Page size limits and the size of a new item.
    static constexpr std::int32_t MinPageSize = 10;
    static constexpr std::int32_t MaxPageSize = 200;
    static constexpr std::int32_t DefaultPageSize = 100;
    // History entries kept.
    static constexpr int MaxHistory = 20;

    TKT_FindItem() = default;
    ~TKT_FindItem();
    TKT_FindItem(const TKT_FindItem &) = delete;
    TKT_FindItem &operator=(const TKT_FindItem &) = delete;

    const QString &GetExpression() const { return Expression; }
    // Stores the trimmed text (a line break inside becomes a blank) and moves
    // it to the front of the history, where an entry equal but for letter
    // case keeps its own case; a blank text leaves the history alone. Nothing
    // happens for the current expression.
    void SetExpression(const QString &text);
    void SetOptions(std::uint8_t options);
    // Clamps to 10 ... 200 and keeps the page when it still exists (else the
    // last one).
    void SetPageSize(std::int32_t size);
    // Clamps to the pages there are; nothing happens without ids.
    void SetPage(std::int32_t page);

    std::int32_t GetCount() const { return Records.Count(); }
    const TKT_FindRecords &GetPageIds() const { return PageRecords; }
    std::int32_t GetPageCount() const;
    bool IsFirstPage() const { return Page <= 0; }
    bool IsLastPage() const { return Page >= GetPageCount() - 1; }
    // Refills PageRecords from Records, Page and PageSize; fires nothing.
    void FillPage();

    // The search command of the fields, the expression and the options, as
    // UTF-8: "select <fields> from <table> where ( <field> like '<pattern>'
    // or ... )". False with an empty text without a table, fields or
    // expression, or when the expression holds only separators. In exact
    // phrase mode the rewritten pattern is stored back as the expression.
    bool BuildQuery(std::string &out);

    // Takes the record ids of one record set of a search reply that answers
    // request `requestNumber`. A set of the request that the last set
    // answered adds its new ids to the result (a reply comes in several
    // sets); any other request number, and 0, starts a new result. While a
    // search is awaited (AwaitResult), the sets of other requests are
    // dropped and give false. A set whose entries do not fit leaves no ids
    // and gives false; the rest of that reply is then dropped too, so that
    // no half result shows.
    bool SetResult(const IntJUBSetStruct *set, std::int32_t requestNumber = 0);
    // Empties the result and forgets the awaited search.
    void ClearResult();
    // From now on only the sets of this search request make the result; the
    // late sets of an earlier search, stopped or not, are dropped. 0 takes
    // every set again.
    void AwaitResult(std::int32_t requestNumber) { AwaitedRequest = requestNumber; }

    // The item's section of the find settings file: prefix + "_" + the table
    // name in upper case + "_FITEM". False without a table name or when the
    // file cannot be read or written.
    bool SaveSettings(const QString &fileName, const QString &prefix) const;
    bool LoadSettings(const QString &fileName, const QString &prefix);
    QString SettingsSection(const QString &prefix) const;

    TKT_FindRecords Records;
    TKT_FindRecords PageRecords;
    std::string TableName;
    QString Expression;
    QStringList History; // most recent first
    QStringList Fields;
    std::int32_t PageSize = DefaultPageSize;
    std::int32_t Page = -1;
    std::uint8_t Options = 0;
    Event OnChange; // options, page size or expression changed
    Event OnResult; // the result was replaced, extended or cleared
    Event OnPage;   // the page was set or refilled

private:
    void Fire(const Event &event);
    void EmptyResult();
    // Appends the ids of the set's entries; false when an entry does not fit.
    bool TakeIds(const IntJUBSetStruct &set);

    // Beside Records, so that repeats are found without a scan.
    std::unordered_set<std::int32_t> Known;
    // The request whose sets make the result, 0 for none; and whether one of
    // them did not fit, so that its later sets are dropped.
    std::int32_t ResultRequest = 0;
    bool ResultBroken = false;
    // The search whose reply is awaited, 0 when any reply is taken.
    std::int32_t AwaitedRequest = 0;
};

// The text without blanks and control characters at both ends, with every
// line break and zero inside turned into a blank (the settings file cannot
// hold them, and to a search they separate words anyway).
QString TKT_FindText(const QString &text);
