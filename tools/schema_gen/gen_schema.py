#!/usr/bin/env python3
"""Generates the table family (row record, partial row, table class, registry) from schema/*.table.

Usage: gen_schema.py <schema dir> <generated root>
Writes <generated root>/tables/<table>_table.{h,cpp} for every declaration, app_tables.{h,cpp} and
<generated root>/data/database/app_database_manager.h.
A file is only rewritten when its content changes, so unchanged tables do not rebuild.
"""
import os
import re
import shlex
import sys

KINDS = {
    # kind: (C++ type, SQL type)
    "text": ("QString", "TEXT"),
    "integer": ("qint64", "INTEGER"),
    "boolean": ("bool", "INTEGER"),
    "datetime": ("QDateTime", "INTEGER"),
    "real": ("double", "REAL"),
}
KIND_ENUM = {
    "text": "ColumnKind::Text",
    "integer": "ColumnKind::Integer",
    "boolean": "ColumnKind::Boolean",
    "datetime": "ColumnKind::DateTime",
    "real": "ColumnKind::Real",
}
ZERO_INIT = {"qint64": " = 0", "bool": " = false", "double": " = 0.0"}


class SchemaError(Exception):
    pass


def camel(sql_name):
    parts = sql_name.split("_")
    return parts[0] + "".join(p[:1].upper() + p[1:] for p in parts[1:])


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def qstr(text):
    return "QStringLiteral(" + cpp_string(text) + ")"


class Column:
    def __init__(self, words, where):
        if len(words) < 3:
            raise SchemaError(f"{where}: a column needs a name, a kind and null/notnull")
        self.sql = words[0]
        self.kind = words[1]
        if self.kind not in KINDS:
            raise SchemaError(f"{where}: unknown kind '{self.kind}'")
        self.nullable = None
        self.default_kind = "none"
        self.default_sql = ""
        self.constraint = "none"
        self.min_len = None
        self.max_len = None
        self.field = camel(self.sql)
        self.member_name = None
        for word in words[2:]:
            if word in ("null", "notnull"):
                self.nullable = word == "null"
            elif word == "autoincrement":
                self.constraint = "autoincrement"
            elif word == "unique":
                self.constraint = "unique"
            elif word.startswith("default="):
                value = word[len("default="):]
                if value == "now":
                    self.default_kind = "now"
                else:
                    self.default_kind = "constant"
                    self.default_sql = value
            elif word.startswith("len="):
                match = re.fullmatch(r"(\d*)\.\.(\d*)", word[4:])
                if not match or (match.group(1) == "" and match.group(2) == ""):
                    raise SchemaError(f"{where}: bad length '{word}'")
                self.min_len = int(match.group(1)) if match.group(1) else None
                self.max_len = int(match.group(2)) if match.group(2) else None
            elif word.startswith("field="):
                self.field = word[len("field="):]
            elif word.startswith("member="):
                self.member_name = word[len("member="):]
            else:
                raise SchemaError(f"{where}: unknown word '{word}'")
        if self.nullable is None:
            raise SchemaError(f"{where}: say null or notnull")
        if self.kind == "boolean":
            if self.constraint != "none":
                raise SchemaError(f"{where}: a boolean carries only its CHECK")
            self.constraint = "check"

    @property
    def member(self):
        """The C++ identifier; differs from the field name only where that is a keyword."""
        return self.member_name or self.field

    @property
    def base_type(self):
        return KINDS[self.kind][0]

    @property
    def cpp_type(self):
        return f"std::optional<{self.base_type}>" if self.nullable else self.base_type

    @property
    def required(self):
        return not self.nullable and self.default_kind == "none" and self.constraint != "autoincrement"


