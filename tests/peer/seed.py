"""Deterministic demo data: served areas over several states, personnel with
time masks, customers, owners, items with prices and orders over the next
weeks in every status."""

import datetime
import random

import geo
import items as items_mod

# (state, area name, city it is centred on, half width in degrees)
AREAS = [
    ("TX", "Dallas - Fort Worth", "Dallas", 0.6), ("TX", "Houston", "Houston", 0.5),
    ("TX", "Austin", "Austin", 0.4), ("CA", "Los Angeles", "Los Angeles", 0.5),
    ("CA", "Bay Area", "San Francisco", 0.5), ("NY", "New York City", "New York", 0.4),
    ("IL", "Chicago", "Chicago", 0.5), ("FL", "South Florida", "Miami", 0.4),
    ("GA", "Atlanta", "Atlanta", 0.4), ("AZ", "Phoenix", "Phoenix", 0.5),
]

STATUSES = ["Ordered", "Hold", "Scheduled", "Completed", "Deleted"]
TYPES = ["Sales", "Delivery"]
FIRST = ["James", "Mary", "John", "Patricia", "Robert", "Linda", "Michael", "Barbara",
         "William", "Susan", "David", "Jessica", "Richard", "Sarah", "Joseph", "Karen"]
LAST = ["Smith", "Johnson", "Brown", "Taylor", "Miller", "Wilson", "Moore", "Clark",
        "Lewis", "Walker", "Young", "Allen", "King", "Scott", "Green", "Baker"]
STREETS = ["Main St", "Oak Ave", "Elm St", "Park Blvd", "Maple Dr", "Cedar Ln", "Pine St",
           "Lake Rd", "Hill St", "Washington Ave", "2nd St", "Sunset Blvd"]
COMPANIES = ["Acme", "Globex", "Initech", "Umbrella", "Stark", "Wayne", "Hooli", "Vandelay",
             "Soylent", "Tyrell", "Cyberdyne", "Wonka"]
ITEMS = ["Washer", "Dryer", "Refrigerator", "Dishwasher", "Oven", "Microwave", "Freezer",
         "Range hood", "Water heater", "Air conditioner", "Installation kit", "Service call"]


def mask(first_free, last_free):
    """(lo, hi) of a day mask whose slots first_free..last_free are free
    (set bits are unavailable; bits 60 to 63 are unused and stay clear)."""
    value = 0
    for n in range(60):
        if not first_free <= n <= last_free:
            value |= 1 << n
    lo = value & 0xFFFFFFFF
    hi = value >> 32
    return _signed(lo), _signed(hi)


def _signed(v):
    return v - (1 << 32) if v >= 1 << 31 else v


