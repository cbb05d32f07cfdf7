// Prints every user table of a Jet database as mdb-reader reads it, one JSON document:
// {"tables": {NAME: {"columns": [[name, type, size]], "rows": [[value, ...]]}}}.
// Dates as "YYYY-MM-DD HH:MM:SS.mmm" (UTC, as mdb-reader converts them), binary values as hex.
import { readFileSync } from "node:fs";
import MDBReader from "mdb-reader";

const [file, password] = process.argv.slice(2);
const reader = new MDBReader(readFileSync(file), password ? { password } : undefined);

function plain(value) {
    if (value === null || value === undefined) return null;
    if (value instanceof Date) return value.toISOString().replace("T", " ").replace("Z", "");
    if (Buffer.isBuffer(value)) return value.toString("hex");
    return value;
}

const tables = {};
for (const name of reader.getTableNames()) {
    const table = reader.getTable(name);
    const columns = table.getColumns();
    tables[name] = {
        columns: columns.map((c) => [c.name, c.type, c.size]),
        rows: table.getData().map((row) => columns.map((c) => plain(row[c.name]))),
    };
}
process.stdout.write(JSON.stringify({ tables }));
