/*
 * Runs the module initialisers before a test and releases the four windows after it; a test that
 * needs master rows calls the load helpers itself in between.
 */
#include "input_fixture.h"

#include "mainwindow/MainState.h"

using namespace soltena;

void InputTest::SetUp()
{
    SoltenaTest::SetUp();
    MessageTitle_Init();
    Parameter_Values_Reset();
    LByoshitsu_Init();
    LKa_Init();
    LBloodGroup_Init();
    LtblKanja_Init();
    LtblLabel01_Init();
    InputCheck_Init();
    LabelSet_Init();
    LabelDisplay_Init();
    LDate_Init();
    MainState_Init();
}

void InputTest::TearDown()
{
    // The windows are released before the base class tears down, mirroring SetUp, where the base
    // comes first.
    frmLabelInput_Release();
    frmLabelDisplay_Release();
    frmLDate_Release();
    frmMain_Release();
    SoltenaTest::TearDown();
}

void InputTest::loadRooms()
{
    LclsByoshitsu_Add("01", "内科", "101", "4", "1");
    LclsByoshitsu_Add("01", "内科", "102", "2", "0");
    LclsByoshitsu_Add("02", "外科", "201", "6", "1");
    LclsByoshitsu_Add("03", "小児科", "301", "3", "0");
}

void InputTest::loadDepartments()
{
    // Stored without a leading zero, yet the department check expects a typed "01" to find it.
    LclsKa_Add("1", "内科", "1");
    LclsKa_Add("2", "眼科", "0");
}

void InputTest::loadBloodGroups()
{
    const char *names[] = {"A+", "A-", "B+", "B-", "O+", "O-", "AB+", "AB-"};
    for (int i = 0; i < 8; ++i) {
        const QString n = QString::fromLatin1(names[i]);
        // Slot 0 is left untouched; i = 7 fills slot 8 with "AB-", "AB" and "-".
        BloodGroupTable[i + 1] = {n, n.chopped(1), n.right(1)};
    }
}
