// A refusal names a field as the person sees it: by the label beside its editor,
// by the title above its grid column, else by the caption kept for its name in
// the session's language, never by its column name; a refused row is told in one
// language and the reconcile dialog lists fields by their captions under a title
// in words.
#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "DataGrid.h"
#include "FieldCaption.h"
#include "FieldLinks.h"
#include "FoundationWiring.h"
#include "ReconcileErrorForm.h"
#include "ReconcileHandler.h"
#include "TestDoubles.h"
#include "ValueDelegate.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace fennaro;
using namespace fennaro::dataset;

namespace {

// The captions the program keeps for field names (the server's "field.<name>" rows).
QString keptCaption(const QString& name)
{
    // Names match without case, so "easting" finds the same caption as "EASTING". Any other name
    // has no kept caption and gets an empty string.
    if (name.compare(QLatin1String("forsdosp_mgd"), Qt::CaseInsensitive) == 0) return QStringLiteral("Mængde");
    if (name.compare(QLatin1String("EASTING"), Qt::CaseInsensitive) == 0) return QStringLiteral("Østkoordinat");
    if (name.compare(QLatin1String("sponsor"), Qt::CaseInsensitive) == 0) return QStringLiteral("Bevillingsgiver");
    return QString();
}

// Each test runs with a scripted prompt in place of the program's questions and with a message
// formatter and a caption source for fields installed. TearDown removes both again, so later tests
// see neither.
class RefusalNames : public ::testing::Test {
protected:
    ScriptedPrompt prompt;
    // Built from prompt, which is declared above it. Members are initialized in declaration order,
    // so swapping these two lines would hand services a prompt not yet constructed.
    ScopedServices services{&prompt};

    void SetUp() override
    {
        // fieldValueMessage builds the text of each FieldValueError, and the Danish sentences the
        // tests expect come from it.
        FieldValueError::setFormatter(fieldValueMessage);
        // keptCaption names any field that no window labels.
        Field::setCaptionSource(keptCaption);
    }
    void TearDown() override
    {
        FieldValueError::setFormatter(nullptr);
        Field::setCaptionSource(nullptr);
    }
    // The text of the latest question, or empty when none was asked, so a missing refusal fails on
    // the comparison instead of on an empty list.
    QString lastText() const { return prompt.asked.isEmpty() ? QString() : prompt.asked.last().text; }
};

// An in-process server that serves one row and refuses every save of it.
class RefusingServer final : public remote::IAppServer {
public:
    // The error every apply returns; a test sets its code, message and current values before
    // opening the data set.
    remote::RowError refusal;
    remote::DataPacket open(const QString&, const QString&, const QList<remote::ParamValue>&, int) override
    {
        remote::DataPacket p;
        auto desc = [](const char* name, remote::FieldType type, int size, int flags) {
            remote::FieldDesc f;
            f.name = QLatin1String(name);
            f.type = type;
            f.size = size;
            f.flags = flags;
            return f;
        };
        // id is the key used in the where clause; EASTING and sponsor are the fields an update
        // carries.
        p.fields = {desc("id", remote::FieldType::Integer, 0, remote::FlagKey | remote::FlagInWhere),
                    desc("EASTING", remote::FieldType::Float, 0, remote::FlagInUpdate),
                    desc("sponsor", remote::FieldType::String, 40, remote::FlagInUpdate)};
        // One row: id 1, EASTING 512000, sponsor "Fonden".
        p.rows = {{1, 512000.0, QStringLiteral("Fonden")}};
        return p;
    }
    remote::DataPacket fetch(qint64, int) override { return {}; }
    void closeCursor(qint64) override {}
    QList<remote::ParamValue> execute(const QString&, const QString&, const QList<remote::ParamValue>&, int*) override
    {
        return {};
    }
    remote::ApplyResult apply(const QString&, const QString&, const QList<remote::ParamValue>&,
                              const remote::Delta& delta, int) override
    {
        remote::ApplyResult r;
        // The stored refusal is copied and left unchanged. Only the copy gets the row of the
        // delta's first entry, and value(0) yields a default row when the delta is empty.
        remote::RowError e = refusal;
        e.row = delta.rows.value(0).row;
        r.errors = {e};
        // One error for the one row, so every save of it is refused.
        r.errorCount = 1;
        return r;
    }
    QVariant invoke(const QString&, QVariantList&) override { return {}; }
    QVariant getProperty(const QString&) override { return {}; }
    void setProperty(const QString&, const QVariant&) override {}
};

} // namespace

