// The norm editor against a real stand-in server: the panel built from each
// table's fields, the owner, language, country and role rules the server
// enforces, adding items, the per-country dialog and the window's save points.

#include "NormEditorFixture.h"
#include "PersonTyping.h"

namespace {

// The norm editor's connection is its own: its connect step passes the role and logs the module
// once for all the tables opened on it, and again after it was let go.
TEST_F(NormEditor, ItsConnectionLogsTheModuleOnceAndAgainAfterItWasLetGo)
{
    auto logged = [this] {
        return db(QStringLiteral("SELECT count(*) FROM db_connect_log WHERE module_name = ?"),
                  {QStringLiteral("Normeditering")})
            .toInt();
    };
    for (int nr : {5, 7, 2})
        open(nr);
    EXPECT_EQ(logged(), 1);
    m_dm->disconnectNormer();
    open(5);
    EXPECT_EQ(logged(), 2);
}

// Every table opens with the fields its panel is built from, and the panel's
// rows follow the field rules: read-only, text and owner-ruled controls by name.
TEST_F(NormEditor, PanelIsBuiltFromEachTablesFields)
{
    for (const NormTableDef& t : normTables()) {
        SCOPED_TRACE(t.listEntry.toStdString());
        ClientDataSet* ds = open(t.nr);
        ASSERT_TRUE(ds->active());
        EXPECT_GE(ds->recordCount(), 2) << "demo items";
        const QList<PanelRow> rows = editPanelRows(*ds, t);
        int visible = 0;
        for (int i = 0; i < ds->fieldCount(); ++i)
            if (ds->field(i).visible() && ds->field(i).fieldName() != u"aktive") ++visible;
        ASSERT_EQ(rows.size(), visible);
        for (const PanelRow& r : rows) {
            const dataset::Field& f = ds->fieldByName(r.fieldName);
            EXPECT_EQ(r.labelKey, t.editDataSetName() + u'.' + r.fieldName);
            if (r.control == PanelControl::Edit && f.dataType() == remote::FieldType::String) {
                const QString suffix = f.readOnly()                     ? u"_RO"_qs
                                       : t.isLanguageField(r.fieldName) ? u"_LA"_qs
                                                                        : u"_RW"_qs;
                EXPECT_EQ(r.controlName, r.fieldName + suffix);
            }
            EXPECT_EQ(!r.buttonName.isEmpty(), t.isLanguageField(r.fieldName)) << r.fieldName.toStdString();
        }
        const QList<PanelRow> country = countryPanelRows(*m_dm->cdNorm_country(), t.editDataSetName());
        for (const PanelRow& r : country) {
            EXPECT_NE(r.fieldName.toLower(), u"lsnnr");
            EXPECT_EQ(r.buttonName, QStringLiteral("sb_") + r.fieldName);
        }
    }
    // Table 7: GANA is the J/N combo, the level a lookup combo, the group a read-only text.
    const QList<PanelRow> rows7 = editPanelRows(*open(7), normTable(7));
    auto row = [&](const QString& name) {
        for (const PanelRow& r : rows7)
            if (r.fieldName == name) return r;
        return PanelRow{};
    };
    EXPECT_EQ(row(u"GANA"_qs).control, PanelControl::GanaCombo);
    EXPECT_EQ(row(u"level_name"_qs).control, PanelControl::LookupCombo);
    EXPECT_EQ(row(u"group"_qs).controlName, u"group_RO");
    EXPECT_EQ(row(u"LSNBET"_qs).controlName, u"LSNBET_LA");
    EXPECT_EQ(row(u"ownerLsnbet"_qs).controlName, u"ownerLsnbet_RO");
}

// The server decides from the session: common fields belong to the owner, other
// countries write only their own language's text and their own country row, and
// a refused save keeps the whole change log.
TEST_F(NormEditor, OwnerLanguageAndCountryRulesAreTheServers)
{
    ClientDataSet* ds = open(5);
    // A Danish item: its common field and text are written.
    ASSERT_TRUE(go(ds, u"050001"_qs));
    ds->edit();
    ds->fieldByName(u"FIRMA"_qs).setValue(u"Bayer A/S"_qs);
    ds->fieldByName(u"LSNBET"_qs).setValue(u"Roundup Flex"_qs);
    ds->post();
    EXPECT_EQ(ds->applyUpdates(0), 0);
    ds->refresh();
    ASSERT_TRUE(go(ds, u"050001"_qs));
    EXPECT_EQ(ds->fieldByName(u"FIRMA"_qs).asString(), u"Bayer A/S");
    EXPECT_EQ(ds->fieldByName(u"LSNBET"_qs).asString(), u"Roundup Flex");

    // A Norwegian item: its text in Danish may be written, its common field not.
    ASSERT_TRUE(go(ds, u"050004"_qs));
    ds->edit();
    ds->fieldByName(u"LSNBET"_qs).setValue(u"Proline (DK)"_qs);
    ds->post();
    EXPECT_EQ(ds->applyUpdates(0), 0);
    m_prompt.asked.clear();
    ASSERT_TRUE(go(ds, u"050004"_qs));
    ds->edit();
    ds->fieldByName(u"FIRMA"_qs).setValue(u"Not ours"_qs);
    ds->post();
    EXPECT_EQ(ds->applyUpdates(0), 1);
    EXPECT_EQ(ds->changeCount(), 1) << "the refused change stays to be corrected";
    ASSERT_FALSE(m_prompt.asked.isEmpty());
    EXPECT_TRUE(m_prompt.asked.last().text.contains(u"ejes af NO"));
    ds->cancelUpdates();
    ASSERT_TRUE(go(ds, u"050004"_qs));
    ds->fieldByName(u"ownerLsnbet"_qs).setReadOnly(false); // as a client that ignores the rule
    ds->edit();
    ds->fieldByName(u"ownerLsnbet"_qs).setValue(u"Proline NO"_qs);
    ds->post();
    EXPECT_EQ(ds->applyUpdates(0), 1) << "the owner's language is the owner's";
    ds->cancelUpdates();

    // Country rows: the Danish row of the Norwegian item is ours, its Norwegian row is not.
    ClientDataSet* c = m_dm->cdNorm_country();
    m_dm->ensureCountryRow(u"050004"_qs, u"DK"_qs);
    EXPECT_EQ(c->applyUpdates(0), 0) << "activating in our own country";
    c->refresh();
    ASSERT_TRUE(c->locate(u"countryId;lsnnr"_qs, QVariantList{u"NO"_qs, u"050004"_qs}));
    c->edit();
    c->fieldByName(u"pris"_qs).setValue(1.0);
    c->post();
    EXPECT_EQ(c->applyUpdates(0), 1);
    c->cancelUpdates();
    // The owner writes every country's row of its item.
    ASSERT_TRUE(c->locate(u"countryId;lsnnr"_qs, QVariantList{u"SE"_qs, u"050002"_qs}));
    c->edit();
    c->fieldByName(u"pris"_qs).setValue(333.0);
    c->post();
    EXPECT_EQ(c->applyUpdates(0), 0);
}

// The database does not store a save (a check it makes only as the save ends): the person reads why in
// the session's language, nothing of it is stored, and the next save starts afresh and is stored. The
// same for a new item.
TEST_F(NormEditor, ASaveTheDatabaseDoesNotStoreIsToldInTheSessionsLanguage)
{
    struct Case {
        const char* language;
        const char* changes;
        const char* item;
    };
    const Case cases[] = {
        {"sv", "Ändringarna kunde inte sparas.", "Den nya normposten kunde inte sparas."},
        {"en", "The changes could not be saved.", "The new item could not be saved."},
        {"no", "Endringene kunne ikke lagres.", "Det nye normelementet kunne ikke lagres."},
        {"da", "Ændringerne kunne ikke gemmes.", "Det nye normemne kunne ikke gemmes."},
    };
    // A row that points at no item, found out only as the save ends.
    db(u"CREATE TABLE norm_save_held (ref INTEGER REFERENCES norm13_common (id) DEFERRABLE INITIALLY DEFERRED)"_qs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        login(u"eva"_qs);
        m_common->setLanguageId(QString::fromLatin1(c.language));
        ClientDataSet* ds = open(13);
        ASSERT_TRUE(go(ds, u"130001"_qs));
        const QString typed = ds->fieldByName(u"LSNBET"_qs).asString() + u" x"_qs;
        ds->edit();
        ds->fieldByName(u"LSNBET"_qs).setValue(typed);
        ds->post();
        db(u"CREATE TRIGGER norm_save_hold AFTER UPDATE ON norm13_common BEGIN INSERT INTO norm_save_held VALUES "
           "(-1); END"_qs);
        QString told;
        try {
            ds->applyUpdates(0);
        } catch (const remote::RemoteError& e) {
            told = e.message();
        }
        EXPECT_EQ(told, QString::fromUtf8(c.changes));
        EXPECT_EQ(ds->changeCount(), 1) << "the change waits to be saved again";
        db(u"DROP TRIGGER norm_save_hold"_qs);
        EXPECT_EQ(ds->applyUpdates(0), 0) << "the next save is stored";
        ds->refresh();
        ASSERT_TRUE(go(ds, u"130001"_qs));
        EXPECT_EQ(ds->fieldByName(u"LSNBET"_qs).asString(), typed);

        const int items = db(u"SELECT count(*) FROM norm13_common"_qs).toInt();
        db(u"CREATE TRIGGER norm_save_hold AFTER INSERT ON norm13_common BEGIN INSERT INTO norm_save_held VALUES "
           "(-1); END"_qs);
        QVariantList args{u"norm13"_qs, u"DK"_qs, QString(), QString()};
        told.clear();
        try {
            m_dm->shConNormer()->invoke(u"addNorm"_qs, args);
        } catch (const remote::RemoteError& e) {
            told = e.message();
        }
        EXPECT_EQ(told, QString::fromUtf8(c.item));
        db(u"DROP TRIGGER norm_save_hold"_qs);
        EXPECT_EQ(db(u"SELECT count(*) FROM norm13_common"_qs).toInt(), items) << "no item half made";
        m_dm->shConNormer()->invoke(u"addNorm"_qs, args);
        EXPECT_EQ(db(u"SELECT count(*) FROM norm13_common"_qs).toInt(), items + 1);
    }
}

TEST_F(NormEditor, RolesOutsideThreeToFiveOnlyRead)
{
    login(u"anna"_qs); // role 1
    ClientDataSet* ds = open(13);
    ASSERT_TRUE(go(ds, u"130001"_qs));
    ds->edit();
    ds->fieldByName(u"LSNBET"_qs).setValue(u"x"_qs);
    ds->post();
    EXPECT_THROW(ds->applyUpdates(0), remote::DatabaseError);
    EXPECT_EQ(ds->changeCount(), 1);
    // The client cannot claim another role.
    EXPECT_THROW(m_dm->shConNormer()->setProperty(u"userRole"_qs, 4), remote::RemoteError);
    QVariantList args{u"norm13"_qs, u"DK"_qs, QString(), QString()};
    EXPECT_THROW(m_dm->shConNormer()->invoke(u"addNorm"_qs, args), remote::ServerMethodError);
}

// Adding makes the next code of the table, owned by and active in the user's
// country, with a text row in every language; tables 8, 10 and 12 and other
// countries are refused.
TEST_F(NormEditor, AddingAnItem)
{
    QVariantList args{u"norm05"_qs, u"DK"_qs, u"2"_qs, QString()};
    m_dm->shConNormer()->invoke(u"addNorm"_qs, args);
    EXPECT_EQ(args.at(3).toString(), u"050005");
    ClientDataSet* ds = open(5);
    ASSERT_TRUE(go(ds, u"050005"_qs));
    EXPECT_EQ(ds->fieldByName(u"owner"_qs).asString(), u"DK");
    EXPECT_EQ(ds->fieldByName(u"GRP"_qs).asInteger(), 2);
    EXPECT_TRUE(ds->fieldByName(u"aktive"_qs).asBoolean());
    m_dm->normEditId = ds->fieldByName(u"id"_qs).asInteger();
    m_dm->cdNorm_language()->open();
    EXPECT_EQ(m_dm->cdNorm_language()->recordCount(), 4);

    // A measurement parameter's third digit is its group: the pickers' tab it shows on.
    QVariantList pest{u"norm07"_qs, u"DK"_qs, u"3"_qs, QString()};
    m_dm->shConNormer()->invoke(u"addNorm"_qs, pest);
    EXPECT_EQ(pest.at(3).toString(), u"073001");
    QVariantList yield{u"norm07"_qs, u"DK"_qs, u"5"_qs, QString()};
    m_dm->shConNormer()->invoke(u"addNorm"_qs, yield);
    EXPECT_EQ(yield.at(3).toString(), u"075002");
    EXPECT_EQ(db(u"SELECT grp FROM norm07_common WHERE lsnnr = '073001'"_qs, {}).toInt(), 3);

    QVariantList noGroup{u"norm09"_qs, u"DK"_qs, QString(), QString()};
    m_dm->shConNormer()->invoke(u"addNorm"_qs, noGroup);
    EXPECT_EQ(noGroup.at(3).toString(), u"090004");

    struct Refused {
        const char* table;
        const char* country;
        const char* group;
    };
    for (const Refused& r :
         {Refused{"norm08", "DK", ""}, Refused{"norm12", "DK", ""}, Refused{"norm05", "NO", "2"},
          Refused{"norm05", "DK", ""}, Refused{"norm02", "DK", "Kartofler"}, Refused{"norm99", "DK", ""}}) {
        SCOPED_TRACE(r.table);
        QVariantList a{QString::fromLatin1(r.table), QString::fromLatin1(r.country), QString::fromLatin1(r.group),
                       QString()};
        EXPECT_THROW(m_dm->shConNormer()->invoke(u"addNorm"_qs, a), remote::ServerMethodError);
    }
}

// Every table's edit provider saves a changed text, the text of a new item and the
// text of a language the item had no row for, each once, in the tables every module reads.
TEST_F(NormEditor, EveryTableSavesAChangedTextANewItemAndANewLanguageRow)
{
    for (const NormTableDef& t : normTables()) {
        SCOPED_TRACE(t.listEntry.toStdString());
        const QString nn = QStringLiteral("%1").arg(t.nr, 2, 10, QLatin1Char('0'));
        const QString textOf = QStringLiteral("SELECT l.lsnbet FROM norm%1_language l JOIN norm%1_common c ON c.id = "
                                              "l.norm%1_common_id WHERE c.lsnnr = ? AND l.languageid = 'da'")
                                   .arg(nn);
        ClientDataSet* ds = open(t.nr);
        ASSERT_TRUE(ds->locate(u"owner"_qs, u"DK"_qs)) << "a Danish item";
        const QString item = ds->fieldByName(u"lsnnr"_qs).asString();
        const auto save = [&](const QString& lsnnr, const QString& text) {
            ds->refresh();
            ASSERT_TRUE(go(ds, lsnnr));
            ds->edit();
            ds->fieldByName(u"lsnbet"_qs).setValue(text);
            ds->post();
            m_prompt.asked.clear();
            EXPECT_EQ(ds->applyUpdates(0), 0)
                << (m_prompt.asked.isEmpty() ? std::string() : m_prompt.asked.last().text.toStdString());
            EXPECT_EQ(db(textOf, {lsnnr}).toString(), text);
        };

        // 1. A changed text.
        save(item, QStringLiteral("Ændret tekst %1").arg(nn));

        // 2. A new item's text.
        if (t.canAdd()) {
            const QString group = t.nr == 2                  ? ds->fieldByName(u"PROGRBET"_qs).asString()
                                  : ds->findField(u"GRP"_qs) ? ds->fieldByName(u"GRP"_qs).asString()
                                                             : QString();
            QVariantList args{u"norm"_qs + nn, u"DK"_qs, group, QString()};
            m_dm->shConNormer()->invoke(u"addNorm"_qs, args);
            const QString added = args.at(3).toString();
            ASSERT_TRUE(added.startsWith(nn)) << added.toStdString();
            save(added, QStringLiteral("Ny emne %1").arg(nn));
        }

        // 3. A language the item has no row for gets one.
        db(QStringLiteral("DELETE FROM norm%1_language WHERE languageid = 'da' AND norm%1_common_id = (SELECT id FROM "
                          "norm%1_common WHERE lsnnr = ?)")
               .arg(nn),
           {item});
        save(item, QStringLiteral("Ny sprogrække %1").arg(nn));
        EXPECT_EQ(db(QStringLiteral("SELECT count(*) FROM norm%1_language l JOIN norm%1_common c ON c.id = "
                                    "l.norm%1_common_id WHERE c.lsnnr = ? AND l.languageid = 'da'")
                         .arg(nn),
                     {item})
                      .toInt(),
                  1);
    }
    // The crops' texts are the ones the register reads.
    EXPECT_EQ(
        db(u"SELECT lsnbet FROM norm01_text WHERE languageid = 'da' AND lsnbet = 'Ny sprogrække 01'"_qs).toString(),
        u"Ny sprogrække 01");
}

// The sample fraction and the fertiliser-sample flag edited here are what the register and
// the trial plan read of norm 07.
TEST_F(NormEditor, Norm07FractionAndSampleFlagReachTheRegistersCopy)
{
    ClientDataSet* ds = open(7);
    ASSERT_TRUE(go(ds, u"076004"_qs));
    ds->edit();
    ds->fieldByName(u"fraktion"_qs).setValue(u"Strå"_qs);
    ds->fieldByName(u"gana"_qs).setValue(u"J"_qs);
    ds->post();
    ASSERT_EQ(ds->applyUpdates(0), 0);
    QVariantList row;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"norm07-copy"_qs);
        db.setDatabaseName(m_server.dbPath());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(u"SELECT fraktion, gana FROM reg_norm WHERE norm = '07' AND lsnnr = '076004'"_qs));
        ASSERT_TRUE(q.next());
        row = {q.value(0), q.value(1)};
    }
    QSqlDatabase::removeDatabase(u"norm07-copy"_qs);
    EXPECT_EQ(row.value(0).toString(), u"Strå"_qs);
    EXPECT_EQ(row.value(1).toString(), u"J"_qs);
}