class Table:
    def __init__(self, path):
        self.path = path
        self.sql = None
        self.order = None
        self.step = None
        self.declaration = self.table_class = self.row = self.companion = None
        self.getter = None
        self.manager = None
        self.insert_form = False
        self.no_hash = False
        self.primary_key = ["id"]
        self.unique_keys = []
        self.companion_rowid = False
        self.redacted = set()
        self.columns = []
        self._parse()

    def _parse(self):
        name = os.path.basename(self.path)
        with open(self.path, encoding="utf-8") as handle:
            for number, raw in enumerate(handle, 1):
                line = raw.split("#", 1)[0].strip()
                if not line:
                    continue
                where = f"{name}:{number}"
                words = shlex.split(line, posix=False)
                key, args = words[0], words[1:]
                if key == "table":
                    self.sql = args[0]
                elif key == "order":
                    self.order = int(args[0])
                elif key == "step":
                    self.step = int(args[0])
                elif key == "classes":
                    if len(args) != 4:
                        raise SchemaError(f"{where}: classes takes four names")
                    self.declaration, self.table_class, self.row = args[:3]
                    self.companion = None if args[3] == "-" else args[3]
                elif key == "getter":
                    self.getter = args[0]
                elif key == "manager":
                    self.manager = args[0]
                elif key == "insert_form":
                    self.insert_form = True
                elif key == "no_hash":
                    self.no_hash = True
                elif key == "primary_key":
                    self.primary_key = args
                elif key == "unique_key":
                    self.unique_keys.append(args)
                elif key == "companion_rowid":
                    self.companion_rowid = True
                elif key == "redact":
                    self.redacted.update(args)
                elif key == "column":
                    self.columns.append(Column(args, where))
                else:
                    raise SchemaError(f"{where}: unknown directive '{key}'")
        for attribute in ("sql", "order", "step", "table_class", "getter"):
            if getattr(self, attribute) is None:
                raise SchemaError(f"{name}: missing '{attribute}'")
        if name != self.sql + ".table":
            raise SchemaError(f"{name}: file name must be {self.sql}.table")
        names = [c.sql for c in self.columns]
        if len(set(names)) != len(names):
            raise SchemaError(f"{name}: a column is declared twice")
        for key_columns in [self.primary_key] + self.unique_keys:
            for column in key_columns:
                if column not in names:
                    raise SchemaError(f"{name}: key names unknown column '{column}'")
        for column in self.redacted:
            if column not in names:
                raise SchemaError(f"{name}: redact names unknown column '{column}'")
        if self.insert_form and not self.companion:
            raise SchemaError(f"{name}: an insert form needs a partial row")

    def index(self, sql_name):
        return [c.sql for c in self.columns].index(sql_name)

    @property
    def file_stem(self):
        return f"{self.sql}_table"


# ---------------------------------------------------------------- header


def header(t):
    out = []
    w = out.append
    w(f"// Generated from schema/{t.sql}.table by tools/schema_gen; do not edit.")
    w("#pragma once")
    w("")
    w('#include "tables/table_family.h"')
    w("")
    w("namespace virav {")
    w("")
    w(f"class {t.table_class};")
    w("")
    w(f"struct {t.row} {{")
    w(f"    using Table = {t.table_class};")
    w("")
    for c in t.columns:
        init = "" if c.nullable else ZERO_INIT.get(c.base_type, "")
        w(f"    {c.cpp_type} {c.member}{init};")
    w("")
    w("    ColumnValues toColumns() const;")
    w("    QString toString() const;")
    w(f"    bool operator==(const {t.row}&) const = default;")
    w("};")
    if not t.no_hash:
        w("")
        w(f"size_t qHash(const {t.row}& row, size_t seed = 0) noexcept;")
    w("")
    if t.companion:
        w(f"struct {t.companion} {{")
        w(f"    using Table = {t.table_class};")
        w("")
        for c in t.columns:
            w(f"    Value<{c.cpp_type}> {c.member};")
        if t.companion_rowid:
            w("    Value<qint64> rowid;  // never written; shown in the text form only")
        w("")
        if t.insert_form:
            w(f"    static {t.companion} insert({insert_params(t)});")
        w("    ColumnValues toColumns() const;")
        w("    QString toString() const;")
        w(f"    bool operator==(const {t.companion}&) const = default;")
        w("};")
        w("")
    w(f"class {t.declaration} : public TableInfo {{")
    w("protected:")
    w("    using TableInfo::TableInfo;")
    w("};")
    w("")
    w(f"class {t.table_class} final : public {t.declaration} {{")
    w("public:")
    w("    // The table's name in SQL, for naming the table by its type (state that watches it).")
    w(f"    static constexpr char kSqlName[] = {cpp_string(t.sql)};")
    w(f"    using Row = {t.row};")
    if t.companion:
        w(f"    using Companion = {t.companion};")
    w("")
    w(f"    explicit {t.table_class}(const void* database, QString alias = {{}});")
    w("")
    w("    static const TableDef& definition();")
    w(f"    static {t.row} mapRow(const ResultRow& row, QStringView tablePrefix = {{}});")
    w("")
    w(f"    {t.table_class} createAlias(QString alias) const;")
    w(f"    {t.row} map(const ResultRow& row, QStringView tablePrefix = {{}}) const {{ return mapRow(row, tablePrefix); }}")
    w(f"    IntegrityFailures validateIntegrity(const {t.row}& row, bool isInserting = false) const;")
    if t.companion:
        w(f"    IntegrityFailures validateIntegrity(const {t.companion}& row, bool isInserting = false) const;")
    w("};")
    w("")
    w("}  // namespace virav")
    w("")
    return "\n".join(out)