def seed(store, seed_value=1, orders=500, today=None, area_staff=3):
    """Fills an empty store; the same seed and order count give the same data
    (relative to today's date). area_staff people serve each area. The items
    packages of the orders come from a random stream of their own, so the
    rest of the data is what it was before orders had packages."""
    rnd = random.Random(seed_value)
    item_rnd = random.Random("items-%d" % seed_value)
    today = today or datetime.date.today()
    cities = geo.Cities()
    stamp = today.strftime("%Y-%m-%d") + " 08:00"
    con = store.con
    con.execute("BEGIN")
    try:
        areas = []
        for i, (state, name, city, half) in enumerate(AREAS, 1):
            c = cities.find(state, city) or next(
                r for r in geo.FALLBACK_CITIES if r[0] == state and r[1] == city)
            lat, lon = c[2], c[3]
            box = (round(lon - half, 4), round(lat - half * 0.8, 4),
                   round(lon + half, 4), round(lat + half * 0.8, 4))
            con.execute("INSERT INTO disp_area (JUBNETRECORDID,area_id,country,state,name,frlon,"
                        "frlat,tolon,tolat,block_user,lastmodifytime) VALUES (?,?,?,?,?,?,?,?,?,0,?)",
                        (i, i, "USA", state, name) + box + (stamp,))
            inside = [r for r in cities.in_box(*box) if r[0] == state] or [c]
            areas.append((i, state, box, inside))

        def place(area):
            _, state, box, inside = area
            c = rnd.choice(inside)
            lat = c[2] + rnd.uniform(-0.03, 0.03)
            lon = c[3] + rnd.uniform(-0.03, 0.03)
            lat = min(max(lat, box[1]), box[3])
            lon = min(max(lon, box[0]), box[2])
            street = "%d %s" % (rnd.randint(10, 9999), rnd.choice(STREETS))
            zipc = "%05d" % rnd.randint(10000, 99999)
            return state, c[1], street, zipc, round(lat, 6), round(lon, 6)

        def person():
            return "%s %s" % (rnd.choice(FIRST), rnd.choice(LAST))

        def phone():
            return "(%03d) %03d-%04d" % (rnd.randint(200, 999), rnd.randint(200, 999),
                                         rnd.randint(0, 9999))

        staff = []
        sid = serv = tid = 0
        for area in areas:
            for k in range(area_staff):
                sid += 1
                xtype = TYPES[k % 2]  # Sales and Delivery people in turn
                state, city, street, zipc, lat, lon = place(area)
                day = mask(8, 43 if k % 3 != 2 else 35)  # 08:00-17:00, every third shorter
                con.execute(
                    "INSERT INTO disp_staff (JUBNETRECORDID,staff_id,str_id,str_no,area_id,own_id,"
                    "cust_id,xtype,company,name,post,phone1,country,state,city,zipcode,address,"
                    "email,staff_level,timemasklo,timemaskhi,weekmask,homelon,homelat,homelon2,"
                    "homelat2,block_user,lastmodifytime) VALUES "
                    "(?,?,?,?,?,0,0,?,?,?,?,?,'USA',?,?,?,?,?,?,?,?,?,?,?,?,?,0,?)",
                    (sid, sid, "P%06d" % sid, "NQP-%d" % sid, area[0], xtype, "Tessaly Service",
                     person(), "Technician", phone(), state, city, zipc, street,
                     "staff%d@example.com" % sid, 1 + k, day[0], day[1], 0x3E, lon, lat, lon,
                     lat, stamp))
                serv += 1
                con.execute("INSERT INTO disp_serv (JUBNETRECORDID,serv_id,area_id,staff_id,"
                            "timemasklo,timemaskhi,block_user,lastmodifytime) VALUES "
                            "(?,?,?,?,?,?,0,?)", (serv, serv, area[0], sid, day[0], day[1], stamp))
                # A day off and a half day in the coming two weeks.
                for offset, m in ((rnd.randint(1, 6), mask(60, 60)),
                                  (rnd.randint(7, 13), mask(16, 43))):
                    tid += 1
                    wdate = (today + datetime.timedelta(days=offset)).strftime("%Y-%m-%d")
                    con.execute("INSERT INTO disp_time (JUBNETRECORDID,time_id,area_id,staff_id,"
                                "mgroup_id,wdate,timemasklo,timemaskhi,block_user,lastmodifytime)"
                                " VALUES (?,?,?,?,0,?,?,?,0,?)",
                                (tid, tid, area[0], sid, wdate, m[0], m[1], stamp))
                staff.append((sid, area[0], xtype))

        for table, key, prefix, count in (("disp_cust", "cust_id", "NQC", 40),
                                          ("disp_owner", "own_id", "NQW", 12)):
            for n in range(1, count + 1):
                area = rnd.choice(areas)
                state, city, street, zipc, lat, lon = place(area)
                con.execute(
                    'INSERT INTO "%s" (JUBNETRECORDID,%s,str_id,str_no,area_id,company,name,post,'
                    "phone1,fax,country,state,city,zipcode,address,email,homelon,homelat,"
                    "homelon2,homelat2,block_user,lastmodifytime) VALUES "
                    "(?,?,?,?,?,?,?,?,?,?,'USA',?,?,?,?,?,?,?,?,?,0,?)" % (table, key),
                    (n, n, "%s%06d" % (prefix[2], n), "%s-%d" % (prefix, n), area[0],
                     "%s %s" % (rnd.choice(COMPANIES), rnd.choice(["Inc", "LLC", "Corp"])),
                     person(), "Manager", phone(), phone(), state, city, zipc, street,
                     "contact%d@example.com" % n, lon, lat, lon, lat, stamp))

        catalogue = []
        for n, name in enumerate(ITEMS, 1):
            cost = round(rnd.uniform(20, 900), 2)
            price, disc = round(cost * 1.35, 2), float(rnd.choice([0, 0, 5, 10]))
            catalogue.append((n, "NQI-%d" % n, name, name + " (standard)", cost, price, disc))
            con.execute("INSERT INTO disp_item (JUBNETRECORDID,item_id,str_id,str_no,item_name,"
                        "item_dsc,dsc,item_cost,item_price,item_disc,item_avai,block_user,"
                        "lastmodifytime) VALUES (?,?,?,?,?,?,?,?,?,?,?,0,?)",
                        (n, n, "I%06d" % n, "NQI-%d" % n, name, name + " (standard)", "",
                         cost, price, disc, float(rnd.randint(0, 50)), stamp))

        by_area = {}
        for s in staff:
            by_area.setdefault(s[1], []).append(s)
        rows = []
        for n in range(1, orders + 1):
            area = areas[rnd.randrange(len(areas))]
            state, city, street, zipc, lat, lon = place(area)
            status = STATUSES[rnd.choices(range(5), weights=(30, 10, 40, 15, 5))[0]]
            xtype = rnd.choice(TYPES)
            day = today + datetime.timedelta(days=rnd.randint(-3 if status == "Completed" else 0, 20))
            staff_id, appointment = 0, None
            if status in ("Scheduled", "Completed"):
                crew = [p for p in by_area[area[0]] if p[2] == xtype] or by_area[area[0]]
                staff_id = rnd.choice(crew)[0]
                slot = rnd.randrange(8, 40)
                appointment = "%s %02d:%02d" % (day.strftime("%Y-%m-%d"), 6 + slot // 4,
                                                15 * (slot % 4))
            cust = rnd.randint(1, 40)
            rows.append((n, n, "O%07d" % n, "NQO-%d" % n, "NQC-%d" % cust, rnd.randint(1, 12),
                         staff_id, cust, area[0], status, xtype, person(), phone(), "USA",
                         state, zipc, city, street,
                         (today - datetime.timedelta(days=rnd.randint(0, 30))).strftime("%Y-%m-%d"),
                         (day + datetime.timedelta(days=7)).strftime("%Y-%m-%d"), appointment,
                         rnd.choice([30, 45, 60, 90, 120]), lon, lat, 0, stamp,
                         items_mod.demo_package(item_rnd, catalogue)))
            if len(rows) >= 5000:
                _insert_orders(con, rows)
                rows = []
        _insert_orders(con, rows)
        con.execute("COMMIT")
    except BaseException:
        con.execute("ROLLBACK")
        raise


def _insert_orders(con, rows):
    con.executemany(
        "INSERT INTO disp_order (JUBNETRECORDID,order_id,str_id,str_no,cust_no,own_id,staff_id,"
        "cust_id,area_id,status,xtype,contactname,phone1,country,state,zip,city,address,add_date,"
        "deadline,appointment,timetowork,longitude,latitude,block_user,lastmodifytime,ord_items)"
        " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,?,?)",
        [r[:24] + r[25:] for r in rows])
