// The reference data shipped beside the program: the base map picture and the
// US state and city tables, read from the program directory as the program
// reads them.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include "platform/unique_handle.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#ifndef TESSALY_DATA_DIR
#ifdef TESSALY_SOURCE_DIR
// Without an explicit data folder, the one under the source tree is used.
#define TESSALY_DATA_DIR TESSALY_SOURCE_DIR "/data"
#else
#error "TESSALY_DATA_DIR or TESSALY_SOURCE_DIR must name the data folder"
#endif
#endif

namespace {

// Every table path and picture path is built from this folder.
const std::string kDataDir = TESSALY_DATA_DIR;

// The base view: what the main window hands to the map list for view 0.
struct BaseView
{
    // The centre of the view in degrees; the screen centre (634, 451) maps to this point.
    double lat = 36.195;
    double lon = -97.3;
    // Each pixel spans scale × 0.000001 degrees, which is 0.033 here.
    std::int32_t scale = 33000;
    // Matches the size of the base picture, as BaseMapLoadsAtTheBaseViewSize checks.
    std::int32_t width = 1269;
    std::int32_t height = 903;
    double f = 0.8; // the base picture draws longitudes at 0.8 of the latitude scale
};

// Converts a pixel to longitude and latitude around the view centre. Pixel (0,0) gives dx = (0 −
// 634) / 0.8 = −792.5, cut to −792, and dy = −451, so lat = 36.195 + 451 × 0.033 = 51.078 and lon
// = −97.3 − 792 × 0.033 = −123.436. Pixel (1268, 902) gives lat 21.312 and lon −71.164.
void screenToGeo(const BaseView &v, std::int32_t x, std::int32_t y, double &lon, double &lat)
{
    // Pixels are clamped to the picture plus a 10-pixel margin on the right and bottom; negative
    // values become 0.
    x = std::min(std::max(x, 0), v.width + 10);
    y = std::min(std::max(y, 0), v.height + 10);
    const auto dx = static_cast<std::int32_t>((x - v.width / 2) / v.f);
    const std::int32_t dy = y - v.height / 2;
    const double d = v.scale * 0.000001;
    lat = v.lat - dy * d;
    lon = v.lon + dx * d;
}

// Pixel of a point on the base map, as the map page places orders there.
bool geoToScreen(const BaseView &v, double lon, double lat, bool clip, std::int32_t &x,
                 std::int32_t &y)
{
    // A coordinate this close to 0 is taken as no position, so the point is not placed.
    if (std::fabs(lon) < 0.1 || std::fabs(lat) < 0.1)
        return false;
    x = 0;
    y = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
    // The picture's corners give the box used for clipping: the top-left corner gives the northern
    // and western limits, the bottom-right corner the southern and eastern ones.
    screenToGeo(v, 0, 0, left, top);
    screenToGeo(v, v.width - 1, v.height - 1, right, bottom);
    if (clip && (lat > top || lat < bottom || lon < left || lon > right))
        return false;
    // Integer division: 1000000 / 33000 gives 30 pixels per degree for the base view.
    const std::int32_t k = 1000000 / v.scale;
    y = static_cast<std::int32_t>(k * (v.lat - lat) + v.height / 2);
    // Worked example for Dallas (−96.80, 32.78): y = 30 × (36.195 − 32.78) + 451 = 553.45, cut to
    // 553; x = 634 − 30 × (−0.5) × 0.8 = 646.
    x = static_cast<std::int32_t>(v.width / 2 - k * (v.lon - lon) * v.f);
    return true;
}

using Db = platform::UniqueSqlite;
using Stmt = platform::UniqueStatement;

using Row = std::vector<std::string>; // NULL reads as "<null>"
// Marks SQL NULL in a Row so that it cannot be mistaken for an empty string.
const std::string kNull = "<null>";

// Opens KTTables/<table>.db read-only. The handle is wrapped before the result is checked, so
// whatever sqlite returns is owned even when opening fails, and a failure is recorded without
// stopping the test.
Db openTable(const std::string &table)
{
    sqlite3 *raw = nullptr;
    const std::string path = kDataDir + "/KTTables/" + table + ".db";
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK)
        ADD_FAILURE() << "cannot open " << path;
    return db;
}