// The calculated `aktive` moves no cursor: reading it for every row, as a grid
// does, leaves the country rows where they were.
TEST_F(NormEditor, ActiveMovesNoCursor)
{
    ClientDataSet* ds = open(5);
    ClientDataSet* c = m_dm->cdNorm_country();
    ASSERT_TRUE(c->locate(u"countryId;lsnnr"_qs, QVariantList{u"SE"_qs, u"050002"_qs}));
    const int at = c->recNo();
    const int aktive = ds->fieldByName(u"aktive"_qs).index();
    QStringList active;
    for (int row = 0; row < ds->viewRowCount(); ++row)
        if (ds->valueAt(row, aktive).toBool()) active << ds->textAt(row, ds->fieldByName(u"lsnnr"_qs).index());
    EXPECT_EQ(c->recNo(), at);
    EXPECT_EQ(active, (QStringList{u"050001"_qs, u"050002"_qs, u"050003"_qs})) << "not the Norwegian item";
}

// The window: a table opens with its generated panel and the owner rule.
TEST_F(NormEditor, WindowOpensTablesWithOwnerRule)
{
    TfrmNormEdit* w = window();
    EXPECT_EQ(w->activeNormNr(), 1);
    EXPECT_EQ(w->orderField(), u"LSNNR");
    // The order is named by the list's column title, never by the field's name.
    const QString numberTitle = w->grNormList->model()->headerData(0, Qt::Horizontal).toString();
    EXPECT_EQ(w->lblOrderField->text(), u"("_qs + numberTitle + u")"_qs);
    // Sorting by a looked-up column orders by its key and still shows the column's title.
    for (int i = 0; i < w->grNormList->model()->columnCount(); ++i) {
        w->grNormListTitleClick(i);
        EXPECT_EQ(w->lblOrderField->text(),
                  u"("_qs + w->grNormList->model()->headerData(i, Qt::Horizontal).toString() + u")"_qs);
    }
    w->grNormListTitleClick(0);
    ASSERT_TRUE(w->selectTable(5));
    ClientDataSet* ds = w->editDataSet();
    EXPECT_TRUE(w->acSyncroniseNorm05->isEnabled());
    EXPECT_TRUE(w->acAdd->isEnabled());
    ASSERT_TRUE(go(ds, u"050004"_qs)); // owned by NO, not active in DK
    auto* firma = qobject_cast<TDBEdit*>(w->panelControl(u"FIRMA_RW"_qs));
    ASSERT_TRUE(firma);
    EXPECT_TRUE(firma->dataReadOnly());
    auto* lsnbet = qobject_cast<TDBEdit*>(w->panelControl(u"LSNBET_LA"_qs));
    ASSERT_TRUE(lsnbet);
    EXPECT_FALSE(lsnbet->dataReadOnly());
    EXPECT_FALSE(w->cbActiveCountry->isChecked());
    EXPECT_FALSE(w->FCountryPanel->isVisibleTo(w));
    ASSERT_TRUE(go(ds, u"050001"_qs));
    EXPECT_FALSE(firma->dataReadOnly());
    EXPECT_TRUE(w->cbActiveCountry->isChecked());
    EXPECT_TRUE(w->FCountryPanel->isVisibleTo(w));
    // Unticking is refused and the tick comes back.
    w->cbActiveCountry->click();
    EXPECT_TRUE(w->cbActiveCountry->isChecked());
    // Ticking a Norwegian item makes its Danish row.
    ASSERT_TRUE(go(ds, u"050004"_qs));
    w->cbActiveCountry->click();
    EXPECT_TRUE(w->cbActiveCountry->isChecked());
    EXPECT_TRUE(m_dm == nullptr && dtmNormer->isActive(u"050004"_qs));
    EXPECT_EQ(dtmNormer->cdNorm_country()->changeCount(), 0);
    // Unticking stays refused: the item is kept active in DK, on the server too.
    w->cbActiveCountry->click();
    EXPECT_TRUE(w->cbActiveCountry->isChecked());
    EXPECT_TRUE(dtmNormer->isActive(u"050004"_qs));
    EXPECT_EQ(db(u"SELECT count(*) FROM norm05_country WHERE lsnnr = '050004' AND countryid = 'DK'"_qs).toInt(), 1);
    EXPECT_FALSE(w->selectTable(8) == false);
    EXPECT_FALSE(w->acAdd->isEnabled());
    EXPECT_FALSE(w->acSyncroniseNorm05->isEnabled());
}

