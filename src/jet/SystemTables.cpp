// The system tables of a new database. Column definitions, indexes and the access rights are
// those an Access 2000 database holds when it is created (as in Jackcess' empty.mdb template,
// ../shared/jet/samples/empty.mdb); Access's own objects (MSysAccessObjects, the property
// documents) are left out: they are not needed to open the file.
#include "jet/SystemTables.h"

#include <string>

namespace wevo::jet {
namespace {

// The flags differ by single bits: kFixed is kVariable plus 0x01, and kOwnerSid is kVariable plus
// 0x20.
constexpr std::uint8_t kFixed = 0x13;     // fixed length, may be NULL, system column
constexpr std::uint8_t kVariable = 0x12;  // variable length, may be NULL, system column
constexpr std::uint8_t kOwnerSid = 0x32;  // the binary owner columns

// length counts bytes: 510 leaves a text column room for 255 UTF-16 characters. The Memo and OLE
// columns below pass 0.
Column column(const char* name, ColumnType type, std::uint16_t length, std::uint8_t flags) {
    Column c;
    c.name = name;
    c.type = type;
    c.length = length;
    c.flags = flags;
    return c;
}

// The three bools stand side by side in the order unique, ignoreNulls, required, and the compiler
// will not notice if a call swaps them. A key column given as {"Id"} sets the name and leaves the
// rest of IndexColumn at its defaults.
Index index(const char* name, std::vector<IndexColumn> columns, bool unique, bool ignoreNulls,
            bool required, IndexKind kind = IndexKind::Normal) {
    Index i;
    i.name = name;
    i.columns = std::move(columns);
    i.kind = kind;
    i.unique = unique;
    i.ignoreNulls = ignoreNulls;
    i.required = required;
    return i;
}

// Describes the catalogue without rows, which catalogueRows builds once the pages of the user
// tables are known. That function fills its values by position, so inserting or moving a column
// here means changing its numbers too. The structure check looks up Id, Type and Name by these
// names.
Table catalogue() {
    Table t;
    t.name = "MSysObjects";
    t.columns = {
        column("Id", ColumnType::Long, 4, kFixed),
        column("ParentId", ColumnType::Long, 4, kFixed),
        column("Name", ColumnType::Text, 510, kVariable),
        column("Type", ColumnType::Int, 2, kFixed),
        column("DateCreate", ColumnType::DateTime, 8, kFixed),
        column("DateUpdate", ColumnType::DateTime, 8, kFixed),
        column("Owner", ColumnType::Binary, 510, kOwnerSid),
        column("Flags", ColumnType::Long, 4, kFixed),
        column("Database", ColumnType::Memo, 0, kVariable),
        column("Connect", ColumnType::Memo, 0, kVariable),
        column("ForeignName", ColumnType::Text, 510, kVariable),
        column("RmtInfoShort", ColumnType::Binary, 510, kVariable),
        column("RmtInfoLong", ColumnType::Ole, 0, kVariable),
        column("Lv", ColumnType::Ole, 0, kVariable),
        column("LvProp", ColumnType::Ole, 0, kVariable),
        column("LvModule", ColumnType::Ole, 0, kVariable),
        column("LvExtra", ColumnType::Ole, 0, kVariable),
    };
    // The second index is unique over parent and name together: two objects may share a name as
    // long as they have different parents.
    t.indexes = {
        index("Id", {{"Id"}}, true, false, false, IndexKind::Primary),
        index("ParentIdName", {{"ParentId"}, {"Name"}}, true, false, false),
    };
    return t;
}

// The security ids of a new database's access rights.
const Bytes kSidCreator = {0xA7, 0x33};
const Bytes kSidAdmins = {0xA6, 0x33};
const Bytes kSidUsers = {0xA7, 0x36};
const Bytes kSidEngine = {
    0xA4, 0xF7, 0x46, 0x67, 0xE1, 0x71, 0x67, 0xEE, 0xD7, 0xB1, 0x0F, 0x8F, 0xFE, 0xEF, 0x76,
    0xFF, 0xAA, 0xE3, 0x66, 0x51, 0x05, 0xBD, 0xD2, 0x9D, 0x4D, 0x4B, 0x39, 0x52, 0xD9, 0xFB,
    0x9A, 0x07, 0x66, 0x0C, 0x5B, 0xD2, 0xD8, 0x7D, 0xDD, 0xB3, 0x1E, 0x65, 0x90, 0x19, 0x00,
    0x94, 0x89, 0xC2, 0x3C, 0x25, 0x6A, 0xCF, 0xDB, 0x34, 0x9A, 0x57, 0xAF, 0x50, 0xC5, 0x14,
    0x9A, 0x98, 0x30, 0xE6, 0x2C, 0x35, 0x55, 0x3F, 0x0E, 0x95, 0xCF, 0xB6, 0xEC, 0xB5, 0x70,
    0xB2, 0xF0, 0xA9, 0x9B, 0x1C, 0xDB, 0xCE, 0x60, 0x74, 0x7B, 0x7B, 0x13, 0xCF, 0x1D, 0xAF,
    0xC3, 0xD6, 0x18, 0x5F, 0x9C, 0x5B, 0xE4, 0xE8, 0x7E, 0x37, 0xED, 0xB3};

// Object ids of MSysObjects as signed LONG values.
constexpr std::int64_t signedId(std::uint32_t id) {
    // The step through 32 bits makes ids from 0x80000000 up negative: 0x80000000 becomes
    // -2147483648 and 0x80000001 becomes -2147483647, while 0x0F000001 stays 251658241. Widened
    // directly, 0x80000000 would be 2147483648, which a LONG cannot hold.
    return static_cast<std::int32_t>(id);
}

// Unlike the other system tables built here, this one brings its rows along. Its index is not
// unique because an object has one row per security id: 0x80000000 alone has four.
Table accessRights() {
    Table t;
    t.name = "MSysACEs";
    t.columns = {
        column("ObjectId", ColumnType::Long, 4, kFixed),
        column("SID", ColumnType::Binary, 510, kOwnerSid),
        column("ACM", ColumnType::Long, 4, kFixed),
        column("FInheritable", ColumnType::Boolean, 1, kFixed),
    };
    t.indexes = {index("ObjectId", {{"ObjectId"}}, false, false, true)};
    // sid refers to one of the constants above, so the table below holds no copies of the long
    // byte strings; the bytes are copied when a row is built.
    struct Right {
        std::uint32_t object;
        const Bytes& sid;
        std::uint32_t mask;
        bool inheritable;
    };
    // The objects are ids from the catalogue, so they must agree with the rows catalogueRows
    // builds: 0x80000000 to 0x80000005 are its six numbered containers, 2 to 5 the system tables
    // and 0x10000000 the MSysDb row. Each of the six containers has the same four rights, all
    // inheritable.
    const Right rights[] = {
        {0x80000000, kSidCreator, 0xfffff, true}, {0x80000000, kSidEngine, 0xfffff, true},
        {0x80000000, kSidAdmins, 0xfffff, true},  {0x80000000, kSidUsers, 0xfffff, true},
        {0x0f000002, kSidAdmins, 0x60000, false}, {0x80000001, kSidCreator, 0xfffff, true},
        {0x80000001, kSidEngine, 0xfffff, true},  {0x80000001, kSidAdmins, 0xfffff, true},
        {0x80000001, kSidUsers, 0xfffff, true},   {0x80000002, kSidCreator, 0xfffff, true},
        {0x80000002, kSidEngine, 0xfffff, true},  {0x80000002, kSidAdmins, 0xfffff, true},
        {0x80000002, kSidUsers, 0xfffff, true},   {0x0f000003, kSidUsers, 0xf00fe, true},
        {0x0f000003, kSidAdmins, 0x60001, false}, {0x0f000003, kSidEngine, 0xfffff, true},
        {0x0f000003, kSidCreator, 0xfffff, true}, {0x80000003, kSidCreator, 0xfffff, true},
        {0x80000003, kSidEngine, 0xfffff, true},  {0x80000003, kSidAdmins, 0xfffff, true},
        {0x80000003, kSidUsers, 0xfffff, true},   {0x80000004, kSidCreator, 0xfffff, true},
        {0x80000004, kSidEngine, 0xfffff, true},  {0x80000004, kSidAdmins, 0xfffff, true},
        {0x80000004, kSidUsers, 0xfffff, true},   {0x80000005, kSidCreator, 0xfffff, true},
        {0x80000005, kSidEngine, 0xfffff, true},  {0x80000005, kSidAdmins, 0xfffff, true},
        {0x80000005, kSidUsers, 0xfffff, true},   {0x0f000001, kSidUsers, 0xf00fe, true},
        {0x0f000001, kSidAdmins, 0xffeff, true},  {0x0f000001, kSidEngine, 0xffeff, true},
        {0x0f000001, kSidCreator, 0xffeff, true}, {0x10000000, kSidAdmins, 0x6000e, false},
        {0x10000000, kSidCreator, 0xe, false},    {0x10000000, kSidEngine, 0x6000e, false},
        {0x00000003, kSidAdmins, 0x60000, false}, {0x00000003, kSidEngine, 0x60054, false},
        {0x00000002, kSidAdmins, 0x60000, false}, {0x00000002, kSidEngine, 0x60054, false},
        {0x00000002, kSidCreator, 0x14, false},   {0x00000004, kSidAdmins, 0x60000, false},
        {0x00000004, kSidEngine, 0x60014, false}, {0x00000004, kSidCreator, 0x14, false},
        {0x00000005, kSidAdmins, 0xe0000, false}, {0x00000005, kSidEngine, 0x60014, false},
        {0x00000005, kSidCreator, 0x14, false},
    };
    for (const Right& right : rights) {
        // The values follow the column order ObjectId, SID, ACM, FInheritable. The object goes
        // through signedId, while the masks are small enough to be widened as they are: 0xfffff is
        // 1048575.
        t.rows.push_back(
            {signedId(right.object), right.sid, std::int64_t{right.mask}, right.inheritable});
    }
    return t;
}

// Starts without rows. LvExtra is a LONG here, although the catalogue has an OLE column of the
// same name.
Table queries() {
    Table t;
    t.name = "MSysQueries";
    t.columns = {
        column("ObjectId", ColumnType::Long, 4, kFixed),
        column("Attribute", ColumnType::Byte, 1, kFixed),
        column("Order", ColumnType::Binary, 510, kVariable),
        column("Name1", ColumnType::Text, 510, kVariable),
        column("Name2", ColumnType::Text, 510, kVariable),
        column("Expression", ColumnType::Memo, 0, kVariable),
        column("Flag", ColumnType::Int, 2, kFixed),
        column("LvExtra", ColumnType::Long, 4, kFixed),
    };
    // Unique over the three columns together, so rows with the same ObjectId and Attribute have to
    // differ in Order.
    t.indexes = {
        index("ObjectIdAttribute", {{"ObjectId"}, {"Attribute"}, {"Order"}}, true, false, false)};
    return t;
}

// Starts without rows. None of its three indexes is unique, so several rows may share a
// relationship or table name, and each ignores NULLs, so a row whose key column is NULL may go
// without an entry.
Table relationships() {
    Table t;
    t.name = "MSysRelationships";
    t.columns = {
        column("szRelationship", ColumnType::Text, 510, kVariable),
        column("grbit", ColumnType::Long, 4, kFixed),
        column("ccolumn", ColumnType::Long, 4, kFixed),
        column("icolumn", ColumnType::Long, 4, kFixed),
        column("szObject", ColumnType::Text, 510, kVariable),
        column("szColumn", ColumnType::Text, 510, kVariable),
        column("szReferencedObject", ColumnType::Text, 510, kVariable),
        column("szReferencedColumn", ColumnType::Text, 510, kVariable),
    };
    t.indexes = {
        index("szRelationship", {{"szRelationship"}}, false, true, false),
        index("szObject", {{"szObject"}}, false, true, false),
        index("szReferencedObject", {{"szReferencedObject"}}, false, true, false),
    };
    return t;
}

// Ids and codes for the rows below. kRootId is the parent of the container rows, and the
// kSystemObject flag is bit 31, which as a signed LONG reads -2147483648. kTableObject is the Type
// value by which the structure check recognises tables.
constexpr std::int64_t kRootId = 0x0F000000;
constexpr std::int64_t kDatabasesContainerId = 0x0F000002;
constexpr std::int64_t kSystemObject = signedId(0x80000000);
constexpr std::int64_t kTableObject = 1;
constexpr std::int64_t kDatabaseObject = 2;
constexpr std::int64_t kContainerObject = 3;

}  // namespace

// The order matters: catalogueRows gives these four tables the ids 2, 3, 4 and 5 in the same
// order, and the structure check takes a table's id for the page where its definition begins. A
// table added or moved here needs a matching row there.
std::vector<Table> systemTables() {
    return {catalogue(), accessRights(), queries(), relationships()};
}

// Builds the rows of MSysObjects: the fixed containers and system tables first, then one row per
// user table. userTablePages must run parallel to database.tables and hold at least as many
// entries, since both are read with the same index.
std::vector<std::vector<Value>> catalogueRows(const Database& database,
                                              const std::vector<std::uint32_t>& userTablePages) {
    const DateTime created{database.created};
    const auto row = [&](std::int64_t id, std::int64_t parent, const std::string& name,
                         std::int64_t type, const Bytes& owner, std::int64_t flags) {
        // One value per column of catalogue(), 17 in all. The first eight are set by position, Id
        // to Flags; the other nine stay empty Values, which means NULL.
        std::vector<Value> values(17);
        values[0] = id;
        values[1] = parent;
        values[2] = name;
        values[3] = type;
        values[4] = created;
        values[5] = created;
        values[6] = owner;
        values[7] = flags;
        return values;
    };
    std::vector<std::vector<Value>> rows = {
        row(kTablesContainerId, kRootId, "Tables", kContainerObject, kSidCreator, kSystemObject),
        row(kDatabasesContainerId, kRootId, "Databases", kContainerObject, kSidCreator,
            kSystemObject),
        row(0x0F000003, kRootId, "Relationships", kContainerObject, kSidCreator, kSystemObject),
        row(0x10000000, kDatabasesContainerId, "MSysDb", kDatabaseObject, kSidAdmins,
            kSystemObject),
        row(2, kTablesContainerId, "MSysObjects", kTableObject, kSidCreator, kSystemObject),
        row(3, kTablesContainerId, "MSysACEs", kTableObject, kSidCreator, kSystemObject),
        row(4, kTablesContainerId, "MSysQueries", kTableObject, kSidCreator, kSystemObject),
        row(5, kTablesContainerId, "MSysRelationships", kTableObject, kSidCreator, kSystemObject),
    };
    // The position decides the id: DataAccessPages gets 0x80000000 and SysRel 0x80000005.
    // Reordering the names would attach the entries of accessRights to other containers.
    const char* containers[] = {"DataAccessPages", "Forms",   "Modules",
                                "Reports",         "Scripts", "SysRel"};
    // Kept unsigned so that counting up from 0x80000000 is plain arithmetic; signedId converts
    // each id as its row is built.
    std::uint32_t containerId = 0x80000000;
    for (const char* name : containers) {
        rows.push_back(
            row(signedId(containerId++), kRootId, name, kContainerObject, kSidAdmins, 0));
    }
    for (std::size_t i = 0; i < database.tables.size(); ++i) {
        // The definition page becomes the table's id, which is how the structure check gets from
        // the catalogue to the table. User tables belong to kSidAdmins and carry no flags, whereas
        // the system tables belong to kSidCreator and carry kSystemObject.
        rows.push_back(row(userTablePages[i], kTablesContainerId, database.tables[i].name,
                           kTableObject, kSidAdmins, 0));
    }
    return rows;
}

}  // namespace wevo::jet