// Runs a statement as the program writes it: a table addressed as
// "..\KTTables\<Name>" is the table <Name> of KTTables/<Name>.db.
std::vector<Row> query(std::string sql, const std::vector<std::string> &params = {})
{
    // Matches the program's table reference exactly as it is written in a C++ literal, with the
    // opening quote, the two dots and the backslashes.
    const std::string prefix = "\"..\\KTTables\\";
    const auto at = sql.find(prefix);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no reference table in: " << sql;
        return {};
    }
    const auto close = sql.find('"', at + prefix.size());
    // Worked example: in select state from "..\KTTables\US_State", the text between the prefix and
    // the next quote is US_State.
    const std::string table = sql.substr(at + prefix.size(), close - at - prefix.size());
    // Replaces everything from the opening quote through the closing quote with the bare table
    // name, so sqlite sees select state from US_State; only the first reference is rewritten.
    sql.replace(at, close + 1 - at, table);

    Db db = openTable(table);
    if (!db)
        return {};
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db.get()) << " in: " << sql;
        return {};
    }
    Stmt stmt(raw);
    // Parameters bind to the ? marks in order, starting at 1; SQLITE_TRANSIENT makes sqlite copy
    // each text.
    for (size_t i = 0; i < params.size(); ++i)
        sqlite3_bind_text(stmt.get(), static_cast<int>(i + 1), params[i].c_str(), -1,
                          SQLITE_TRANSIENT);
    std::vector<Row> rows;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        Row row;
        // Every column is read as text, so numbers arrive in their text form and are converted
        // later by num.
        for (int c = 0; c < sqlite3_column_count(stmt.get()); ++c) {
            const auto *text = sqlite3_column_text(stmt.get(), c);
            row.push_back(text ? reinterpret_cast<const char *>(text) : kNull);
        }
        rows.push_back(std::move(row));
    }
    // The loop also ends on an error, so the final code must be SQLITE_DONE for the rows to be
    // complete.
    EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db.get()) << " in: " << sql;
    return rows;
}

double num(const std::string &text)
{
    return QString::fromStdString(text).toDouble();
}

TEST(ReferenceData, BaseMapLoadsAtTheBaseViewSize)
{
    // The picture is read as a GIF from KTMaps; its size must match BaseView so that the
    // projection's pixels fall on it.
    const QImage map(QString::fromStdString(kDataDir + "/KTMaps/USAMap.gif"), "GIF");
    ASSERT_FALSE(map.isNull());
    EXPECT_EQ(map.width(), 1269);
    EXPECT_EQ(map.height(), 903);
}

// Points of the coast line's two sides land on land and water of the picture,
// so an order drawn through the projection sits where it belongs.
TEST(ReferenceData, BaseMapIsDrawnInTheBaseProjection)
{
    const QImage map(QString::fromStdString(kDataDir + "/KTMaps/USAMap.gif"), "GIF");
    ASSERT_FALSE(map.isNull());
    struct Case
    {
        const char *place;
        double lon, lat;
        bool water;
    };
    const Case cases[] = {
        {"Gulf of Mexico", -90.0, 26.5, true},
        {"Atlantic off Georgia", -78.5, 31.0, true},
        {"Pacific off California", -123.0, 36.0, true},
        {"Lake Michigan", -87.0, 43.8, true},
        {"Dallas", -96.80, 32.78, false},
        {"Atlanta", -84.39, 33.75, false},
        {"Salt Lake City", -111.89, 40.76, false},
        {"Miami", -80.30, 25.80, false},
        {"Houston", -95.37, 29.76, false},
        {"Tampa", -82.40, 28.00, false},
    };
    const BaseView view;
    for (const auto &c : cases) {
        std::int32_t x = -1, y = -1;
        // Clipping is on, so a point outside the picture's box fails here instead of reading a
        // pixel off the image.
        ASSERT_TRUE(geoToScreen(view, c.lon, c.lat, true, x, y)) << c.place;
        const QColor colour = map.pixelColor(x, y);
        // Water is the one clearly blue colour of the picture.
        const bool water = colour.blue() - colour.red() > 18;
        EXPECT_EQ(water, c.water) << c.place << " at " << x << "," << y << " is "
                                  << colour.name().toStdString();
    }
}