// The lookups of groups and levels of norms 05 to 07 are Danish for every user; a
// lookup combo of an item owned by another country can be opened and read but not
// changed; the keys that drop a writable one down include Æ, Ø and Å; a label
// without a translation shows its key.
TEST_F(NormEditor, LookupCombosLabelsAndTheOwnerRule)
{
    struct Key {
        int key;
        bool drops;
    };
    for (const Key& k : {Key{Qt::Key_Up, true}, Key{Qt::Key_Down, true}, Key{Qt::Key_5, true}, Key{Qt::Key_A, true},
                         Key{Qt::Key_Z, true}, Key{Qt::Key_AE, true}, Key{Qt::Key_Ooblique, true},
                         Key{Qt::Key_Aring, true}, Key{230, true}, Key{231, false}, Key{Qt::Key_Space, false},
                         Key{Qt::Key_Tab, false}, Key{Qt::Key_Escape, false}, Key{Qt::Key_Left, false}}) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(lookupDropDownKey(k.key), k.drops);
    }

    db(u"DELETE FROM language_strings WHERE application_module = 'frmNormEdit' AND text_name = "
       "'cdNorm09_edit.lsnbet'"_qs);
    login(u"dan"_qs); // English, in Denmark
    TfrmNormEdit* w = window();
    ASSERT_TRUE(w->selectTable(7));
    EXPECT_EQ(dtmNormer->cdNorm07Groups()->recordCount(),
              db(u"SELECT count(*) FROM norm07_groups WHERE languageid = 'da'"_qs).toInt());
    auto* level = qobject_cast<TwwDBLookupCombo*>(w->panelControl(u"level_name_RW"_qs));
    ASSERT_TRUE(level);
    ASSERT_GT(level->count(), 0);
    EXPECT_EQ(level->itemText(0),
              db(u"SELECT level_name FROM norm07_levels WHERE languageid = 'da' ORDER BY level_name"_qs).toString());
    ClientDataSet* ds = w->editDataSet();
    ASSERT_TRUE(go(ds, u"075001"_qs)); // Danish
    EXPECT_FALSE(level->isReadOnly());
    ASSERT_TRUE(go(ds, u"071002"_qs)); // Norwegian
    EXPECT_TRUE(level->isEnabled()) << "its list can be opened and read";
    EXPECT_TRUE(level->isReadOnly());
    const QVariant before = ds->fieldByName(u"NIVEAU"_qs).value();
    const int other = level->currentIndex() == 0 ? 1 : 0;
    emit level->activated(other);
    EXPECT_EQ(ds->fieldByName(u"NIVEAU"_qs).value(), before);
    EXPECT_EQ(ds->changeCount(), 0);
    EXPECT_EQ(ds->state(), dataset::DataSetState::Browse);

    ASSERT_TRUE(w->selectTable(9));
    auto* label = w->findChild<QLabel*>(u"lbl_lsnbet"_qs);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), u"cdNorm09_edit.lsnbet");
}

// A number field of the panel refuses what is not a number with a message naming it,
// keeps the focus and stores nothing; a number is stored.
TEST_F(NormEditor, PanelRefusesANonNumberInANumberField)
{
    TfrmNormEdit* w = window();
    ClientDataSet* ds = w->editDataSet();
    ASSERT_TRUE(go(ds, u"1"_qs)); // Vinterhvede
    struct Case {
        const char* control;
        const char* typed;
        const char* message; // empty: stored
        const char* column;
    };
    const Case cases[] = {{"VAEGT_RW", "abc", "abc", "vaegt"},
                          {"VAEGT_RW", "12x", "12x", "vaegt"},
                          {"STARTAAR_RW", "abc", "abc", "startaar"},
                          {"VAEGT_RW", "1100", "", "vaegt"},
                          {"STARTAAR_RW", "2001", "", "startaar"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        SCOPED_TRACE(c.typed);
        auto* e = qobject_cast<TDBEdit*>(w->panelControl(QString::fromLatin1(c.control)));
        ASSERT_TRUE(e);
        const QString column = QString::fromLatin1(c.column);
        const QVariant stored = db(u"SELECT %1 FROM norm01_common WHERE lsnnr = '1'"_qs.arg(column));
        m_prompt.asked.clear();
        e->setFocus();
        e->setText(QString::fromUtf8(c.typed));
        emit e->editingFinished();
        QCoreApplication::processEvents();
        if (*c.message) {
            ASSERT_EQ(m_prompt.asked.size(), 1);
            EXPECT_TRUE(m_prompt.asked.first().text.contains(QString::fromUtf8(c.message)))
                << m_prompt.asked.first().text.toStdString();
            // The field is named by the label beside it.
            QString label;
            for (const QLabel* l : w->findChildren<QLabel*>())
                if (l->buddy() == e) label = l->text();
            ASSERT_FALSE(label.isEmpty());
            EXPECT_TRUE(m_prompt.asked.first().text.contains(label)) << m_prompt.asked.first().text.toStdString();
            EXPECT_EQ(e->text(), stored.toString()) << "the stored value is shown again";
            EXPECT_TRUE(e->hasFocus()) << "the focus stays to take a correction";
            EXPECT_EQ(ds->changeCount(), 0);
            ds->cancel();
        } else {
            EXPECT_TRUE(m_prompt.asked.isEmpty());
            ASSERT_TRUE(dtmCommon->updateDataset(ds));
        }
        const QVariant now = db(u"SELECT %1 FROM norm01_common WHERE lsnnr = '1'"_qs.arg(column));
        if (*c.message)
            EXPECT_EQ(now, stored);
        else
            EXPECT_EQ(now.toString(), QString::fromUtf8(c.typed));
    }
}

// Opened as the first time, the window shows every part and fits the smaller screens.
TEST_F(NormEditor, WindowShowsAllItsPartsAndFits)
{
    TfrmNormEdit* w = window();
    for (const QSize screen : {QSize(1280, 800), QSize(1366, 768)}) {
        EXPECT_LE(w->width(), screen.width());
        EXPECT_LE(w->height(), screen.height() - 40); // the task bar
        EXPECT_LE(w->minimumSizeHint().width(), screen.width());
        EXPECT_LE(w->minimumSizeHint().height(), screen.height() - 40);
    }
    for (QWidget* part : {static_cast<QWidget*>(w->cbNormSelect), static_cast<QWidget*>(w->edtFind),
                          static_cast<QWidget*>(w->grNormList), w->pnLeft, w->pnRight,
                          static_cast<QWidget*>(w->FScrollBox), static_cast<QWidget*>(w->cbActiveCountry)}) {
        ASSERT_TRUE(part);
        SCOPED_TRACE(part->objectName().toStdString());
        EXPECT_TRUE(part->isVisibleTo(w));
        EXPECT_GT(part->width(), 20);
        EXPECT_GT(part->height(), 10);
    }
    EXPECT_GE(w->grNormList->model()->rowCount(), 2);
    if (qEnvironmentVariableIsSet("FENNARO_SCREENSHOT")) w->grab().save(qEnvironmentVariable("FENNARO_SCREENSHOT"));
}

// The list's filter takes the row's value as it is: a quote in it filters like any other text.
TEST_F(NormEditor, FilterOnAValueWithAQuote)
{
    TfrmNormEdit* w = window();
    ASSERT_TRUE(w->selectTable(5));
    ClientDataSet* ds = w->editDataSet();
    const int all = ds->recordCount();
    ASSERT_TRUE(go(ds, u"050001"_qs));
    ds->edit();
    ds->fieldByName(u"LSNBET"_qs).setValue(u"Bayer's \"middel\" = 'x' or 1=1"_qs);
    ds->post();
    auto* model = qobject_cast<NormListModel*>(w->grNormList->model());
    ASSERT_TRUE(model);
    const int column = model->fields().indexOf(u"LSNBET"_qs);
    ASSERT_GE(column, 0);
    w->grNormList->setCurrentIndex(model->index(w->grNormList->currentIndex().row(), column));
    w->acFilterExecute();
    EXPECT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->fieldByName(u"LSNNR"_qs).asString(), u"050001"_qs);
    w->acRemFilterExecute();
    EXPECT_EQ(ds->recordCount(), all);
    ds->cancelUpdates();
}

// A failed save at a table change or close refuses it and keeps the change log.
TEST_F(NormEditor, FailedSaveRefusesTableChangeAndClose)
{
    TfrmNormEdit* w = window();
    ASSERT_TRUE(w->selectTable(5));
    ClientDataSet* ds = w->editDataSet();
    ASSERT_TRUE(go(ds, u"050004"_qs));
    ds->edit();
    ds->fieldByName(u"FIRMA"_qs).setValue(u"Not ours"_qs); // the server refuses it
    EXPECT_FALSE(w->selectTable(3));
    EXPECT_EQ(w->activeNormNr(), 5);
    EXPECT_EQ(ds->changeCount(), 1);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    ds->cancelUpdates();
    EXPECT_TRUE(w->selectTable(3));
    EXPECT_EQ(w->activeNormNr(), 3);
}