def insert_params(t):
    return ", ".join(f"{c.base_type} {c.member}" for c in t.columns if c.required)


# ---------------------------------------------------------------- source


def column_def(c):
    default_kind = {"none": "ColumnDefault::None", "constant": "ColumnDefault::Constant",
                    "now": "ColumnDefault::Now"}[c.default_kind]
    constraint = {"none": "ColumnConstraint::None", "autoincrement": "ColumnConstraint::PrimaryKeyAutoincrement",
                  "unique": "ColumnConstraint::Unique", "check": "ColumnConstraint::BooleanCheck"}[c.constraint]
    min_len = "std::nullopt" if c.min_len is None else str(c.min_len)
    max_len = "std::nullopt" if c.max_len is None else str(c.max_len)
    return (f"        ColumnDef{{{qstr(c.sql)}, {qstr(c.field)}, {KIND_ENUM[c.kind]}, "
            f"{'true' if c.nullable else 'false'}, {default_kind}, {qstr(c.default_sql)}, {constraint}, "
            f"{min_len}, {max_len}}},")


def source(t):
    out = []
    w = out.append
    w(f"// Generated from schema/{t.sql}.table by tools/schema_gen; do not edit.")
    w(f'#include "tables/{t.file_stem}.h"')
    w("")
    w("namespace virav {")
    w("")
    # definition
    w(f"const TableDef& {t.table_class}::definition()")
    w("{")
    w("    static const TableDef def = [] {")
    w("        TableDef d;")
    w(f"        d.sqlName = {qstr(t.sql)};")
    w(f"        d.tableClass = {qstr(t.table_class)};")
    w(f"        d.rowClass = {qstr(t.row)};")
    w(f"        d.companionClass = {qstr(t.companion or '')};")
    w(f"        d.schemaOrder = {t.order};")
    w(f"        d.createdInStep = {t.step};")
    w("        d.columns = {")
    for c in t.columns:
        w(column_def(c))
    w("        };")
    w("        d.primaryKey = {" + ", ".join(str(t.index(k)) for k in t.primary_key) + "};")
    for key in t.unique_keys:
        w("        d.uniqueKeys.push_back({" + ", ".join(str(t.index(k)) for k in key) + "});")
    w("        return d;")
    w("    }();")
    w("    return def;")
    w("}")
    w("")
    # constructor, alias
    w(f"{t.table_class}::{t.table_class}(const void* database, QString alias)")
    w(f"    : {t.declaration}(definition(), database, std::move(alias))")
    w("{")
    w("}")
    w("")
    w(f"{t.table_class} {t.table_class}::createAlias(QString alias) const")
    w("{")
    w(f"    return {t.table_class}(database(), std::move(alias));")
    w("}")
    w("")
    # row reader
    w(f"{t.row} {t.table_class}::mapRow(const ResultRow& row, QStringView tablePrefix)")
    w("{")
    w("    const ColumnReader read(row, definition(), tablePrefix);")
    w(f"    return {t.row}{{")
    for i, c in enumerate(t.columns):
        fn = "optional" if c.nullable else "required"
        w(f"        .{c.member} = read.{fn}<{c.base_type}>({i}),")
    w("    };")
    w("}")
    w("")
    # row record members
    w(f"ColumnValues {t.row}::toColumns() const")
    w("{")
    w(f"    const TableDef& def = {t.table_class}::definition();")
    w("    ColumnValues values;")
    w(f"    values.reserve({len(t.columns)});")
    for i, c in enumerate(t.columns):
        w(f"    appendColumn(values, def.columns[{i}], {c.member});")
    w("    return values;")
    w("}")
    w("")
    w(f"QString {t.row}::toString() const")
    w("{")
    w(f"    return QStringLiteral(\"{t.row}(\")")
    for i, c in enumerate(t.columns):
        sep = "" if i == 0 else ", "
        w(f"        + QStringLiteral(\"{sep}{c.field}: \") + fieldText({c.member})")
    w("        + QLatin1Char(')');")
    w("}")
    w("")
    if not t.no_hash:
        w(f"size_t qHash(const {t.row}& row, size_t seed) noexcept")
        w("{")
        w("    QtPrivate::QHashCombine combine;")
        for c in t.columns:
            w(f"    seed = combine(seed, hashField(row.{c.member}));")
        w("    return seed;")
        w("}")
        w("")
    w(f"IntegrityFailures {t.table_class}::validateIntegrity(const {t.row}& row, bool isInserting) const")
    w("{")
    w("    return virav::validateIntegrity(definition(), row.toColumns(), isInserting);")
    w("}")
    w("")
    if t.companion:
        if t.insert_form:
            w(f"{t.companion} {t.companion}::insert({insert_params(t)})")
            w("{")
            w(f"    {t.companion} companion;")
            for c in t.columns:
                if c.required:
                    w(f"    companion.{c.member} = std::move({c.member});")
            w("    return companion;")
            w("}")
            w("")
        w(f"ColumnValues {t.companion}::toColumns() const")
        w("{")
        w(f"    const TableDef& def = {t.table_class}::definition();")
        w("    ColumnValues values;")
        for i, c in enumerate(t.columns):
            w(f"    appendColumn(values, def.columns[{i}], {c.member});")
        w("    return values;")
        w("}")
        w("")
        w(f"QString {t.companion}::toString() const")
        w("{")
        w(f"    return QStringLiteral(\"{t.companion}(\")")
        fields = [(c.field, c.member, c.sql in t.redacted) for c in t.columns]
        if t.companion_rowid:
            fields.append(("rowid", "rowid", False))
        for i, (field, member, redacted) in enumerate(fields):
            sep = "" if i == 0 else ", "
            text = f"redactedValueText({member})" if redacted else f"valueText({member})"
            w(f"        + QStringLiteral(\"{sep}{field}: \") + {text}")
        w("        + QLatin1Char(')');")
        w("}")
        w("")
        w(f"IntegrityFailures {t.table_class}::validateIntegrity(const {t.companion}& row, bool isInserting) const")
        w("{")
        w("    return virav::validateIntegrity(definition(), row.toColumns(), isInserting);")
        w("}")
        w("")
    w("}  // namespace virav")
    w("")
    return "\n".join(out)


