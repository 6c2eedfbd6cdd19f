"""The nine server tables: columns in the server's field order (the order the
client's cache keeps after its JUBNETRECORDID column), key column first."""

I, N, C, B = "INTEGER", "NUMERIC", "CHARACTER", "BLOB"

_CONTACT = [  # owners and customers share this layout after their key
    ("str_id", C), ("str_no", C), ("area_id", I), ("company", C), ("name", C),
    ("post", C), ("dsc", C), ("phone1", C), ("phone2", C), ("pager", C), ("fax", C),
    ("country", C), ("state", C), ("city", C), ("zipcode", C), ("address", C),
    ("contactstart", C), ("contactstop", C), ("email", C), ("url", C),
    ("homelon", N), ("homelat", N), ("homelon2", N), ("homelat2", N),
    ("block_user", I), ("lastmodifytime", C)]

TABLES = {
    "disp_order": [
        ("order_id", I), ("str_id", C), ("str_no", C), ("cust_no", C), ("own_id", I),
        ("staff_id", I), ("cust_id", I), ("area_id", I), ("status", C), ("xtype", C),
        ("contactcomp", C), ("contactpost", C), ("contactname", C), ("phone1", C),
        ("phone2", C), ("pager", C), ("fax", C), ("contactstart", C), ("contactstop", C),
        ("contactcity", C), ("contactstate", C), ("contactzip", C), ("contactaddr", C),
        ("contactemail", C), ("contacturl", C), ("country", C), ("state", C), ("zip", C),
        ("city", C), ("address", C), ("add_date", C), ("deadline", C), ("appointment", C),
        ("ord_items", B), ("ord_notes", B), ("timetowork", I), ("areacell", I),
        ("longitude", N), ("latitude", N), ("overdue", I), ("block_user", I),
        ("lastmodifytime", C)],
    "disp_staff": [
        ("staff_id", I), ("str_id", C), ("str_no", C), ("area_id", I), ("own_id", I),
        ("cust_id", I), ("xtype", C), ("company", C), ("name", C), ("post", C), ("dsc", C),
        ("phone1", C), ("phone2", C), ("pager", C), ("fax", C), ("country", C), ("state", C),
        ("city", C), ("zipcode", C), ("address", C), ("contactstart", C), ("contactstop", C),
        ("email", C), ("url", C), ("staff_level", I), ("timemasklo", I), ("timemaskhi", I),
        ("weekmask", I), ("homelon", N), ("homelat", N), ("homelon2", N), ("homelat2", N),
        ("block_user", I), ("lastmodifytime", C)],
    "disp_owner": [("own_id", I)] + _CONTACT,
    "disp_cust": [("cust_id", I)] + _CONTACT,
    "disp_area": [
        ("area_id", I), ("country", C), ("state", C), ("name", C), ("frlon", N), ("frlat", N),
        ("tolon", N), ("tolat", N), ("areacells", B), ("block_user", I), ("lastmodifytime", C)],
    "disp_serv": [
        ("serv_id", I), ("area_id", I), ("staff_id", I), ("timemasklo", I), ("timemaskhi", I),
        ("areamask", B), ("block_user", I), ("lastmodifytime", C)],
    "disp_time": [
        ("time_id", I), ("area_id", I), ("staff_id", I), ("mgroup_id", I), ("wdate", C),
        ("timemasklo", I), ("timemaskhi", I), ("block_user", I), ("lastmodifytime", C)],
    "disp_round": [
        ("round_id", I), ("longitude1", N), ("latitude1", N), ("longitude2", N),
        ("latitude2", N), ("block_user", I), ("rounddesc", B)],
    "disp_item": [
        ("item_id", I), ("str_id", C), ("str_no", C), ("item_name", C), ("item_dsc", C),
        ("dsc", C), ("item_cost", N), ("item_price", N), ("item_disc", N), ("item_avai", N),
        ("res_num_1", N), ("res_num_2", N), ("res_num_3", N), ("res_num_4", N),
        ("res_num_5", N), ("res_num_6", N), ("res_str_1", C), ("res_str_2", C),
        ("res_str_3", C), ("res_str_4", C), ("res_str_5", C), ("res_str_6", C),
        ("block_user", I), ("lastmodifytime", C)],
}

TABLE_ORDER = ["disp_order", "disp_staff", "disp_owner", "disp_cust", "disp_area",
               "disp_serv", "disp_time", "disp_round", "disp_item"]

SQLITE_TYPE = {I: "INTEGER", N: "REAL", C: "TEXT", B: "BLOB"}


def columns(table):
    return [name for name, _ in TABLES[table]]


def key_column(table):
    return TABLES[table][0][0]


def field_index(table, column):
    """Field index of a column (0 = the key column), -1 when not a column."""
    column = column.lower()
    for i, (name, _) in enumerate(TABLES[table]):
        if name == column:
            return i
    return -1


def column_type(table, index):
    return TABLES[table][index][1]


def create_statement(table):
    cols = ", ".join('"%s" %s' % (n, SQLITE_TYPE[t]) for n, t in TABLES[table])
    return 'CREATE TABLE IF NOT EXISTS "%s" (JUBNETRECORDID INTEGER PRIMARY KEY, %s)' % (table, cols)
