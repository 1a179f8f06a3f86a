#!/usr/bin/env python3
# Writes the CSV import cases for demo trial 440 (plan 010222601, serial 001:
# 6 levels of factor 1, 3 replicates, one per row), one folder per case with
# input.csv (Windows-1252, CR LF, as the export writes) and findings.txt: "ok",
# "locked", or one "code N" line per error code the server must report.
import os

HERE = os.path.dirname(os.path.abspath(__file__))
COLS = ["Plannr", "Lbnr", "IntNr", "RuteNr", "Raekke", "Parcel", "Gentagelse", "Delblok", "Parceltype",
        "LF1", "LF2", "LF3", "LF4"]


def plots():
    out = []
    for r in range(1, 4):
        for p in range(1, 7):
            lf1 = ((p + r * 2) % 6) + 1
            out.append({"Plannr": "010222601", "Lbnr": "001", "IntNr": (r - 1) * 6 + p, "RuteNr": r * 100 + p,
                        "Raekke": r, "Parcel": p, "Gentagelse": r, "Delblok": 0, "Parceltype": "ALM",
                        "LF1": lf1, "LF2": 0, "LF3": 0, "LF4": 0})
    return out


def write(case, rows, findings, sep=";", cols=COLS, extra=None, raw_lines=None):
    d = os.path.join(HERE, case)
    os.makedirs(d, exist_ok=True)
    lines = [sep.join(cols)]
    for row in rows:
        lines.append(sep.join(str(row.get(c, "")) for c in cols))
    if raw_lines:
        for i, text in raw_lines.items():
            lines[i] = text
    with open(os.path.join(d, "input.csv"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))
    with open(os.path.join(d, "findings.txt"), "w") as f:
        f.write("\n".join(findings) + "\n")
    if extra:
        with open(os.path.join(d, extra), "w") as f:
            f.write("bent,host,1234;\n")


write("good", plots(), ["ok"])
rows = plots()
for row in rows:
    row["Plannr"], row["Lbnr"] = '"10222601"', "1"  # a spreadsheet drops the leading zeros
write("good_comma_quoted", rows, ["ok"], sep=",")
write("wrong_columns", plots(), ["code 2"], cols=COLS[:9] + ["Behandling"] + COLS[10:])
write("wrong_counts", plots(), ["code 2"], raw_lines={4: "010222601;001;4;104;1;4;1;0;ALM;2;0;0"})
rows = plots(); rows[2]["LF1"] = 9
write("unknown_treatment", rows, ["code 12"])
rows = plots(); rows[1]["LF1"] = rows[0]["LF1"]
write("treatment_twice", rows, ["code 9"])
rows = plots(); rows[5]["LF1"] = "x"
write("not_a_number", rows, ["code 1"])
rows = plots(); rows[7]["Gentagelse"] = ""
write("missing_value", rows, ["code 3"])
rows = plots(); rows[6]["IntNr"] = 8
write("internal_numbers_gap", rows, ["code 5"])
rows = plots(); rows[0]["Parceltype"] = "VÆRN"
write("guard_with_treatment", rows, ["code 10", "code 16"])
rows = plots()
for row in rows:
    row["Plannr"] = "010012601"
write("another_trial", rows, ["code 13"])
write("locked", plots(), ["locked"], extra=".~lock.input.csv#")