// A save the server refuses shows the standard reconcile dialog with the row's fields;
// its answer keeps or drops the change.
TEST_F(NormEditor, ASaveConflictShowsTheReconcileDialog)
{
    TfrmNormEdit* w = window();
    ASSERT_TRUE(w->selectTable(5));
    ClientDataSet* ds = w->editDataSet();
    installReconcileDialog();
    struct Case {
        const char* answer;
        int changesAfter;
    };
    for (const Case& c : {Case{"rbSkip", 1}, Case{"rbCancel", 0}}) {
        SCOPED_TRACE(c.answer);
        m_reconcile->answer = QString::fromLatin1(c.answer);
        m_reconcile->shown = 0;
        m_prompt.asked.clear();
        ASSERT_TRUE(go(ds, u"050004"_qs)); // owned by NO
        ds->edit();
        ds->fieldByName(u"FIRMA"_qs).setValue(u"Not ours"_qs);
        ds->post();
        EXPECT_FALSE(dtmCommon->updateDataset(ds));
        ASSERT_EQ(m_reconcile->shown, 1) << "one dialog, no plain message";
        EXPECT_TRUE(m_prompt.asked.isEmpty());
        EXPECT_TRUE(m_reconcile->message.contains(u"ejes af NO")) << m_reconcile->message.toStdString();
        EXPECT_TRUE(m_reconcile->fields.filter(u"FIRMA=Not ours/"_qs).size() == 1)
            << m_reconcile->fields.join(u' ').toStdString();
        EXPECT_EQ(ds->changeCount(), c.changesAfter);
        ds->cancelUpdates();
    }
}

// A saved layout naming a field the table lacks is ignored; a known one is used.
TEST_F(NormEditor, SavedLayoutWithUnknownFieldIsIgnored)
{
    SettingsStore::user().writeString(u"NormEditSetup\\Norm05"_qs, u"Col_0.field"_qs, u"noSuchField"_qs);
    SettingsStore::user().writeString(u"NormEditSetup\\Norm05"_qs, u"Col_1.field"_qs, u"FIRMA"_qs);
    TfrmNormEdit* w = window();
    ASSERT_TRUE(w->selectTable(5));
    auto* model = qobject_cast<NormListModel*>(w->grNormList->model());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->fields(), (QStringList{u"group"_qs, u"FIRMA"_qs, u"LSNBET"_qs, u"ownerLsnbet"_qs}));
}

// The per-country dialog opens on the user's country; another country's item
// lets only that tab be edited; a tab of a country the item is not active in is
// empty and read-only; closing sends every change and shows all items again.
TEST_F(NormEditor, PerCountryDialog)
{
    TfrmNormEdit* w = window();
    ASSERT_TRUE(w->selectTable(5));
    ClientDataSet* ds = w->editDataSet();
    ClientDataSet* c = dtmNormer->cdNorm_country();
    const int allRows = c->recordCount();

    struct Step {
        QString lsnnr, tab;
        bool editable;
    };
    auto run = [&](const QString& lsnnr, const std::function<void(TdlgEditCountry*)>& body) {
        ASSERT_TRUE(go(ds, lsnnr));
        bool ran = false;
        w->beforeDialog = [&](QDialog* d) {
            auto* dlg = qobject_cast<TdlgEditCountry*>(d);
            ASSERT_TRUE(dlg);
            QTimer::singleShot(0, d, [&, dlg] {
                body(dlg);
                ran = true;
                dlg->accept();
            });
        };
        w->countryButtonClick(u"pris"_qs);
        w->beforeDialog = nullptr;
        EXPECT_TRUE(ran);
    };
    auto tab = [](TdlgEditCountry* d, const QString& name) {
        for (int i = 0; i < d->tabCountries()->count(); ++i)
            if (d->tabCountries()->tabText(i) == name) d->tabCountries()->setCurrentIndex(i);
    };

    // Owned by NO and not active in DK: it opens on the Danish tab, which takes no typing until the
    // item is made active in DK ("Aktiv i"); NO's own tab is not the user's to edit.
    run(u"050004"_qs, [&](TdlgEditCountry* d) {
        EXPECT_EQ(d->tabCountries()->count(), 3);
        EXPECT_EQ(d->tabCountries()->tabText(d->tabCountries()->currentIndex()), u"DK");
        EXPECT_TRUE(d->edCountryField()->dataReadOnly());
        tab(d, u"NO"_qs);
        EXPECT_TRUE(d->edCountryField()->dataReadOnly());
        EXPECT_EQ(d->edCountryField()->text(), u"410");
        tab(d, u"SE"_qs);
        EXPECT_TRUE(d->edCountryField()->dataReadOnly());
        EXPECT_EQ(c->recordCount(), 1) << "filtered to the item";
    });
    EXPECT_EQ(c->recordCount(), allRows) << "the filter is off again";
    // Made active in DK by "Aktiv i": the Danish tab takes typing, NO's still does not.
    ASSERT_TRUE(go(ds, u"050004"_qs));
    w->cbActiveCountry->click();
    ASSERT_TRUE(w->cbActiveCountry->isChecked());
    run(u"050004"_qs, [&](TdlgEditCountry* d) {
        EXPECT_FALSE(d->edCountryField()->dataReadOnly());
        tab(d, u"NO"_qs);
        EXPECT_TRUE(d->edCountryField()->dataReadOnly());
    });

    // Owned by DK, not active in NO or SE: those tabs are empty and take no typing, so nothing typed
    // makes the item active there; DK's value is edited and stored.
    const int rowsBefore = db(u"SELECT count(*) FROM norm05_country WHERE lsnnr = '050001'"_qs).toInt();
    run(u"050001"_qs, [&](TdlgEditCountry* d) {
        for (const QString& country : {u"NO"_qs, u"SE"_qs}) {
            tab(d, country);
            EXPECT_TRUE(d->edCountryField()->dataReadOnly()) << country.toStdString();
            EXPECT_TRUE(d->edCountryField()->text().isEmpty()) << country.toStdString();
            d->edCountryField()->setFocus();
            QTest::keyClicks(d->edCountryField(), u"99,5"_qs);
            emit d->edCountryField()->editingFinished();
        }
        tab(d, u"DK"_qs);
        EXPECT_FALSE(d->edCountryField()->dataReadOnly());
        d->edCountryField()->setText(u"88.5"_qs);
        emit d->edCountryField()->editingFinished();
        tab(d, u"NO"_qs);
        EXPECT_TRUE(d->edCountryField()->text().isEmpty());
    });
    EXPECT_EQ(c->changeCount(), 0) << "sent on close";
    c->refresh();
    EXPECT_EQ(db(u"SELECT count(*) FROM norm05_country WHERE lsnnr = '050001'"_qs).toInt(), rowsBefore);
    EXPECT_FALSE(c->locate(u"countryId;lsnnr"_qs, QVariantList{u"NO"_qs, u"050001"_qs}));
    EXPECT_EQ(c->lookup(u"countryId;lsnnr"_qs, QVariantList{u"DK"_qs, u"050001"_qs}, u"pris"_qs).toDouble(), 88.5);
}

// Values typed on three tabs one after the other are all stored, each in its own country's
// row, whichever way the dialog is left: OK, the close box or Escape. It has no button that
// drops them.
TEST_F(NormEditor, PerCountryDialogKeepsEveryTabsValueHoweverItIsClosed)
{
    TfrmNormEdit* w = window();
    ASSERT_TRUE(w->selectTable(1));
    ClientDataSet* ds = w->editDataSet();
    const QString pct = u"SELECT normpct FROM norm01_country WHERE lsnnr = '1' AND countryid = ?"_qs;
    enum class Close { Ok, CloseBox, Escape };
    struct Case {
        Close how;
        const char* dk;
        const char* no;
        const char* se;
    };
    for (const Case& k : {Case{Close::Ok, "17", "21", "19"}, Case{Close::CloseBox, "30", "31", "32"},
                          Case{Close::Escape, "5", "6", "7"}}) {
        SCOPED_TRACE(int(k.how));
        ASSERT_TRUE(go(ds, u"1"_qs));
        bool ran = false;
        w->beforeDialog = [&](QDialog* d) {
            auto* dlg = qobject_cast<TdlgEditCountry*>(d);
            ASSERT_TRUE(dlg);
            QTimer::singleShot(0, d, [&, dlg] {
                QTabBar* tabs = dlg->tabCountries();
                for (const auto& [country, value] : {std::pair{"DK", k.dk}, {"NO", k.no}, {"SE", k.se}}) {
                    for (int i = 0; i < tabs->count(); ++i)
                        if (tabs->tabText(i) == QLatin1String(country)) tabs->setCurrentIndex(i);
                    ASSERT_EQ(tabs->tabText(tabs->currentIndex()), QLatin1String(country));
                    dlg->edCountryField()->setFocus();
                    dlg->edCountryField()->selectAll();
                    dlg->edCountryField()->insert(QLatin1String(value)); // typed, no Enter
                }
                // Back on the first tab, the value typed there is still shown.
                tabs->setCurrentIndex(0);
                EXPECT_EQ(dlg->edCountryField()->text(), QLatin1String(k.dk));
                ran = true;
                EXPECT_TRUE(dlg->findChildren<QPushButton*>() == QList<QPushButton*>{dlg->btnOK()});
                if (k.how == Close::Ok)
                    QTest::mouseClick(dlg->btnOK(), Qt::LeftButton);
                else if (k.how == Close::CloseBox)
                    dlg->close();
                else
                    QTest::keyClick(dlg->edCountryField(), Qt::Key_Escape);
            });
        };
        w->countryButtonClick(u"normpct"_qs);
        w->beforeDialog = nullptr;
        ASSERT_TRUE(ran);
        EXPECT_EQ(dtmNormer->cdNorm_country()->changeCount(), 0);
        EXPECT_EQ(db(pct, {u"DK"_qs}).toString(), QLatin1String(k.dk));
        EXPECT_EQ(db(pct, {u"NO"_qs}).toString(), QLatin1String(k.no));
        EXPECT_EQ(db(pct, {u"SE"_qs}).toString(), QLatin1String(k.se));
    }
}

// The dialog opens with the user's country's value ready for typing: the person's first keys replace
// it, and OK stores them.
TEST_F(NormEditor, PerCountryDialogTakesTheFirstKeysIntoTheValue)
{
    TfrmNormEdit* w = window();
    ASSERT_TRUE(w->selectTable(1));
    ASSERT_TRUE(go(w->editDataSet(), u"1"_qs));
    bool ran = false;
    w->beforeDialog = [&](QDialog* d) {
        auto* dlg = qobject_cast<TdlgEditCountry*>(d);
        ASSERT_TRUE(dlg);
        QTimer::singleShot(0, d, [&, dlg] {
            ran = true;
            // The person types once the dialog is on screen and has the keys.
            EXPECT_TRUE(QTest::qWaitForWindowActive(dlg));
            EXPECT_EQ(dlg->focusWidget(), dlg->edCountryField());
            EXPECT_TRUE(fennaro::testing::typeAsPerson(u"17"_qs));
            QTest::mouseClick(dlg->btnOK(), Qt::LeftButton);
        });
    };
    w->countryButtonClick(u"normpct"_qs);
    w->beforeDialog = nullptr;
    ASSERT_TRUE(ran);
    EXPECT_EQ(db(u"SELECT normpct FROM norm01_country WHERE lsnnr = '1' AND countryid = 'DK'"_qs).toString(), u"17");
}