# ---------------------------------------------------------------- registry


def registry_header(tables):
    # Only forward declarations: a file that uses a table includes that table's header, so a change
    # of one declaration rebuilds only what uses it.
    out = []
    w = out.append
    w("// Generated from schema/*.table by tools/schema_gen; do not edit.")
    w("#pragma once")
    w("")
    w("#include <memory>")
    w("#include <vector>")
    w("")
    w("namespace virav {")
    w("")
    w("struct TableDef;")
    w("class TableInfo;")
    for t in tables:
        w(f"class {t.table_class};")
    w("")
    w("// The table definitions in schema order (the creation order of a new file).")
    w("const std::vector<const TableDef*>& allTableDefinitions();")
    w("")
    w("// One table object per table, made with the database object and kept as long as it lives.")
    w("class AppTables {")
    w("public:")
    w("    explicit AppTables(const void* database);")
    w("    ~AppTables();")
    w("    AppTables(const AppTables&) = delete;")
    w("    AppTables& operator=(const AppTables&) = delete;")
    w("")
    for t in tables:
        w(f"    const {t.table_class}& {t.getter}() const;")
    w("")
    w("    // The table objects in schema order.")
    w("    std::vector<const TableInfo*> allSchemaEntities() const;")
    w("")
    w("private:")
    w("    struct Objects;")
    w("    std::unique_ptr<const Objects> objects_;")
    w("};")
    w("")
    w("}  // namespace virav")
    w("")
    return "\n".join(out)


