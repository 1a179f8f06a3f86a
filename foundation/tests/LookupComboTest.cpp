// The data-aware lookup combo and InitializewwDBLookupCombo with real widgets:
// what it lists, what it shows for the bound record, and what a choice stores.

#include "LookupCombo.h"
#include "ClientDataSet.h"
#include "UtilsUi.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;
using dataset::DataSetError;
using dataset::DataSetState;
using dataset::FieldType;

namespace {

void fillCrops(ClientDataSet& ds)
{
    ds.addField(QStringLiteral("LSNNR"), FieldType::String, 6);
    ds.addField(QStringLiteral("LSNBET"), FieldType::String, 50);
    ds.createDataSet();
    ds.appendRecord({QStringLiteral("1"), QStringLiteral("Vinterhvede")});
    ds.appendRecord({QStringLiteral("2"), QStringLiteral("Vårbyg")});
    ds.appendRecord({QStringLiteral("3"), QStringLiteral("Foderroer")});
    ds.first();
}

void pressDown(QWidget& w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
}

struct Bound {
    ClientDataSet crops;
    ClientDataSet trials; // the record that stores a crop code
    TwwDBLookupCombo combo;
    Bound()
    {
        fillCrops(crops);
        trials.addField(QStringLiteral("id"), FieldType::Integer);
        trials.addField(QStringLiteral("afgrnr"), FieldType::String, 6);
        trials.createDataSet();
        trials.appendRecord({1, QStringLiteral("2")});
        trials.appendRecord({2, QVariant()});
        trials.appendRecord({3, QStringLiteral("9")}); // a code the lookup lacks
        trials.first();
        combo.setDataSource(&trials);
        combo.setDataField(QStringLiteral("afgrnr"));
        TUtilsUi::InitializewwDBLookupCombo(&combo, &crops, QStringLiteral("LSNNR"), QStringLiteral("LSNBET"));
    }
};

} // namespace

TEST(LookupCombo, InitializeListsTheDisplayFieldThirtyCharactersWideAndStoresTheKey)
{
    Bound b;
    EXPECT_EQ(b.combo.selected(), QStringList{QStringLiteral("LSNBET\t30\tLSNBET\tF")});
    EXPECT_EQ(b.combo.lookupTable(), &b.crops);
    EXPECT_EQ(b.combo.lookupField(), QStringLiteral("LSNNR"));
    EXPECT_EQ(b.combo.displayWidthChars(), 30);
    EXPECT_GE(b.combo.view()->minimumWidth(), b.combo.fontMetrics().averageCharWidth() * 30);
    ASSERT_EQ(b.combo.count(), 3);
    EXPECT_EQ(b.combo.itemText(1), QStringLiteral("Vårbyg"));
    EXPECT_EQ(b.combo.itemData(1).toString(), QStringLiteral("2"));
    EXPECT_EQ(b.crops.recNo(), 1); // listing does not move the lookup's cursor
}

TEST(LookupCombo, ShowsTheTextOfTheBoundRecordsKey)
{
    Bound b;
    EXPECT_EQ(b.combo.currentText(), QStringLiteral("Vårbyg"));
    EXPECT_EQ(b.combo.currentKey().toString(), QStringLiteral("2"));
    b.trials.next(); // null code
    EXPECT_EQ(b.combo.currentIndex(), -1);
    EXPECT_TRUE(b.combo.currentKey().isNull());
    b.trials.next(); // unknown code
    EXPECT_EQ(b.combo.currentIndex(), -1);
    b.trials.first();
    EXPECT_EQ(b.combo.currentText(), QStringLiteral("Vårbyg"));

    // A posted change elsewhere shows; a closed record shows nothing.
    b.trials.edit();
    b.trials.fieldByName(QStringLiteral("afgrnr")).setValue(QStringLiteral("3"));
    b.trials.post();
    EXPECT_EQ(b.combo.currentText(), QStringLiteral("Foderroer"));
    b.trials.close();
    EXPECT_EQ(b.combo.currentIndex(), -1);
}

TEST(LookupCombo, AChoiceStoresTheKeyInTheBoundField)
{
    Bound b;
    pressDown(b.combo); // Vårbyg -> Foderroer
    EXPECT_EQ(b.trials.state(), DataSetState::Edit);
    EXPECT_EQ(b.trials.fieldByName(QStringLiteral("afgrnr")).asString(), QStringLiteral("3"));
    EXPECT_EQ(b.combo.currentText(), QStringLiteral("Foderroer"));
    b.trials.post();
    EXPECT_EQ(b.trials.fieldByName(QStringLiteral("afgrnr")).asString(), QStringLiteral("3"));

    // Inserting stays inserting.
    b.trials.append();
    b.trials.fieldByName(QStringLiteral("id")).setValue(4);
    EXPECT_EQ(b.combo.currentIndex(), -1);
    pressDown(b.combo);
    EXPECT_EQ(b.trials.state(), DataSetState::Insert);
    EXPECT_EQ(b.trials.fieldByName(QStringLiteral("afgrnr")).asString(), QStringLiteral("1"));
}