// A row another person changed since it was read: the save answers with what is stored, and
// the reconcile dialog shows both the typed and the stored value (a common field and a text).
TEST_F(NormEditor, AnItemAnotherPersonChangedShowsBothValues)
{
    TfrmNormEdit* w = window();
    ASSERT_TRUE(w->selectTable(7));
    ClientDataSet* ds = w->editDataSet();
    installReconcileDialog();
    struct Case {
        const char* field;
        const char* typed;
        const char* otherSql;
        const char* stored;
    };
    for (const Case& c :
         {Case{"FRAKTION", "Kerne", "UPDATE norm07_common SET fraktion = 'Halm' WHERE lsnnr = '075001'", "Halm"},
          Case{"LSNBET", "Mit udbytte",
               "UPDATE norm07_language SET lsnbet = 'Andens udbytte' WHERE languageid = 'da' AND norm07_common_id = "
               "(SELECT id FROM norm07_common WHERE lsnnr = '075001')",
               "Andens udbytte"}}) {
        SCOPED_TRACE(c.field);
        const fennaro::testing::NormSave save = fennaro::testing::saveOverAnotherPersonsChange(
            ds, u"075001"_qs, QString::fromLatin1(c.field), QString::fromUtf8(c.typed),
            [&] { db(QString::fromLatin1(c.otherSql)); }, *m_reconcile);
        EXPECT_FALSE(save.saved);
        ASSERT_EQ(m_reconcile->shown, 1) << "the dialog, not the message of a deleted row";
        ASSERT_EQ(save.shown.size(), 3) << m_reconcile->fields.join(u' ').toStdString();
        EXPECT_EQ(save.shown.at(0), QString::fromUtf8(c.typed));
        EXPECT_EQ(save.shown.at(2), QString::fromUtf8(c.stored));
        EXPECT_EQ(ds->changeCount(), 1) << "the typed value is kept";
        ds->cancelUpdates();
    }
}

// Two signed-in people on one item: finn saves first, then eva in the editor. Whatever the
// column's type (number, whole number, text, yes/no, a text per language), eva's save gets the
// reconcile dialog with finn's stored value beside hers, and finn's value stays stored.
TEST_F(NormEditor, TwoPeopleOnOneItemEveryColumnKindGetsTheReconcile)
{
    TfrmNormEdit* w = window();
    installReconcileDialog();
    fennaro::testing::SecondSession finn;
    ASSERT_TRUE(finn.signIn(m_server.port(), QStringLiteral("finn")));
    struct Case {
        int table;
        const char* field;
        // where the value is stored: a common table column, "l:" a language column, "k:" the item's
        // row of the session's country
        const char* column;
        QVariant theirs;
        QVariant mine;
    };
    const Case cases[] = {
        {4, "nkgt", "nkgt", 6.0, 5.5},
        {3, "npct", "npct", 12.25, 11.5},
        {7, "vbredde", "vbredde", 1.75, 2.5},
        {6, "startaar", "startaar", 2001, 2002},
        {7, "dec", "dec", 3, 4},
        {12, "antgent", "antgent", 5, 6},
        {7, "fraktion", "fraktion", u"Halm"_qs, u"Kerne"_qs},
        {5, "firma", "firma", u"Finns firma"_qs, u"Evas firma"_qs},
        {4, "lsnbet", "l:lsnbet", u"Finns navn"_qs, u"Evas navn"_qs},
        {11, "tekst", "l:tekst", u"Finns tekst"_qs, u"Evas tekst"_qs},
        {5, "pris", "k:pris", 12.5, 13.75},
        {1, "normpct", "k:normpct", 7.5, 8.25},
        {5, "productid", "k:productid", u"F-1"_qs, u"E-1"_qs},
    };
    for (const Case& c : cases) {
        const QString nr = QStringLiteral("%1").arg(c.table, 2, 10, QLatin1Char('0'));
        SCOPED_TRACE(("norm" + nr + " " + QLatin1String(c.field)).toStdString());
        const QString lsnnr =
            db(QStringLiteral("SELECT lsnnr FROM norm%1_common WHERE owner = 'DK' ORDER BY lsnnr LIMIT 1").arg(nr))
                .toString();
        ASSERT_FALSE(lsnnr.isEmpty());
        ASSERT_TRUE(w->selectTable(c.table));
        const QString column = QLatin1String(c.column);
        const bool countryRow = column.startsWith(u"k:");
        ClientDataSet* ds = countryRow ? dtmNormer->cdNorm_country() : w->editDataSet();
        const fennaro::testing::NormSave save = fennaro::testing::saveOverAnotherPersonsChange(
            ds, lsnnr, QLatin1String(c.field), c.mine,
            [&] {
                EXPECT_EQ(countryRow
                              ? finn.change(QStringLiteral("rdmMidasNormer"), QStringLiteral("prvNorm_Country"), {},
                                            QStringLiteral("lsnnr"), lsnnr, QLatin1String(c.field), c.theirs,
                                            ds->commandText())
                              : finn.change(QStringLiteral("rdmMidasNormer"), QStringLiteral("prvNorm%1_edit").arg(nr),
                                            {{QStringLiteral("pLanguageId"), QStringLiteral("da")}},
                                            QStringLiteral("lsnnr"), lsnnr, QLatin1String(c.field), c.theirs),
                          QString());
            },
            *m_reconcile);
        EXPECT_FALSE(save.saved);
        ASSERT_EQ(m_reconcile->shown, 1) << "eva's save met finn's without a word";
        ASSERT_EQ(save.shown.size(), 3) << m_reconcile->fields.join(u' ').toStdString();
        // Numbers as the session writes them.
        const auto shown = [](const QVariant& v) {
            return v.typeId() == QMetaType::Double ? QLocale().toString(v.toDouble()) : v.toString();
        };
        EXPECT_EQ(save.shown.at(0), shown(c.mine));
        EXPECT_EQ(save.shown.at(2), shown(c.theirs));
        const QVariant stored =
            countryRow ? db(QStringLiteral("SELECT %1 FROM norm%2_country WHERE lsnnr = ? ORDER BY countryid LIMIT 1")
                                .arg(column.mid(2), nr),
                            {lsnnr})
            : column.startsWith(u"l:")
                ? db(QStringLiteral("SELECT l.%1 FROM norm%2_language l JOIN norm%2_common c ON c.id = "
                                    "l.norm%2_common_id WHERE c.lsnnr = ? AND l.languageid = 'da'")
                         .arg(column.mid(2), nr),
                     {lsnnr})
                : db(QStringLiteral("SELECT %1 FROM norm%2_common WHERE lsnnr = ?").arg(column, nr), {lsnnr});
        EXPECT_EQ(stored.toString(), c.theirs.toString()) << "finn's value stays stored";
        EXPECT_EQ(ds->changeCount(), 1) << "eva's typed value is kept";
        ds->cancelUpdates();
    }
}

// Values outside what a field means are refused in the panel with a message naming the field,
// and the server refuses the same; a text longer than its field is refused as it is typed.
TEST_F(NormEditor, ValuesOutsideTheFieldsMeaningAreRefusedByPanelAndServer)
{
    struct Case {
        int table;
        const char* lsnnr;
        const char* field;
        QVariant value;
        const char* caption;
    };
    const Case cases[] = {
        {3, "030001", "NPCT", 150, "N %"},
        {3, "030001", "PPCT", -3, "P %"},
        {1, "1", "VAEGT", u"-5"_qs, "Vægt"},
        {1, "1", "SLUTAAR", 1800, "Slutår"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ClientDataSet* ds = open(c.table);
        ASSERT_TRUE(go(ds, QString::fromLatin1(c.lsnnr)));
        // The panel's field refuses it, naming the field.
        ds->edit();
        EXPECT_THROW(ds->fieldByName(QString::fromLatin1(c.field)).setValue(c.value), std::exception);
        ds->cancel();
        // The server refuses it too, whatever a client sends.
        ds->fieldByName(QString::fromLatin1(c.field)).onValidate = nullptr;
        ds->edit();
        ds->fieldByName(QString::fromLatin1(c.field)).setValue(c.value);
        ds->post();
        m_prompt.asked.clear();
        EXPECT_GT(ds->applyUpdates(0), 0);
        ds->cancelUpdates();
    }
    // The server names the field by its caption in the session's language.
    ClientDataSet* ds = open(3);
    ds->fieldByName(u"NPCT"_qs).onValidate = nullptr;
    ASSERT_TRUE(go(ds, u"030001"_qs));
    ds->edit();
    ds->fieldByName(u"NPCT"_qs).setValue(150);
    ds->post();
    QString refusal;
    ds->onReconcileError = [&](ClientDataSet&, const dataset::ReconcileError& e, dataset::ReconcileRow&) {
        refusal = e.message;
        return dataset::ReconcileAction::Cancel;
    };
    EXPECT_GT(ds->applyUpdates(0), 0);
    EXPECT_TRUE(refusal.contains(u"\"N %\""_qs)) << refusal.toStdString();
    EXPECT_EQ(db(u"SELECT npct FROM norm03_common WHERE lsnnr = '030001'"_qs).toDouble(), 21);
}

// "Vægt" holds 16 characters: the 17th typed is refused with a message naming the field, and
// nothing is cut off; after a save the panel shows the stamp the server gave.
TEST_F(NormEditor, ATooLongValueIsRefusedAsTypedAndRettetShowsTheNewStamp)
{
    TfrmNormEdit* w = window();
    ASSERT_TRUE(w->selectTable(1));
    ClientDataSet* ds = w->editDataSet();
    ASSERT_TRUE(go(ds, u"1"_qs));
    auto* vaegt = w->findChild<TDBEdit*>(u"VAEGT_RW"_qs);
    ASSERT_TRUE(vaegt);
    vaegt->setFocus();
    vaegt->selectAll();
    m_prompt.asked.clear();
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(vaegt, Qt::Key_9);
    EXPECT_EQ(vaegt->text(), QString(16, u'9'));
    ASSERT_FALSE(m_prompt.asked.isEmpty());
    auto* label = w->findChild<QLabel*>(u"lbl_VAEGT"_qs);
    ASSERT_TRUE(label);
    EXPECT_TRUE(m_prompt.asked.last().text.contains(u'"' + label->text() + u'"'))
        << m_prompt.asked.last().text.toStdString() << " names " << label->text().toStdString();
    const QString before = ds->fieldByName(u"RETTET"_qs).asString();
    emit vaegt->editingFinished();
    ASSERT_TRUE(dtmCommon->updateDataset(ds));
    EXPECT_EQ(db(u"SELECT vaegt FROM norm01_common WHERE lsnnr = '1'"_qs).toString(), QString(16, u'9'));
    const QString stored = db(u"SELECT rettet FROM norm01_common WHERE lsnnr = '1'"_qs).toString();
    EXPECT_NE(ds->fieldByName(u"RETTET"_qs).asString(), before);
    EXPECT_EQ(ds->fieldByName(u"RETTET"_qs).asDateTime(), QDateTime::fromString(stored, Qt::ISODateWithMs));
    auto* shown = w->findChild<TDBDateTimeEdit*>(u"RETTET_RO"_qs);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->dateTime().toString(u"yyyyMMddhhmm"_qs),
              QDateTime::fromString(stored, Qt::ISODateWithMs).toString(u"yyyyMMddhhmm"_qs));
}

