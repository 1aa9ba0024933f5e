#pragma once
// The input windows' tests: parameters at their built-in values, message titles set, small
// master lists, cleared records and fresh windows for every test.
#include "support/fixture.h"

#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "datastore/LBloodGroup.h"
#include "datastore/LByoshitsu.h"
#include "datastore/LKa.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblLabel01.h"
#include "input/FrmLDate.h"
#include "input/FrmLabelDisplay.h"
#include "input/FrmLabelInput.h"
#include "input/LInputCheck.h"
#include "input/LLabelSet.h"
#include "input/LLabelSetComment.h"
#include "mainwindow/FrmMain.h"

class InputTest : public SoltenaTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Three sections and four rooms: 01 内科 (101 with 4 beds, 102 inactive with 2), 02 外科 (201
    // with 6), 03 小児科 only on an inactive room 301.
    void loadRooms();
    // Departments 1 内科 (active) and 2 眼科 (inactive).
    void loadDepartments();
    // The eight blood groups "A+" .. "AB-".
    void loadBloodGroups();

    // An information box of the input windows.
    void expectNotice(const QString &text) { boxes.expect(text, platform::vbOK, soltena::MsgTitleNormal); }
};