def registry_source(tables):
    out = []
    w = out.append
    w("// Generated from schema/*.table by tools/schema_gen; do not edit.")
    w('#include "tables/app_tables.h"')
    w("")
    for t in tables:
        w(f'#include "tables/{t.file_stem}.h"')
    w("")
    w("namespace virav {")
    w("")
    w("const std::vector<const TableDef*>& allTableDefinitions()")
    w("{")
    w("    static const std::vector<const TableDef*> definitions{")
    for t in tables:
        w(f"        &{t.table_class}::definition(),")
    w("    };")
    w("    return definitions;")
    w("}")
    w("")
    w("struct AppTables::Objects {")
    w("    explicit Objects(const void* database)")
    inits = [f"{t.getter}(database)" for t in tables]
    w("        : " + "\n        , ".join(inits))
    w("    {")
    w("    }")
    w("")
    for t in tables:
        w(f"    {t.table_class} {t.getter};")
    w("};")
    w("")
    w("AppTables::AppTables(const void* database) : objects_(std::make_unique<const Objects>(database))")
    w("{")
    w("}")
    w("")
    w("AppTables::~AppTables() = default;")
    w("")
    for t in tables:
        w(f"const {t.table_class}& AppTables::{t.getter}() const")
        w("{")
        w(f"    return objects_->{t.getter};")
        w("}")
        w("")
    w("std::vector<const TableInfo*> AppTables::allSchemaEntities() const")
    w("{")
    w("    return {" + ", ".join(f"&objects_->{t.getter}" for t in tables) + "};")
    w("}")
    w("")
    w("}  // namespace virav")
    w("")
    return "\n".join(out)


def manager_header(tables):
    # Above the table family: the managers run queries, so they belong with the connection.
    managed = [t for t in tables if t.manager]
    out = []
    w = out.append
    w("// Generated from schema/*.table by tools/schema_gen; do not edit.")
    w("#pragma once")
    w("")
    w('#include "data/database/table_manager.h"')
    w('#include "tables/app_tables.h"')
    for t in managed:
        w(f'#include "tables/{t.file_stem}.h"')
    w("")
    w("namespace virav {")
    w("")
    for t in managed:
        w(f"using {t.manager} = TableManager<{t.table_class}>;")
    w("")
    w("// Row counts and first-row queries of the managed tables; made anew for every use.")
    w("class AppDatabaseManager {")
    w("public:")
    w("    AppDatabaseManager(SqlConnection& connection, const AppTables& tables)")
    w("        : connection_(connection), tables_(tables) {}")
    w("")
    for t in managed:
        w(f"    {t.manager} {t.getter}() const {{ return {t.manager}(connection_, tables_.{t.getter}()); }}")
    w("")
    w("private:")
    w("    SqlConnection& connection_;")
    w("    const AppTables& tables_;")
    w("};")
    w("")
    w("}  // namespace virav")
    w("")
    return "\n".join(out)


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as handle:
            if handle.read() == text:
                return
    with open(path, "w", encoding="utf-8") as handle:
        handle.write(text)


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    schema_dir, out_dir = argv[1], argv[2]
    try:
        tables = [Table(os.path.join(schema_dir, n)) for n in sorted(os.listdir(schema_dir)) if n.endswith(".table")]
        tables.sort(key=lambda t: t.order)
        orders = [t.order for t in tables]
        if orders != list(range(1, len(tables) + 1)):
            raise SchemaError(f"schema orders must run 1..{len(tables)} without gaps: {orders}")
    except SchemaError as error:
        print(f"schema: {error}", file=sys.stderr)
        return 1
    table_dir = os.path.join(out_dir, "tables")
    os.makedirs(table_dir, exist_ok=True)
    for t in tables:
        write_if_changed(os.path.join(table_dir, t.file_stem + ".h"), header(t))
        write_if_changed(os.path.join(table_dir, t.file_stem + ".cpp"), source(t))
    write_if_changed(os.path.join(table_dir, "app_tables.h"), registry_header(tables))
    write_if_changed(os.path.join(table_dir, "app_tables.cpp"), registry_source(tables))
    manager_dir = os.path.join(out_dir, "data", "database")
    os.makedirs(manager_dir, exist_ok=True)
    write_if_changed(os.path.join(manager_dir, "app_database_manager.h"), manager_header(tables))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