// In the per-language dialog a text longer than its field is refused as it is typed, naming
// the field; what was typed up to the limit stays.
TEST_F(NormEditor, TheLanguageDialogRefusesATooLongTextAsItIsTyped)
{
    TfrmNormEdit* w = window();
    ASSERT_TRUE(w->selectTable(7));
    ASSERT_TRUE(go(w->editDataSet(), u"075001"_qs));
    bool ran = false;
    w->beforeDialog = [&](QDialog* d) {
        auto* dlg = qobject_cast<TdlgEditLanguage*>(d);
        ASSERT_TRUE(dlg);
        QTimer::singleShot(0, d, [&, dlg] {
            QPlainTextEdit* e = dlg->EdtComment();
            e->selectAll();
            m_prompt.asked.clear();
            for (int i = 0; i < 32; ++i)
                QTest::keyClick(e, Qt::Key_A);
            EXPECT_EQ(e->toPlainText(), QString(30, u'a'));
            ASSERT_FALSE(m_prompt.asked.isEmpty());
            EXPECT_TRUE(m_prompt.asked.last().text.contains(u"30"_qs)) << m_prompt.asked.last().text.toStdString();
            ran = true;
            dlg->btnOK()->click();
        });
    };
    w->langButtonClick(u"BESKRIV1"_qs);
    w->beforeDialog = nullptr;
    ASSERT_TRUE(ran);
    EXPECT_EQ(db(u"SELECT l.beskriv1 FROM norm07_language l JOIN norm07_common c ON c.id = l.norm07_common_id "
                 "WHERE c.lsnnr = '075001' AND l.languageid = 'da'"_qs)
                  .toString(),
              QString(30, u'a'));
}

// Yes and no are read and typed in the session's language and stored as the tables keep them.
TEST_F(NormEditor, YesAndNoFollowTheSessionsLanguage)
{
    m_common->setLanguageId(u"en"_qs);
    LoadLanguageStringsFromDatabase(*m_common);
    TfrmNormEdit* w = window();
    ASSERT_TRUE(w->selectTable(1));
    ASSERT_TRUE(go(w->editDataSet(), u"1"_qs));
    auto* udgaaet = w->findChild<TDBEdit*>(u"UDGAAET_RW"_qs);
    ASSERT_TRUE(udgaaet);
    EXPECT_EQ(udgaaet->text(), u"No");
    udgaaet->setText(u"Yes"_qs);
    emit udgaaet->editingFinished();
    EXPECT_EQ(w->editDataSet()->fieldByName(u"UDGAAET"_qs).asString(), u"Ja");
    EXPECT_EQ(udgaaet->text(), u"Yes");
    ASSERT_TRUE(dtmCommon->updateDataset(w->editDataSet()));
    EXPECT_EQ(db(u"SELECT udgaaet FROM norm01_common WHERE lsnnr = '1'"_qs).toString(), u"Ja");
    // The table list is English too.
    EXPECT_EQ(w->cbNormSelect->itemText(0), u"Norm01 - Crops");
    TTranslator::instance().closeLanguageStrings(); // the other tests run without strings
}

