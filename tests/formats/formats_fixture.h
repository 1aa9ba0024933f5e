#pragma once
// A fresh built-in default format for every test, and small helpers to fill and read
// record buffers as whole lines.
#include "support/fixture.h"
#include "support/patient_rows_database.h"

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LabelMdb.h"
#include "datastore/LabelMdbSchema.h"
#include "datastore/LtblKanja.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "formats/LtblLabelPrt.h"
#include "platform/db/dao.h"
#include "platform/files/paths.h"

#include <QStringList>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QVariant &value, std::ostream *os) { *os << value.toString().toStdString(); }

class FormatTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        soltena::MessageTitle_Init();
        soltena::LSubPrt_Init();
        soltena::LSubPrt_Default_Set();
    }

    // Fills a buffer from a "^"-joined record (fields it lacks become empty).
    static void fill(soltena::LabelPrtRecord &buffer, const QString &line)
    {
        const QStringList parts = line.split(u'^');
        for (int slot = 0; slot < buffer.size(); ++slot)
            buffer.setField(slot, slot < parts.size() ? parts[slot] : QString());
    }
    static QStringList fieldsOf(const soltena::LabelPrtRecord &buffer)
    {
        QStringList out;
        for (int slot = 0; slot < buffer.size(); ++slot)
            out << buffer.field(slot);
        return out;
    }
    static QString lineOf(const soltena::LabelPrtRecord &buffer) { return fieldsOf(buffer).join(u'^'); }

    // The records a format file needs besides `lines` to hold every item of the format, each
    // saying what a file without it would leave: papers and strings as loaded, lines, circles and
    // pictures at their reset values (the reader resets those it is not given).
    static QStringList otherRecords(const QStringList &lines)
    {
        QStringList mentioned;
        for (QString line : lines) {
            while (line.startsWith(u'\t'))
                line.remove(0, 1);
            if (line.size() >= 5 && line[1] == u'^' && line[4] == u'^')
                mentioned << line.left(1) + line.mid(2, 2);
        }
        const soltena::LabelPrtItemsSnapshot loaded;
        QStringList out;
        for (const char *kind : {"1", "2"})
            for (int code : soltena::LabelPrtCodeRuns({{0, 50}, {60, 67}, {70, 73}, {90, 93}})) {
                const QString key3 = kind + platform::Digits2(code);
                if (mentioned.contains(key3) || !soltena::LabelPrtItem_Find(key3))
                    continue;
                const soltena::LabelPrtFamilyRecord family =
                    soltena::LabelPrtFamily_Record(soltena::LabelPrtFamily_Of(key3.mid(1)));
                family.renew(0, key3);
                EXPECT_TRUE(soltena::LabelPrtini_ItemToRecord(key3, ""));
                QStringList fields;
                for (int slot = 0; slot < soltena::LabelPrtRecord::FieldCount; ++slot)
                    fields << family.buffer->field(slot);
                out << fields.join(u'^');
            }
        loaded.restore();
        return out;
    }

    // A print-order index as "key=code" texts, ordered by key.
    static QStringList orderEntries(const platform::Collection<soltena::LclsLabelPrtini_PrintOrder> &index)
    {
        QStringList out;
        for (const auto &[key, entry] : index) {
            EXPECT_EQ(key, entry->LN_PrintOrder);
            out << key + "=" + entry->PrintValue;
        }
        out.sort();
        return out;
    }

    static QVariant value(const QString &key3, const char *field)
    {
        auto item = soltena::LabelPrtItem_Find(key3);
        EXPECT_TRUE(item) << key3.toStdString();
        return item ? item->get(QString::fromUtf8(field)) : QVariant();
    }
};

// The common format file of a fresh folder, written and read as this version does.
class CommonFileTest : public FormatTest {
protected:
    void SetUp() override
    {
        FormatTest::SetUp();
        soltena::Parameter_Values_Reset();
        soltena::LabelPrtini_Init();
        soltena::ProgramVersion = QStringLiteral("2.1.5");
        soltena::fixParameterVersion = QStringLiteral("2.1.5");
        soltena::CurrentFileLabelPrtIni = QStringLiteral(".\\SoltenaPrt.inp");
    }
    void TearDown() override
    {
        soltena::ProgramVersion.clear();
        FormatTest::TearDown();
    }
};

// A database holding tblLabelPrt, opened as the shared database, and patient kPatient open.
class PatientRowsTest : public FormatTest {
protected:
    static inline const QString kPatient = QStringLiteral("0000000123");

    void SetUp() override
    {
        FormatTest::SetUp();
        soltena::Parameter_Values_Reset();
        soltena::LabelPrtini_Init();
        soltena::ProgramVersion = QStringLiteral("2.1.5");
        soltena::fixParameterVersion = QStringLiteral("2.1.5");
        testing_support::PatientRowsDatabase_Open(kPatient);
        soltena::CommonFormatLoaded = 1;
    }
    void TearDown() override
    {
        testing_support::PatientRowsDatabase_Close();
        soltena::ProgramVersion.clear();
        FormatTest::TearDown();
    }
};