TEST_F(RefusalNames, AnEditorIsNamedByTheLabelThatStandsBesideIt)
{
    QWidget w;
    auto* outer = new QVBoxLayout(&w);
    auto* formBox = new QWidget(&w);
    auto* form = new QFormLayout(formBox);
    auto* inForm = new QLineEdit(formBox);
    form->addRow(QStringLiteral("&Vægt:"), inForm);
    auto* gridBox = new QWidget(&w);
    auto* grid = new QGridLayout(gridBox);
    auto* startaar = new QLineEdit(gridBox);
    auto* afterEdit = new QLineEdit(gridBox);
    grid->addWidget(new QLabel(QStringLiteral("Startår"), gridBox), 0, 0);
    grid->addWidget(startaar, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Slutår"), gridBox), 1, 0);
    grid->addWidget(new QLineEdit(gridBox), 1, 1);
    // Row 1, column 2 follows an editor rather than a label, so nothing names it.
    grid->addWidget(afterEdit, 1, 2); // an editor before it, no label: nothing names it
    auto* buddyBox = new QWidget(&w);
    auto* row = new QHBoxLayout(buddyBox);
    // "&p" marks a mnemonic and "&&" a literal ampersand. The expected caption "N-procent & mere"
    // shows the first dropped, the second kept as one "&", and the colon removed.
    auto* npctLabel = new QLabel(QStringLiteral("N-&procent && mere:"), buddyBox);
    auto* npct = new QLineEdit(buddyBox);
    // The label stands after its editor in the row, so only the buddy link can name npct.
    npctLabel->setBuddy(npct);
    row->addWidget(npct);
    row->addWidget(npctLabel);
    auto* alone = new QLineEdit(&w);
    outer->addWidget(formBox);
    outer->addWidget(gridBox);
    outer->addWidget(buddyBox);
    outer->addWidget(alone);

    const struct {
        QWidget* editor;
        const char* caption;
    } cases[] = {{inForm, "Vægt"}, {startaar, "Startår"}, {npct, "N-procent & mere"}, {afterEdit, ""}, {alone, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(captionBeside(c.editor).toStdString(), c.caption);
}

TEST_F(RefusalNames, ATypedValueIsRefusedNamingTheLabelTheColumnTitleOrTheKeptCaptionNeverTheFieldName)
{
    ClientDataSet ds;
    ds.addField(QStringLiteral("forsdosp_mgd"), FieldType::Float);
    ds.addField(QStringLiteral("NPCT"), FieldType::Float);
    ds.addField(QStringLiteral("STARTAAR"), FieldType::Integer);
    ds.createDataSet();
    ds.append();
    ds.post();

    // A field no window labels: the caption kept for its name.
    ds.edit();
    try {
        // "abc" is not a number. No window shows forsdosp_mgd, so the message names the kept
        // caption "Mængde".
        ds.fieldByName(QStringLiteral("forsdosp_mgd")).setText(QStringLiteral("abc"));
        ADD_FAILURE() << "taken";
    } catch (const FieldValueError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"abc\" er ikke et gyldigt tal i feltet \"Mængde\"."));
    }
    // Cancel drops the refused edit before the next part edits the row again.
    ds.cancel();

    // An editor in a grid layout with its label before it.
    QWidget w;
    auto* grid = new QGridLayout(&w);
    auto* startaar = new QLineEdit(&w);
    auto* next = new QLineEdit(&w);
    grid->addWidget(new QLabel(QStringLiteral("Startår:"), &w), 0, 0);
    grid->addWidget(startaar, 0, 1);
    grid->addWidget(next, 1, 1);
    // Ties the editor to STARTAAR, so finishing an edit writes its text into the field.
    TFieldLinks links;
    links.text(startaar, &ds, QStringLiteral("STARTAAR"));
    // The window is shown, activated and focused before editingFinished, so the edit runs as the
    // person's own input.
    w.show();
    QApplication::setActiveWindow(&w);
    startaar->setFocus();
    startaar->setText(QStringLiteral("20x6"));
    emit startaar->editingFinished();
    // "20x6" is refused as an integer, and the label "Startår:" appears without its colon.
    EXPECT_EQ(lastText(), QStringLiteral("\"20x6\" er ikke et gyldigt heltal i feltet \"Startår\"."));

    // A grid cell: the title above its column.
    ColumnGridView view;
    ClientDataSetModel model(&ds);
    view.setSourceModel(&model);
    QList<GridColumn> columns;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        GridColumn c;
        c.fieldName = ds.field(i).fieldName();
        c.title = ds.field(i).fieldName() == u"NPCT" ? QStringLiteral("N~procent") : ds.field(i).fieldName();
        columns.append(c);
    }
    view.setColumns(columns);
    view.show();
    // Column 1 is NPCT, the second field added.
    const QModelIndex cell = view.model()->index(0, 1);
    view.setCurrentIndex(cell);
    view.edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(view.indexWidget(cell));
    // The editor may not be an index widget, so the viewport's line edit is searched for as well.
    if (!editor) editor = view.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("abc"));
    // Cleared so lastText sees only what commitEditor asks.
    prompt.asked.clear();
    auto* delegate = qobject_cast<TValueDelegate*>(view.itemDelegateForIndex(cell));
    ASSERT_NE(delegate, nullptr);
    EXPECT_FALSE(delegate->commitEditor(editor));
    EXPECT_EQ(lastText(), QStringLiteral("\"abc\" er ikke et gyldigt tal i feltet \"N procent\"."));
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("NPCT")).isNull());
}

