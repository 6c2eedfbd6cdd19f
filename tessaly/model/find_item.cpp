/*
 * Holds one table's search state. SetExpression and SetOptions edit the search and fire OnChange.
 * SetResult gathers the server's record ids from one or more reply sets into Records, with Known
 * screening repeats. SetPage, SetPageSize and FillPage cut the current page into PageRecords.
 * ResultRequest, ResultBroken and AwaitedRequest decide whether a set joins, restarts or is
 * dropped.
 */
#include "tessaly/model/find_item.h"

#include "tessaly/cache/record_set.h"

#include <algorithm>

namespace {

bool IsTrimmed(QChar c)
{
    return c.unicode() <= 0x20;
}

} // namespace

QString TKT_FindText(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && IsTrimmed(text[from]))
        ++from;
    while (to > from && IsTrimmed(text[to - 1]))
        --to;
    QString result = text.mid(from, to - from);
    for (QChar &c : result) {
        if (c == u'\r' || c == u'\n' || c.unicode() == 0)
            c = u' ';
    }
    return result;
}

TKT_FindItem::~TKT_FindItem()
{
    OnChange = nullptr;
    OnResult = nullptr;
    OnPage = nullptr;
}

void TKT_FindItem::Fire(const Event &event)
{
    if (event)
        event(*this);
}

void TKT_FindItem::SetExpression(const QString &text)
{
    // The raw text is compared before trimming. A blank text empties the expression without
    // touching the history or firing OnChange.
    if (text == Expression)
        return;
    Expression = TKT_FindText(text);
    if (Expression.isEmpty())
        return;
    qsizetype found = -1;
    for (qsizetype i = 0; i < History.size(); ++i) {
        if (History[i].compare(Expression, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    }
    if (found < 0)
        History.prepend(Expression);
    else
        History.move(found, 0);
    while (History.size() > MaxHistory)
        History.removeLast();
    Fire(OnChange);
}

void TKT_FindItem::SetOptions(std::uint8_t options)
{
    if (options == Options)
        return;
    Options = options;
    Fire(OnChange);
}

std::int32_t TKT_FindItem::GetPageCount() const
{
    if (Records.Count() == 0 || PageSize <= 0)
        return 0;
    // Rounds up: 250 ids at 100 per page give 3 pages.
    return (Records.Count() + PageSize - 1) / PageSize;
}

void TKT_FindItem::SetPage(std::int32_t page)
{
    const std::int32_t count = GetPageCount();
    if (count == 0)
        return;
    Page = std::clamp(page, 0, count - 1);
    FillPage();
    Fire(OnPage);
}

void TKT_FindItem::FillPage()
{
    PageRecords.Clear();
    if (Page < 0 || GetPageCount() == 0)
        return;
    const auto &ids = Records.List();
    // Page 2 of 250 ids at 100 per page takes ids 200 to 249, so the last page is short.
    const std::size_t from = static_cast<std::size_t>(Page) * static_cast<std::size_t>(PageSize);
    const std::size_t to = std::min(ids.size(), from + static_cast<std::size_t>(PageSize));
    for (std::size_t i = from; i < to; ++i)
        PageRecords.Add(ids[i]);
}

void TKT_FindItem::SetPageSize(std::int32_t size)
{
    if (size == PageSize)
        return;
    PageSize = std::clamp(size, MinPageSize, MaxPageSize);
    // Re-clamps the current page to the new page count and refills it; with no ids, SetPage does
    // nothing.
    SetPage(Page);
    Fire(OnChange);
}

void TKT_FindItem::EmptyResult()
{
    Records.Clear();
    PageRecords.Clear();
    Known.clear();
    Page = -1;
}

void TKT_FindItem::ClearResult()
{
    EmptyResult();
    ResultRequest = 0;
    ResultBroken = false;
    AwaitedRequest = 0;
    Fire(OnResult);
    Fire(OnPage);
}

bool TKT_FindItem::TakeIds(const IntJUBSetStruct &set)
{
    // Entries: int32 record id, int32 field index, int32 length, the bytes.
    constexpr std::int64_t HeadSize = 12;
    const char *area = set.Records.Data;
    const std::int64_t size = area ? set.Records.Length : 0;
    std::int64_t at = 0;
    std::int32_t previous = 0;
    // The length is checked against the remaining size, so a huge length cannot push at past the
    // end. A bad entry stops the set with false.
    while (at < size) {
        if (size - at < HeadSize)
            return false;
        const std::int32_t id = ReadInt32(area + at);
        const std::int64_t length = ReadInt32(area + at + 8);
        if (length < 0 || length > size - at - HeadSize)
            return false;
        at += HeadSize + length;
        // A record's id comes once per field value, one after the other.
        if (id == 0 || id == previous)
            continue;
        previous = id;
        if (Known.insert(id).second)
            Records.Add(id);
    }
    return true;
}

bool TKT_FindItem::SetResult(const IntJUBSetStruct *set, std::int32_t requestNumber)
{
    if (!set)
        return false;
    if (AwaitedRequest != 0 && requestNumber != AwaitedRequest)
        return false;
    // Request 0 never joins, so each set without a number starts a new result.
    const bool joins = requestNumber != 0 && requestNumber == ResultRequest;
    if (joins && ResultBroken)
        return false;
    if (!joins) {
        EmptyResult();
        ResultBroken = false;
    }
    ResultRequest = requestNumber;
    bool ok = false;
    try {
        ok = TakeIds(*set);
    } catch (...) {
        ok = false;
    }
    // On failure, the ids already taken from this reply are dropped too, and ResultBroken makes
    // its later sets return false above.
    if (!ok) {
        EmptyResult();
        ResultBroken = true;
    }
    // A new result opens at page 0. A joined set keeps the chosen page, but FillPage refreshes it
    // as ids arrive.
    if (Records.Count() > 0 && (Page < 0 || !joins))
        SetPage(0);
    FillPage();
    Fire(OnResult);
    Fire(OnPage);
    return ok;
}