// Every change of what the bound record holds shows without a manual refresh.
TEST(LookupCombo, FollowsInsertsCancelsAndValuesSetInCode)
{
    Bound b;
    auto& code = b.trials.fieldByName(QStringLiteral("afgrnr"));
    ASSERT_EQ(b.combo.currentText(), QStringLiteral("Vårbyg"));

    // A value set in code while editing, and the cancel of that edit.
    b.trials.edit();
    code.setValue(QStringLiteral("1"));
    EXPECT_EQ(b.combo.currentText(), QStringLiteral("Vinterhvede"));
    b.trials.cancel();
    EXPECT_EQ(b.combo.currentText(), QStringLiteral("Vårbyg"));

    // An insert shows the empty new record, a value set for it, and the old record after a cancel.
    b.trials.insert();
    EXPECT_EQ(b.combo.currentIndex(), -1);
    code.setValue(QStringLiteral("3"));
    EXPECT_EQ(b.combo.currentText(), QStringLiteral("Foderroer"));
    b.trials.cancel();
    EXPECT_EQ(b.combo.currentText(), QStringLiteral("Vårbyg"));

    // A default set when the record is made shows too, and the posted record keeps showing.
    b.trials.onNewRecord = [](ClientDataSet& ds) {
        ds.fieldByName(QStringLiteral("afgrnr")).setValue(QStringLiteral("1"));
    };
    b.trials.append();
    EXPECT_EQ(b.combo.currentText(), QStringLiteral("Vinterhvede"));
    b.trials.post();
    EXPECT_EQ(b.combo.currentText(), QStringLiteral("Vinterhvede"));
    EXPECT_EQ(b.trials.recNo(), 4);

    // A record being added to the lookup table is listed once it is posted.
    b.crops.append();
    b.crops.fieldByName(QStringLiteral("LSNNR")).setValue(QStringLiteral("4"));
    EXPECT_EQ(b.combo.count(), 3);
    b.crops.fieldByName(QStringLiteral("LSNBET")).setValue(QStringLiteral("Havre"));
    b.crops.post();
    ASSERT_EQ(b.combo.count(), 4);
    EXPECT_EQ(b.combo.itemText(3), QStringLiteral("Havre"));
}

TEST(LookupCombo, AReadOnlyRecordKeepsItsValue)
{
    Bound b;
    b.trials.setReadOnly(true);
    pressDown(b.combo);
    EXPECT_EQ(b.trials.state(), DataSetState::Browse);
    EXPECT_EQ(b.trials.fieldByName(QStringLiteral("afgrnr")).asString(), QStringLiteral("2"));
    EXPECT_EQ(b.combo.currentText(), QStringLiteral("Vårbyg"));
}

TEST(LookupCombo, FollowsTheLookupTableAndCanBeRebound)
{
    Bound b;
    b.crops.appendRecord({QStringLiteral("4"), QStringLiteral("Havre")});
    EXPECT_EQ(b.combo.count(), 4);
    b.crops.close();
    EXPECT_EQ(b.combo.count(), 0);

    // Another lookup with other field names: the old key field is cleared first.
    ClientDataSet areas;
    areas.addField(QStringLiteral("OmraadeId"), FieldType::Integer);
    areas.addField(QStringLiteral("DisplayText"), FieldType::String, 50);
    areas.createDataSet();
    areas.appendRecord({1, QStringLiteral("Nordjylland")});
    ClientDataSet basis;
    basis.addField(QStringLiteral("OmraadeId"), FieldType::Integer);
    basis.createDataSet();
    basis.appendRecord({1});
    b.combo.setDataSource(&basis);
    b.combo.setDataField(QStringLiteral("OmraadeId"));
    TUtilsUi::InitializewwDBLookupCombo(&b.combo, &areas, QStringLiteral("OmraadeId"), QStringLiteral("DisplayText"));
    ASSERT_EQ(b.combo.count(), 1);
    EXPECT_EQ(b.combo.currentText(), QStringLiteral("Nordjylland"));

    // Field names the lookup lacks are refused, naming the field.
    try {
        TUtilsUi::InitializewwDBLookupCombo(&b.combo, &areas, QStringLiteral("OmraadeId"), QStringLiteral("Navn"));
        FAIL() << "no error";
    } catch (const DataSetError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Navn"))) << e.what();
    }
    EXPECT_THROW(
        TUtilsUi::InitializewwDBLookupCombo(&b.combo, &areas, QStringLiteral("Id"), QStringLiteral("DisplayText")),
        DataSetError);
    TUtilsUi::InitializewwDBLookupCombo(nullptr, &areas, QStringLiteral("OmraadeId"), QStringLiteral("DisplayText"));
}