TEST(ReferenceData, TablesHaveTheirColumnsAndOneRowPerKey)
{
    struct Case
    {
        const char *table;
        std::vector<Row> columns; // name, declared type
        const char *duplicates;
    };
    const Case cases[] = {
        {"US_State",
         {{"state_id", "INTEGER"},
          {"name", "CHARACTER(30)"},
          {"state", "CHARACTER(2)"},
          {"country", "CHARACTER(3)"},
          {"lon", "NUMERIC"},
          {"lat", "NUMERIC"},
          {"scale", "INTEGER"}},
         "select state from US_State group by state having count(*) > 1"},
        {"US_City",
         {{"state", "CHARACTER(2)"},
          {"city", "CHARACTER(40)"},
          {"lat", "NUMERIC"},
          {"lon", "NUMERIC"}},
         "select state, city from US_City group by state, city having count(*) > 1"},
    };
    for (const auto &c : cases) {
        Db db = openTable(c.table);
        ASSERT_TRUE(db);
        sqlite3_stmt *raw = nullptr;
        // table_info returns one row per column in declared order; its columns 1 and 2 hold the
        // column name and the declared type.
        const std::string info = std::string("pragma table_info(") + c.table + ")";
        ASSERT_EQ(sqlite3_prepare_v2(db.get(), info.c_str(), -1, &raw, nullptr), SQLITE_OK);
        Stmt stmt(raw);
        std::vector<Row> columns;
        while (sqlite3_step(stmt.get()) == SQLITE_ROW)
            columns.push_back({reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 1)),
                               reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 2))});
        EXPECT_EQ(columns, c.columns) << c.table;

        // Each duplicates query returns only keys that occur more than once, so its first step
        // must already give SQLITE_DONE.
        ASSERT_EQ(sqlite3_prepare_v2(db.get(), c.duplicates, -1, &raw, nullptr), SQLITE_OK);
        stmt.reset(raw);
        EXPECT_EQ(sqlite3_step(stmt.get()), SQLITE_DONE) << c.table << " has duplicate keys";
    }
}

TEST(ReferenceData, StateCentresLieOnTheBaseMap)
{
    const auto rows = query("select state,lon,lat,scale from \"..\\KTTables\\US_State\"");
    ASSERT_EQ(rows.size(), 51u);
    const BaseView view;
    for (const auto &row : rows) {
        // Every state row must have a positive scale, whether or not its centre lies on the
        // picture.
        EXPECT_GT(num(row[3]), 0) << row[0];
        // Alaska and Hawaii lie off the base map, and so does most of Maine:
        // the picture ends at 71.16 degrees west.
        if (row[0] == "AK" || row[0] == "HI" || row[0] == "ME")
            continue;
        std::int32_t x = -1, y = -1;
        // The eastern limit is −71.164, taken from pixel (1268, 902) in screenToGeo, which is the
        // edge the skip above refers to.
        ASSERT_TRUE(geoToScreen(view, num(row[1]), num(row[2]), true, x, y)) << row[0];
        // Even when geoToScreen succeeds, the truncated pixel must still lie inside the picture's
        // width and height.
        EXPECT_TRUE(x >= 0 && x < view.width && y >= 0 && y < view.height)
            << row[0] << " at " << x << "," << y;
    }
}