TEST_F(RefusalNames, ARequiredFieldWithoutAValueIsNamedByItsCaption)
{
    ClientDataSet ds;
    ds.setObjectName(QStringLiteral("cdFb"));
    // A required field left empty, so posting the appended row must throw.
    ds.addField(QStringLiteral("forsdosp_mgd"), FieldType::Float).setRequired(true);
    ds.createDataSet();
    ds.append();
    try {
        ds.post();
        ADD_FAILURE() << "posted";
    } catch (const FieldValueError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Feltet \"Mængde\" skal udfyldes."));
    }
}

TEST_F(RefusalNames, ARowAnotherUserDeletedIsToldInOneLanguage)
{
    ClientDataSet ds;
    ds.setObjectName(QStringLiteral("cdGrundopl"));
    ReconcileError e;
    e.code = 1;
    e.message = QStringLiteral("Posten findes ikke længere eller er ændret af en anden bruger");
    // With code 1 and no answers queued, reconcile gives Cancel and asks exactly one question.
    EXPECT_EQ(standardReconcile(ds, e), ReconcileAction::Cancel);
    ASSERT_EQ(prompt.asked.size(), 1);
    // "\r\r" separates the Danish explanation from the server's message and code; all of it is one
    // string.
    EXPECT_EQ(prompt.asked.first().text,
              QStringLiteral("En anden bruger har slettet de data du har forsøgt at ændre. Derfor går nogle/alle "
                             "dine ændringer tabt.\r\rServermessage: Posten findes ikke længere eller er ændret af en "
                             "anden bruger Errorcode:1"));
    // Without the dialog, the question stands in for it under a title in words.
    prompt.asked.clear();
    // For code 2 a question is asked, and the queued Cancel is its answer.
    prompt.answers.enqueue(PromptButton::Cancel);
    e.code = 2;
    e.message = QStringLiteral("Titlen er låst");
    EXPECT_EQ(standardReconcile(ds, e), ReconcileAction::Cancel);
    ASSERT_EQ(prompt.asked.size(), 1);
    // The title is the word "Opdateringsfejl", not the data set's object name.
    EXPECT_EQ(prompt.asked.first().title, QStringLiteral("Opdateringsfejl"));
    EXPECT_TRUE(prompt.asked.first().text.startsWith(QStringLiteral("Ændret: Titlen er låst")));
}

TEST_F(RefusalNames, TheReconcileDialogListsFieldsByCaptionUnderATitleInWords)
{
    RefusingServer server;
    server.refusal.code = 1;
    server.refusal.message = QStringLiteral("Posten findes ikke længere eller er ændret af en anden bruger");
    // The server reports 513000 as the value the other user stored for EASTING, while this edit
    // typed 514000 over the 512000 that was read.
    server.refusal.current = {{QStringLiteral("EASTING"), 513000.0}};
    ClientDataSet ds;
    ds.setObjectName(QStringLiteral("cdGrundopl"));
    ds.setRemoteServer(&server);
    ds.setProviderName(QStringLiteral("prvGrundopl"));
    ds.open();
    ds.edit();
    ds.fieldByName(QStringLiteral("EASTING")).setValue(514000.0);
    ds.fieldByName(QStringLiteral("sponsor")).setValue(QStringLiteral("Fonden 2"));
    // post keeps the change locally; the refusal comes only from applyUpdates below.
    ds.post();

    QString title;
    QStringList captions, names;
    // The handler builds the dialog on the refused row and reads its title and its first column,
    // both the shown text and the name under UserRole. It then cancels.
    ds.onReconcileError = [&](ClientDataSet& d, const ReconcileError& e, ReconcileRow& row) {
        TReconcileErrorForm f(d, e, &row);
        title = f.windowTitle();
        for (int r = 0; r < f.grValues->rowCount(); ++r) {
            captions << f.grValues->item(r, 0)->text();
            names << f.grValues->item(r, 0)->data(Qt::UserRole).toString();
        }
        return ReconcileAction::Cancel;
    };
    // 1 is the count of refused rows: the one row sent.
    EXPECT_EQ(ds.applyUpdates(0), 1);
    EXPECT_FALSE(title.contains(QStringLiteral("cdGrundopl"))) << title.toStdString();
    EXPECT_EQ(title, QStringLiteral("Opdateringsfejl"));
    // The two changed fields are listed in field order by their kept captions; the unchanged key
    // id is not among them.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Østkoordinat"), QStringLiteral("Bevillingsgiver")}));
    EXPECT_EQ(names, (QStringList{QStringLiteral("EASTING"), QStringLiteral("sponsor")}));
}
