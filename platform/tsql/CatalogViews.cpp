// The catalog views (sys.*, INFORMATION_SCHEMA.*) as SQL over the engine's catalog tables.

#include "tsql/Engine.h"

namespace tsql {

// Turns names of T-SQL catalog views into SELECTs over the engine's own tsql_objects, tsql_columns
// and tsql_parameters tables. CatalogView reduces a parsed name to a short key such as
// "is.columns", and CatalogViewSql takes that key, returns the SQL text and describes its result
// columns in cols. The two methods are tied only by the spelling of the keys, so a view added to
// one needs its counterpart in the other. In each branch the entries of cols stand in the same
// order and under the same names as the select list, and both have to change together.
std::string Translator::CatalogView(const ObjectName& n) {
    // Both parts are folded before they are compared with the lower-case literals below, and the
    // returned key is built from the folded name, so its spelling does not depend on the query's.
    std::string sch = Fold(n.schema), nm = Fold(n.name);
    // These views need an explicit sys schema: a bare "objects" or "tables" matches nothing here
    // and stays available as an ordinary object name.
    if (sch == "sys" && (nm == "objects" || nm == "tables" || nm == "procedures" || nm == "columns" ||
                         nm == "parameters" || nm == "types" || nm == "views" || nm == "all_objects"))
        return "sys." + nm;
    // The one view also reachable without a schema or through dbo; all three spellings give the
    // same key.
    if ((sch.empty() || sch == "dbo" || sch == "sys") && nm == "sysobjects") return "sys.sysobjects";
    // The shorter prefix keeps "is.tables" and "sys.tables" apart, as both schemas have views
    // named tables, columns and parameters.
    if (sch == "information_schema" &&
        (nm == "tables" || nm == "columns" || nm == "routines" || nm == "parameters"))
        return "is." + nm;
    // An empty key means the name is not one of these catalog views.
    return "";
}

// Expects a key made by CatalogView. Each branch that returns SQL first assigns cols as a whole,
// so whatever the caller had in it is replaced, not extended.
std::string Translator::CatalogViewSql(const std::string& view,
                                       std::vector<std::pair<std::string, SqlType>>& cols) {
    SqlType name = SqlType::String(TypeId::NVarChar, 128), i = SqlType::Of(TypeId::Int),
            si = SqlType::Of(TypeId::SmallInt), ti = SqlType::Of(TypeId::TinyInt),
            bit = SqlType::Of(TypeId::Bit), dt = SqlType::Of(TypeId::DateTime),
            c2 = SqlType::String(TypeId::Char, 2), nv60 = SqlType::String(TypeId::NVarChar, 60),
            v3 = SqlType::String(TypeId::VarChar, 3);
    // The database name goes into the SQL as a quoted literal, and each INFORMATION_SCHEMA branch
    // selects it as its catalog column.
    std::string db = QuoteString(eng_.dbName);
    std::string typeDesc =
        "CASE o.type WHEN 'U' THEN 'USER_TABLE' WHEN 'V' THEN 'VIEW' WHEN 'P' THEN 'SQL_STORED_PROCEDURE' "
        "WHEN 'FN' THEN 'SQL_SCALAR_FUNCTION' WHEN 'IF' THEN 'SQL_INLINE_TABLE_VALUED_FUNCTION' WHEN 'TF' "
        "THEN 'SQL_TABLE_VALUED_FUNCTION' ELSE 'TYPE_TABLE' END";
    // Shared by the views that differ only in which objects they list. The where text is appended
    // to an existing WHERE clause, so it must be empty or start with " AND". Table types (TT) are
    // excluded here and are listed by sys.types instead.
    auto objects = [&](const std::string& where) {
        cols = {{"name", name},      {"object_id", i},    {"schema_id", i},   {"type", c2},
                {"type_desc", nv60}, {"create_date", dt}, {"modify_date", dt}};
        // The type code is padded to the two characters of its declared char(2): 'U' becomes 'U ',
        // while 'FN' gets a third character that substr cuts off again. The schema id is the
        // constant 1 for every object.
        return "SELECT o.name AS \"name\", o.id AS \"object_id\", 1 AS \"schema_id\", substr(o.type || ' ', "
               "1, 2) AS \"type\", " +
               typeDesc +
               " AS \"type_desc\", o.create_date AS \"create_date\", o.modify_date AS \"modify_date\" FROM "
               "main.tsql_objects o WHERE o.type <> 'TT'" +
               where;
    };
    if (view == "sys.objects" || view == "sys.all_objects") return objects("");
    if (view == "sys.sysobjects") {
        cols = {{"name", name}, {"id", i}, {"xtype", c2}, {"type", c2}, {"uid", si}, {"crdate", dt}};
        return "SELECT o.name AS \"name\", o.id AS \"id\", substr(o.type || ' ', 1, 2) AS \"xtype\", "
               "substr(o.type || ' ', 1, 2) AS \"type\", 1 AS \"uid\", o.create_date AS \"crdate\" FROM "
               "main.tsql_objects o WHERE o.type <> 'TT'";
    }
    if (view == "sys.tables") return objects(" AND o.type = 'U'");
    if (view == "sys.views") return objects(" AND o.type = 'V'");
    if (view == "sys.procedures") return objects(" AND o.type = 'P'");
    if (view == "sys.columns") {
        cols = {{"object_id", i},     {"name", name},       {"column_id", i},    {"system_type_id", ti},
                {"user_type_id", i},  {"max_length", si},   {"precision", ti},   {"scale", ti},
                {"is_nullable", bit}, {"is_identity", bit}, {"is_computed", bit}};
        // The join keeps only columns whose owner is a table or view, dropping rows that belong to
        // other kinds of objects. user_type_id repeats the system id, and is_computed is 1 when
        // computed_text is not empty, otherwise 0.
        return "SELECT c.object_id AS \"object_id\", c.name AS \"name\", c.column_id AS \"column_id\", "
               "c.system_type_id AS \"system_type_id\", c.system_type_id AS \"user_type_id\", c.max_length "
               "AS \"max_length\", c.precision AS \"precision\", c.scale AS \"scale\", c.is_nullable AS "
               "\"is_nullable\", c.is_identity AS \"is_identity\", (c.computed_text <> '') AS "
               "\"is_computed\" FROM main.tsql_columns c JOIN main.tsql_objects o ON o.id = c.object_id AND "
               "o.type IN ('U','V')";
    }
    if (view == "sys.parameters") {
        cols = {{"object_id", i},          {"name", name},      {"parameter_id", i},
                {"system_type_id", ti},    {"user_type_id", i}, {"max_length", si},
                {"precision", ti},         {"scale", ti},       {"is_output", bit},
                {"has_default_value", bit}};
        // 243 is the system id that sys.types gives to table types. For such a parameter
        // user_type_id is the object id of the TT entry with the matching name, so it joins to
        // sys.types.user_type_id; if no entry matches, the subquery yields NULL. Other parameters
        // repeat their system id.
        return "SELECT p.object_id AS \"object_id\", p.name AS \"name\", p.parameter_id AS \"parameter_id\", "
               "p.system_type_id AS \"system_type_id\", CASE WHEN p.system_type_id = 243 THEN (SELECT t.id "
               "FROM "
               "main.tsql_objects t WHERE t.type = 'TT' AND t.name = tsql_type_base(p.user_type) COLLATE "
               "TSQL_CI) "
               "ELSE p.system_type_id END AS \"user_type_id\", p.max_length "
               "AS \"max_length\", p.precision AS \"precision\", p.scale AS \"scale\", p.is_output AS "
               "\"is_output\", p.has_default AS \"has_default_value\" FROM main.tsql_parameters p";
    }
    if (view == "sys.types") {
        cols = {{"name", name},     {"system_type_id", ti},   {"user_type_id", i},
                {"max_length", si}, {"is_user_defined", bit}, {"is_table_type", bit}};
        // The inner names name, sid and len are the aliases set by the loop below, so they must be
        // renamed in both places.
        std::string sql = "SELECT name AS \"name\", sid AS \"system_type_id\", sid AS \"user_type_id\", len "
                          "AS \"max_length\", 0 AS \"is_user_defined\", 0 AS \"is_table_type\" FROM (";
        // Each row holds name, system type id and max_length. The numbers are kept as text because
        // they are pasted straight into the SQL.
        const char* types[][3] = {
            {"bit", "104", "1"},          {"tinyint", "48", "1"},       {"smallint", "52", "2"},
            {"int", "56", "4"},           {"bigint", "127", "8"},       {"decimal", "106", "17"},
            {"numeric", "108", "17"},     {"money", "60", "8"},         {"smallmoney", "122", "4"},
            {"float", "62", "8"},         {"real", "59", "4"},          {"char", "175", "8000"},
            {"varchar", "167", "8000"},   {"nchar", "239", "8000"},     {"nvarchar", "231", "8000"},
            {"text", "35", "16"},         {"ntext", "99", "16"},        {"xml", "241", "-1"},
            {"datetime", "61", "8"},      {"smalldatetime", "58", "4"}, {"datetime2", "42", "8"},
            {"date", "40", "3"},          {"time", "41", "5"},          {"uniqueidentifier", "36", "16"},
            {"binary", "173", "8000"},    {"varbinary", "165", "8000"}, {"image", "34", "16"},
            {"sql_variant", "98", "8016"}};
        bool first = true;
        for (auto& t : types) {
            // The separator is left out before the first row only, giving "SELECT 'bit' AS name,
            // 104 AS sid, 1 AS len UNION ALL SELECT 'tinyint' AS name, ...".
            sql += std::string(first ? "" : " UNION ALL ") + "SELECT '" + t[0] + "' AS name, " + t[1] +
                   " AS sid, " + t[2] + " AS len";
            first = false;
        }
        // The second half of the union is matched by position, so its values need no aliases:
        // max_length is -1 and both flags are 1. The object id serves as user_type_id, which tells
        // apart table types that share system id 243.
        sql += ") UNION ALL SELECT o.name, 243, o.id, -1, 1, 1 FROM main.tsql_objects o WHERE o.type = 'TT'";
        return sql;
    }
    std::string dataType = "type_name";
    if (view == "is.tables") {
        cols = {{"TABLE_CATALOG", name},
                {"TABLE_SCHEMA", name},
                {"TABLE_NAME", name},
                {"TABLE_TYPE", SqlType::String(TypeId::VarChar, 10)}};
        // ELSE can mean VIEW because the WHERE clause lets through only U and V.
        return "SELECT " + db +
               " AS \"TABLE_CATALOG\", o.schema_name AS \"TABLE_SCHEMA\", o.name AS \"TABLE_NAME\", CASE "
               "o.type WHEN 'U' THEN 'BASE TABLE' ELSE 'VIEW' END AS \"TABLE_TYPE\" FROM main.tsql_objects o "
               "WHERE o.type IN ('U','V')";
    }
    if (view == "is.columns") {
        cols = {{"TABLE_CATALOG", name},
                {"TABLE_SCHEMA", name},
                {"TABLE_NAME", name},
                {"COLUMN_NAME", name},
                {"ORDINAL_POSITION", i},
                {"COLUMN_DEFAULT", SqlType::String(TypeId::NVarChar, 4000)},
                {"IS_NULLABLE", v3},
                {"DATA_TYPE", name},
                {"CHARACTER_MAXIMUM_LENGTH", i},
                {"NUMERIC_PRECISION", ti},
                {"NUMERIC_SCALE", i}};
        // An empty default_text becomes NULL and other text is wrapped in parentheses, so 0 reads
        // as (0). Character length comes from c.length, not from the max_length that sys.columns
        // reports, and text, ntext, image and xml give 2147483647. The CASEs for length, precision
        // and scale have no ELSE, so a type they do not name gets NULL: a datetime column has all
        // three NULL.
        return "SELECT " + db +
               " AS \"TABLE_CATALOG\", o.schema_name AS \"TABLE_SCHEMA\", o.name AS \"TABLE_NAME\", c.name "
               "AS \"COLUMN_NAME\", c.column_id AS \"ORDINAL_POSITION\", CASE WHEN c.default_text = '' THEN "
               "NULL ELSE '(' || c.default_text || ')' END AS \"COLUMN_DEFAULT\", CASE WHEN c.is_nullable "
               "THEN 'YES' ELSE 'NO' END AS \"IS_NULLABLE\", c.type_name AS \"DATA_TYPE\", CASE WHEN "
               "c.type_name IN ('char','varchar','nchar','nvarchar','binary','varbinary') THEN c.length WHEN "
               "c.type_name IN ('text','ntext','image','xml') THEN 2147483647 END AS "
               "\"CHARACTER_MAXIMUM_LENGTH\", CASE WHEN c.type_name IN ('decimal','numeric') THEN "
               "c.precision WHEN c.type_name = 'int' THEN 10 WHEN c.type_name = 'bigint' THEN 19 WHEN "
               "c.type_name = 'smallint' THEN 5 WHEN c.type_name = 'tinyint' THEN 3 WHEN c.type_name = "
               "'money' THEN 19 WHEN c.type_name = 'float' THEN 53 END AS \"NUMERIC_PRECISION\", CASE WHEN "
               "c.type_name IN ('decimal','numeric','money','smallmoney') THEN c.scale WHEN c.type_name IN "
               "('int','bigint','smallint','tinyint') THEN 0 END AS \"NUMERIC_SCALE\" FROM main.tsql_columns "
               "c JOIN main.tsql_objects o ON o.id = c.object_id AND o.type IN ('U','V')";
    }
    if (view == "is.routines") {
        cols = {{"ROUTINE_CATALOG", name},
                {"ROUTINE_SCHEMA", name},
                {"ROUTINE_NAME", name},
                {"SPECIFIC_NAME", name},
                {"ROUTINE_TYPE", SqlType::String(TypeId::NVarChar, 20)},
                {"ROUTINE_DEFINITION", SqlType::String(TypeId::NVarChar, 4000)}};
        // The definition is cut to 4000 characters to fit the nvarchar(4000) declared in cols. The
        // type filter leaves only P and the three function kinds, which is why ELSE can mean
        // FUNCTION.
        return "SELECT " + db +
               " AS \"ROUTINE_CATALOG\", o.schema_name AS \"ROUTINE_SCHEMA\", o.name AS \"ROUTINE_NAME\", "
               "o.name AS \"SPECIFIC_NAME\", CASE o.type WHEN 'P' THEN 'PROCEDURE' ELSE 'FUNCTION' END AS "
               "\"ROUTINE_TYPE\", substr(o.definition, 1, 4000) AS \"ROUTINE_DEFINITION\" FROM "
               "main.tsql_objects o WHERE o.type IN ('P','FN','IF','TF')";
    }
    if (view == "is.parameters") {
        cols = {{"SPECIFIC_CATALOG", name},
                {"SPECIFIC_SCHEMA", name},
                {"SPECIFIC_NAME", name},
                {"ORDINAL_POSITION", i},
                {"PARAMETER_MODE", SqlType::String(TypeId::NVarChar, 10)},
                {"IS_RESULT", SqlType::String(TypeId::NVarChar, 10)},
                {"PARAMETER_NAME", name},
                {"DATA_TYPE", name},
                {"CHARACTER_MAXIMUM_LENGTH", i},
                {"NUMERIC_PRECISION", ti},
                {"NUMERIC_SCALE", i}};
        // Parameter id 0 marks the result of a routine: it is tested before is_output, so it reads
        // OUT with IS_RESULT YES, while a declared output parameter reads INOUT and the rest IN.
        // The join supplies the schema and name of the owning routine.
        return "SELECT " + db +
               " AS \"SPECIFIC_CATALOG\", o.schema_name AS \"SPECIFIC_SCHEMA\", o.name AS \"SPECIFIC_NAME\", "
               "p.parameter_id AS \"ORDINAL_POSITION\", CASE WHEN p.parameter_id = 0 THEN 'OUT' WHEN "
               "p.is_output THEN 'INOUT' ELSE 'IN' END AS \"PARAMETER_MODE\", CASE WHEN p.parameter_id = 0 "
               "THEN 'YES' ELSE 'NO' END AS \"IS_RESULT\", p.name AS \"PARAMETER_NAME\", p.type_name AS "
               "\"DATA_TYPE\", CASE WHEN p.type_name IN "
               "('char','varchar','nchar','nvarchar','binary','varbinary') THEN p.length END AS "
               "\"CHARACTER_MAXIMUM_LENGTH\", CASE WHEN p.type_name IN ('decimal','numeric') THEN "
               "p.precision WHEN p.type_name = 'int' THEN 10 END AS \"NUMERIC_PRECISION\", CASE WHEN "
               "p.type_name IN ('decimal','numeric','money') THEN p.scale WHEN p.type_name = 'int' THEN 0 "
               "END AS \"NUMERIC_SCALE\" FROM main.tsql_parameters p JOIN main.tsql_objects o ON o.id = "
               "p.object_id";
    }
    (void)dataType;
    // Reached for a key without a branch, the empty one included. No return follows, so
    // NotSupported must leave by throwing.
    NotSupported("the catalog view " + view);
}

} // namespace tsql
