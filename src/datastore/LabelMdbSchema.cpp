/*
 * Builds the definitions of the database's tables: columns, named primary key and search indexes.
 * Each function only fills a value from the table name it is given and touches no database, so one
 * layout serves a live table and its backup copy alike. Small helpers make the fixed column
 * entries; the two tables with numbered columns append those in a loop afterwards.
 */
#include "datastore/LabelMdbSchema.h"

namespace soltena {

using platform::FieldDef;
using platform::FieldType;
using platform::IndexDef;
using platform::TableDef;

namespace {

// The name is read as Latin-1, so column names given here must stay within that set. With
// allowZeroLength false the column refuses an empty text.
FieldDef text(const char *name, int size, bool allowZeroLength)
{
    return {QString::fromLatin1(name), FieldType::Text, size, allowZeroLength};
}
// Size 0 and false only fill the members that concern text columns.
FieldDef integer(const char *name) { return {QString::fromLatin1(name), FieldType::Integer, 0, false}; }
FieldDef date(const char *name) { return {QString::fromLatin1(name), FieldType::Date, 0, false}; }

} // namespace

TableDef TblSystem_Definition(const QString &tableName)
{
    return {tableName,
            {text("ManageNo", 10, false), text("DataVersion", 10, false)},
            QStringLiteral("Manage_PKey"),
            {QStringLiteral("ManageNo")},
            {}};
}

// KanjaNo alone is the key, so a patient has one row. The number and both names refuse the empty
// text; the other text columns accept it.
TableDef TblKanja_Definition(const QString &tableName)
{
    // The indexes below refer to columns by name, so these must match the field list exactly.
    const QString kana = QStringLiteral("KanjaKanaName"), section = QStringLiteral("BumonCode"),
                  room = QStringLiteral("HeyaNo");
    return {tableName,
            {text("KanjaNo", 10, false), text("KanjaKanaName", 20, false), text("KanjaName", 20, false),
             text("KanjaSex", 1, true), text("KanjaBirthDate", 10, true), text("KanjaABO", 2, true),
             text("KanjaRH", 1, true), text("KaCode", 4, true), text("BumonCode", 4, true), text("HeyaNo", 4, true),
             text("BedNo", 4, true), text("NyuinDate", 10, true), text("TaiinDate", 10, true),
             integer("UsePrintPara"), date("LastModifiedDate"), date("LabelLastOutputDate")},
            QStringLiteral("Kanja_PKey"),
            {QStringLiteral("KanjaNo")},
            // The kana and room searches: prefixes are looked up in plain order, lists of every
            // patient come in Japanese order.
            {IndexDef{QStringLiteral("KanaName"), {kana}, false}, IndexDef{QStringLiteral("KanaOrder"), {kana}, true},
             IndexDef{QStringLiteral("Room"), {section, room}, false},
             IndexDef{QStringLiteral("RoomOrder"), {section, room}, true},
             // The lists limited by the last label output are counted from this index alone: it
             // holds every column their conditions look at.
             IndexDef{QStringLiteral("RecentOutput"), {QStringLiteral("LabelLastOutputDate"), kana, section, room}, false}}};
}

// LabelRecSeq is part of the key, so one patient can have several rows, each carrying four label
// sets side by side.
TableDef TblLabel01_Definition(const QString &tableName)
{
    TableDef def{tableName,
                 {text("KanjaNo", 10, false), integer("LabelRecSeq"), integer("LabelSetSu")},
                 QStringLiteral("Label_PKey"),
                 {QStringLiteral("KanjaNo"), QStringLiteral("LabelRecSeq")},
                 {}};
    // Six columns per set, grouped by set: counted from 0, set s starts at column 3 + 6 * s, so
    // LSShikibetsu2 is column 15 of 27.
    for (int s = 0; s <= 3; ++s) {
        const QString digit = QString::number(s);
        def.fields.push_back({QStringLiteral("LSShikibetsu") + digit, FieldType::Text, 40, true});
        def.fields.push_back({QStringLiteral("LSMergeCommentA") + digit, FieldType::Text, 164, true});
        def.fields.push_back({QStringLiteral("LSMergeCommentB") + digit, FieldType::Text, 164, true});
        def.fields.push_back({QStringLiteral("LSGazouUmu") + digit, FieldType::Integer, 0, false});
        def.fields.push_back({QStringLiteral("LSOutputSu") + digit, FieldType::Integer, 0, false});
        def.fields.push_back({QStringLiteral("LSOutputUmu") + digit, FieldType::Integer, 0, false});
    }
    return def;
}

// The four fixed columns together form the key, so no combination of them can occur twice.
TableDef TblLabelPrt_Definition(const QString &tableName)
{
    TableDef def{tableName,
                 {text("KanjaNo", 10, false), integer("LabelSetNo"), text("PaperKubun", 2, false),
                  text("ItemCode", 2, false)},
                 QStringLiteral("LabelPrt_PKey"),
                 {QStringLiteral("KanjaNo"), QStringLiteral("LabelSetNo"), QStringLiteral("PaperKubun"),
                  QStringLiteral("ItemCode")},
                 {}};
    // ParaField0 to ParaField13, all accepting the empty text.
    const int widths[14] = {16, 64, 16, 16, 16, 16, 16, 16, 16, 16, 16, 255, 255, 3};
    // The position picks both name and width: ParaField1 takes 64, ParaField11 and ParaField12
    // take 255, ParaField13 takes 3.
    for (int i = 0; i < 14; ++i)
        def.fields.push_back({QStringLiteral("ParaField") + QString::number(i), FieldType::Text, widths[i], true});
    return def;
}

} // namespace soltena