// Norm02: "Opret" (Ctrl+N) right after typing a name stores the typed name on the item it was
// typed on, then lists and selects the new item; no message; the window stays wired ("Aktiv i").
// Before a crop group is chosen there is no item, and "Aktiv i" is neither ticked nor clickable.
TEST_F(NormEditor, Norm02OpretRightAfterTypingKeepsTheTextAndSelectsTheNewItem)
{
    TfrmNormEdit* w = window();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(w->selectTable(1));
    ASSERT_TRUE(w->cbActiveCountry->isEnabled());
    ASSERT_TRUE(w->selectTable(2));
    EXPECT_FALSE(w->cbActiveCountry->isChecked());
    EXPECT_FALSE(w->cbActiveCountry->isEnabled());
    QTest::mouseClick(w->cbAllCrops, Qt::LeftButton, {}, QPoint(8, w->cbAllCrops->height() / 2));
    ClientDataSet* ds = w->editDataSet();
    ASSERT_TRUE(ds && ds->active());
    const QString before = db(u"SELECT max(lsnnr) FROM norm02_common"_qs).toString();
    // The person clicks item 020001 in the list, then into "Navn", and types over it.
    int row = -1;
    for (int r = 0; r < w->grNormList->model()->rowCount() && row < 0; ++r)
        if (w->grNormList->model()->index(r, 0).data().toString() == u"020001") row = r;
    ASSERT_GE(row, 0);
    QTest::mouseClick(w->grNormList->viewport(), Qt::LeftButton, {},
                      w->grNormList->visualRect(w->grNormList->model()->index(row, 0)).center());
    ASSERT_EQ(ds->fieldByName(u"lsnnr"_qs).asString(), u"020001");
    auto* navn = qobject_cast<TDBEdit*>(w->panelControl(u"LSNBET_LA"_qs));
    ASSERT_TRUE(navn);
    QTest::mouseClick(navn, Qt::LeftButton);
    QTest::keyClick(navn, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(navn, u"Testsort"_qs);
    bool asked = false;
    w->beforeDialog = [&](QDialog* d) {
        auto* dlg = qobject_cast<TdlgAddNorm*>(d);
        ASSERT_TRUE(dlg);
        asked = true;
        QTimer::singleShot(0, d, [dlg] { QTest::mouseClick(dlg->btnOK(), Qt::LeftButton); });
    };
    m_prompt.asked.clear();
    QTest::keyClick(navn, Qt::Key_N, Qt::ControlModifier);
    w->beforeDialog = nullptr;
    ASSERT_TRUE(asked);
    for (const auto& a : m_prompt.asked)
        ADD_FAILURE() << a.text.toStdString();
    const QString made = db(u"SELECT max(lsnnr) FROM norm02_common"_qs).toString();
    EXPECT_GT(made, before);
    EXPECT_EQ(db(u"SELECT l.lsnbet FROM norm02_language l JOIN norm02_common c ON c.id = l.norm02_common_id "
                 "WHERE c.lsnnr = '020001' AND l.languageid = 'da'"_qs)
                  .toString(),
              u"Testsort");
    // Listed and selected.
    EXPECT_EQ(ds->fieldByName(u"lsnnr"_qs).asString(), made);
    const QModelIndex current = w->grNormList->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(w->grNormList->model()->index(current.row(), 0).data().toString(), made);
    // Still wired: "Aktiv i" answers a click on the new item (it is the user's own, active at home,
    // and stays so).
    EXPECT_TRUE(w->cbActiveCountry->isEnabled());
    const bool active = w->cbActiveCountry->isChecked();
    QTest::mouseClick(w->cbActiveCountry, Qt::LeftButton, {}, QPoint(8, w->cbActiveCountry->height() / 2));
    EXPECT_EQ(w->cbActiveCountry->isChecked(), active || dtmNormer->isActive(made));
}

// "Opret" right after a value typed in the country panel: the value is stored on the item it was
// typed on, the new item is made, listed and selected, and nothing is said.
TEST_F(NormEditor, OpretRightAfterACountryValueKeepsItAndSelectsTheNewItem)
{
    TfrmNormEdit* w = window();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(w->selectTable(1));
    ClientDataSet* ds = w->editDataSet();
    ASSERT_TRUE(go(ds, u"1"_qs));
    QLineEdit* percent = nullptr;
    for (const QLabel* l : w->findChildren<QLabel*>())
        if (l->objectName().compare(u"lbl_country_normpct"_qs, Qt::CaseInsensitive) == 0)
            percent = qobject_cast<QLineEdit*>(l->buddy());
    ASSERT_TRUE(percent) << "no norm percentage in the country panel";
    const int before = db(u"SELECT count(*) FROM norm01_common"_qs).toInt();
    QTest::mouseClick(percent, Qt::LeftButton);
    QTest::keyClick(percent, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(percent, u"23"_qs);
    bool asked = false;
    w->beforeDialog = [&](QDialog* d) {
        auto* dlg = qobject_cast<TdlgAddNorm*>(d);
        ASSERT_TRUE(dlg);
        asked = true;
        QTimer::singleShot(0, d, [dlg] { QTest::mouseClick(dlg->btnOK(), Qt::LeftButton); });
    };
    m_prompt.asked.clear();
    QTest::keyClick(percent, Qt::Key_N, Qt::ControlModifier);
    w->beforeDialog = nullptr;
    ASSERT_TRUE(asked);
    for (const auto& a : m_prompt.asked)
        ADD_FAILURE() << a.text.toStdString();
    EXPECT_EQ(db(u"SELECT normpct FROM norm01_country WHERE lsnnr = '1' AND countryid = 'DK'"_qs).toString(), u"23");
    EXPECT_EQ(db(u"SELECT count(*) FROM norm01_common"_qs).toInt(), before + 1);
    const QString made = db(u"SELECT lsnnr FROM norm01_common ORDER BY id DESC LIMIT 1"_qs).toString();
    EXPECT_EQ(ds->fieldByName(u"lsnnr"_qs).asString(), made);
    EXPECT_EQ(dtmNormer->cdNorm_country()->changeCount(), 0);
}

// Norm08's "Skala" is the item's key: its list is read-only and drawn grey, and a key or a
// choice changes nothing and tells nothing technical.
TEST_F(NormEditor, Norm08ScaleListIsReadOnlyAndLooksIt)
{
    TfrmNormEdit* w = window();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(w->selectTable(8));
    ClientDataSet* ds = w->editDataSet();
    ASSERT_TRUE(ds && ds->active() && !ds->isEmpty());
    TwwDBLookupCombo* scale = nullptr;
    for (auto* c : w->findChildren<TwwDBLookupCombo*>())
        if (c->objectName().startsWith(u"scale"_qs, Qt::CaseInsensitive) ||
            c->objectName().startsWith(u"skala"_qs, Qt::CaseInsensitive))
            scale = c;
    ASSERT_TRUE(scale);
    EXPECT_TRUE(scale->isReadOnly());
    EXPECT_NE(scale->palette().color(QPalette::Button), QApplication::palette().color(QPalette::Button));
    const QVariant before = ds->fieldByName(u"scale_id"_qs).value();
    m_prompt.asked.clear();
    QTest::keyClick(scale, Qt::Key_Down);
    if (scale->count() > 1) emit scale->activated(scale->currentIndex() == 0 ? 1 : 0);
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    EXPECT_EQ(ds->fieldByName(u"scale_id"_qs).value(), before);
    EXPECT_EQ(ds->changeCount(), 0);
    for (const auto& a : m_prompt.asked)
        ADD_FAILURE() << a.text.toStdString();
}

// On an item another country owns, the lookup lists are drawn grey as the read-only edits are.
TEST_F(NormEditor, AnotherCountrysItemDrawsItsListsGrey)
{
    TfrmNormEdit* w = window();
    ASSERT_TRUE(w->selectTable(7));
    ClientDataSet* ds = w->editDataSet();
    auto* level = qobject_cast<TwwDBLookupCombo*>(w->panelControl(u"level_name_RW"_qs));
    ASSERT_TRUE(level);
    const QColor writable = QApplication::palette().color(QPalette::Button);
    ASSERT_TRUE(go(ds, u"075001"_qs)); // Danish
    EXPECT_EQ(level->palette().color(QPalette::Button), writable);
    ASSERT_TRUE(go(ds, u"071002"_qs)); // Norwegian
    EXPECT_NE(level->palette().color(QPalette::Button), writable);
    ASSERT_TRUE(go(ds, u"075001"_qs));
    EXPECT_EQ(level->palette().color(QPalette::Button), writable);
}

} // namespace

namespace {
// Whether another person changed the kept item while the connection was gone.
class NormEditorKept : public NormEditor, public ::testing::WithParamInterface<bool> {};
} // namespace

// A crop's weight typed, the server gone, the next table chosen in the list: the first message is the
// program's own, the program restarts, and the weight is kept under its item. Back, the person stores
// it in one step through the editor's save; when another person changed the weight meanwhile, the
// save's stale check shows both values in the reconcile dialog, and theirs stays.
TEST_P(NormEditorKept, AWeightTypedBeforeTheServerIsGoneIsKeptAndStoredAgain)
{
    const bool changedMeanwhile = GetParam();
    class NoRestart final : public IRestarter {
    public:
        void restart() override {}
    } noRestart;
    m_common->setRestarter(&noRestart);
    m_common->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
    m_common->setLanguageId(u"da"_qs);
    TfrmStartup::LoadLanguageStringsFromDatabase(m_common.get());
    ExceptHandling::reset();
    setExceptionRouter([] { processCurrentException(); });
    ExceptHandling::setRestarter([this] { m_common->restartPCvl(); });
    installRecoveryCollector();
    const auto unwire = qScopeGuard([] {
        TdtmCommon::recoveryCollector() = nullptr;
        setExceptionRouter({});
        ExceptHandling::reset();
        TTranslator::instance().closeLanguageStrings();
    });
    TfrmNormEdit* w = window();
    QApplication::setActiveWindow(w);
    ClientDataSet* ds = w->editDataSet();
    ASSERT_TRUE(go(ds, u"1"_qs)); // Vinterhvede
    auto* weight = qobject_cast<TDBEdit*>(w->panelControl(u"VAEGT_RW"_qs));
    ASSERT_TRUE(weight);
    weight->setFocus();
    weight->selectAll();
    QTest::keyClicks(weight, u"1234"_qs);
    QTest::keyClick(weight, Qt::Key_Tab);
    ASSERT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();

    m_server.kill();
    // The next table, chosen in the list by the keyboard.
    QComboBox* tables = w->findChild<QComboBox*>(u"cbNormSelect"_qs);
    ASSERT_TRUE(tables);
    tables->setFocus();
    QTest::keyClick(tables, Qt::Key_Down);

    ASSERT_FALSE(m_prompt.asked.isEmpty()) << "the choice said nothing";
    EXPECT_TRUE(m_prompt.asked[0].text.startsWith(u"Forbindelsen til serveren er afbrudt."_qs))
        << m_prompt.asked[0].text.toStdString();
    for (const auto& a : m_prompt.asked)
        EXPECT_FALSE(a.text.contains(u"127.0.0.1"_qs)) << a.text.toStdString();
    EXPECT_TRUE(m_common->RestartingPCVL());
    const QStringList folders = recoveredChangeFolders();
    ASSERT_EQ(folders.size(), 1);
    const QString listed = describeRecoveredChanges(folders[0]);
    QString line;
    for (const QString& l : listed.split(u'\n'))
        if (l.contains(u"→ 1234"_qs)) line = l;
    ASSERT_FALSE(line.isEmpty()) << listed.toStdString();
    EXPECT_TRUE(line.contains(u"Vinterhvede"_qs)) << line.toStdString();
    // Under its table as the window's list names it: a number and a name repeat in several tables.
    EXPECT_TRUE(line.startsWith(tables->itemText(0) + u", "_qs)) << line.toStdString();
    // The field by the label beside it.
    QString label;
    for (const QLabel* l : w->findChildren<QLabel*>())
        if (l->buddy() == weight) label = l->text();
    ASSERT_FALSE(label.isEmpty());
    EXPECT_TRUE(line.contains(label + u": 1000 → 1234"_qs)) << line.toStdString();

    // The program starts again and eva signs in: one click on "Gem" stores the weight through the
    // norm editor's save.
    ASSERT_TRUE(m_server.restart()) << m_server.errorString().toStdString();
    ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
    login(u"eva"_qs);
    if (changedMeanwhile) {
        fennaro::testing::SecondSession finn;
        ASSERT_TRUE(finn.signIn(m_server.port(), QStringLiteral("finn")));
        EXPECT_EQ(finn.change(QStringLiteral("rdmMidasNormer"), QStringLiteral("prvNorm01_edit"),
                              {{QStringLiteral("pLanguageId"), QStringLiteral("da")}}, QStringLiteral("lsnnr"),
                              QStringLiteral("1"), QStringLiteral("VAEGT"), QStringLiteral("1111")),
                  QString());
        installReconcileDialog();
        m_reconcile->answer = QStringLiteral("rbCancel");
    }
    registerNormEditorKeptChanges();
    const auto unregister = qScopeGuard([] { registerKeptChangeSaver(u"rdmMidasNormer"_qs, {}); });
    QStringList results;
    recoveredChangesShower() = [&results](QDialog* d) {
        auto* k = qobject_cast<TfrmKeptChanges*>(d);
        ASSERT_TRUE(k);
        d->show();
        QTest::mouseClick(k->btnGem, Qt::LeftButton, Qt::NoModifier, k->btnGem->rect().center());
        for (int i = 0; i < k->twChanges->topLevelItemCount(); ++i)
            results << k->twChanges->topLevelItem(i)->text(1);
        d->reject();
    };
    const auto unshow = qScopeGuard([] { recoveredChangesShower() = nullptr; });
    m_prompt.asked.clear();
    m_prompt.answers.enqueue(PromptButton::Yes);
    offerRecoveredChanges();
    ASSERT_EQ(m_prompt.asked.size(), 1);
    ASSERT_EQ(results.size(), 1);
    if (!changedMeanwhile) {
        EXPECT_EQ(results, QStringList{u"Gemt"_qs});
        EXPECT_EQ(db(u"SELECT vaegt FROM norm01_common WHERE lsnnr = '1'"_qs).toDouble(), 1234.0);
        return;
    }
    ASSERT_EQ(m_reconcile->shown, 1) << "the stale check said nothing";
    // The dialog names the item as the kept line does: the editor that names it is not open.
    EXPECT_TRUE(line.startsWith(m_reconcile->row + u": "_qs)) << m_reconcile->row.toStdString();
    EXPECT_TRUE(m_reconcile->row.contains(u"Vinterhvede"_qs)) << m_reconcile->row.toStdString();
    const QStringList shown = m_reconcile->field(u"VAEGT"_qs);
    ASSERT_EQ(shown.size(), 3) << m_reconcile->fields.join(u' ').toStdString();
    EXPECT_EQ(shown.at(0), u"1234"_qs);
    EXPECT_EQ(shown.at(2), u"1111"_qs);
    // The field is named as the window named it when the change was kept, not by its column.
    ASSERT_EQ(m_reconcile->names.size(), 1);
    EXPECT_NE(m_reconcile->names.first().compare(u"VAEGT"_qs, Qt::CaseInsensitive), 0);
    EXPECT_FALSE(m_reconcile->names.first().isEmpty());
    // The person took what is stored: the line says the change was dropped at the person's word.
    EXPECT_TRUE(results[0].startsWith(u"Fortrudt"_qs)) << results[0].toStdString();
    EXPECT_EQ(db(u"SELECT vaegt FROM norm01_common WHERE lsnnr = '1'"_qs).toDouble(), 1111.0);
}

INSTANTIATE_TEST_SUITE_P(NobodyElseOrAnotherPerson, NormEditorKept, ::testing::Bool());

// "Opret" with the server gone as OK is clicked: the new item is kept, listed by its table and group,
// and made once at the next sign-in. A call whose answer was lost and is sent again makes no second item.
TEST_F(NormEditor, ANewItemCutOffByALostConnectionIsKeptAndMadeOnce)
{
    class NoRestart final : public IRestarter {
    public:
        void restart() override {}
    } noRestart;
    m_common->setRestarter(&noRestart);
    m_common->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
    m_common->setLanguageId(u"da"_qs);
    TfrmStartup::LoadLanguageStringsFromDatabase(m_common.get());
    ExceptHandling::reset();
    setExceptionRouter([] { processCurrentException(); });
    ExceptHandling::setRestarter([this] { m_common->restartPCvl(); });
    installRecoveryCollector();
    const auto unwire = qScopeGuard([] {
        TdtmCommon::recoveryCollector() = nullptr;
        setExceptionRouter({});
        ExceptHandling::reset();
        TTranslator::instance().closeLanguageStrings();
    });
    registerNormEditorKeptChanges();
    const auto unregister = qScopeGuard([] {
        registerKeptChangeSaver(u"rdmMidasNormer"_qs, {});
        registerKeptChangeSaver(u"rdmMidasNormer/cdNormAdd"_qs, {});
    });
    TfrmNormEdit* w = window();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(w->selectTable(1));
    const int before = db(u"SELECT count(*) FROM norm01_common"_qs).toInt();
    QString group;
    w->beforeDialog = [&](QDialog* d) {
        auto* dlg = qobject_cast<TdlgAddNorm*>(d);
        ASSERT_TRUE(dlg);
        group = dlg->cbGroup()->currentText();
        m_server.kill();
        QTimer::singleShot(0, d, [dlg] { QTest::mouseClick(dlg->btnOK(), Qt::LeftButton); });
    };
    m_prompt.asked.clear();
    QTest::keyClick(w->grNormList, Qt::Key_N, Qt::ControlModifier);
    w->beforeDialog = nullptr;
    ASSERT_FALSE(group.isEmpty());
    ASSERT_FALSE(m_prompt.asked.isEmpty()) << "the lost connection said nothing";
    EXPECT_TRUE(m_prompt.asked[0].text.startsWith(u"Forbindelsen til serveren er afbrudt."_qs))
        << m_prompt.asked[0].text.toStdString();
    EXPECT_TRUE(m_common->RestartingPCVL());
    const QStringList folders = recoveredChangeFolders();
    ASSERT_EQ(folders.size(), 1);
    const QString listed = describeRecoveredChanges(folders[0]).trimmed();
    EXPECT_EQ(listed, u"Nyt normemne: "_qs + w->cbNormSelect->itemText(0) + u", "_qs + group);
    // The restart ends the process and its kept call with it; this test's process goes on.
    qDeleteAll(QCoreApplication::instance()->findChildren<ClientDataSet*>(u"cdNormAdd"_qs));

    ASSERT_TRUE(m_server.restart()) << m_server.errorString().toStdString();
    ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
    login(u"eva"_qs);
    QStringList results;
    recoveredChangesShower() = [&results](QDialog* d) {
        auto* k = qobject_cast<TfrmKeptChanges*>(d);
        ASSERT_TRUE(k);
        d->show();
        QTest::mouseClick(k->btnGem, Qt::LeftButton, Qt::NoModifier, k->btnGem->rect().center());
        for (int i = 0; i < k->twChanges->topLevelItemCount(); ++i)
            results << k->twChanges->topLevelItem(i)->text(1);
        d->reject();
    };
    const auto unshow = qScopeGuard([] { recoveredChangesShower() = nullptr; });
    m_prompt.asked.clear();
    m_prompt.answers.enqueue(PromptButton::Yes);
    offerRecoveredChanges();
    EXPECT_EQ(results, QStringList{u"Gemt"_qs});
    EXPECT_EQ(db(u"SELECT count(*) FROM norm01_common"_qs).toInt(), before + 1);
    const QString made = db(u"SELECT lsnnr FROM norm01_common ORDER BY id DESC LIMIT 1"_qs).toString();
    ASSERT_FALSE(made.isEmpty());

    // The same call sent again with its mark (its answer lost): the item it made, and no other.
    fennaro::testing::SecondSession eva;
    ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
    const QVariantList args{u"norm01"_qs, u"DK"_qs, u"1"_qs, QString(), u"mark-of-one-call"_qs};
    const QString first = eva.call(u"rdmMidasNormer"_qs, u"addNorm"_qs, args).toString();
    const QString again = eva.call(u"rdmMidasNormer"_qs, u"addNorm"_qs, args).toString();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_NE(first, made);
    EXPECT_EQ(again, first);
    EXPECT_EQ(db(u"SELECT count(*) FROM norm01_common"_qs).toInt(), before + 2);
}

// A weight typed in the item's panel and a norm percentage in its country panel, the server gone:
// both are kept (the country's values join the kept changes as the item's do), and the message lists
// both, not a part of what was typed as if it were all.
TEST_F(NormEditor, AValueTypedInTheCountryPanelIsKeptWithTheItemsOwn)
{
    class NoRestart final : public IRestarter {
    public:
        void restart() override {}
    } noRestart;
    m_common->setRestarter(&noRestart);
    m_common->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
    m_common->setLanguageId(u"da"_qs);
    TfrmStartup::LoadLanguageStringsFromDatabase(m_common.get());
    ExceptHandling::reset();
    setExceptionRouter([] { processCurrentException(); });
    ExceptHandling::setRestarter([this] { m_common->restartPCvl(); });
    installRecoveryCollector();
    const auto unwire = qScopeGuard([] {
        TdtmCommon::recoveryCollector() = nullptr;
        setExceptionRouter({});
        ExceptHandling::reset();
        TTranslator::instance().closeLanguageStrings();
    });
    TfrmNormEdit* w = window();
    QApplication::setActiveWindow(w);
    ClientDataSet* ds = w->editDataSet();
    ASSERT_TRUE(go(ds, u"1"_qs)); // Vinterhvede
    auto* weight = qobject_cast<TDBEdit*>(w->panelControl(u"VAEGT_RW"_qs));
    ASSERT_TRUE(weight);
    QWidget* percent = nullptr;
    for (const QLabel* l : w->findChildren<QLabel*>())
        if (l->objectName().compare(u"lbl_country_normpct"_qs, Qt::CaseInsensitive) == 0) percent = l->buddy();
    ASSERT_TRUE(percent) << "no norm percentage in the country panel";
    auto* percentEdit = qobject_cast<QLineEdit*>(percent);
    ASSERT_TRUE(percentEdit);
    weight->setFocus();
    weight->selectAll();
    QTest::keyClicks(weight, u"1111"_qs);
    QTest::keyClick(weight, Qt::Key_Tab);
    percentEdit->setFocus();
    percentEdit->selectAll();
    QTest::keyClicks(percentEdit, u"19"_qs);
    QTest::keyClick(percentEdit, Qt::Key_Tab);
    ASSERT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();

    m_server.kill();
    QComboBox* tables = w->findChild<QComboBox*>(u"cbNormSelect"_qs);
    ASSERT_TRUE(tables);
    tables->setFocus();
    QTest::keyClick(tables, Qt::Key_Down);

    ASSERT_FALSE(m_prompt.asked.isEmpty()) << "the choice said nothing";
    const QString said = m_prompt.asked[0].text;
    EXPECT_TRUE(said.startsWith(u"Forbindelsen til serveren er afbrudt."_qs)) << said.toStdString();
    const QStringList folders = recoveredChangeFolders();
    ASSERT_EQ(folders.size(), 1);
    const QString listed = describeRecoveredChanges(folders[0]);
    EXPECT_TRUE(listed.contains(u"→ 1111"_qs)) << listed.toStdString();
    EXPECT_TRUE(listed.contains(u"→ 19"_qs)) << listed.toStdString();
    // The message lists exactly what was kept.
    for (const QString& line : listed.split(u'\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(said.contains(line)) << line.toStdString() << " not in " << said.toStdString();
}

// A price per country typed on two tabs of the per-country dialog, the server gone while the dialog is
// open: the keep-alive finds it, and both values are kept and listed in the restart's message, each
// under its country's row.
TEST_F(NormEditor, ValuesTypedInThePerCountryDialogAreKeptWhenTheServerIsGone)
{
    using namespace fennaro::testing;
    class NoRestart final : public IRestarter {
    public:
        void restart() override {}
    } noRestart;
    m_common->setRestarter(&noRestart);
    m_common->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
    m_common->setLanguageId(u"da"_qs);
    TfrmStartup::LoadLanguageStringsFromDatabase(m_common.get());
    ExceptHandling::reset();
    setExceptionRouter([] { processCurrentException(); });
    ExceptHandling::setRestarter([this] { m_common->restartPCvl(); });
    installRecoveryCollector();
    const auto unwire = qScopeGuard([] {
        TdtmCommon::recoveryCollector() = nullptr;
        setExceptionRouter({});
        ExceptHandling::reset();
        TTranslator::instance().closeLanguageStrings();
    });
    TfrmNormEdit* w = window();
    ClientDataSet* ds = w->editDataSet();
    ASSERT_TRUE(go(ds, u"1"_qs)); // Vinterhvede
    QWidget* percent = nullptr;
    for (const QLabel* l : w->findChildren<QLabel*>())
        if (l->objectName().compare(u"lbl_country_normpct"_qs, Qt::CaseInsensitive) == 0) percent = l->buddy();
    ASSERT_TRUE(percent) << "no norm percentage in the country panel";
    // Its "..." beside it.
    QToolButton* perCountry = nullptr;
    for (QToolButton* b : w->findChildren<QToolButton*>())
        if (b->parentWidget() == percent->parentWidget() && b->isVisible() && b->text() == u"..."_qs &&
            qAbs(b->geometry().center().y() - percent->geometry().center().y()) < percent->height() / 2 &&
            b->geometry().left() > percent->geometry().left() && (!perCountry || b->x() < perCountry->x()))
            perCountry = b;
    ASSERT_TRUE(perCountry);

    bool restarted = false;
    QString said;
    w->beforeDialog = [&](QDialog* d) {
        auto* dlg = qobject_cast<TdlgEditCountry*>(d);
        ASSERT_TRUE(dlg);
        QTimer::singleShot(0, d, [&, dlg] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(dlg));
            QTabBar* tabs = dlg->tabCountries();
            for (const auto& [country, value] : {std::pair{"DK", "17"}, {"NO", "21"}}) {
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->tabText(i) == QLatin1String(country))
                        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
                EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QLatin1String(country));
                QTest::mouseClick(dlg->edCountryField(), Qt::LeftButton);
                EXPECT_TRUE(typeAsPerson(
                    {press(Qt::Key_A, Qt::ControlModifier), typed(QString::fromLatin1(value))})); // no Enter
            }
            m_server.kill(); // the server ends while the dialog is open
            m_common->tmKeepAlive()->setInterval(50);
            m_common->tmKeepAlive()->start();
            restarted = QTest::qWaitFor([this] { return m_common->RestartingPCVL(); }, 30000);
            if (!m_prompt.asked.isEmpty()) said = m_prompt.asked[0].text;
            // The program would end here; the dialog's loop ends with it.
            dlg->QDialog::done(QDialog::Rejected);
        });
    };
    QTest::mouseClick(perCountry, Qt::LeftButton);
    w->beforeDialog = nullptr;
    ASSERT_TRUE(restarted) << "the program did not restart";
    EXPECT_TRUE(said.startsWith(u"Forbindelsen til serveren er afbrudt."_qs)) << said.toStdString();
    const QStringList folders = recoveredChangeFolders();
    ASSERT_EQ(folders.size(), 1) << said.toStdString();
    const QString listed = describeRecoveredChanges(folders[0]);
    for (const char* kept : {"→ 17", "→ 21"}) {
        EXPECT_TRUE(listed.contains(QString::fromUtf8(kept))) << kept << " not in " << listed.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8(kept))) << kept << " not in " << said.toStdString();
    }
}