TEST(ReferenceData, KnownCitiesAreFoundWithTheirPositions)
{
    struct Case
    {
        const char *city, *state;
        double lat, lon;
    };
    const Case cases[] = {
        {"Dallas", "TX", 32.78, -96.80},     {"Fort Worth", "TX", 32.75, -97.33},
        {"Boise", "ID", 43.61, -116.20},     {"Portland", "OR", 45.52, -122.68},
        {"Portland", "ME", 43.66, -70.26},   {"Springfield", "IL", 39.80, -89.64},
        {"Burlington", "VT", 44.48, -73.21}, {"Washington", "DC", 38.90, -77.03},
        {"Key West", "FL", 24.56, -81.78},   {"Anchorage", "AK", 61.22, -149.90},
        {"Honolulu", "HI", 21.31, -157.86},  {"Tulsa", "OK", 36.15, -95.99},
    };
    for (const auto &c : cases) {
        const auto rows =
            query("select lat,lon from \"..\\KTTables\\US_City\" where state=? and city=?",
                  {c.state, c.city});
        // Each city and state pair must occur exactly once; the two Portlands show that the state
        // tells cities with the same name apart.
        ASSERT_EQ(rows.size(), 1u) << c.city << ", " << c.state;
        EXPECT_NEAR(num(rows[0][0]), c.lat, 0.1) << c.city << ", " << c.state;
        EXPECT_NEAR(num(rows[0][1]), c.lon, 0.1) << c.city << ", " << c.state;
    }
}

// The statements of the filters, the record editor's pick lists, the map page
// and the address finder, word for word.
TEST(ReferenceData, ProgramStatementsRun)
{
    // These statements keep the program's table reference, so query rewrites it each time.
    const auto states =
        query("select state from \"..\\KTTables\\US_State\" where country='USA' order by state");
    ASSERT_EQ(states.size(), 51u);
    // AK first and WY last show that the rows are sorted by two-letter code.
    EXPECT_EQ(states.front()[0], "AK");
    EXPECT_EQ(states.back()[0], "WY");

    const auto named = query("select state_id,name,state from \"..\\KTTables\\US_State\" "
                             "where country='USA' order by name,state");
    ASSERT_EQ(named.size(), 51u);
    // Sorted by name first, so Alabama comes first, with state_id 1.
    EXPECT_EQ(named.front(), (Row{"1", "Alabama", "AL"}));

    const auto cities =
        query("select city from  \"..\\KTTables\\US_City\" where state='TX' order by city");
    EXPECT_GT(cities.size(), 1000u);
    // std::string compares bytes, the same order as sqlite's default text collation, so each city
    // must be no greater than the next.
    for (size_t i = 1; i < cities.size(); ++i)
        ASSERT_LE(cities[i - 1][0], cities[i][0]);

    const auto centre =
        query("select lon,lat,scale from \"..\\KTTables\\US_State\" where state='TX'");
    ASSERT_EQ(centre.size(), 1u);
    EXPECT_NEAR(num(centre[0][0]), -100.0, 1.5);
    EXPECT_NEAR(num(centre[0][1]), 31.2, 1.5);
    EXPECT_GT(num(centre[0][2]), 7000); // Texas does not fit a page at the largest server scale

    // Keeps only cities that have a position: NULL or the text '0' in either coordinate filters a
    // row out.
    const std::string located = "select * from  \"..\\KTTables\\US_City\" where lat is not null "
                                "and lat<>'0' and lon is not null and lon<>'0'";
    const auto texas =
        query(located + " and state like '%TX%' and city like '%Worth%'" + " order by state,city");
    ASSERT_FALSE(texas.empty());
    bool fortWorth = false;
    for (const auto &row : texas) {
        // select * returns the four columns in table order, state, city, lat and lon, so row[2]
        // and row[3] are the coordinates.
        ASSERT_EQ(row.size(), 4u);
        EXPECT_EQ(row[0], "TX");
        EXPECT_NE(row[2], kNull);
        EXPECT_NE(row[3], kNull);
        fortWorth = fortWorth || row[1] == "Fort Worth";
    }
    EXPECT_TRUE(fortWorth);
    // Without the city filter, more than a thousand placed Texas cities must remain.
    EXPECT_GT(query(located + " and state like '%TX%'").size(), 1000u);
}

} // namespace
