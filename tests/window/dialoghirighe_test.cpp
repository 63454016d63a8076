// The rows' ordering dialog and the memo dialog, driven by name as a vesk script drives them.

#include "host/kmessage.h"
#include "host/window/tfdlgmemo.h"
#include "host/window/tfdlgordinamentorighe.h"

#include <gtest/gtest.h>

using namespace arv;

namespace {

// Builds QStrings from UTF-8 literals, which some of the expected Italian texts need for their
// accented letters.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Four rows with ids 11 to 14 in that order. Only type-1 rows carry a product and the unit NR; the
// others leave both empty.
QList<RigaDaOrdinare> righe() {
    const struct {
        int id;
        int tipo;
        const char* prodotto;
        const char* descrizione;
    } r[] = {{11, 1, "TONER-K", "Toner nero"},
             {12, 2, "", "Pulizia generale"},
             {13, 1, "RULLO", "Rullo di trascinamento"},
             {14, 3, "", "Diritto di chiamata"}};
    QList<RigaDaOrdinare> out;
    // Each row is its id plus its column values by name.
    for (const auto& x : r)
        out.append({x.id,
                    {{s("TipoRigo"), x.tipo},
                     {s("IdProdotto"), s(x.prodotto)},
                     {s("Descrizione"), s(x.descrizione)},
                     {s("IdUm"), s(x.tipo == 1 ? "NR" : "")}}});
    return out;
}

// The expected orders are QVariantLists of ints, matching what ordineAttuale and ordine are
// compared against.
QVariantList ids(std::initializer_list<int> values) {
    QVariantList out;
    for (int v : values)
        out << v;
    return out;
}

/// Runs the dialog a caller presents with `drive`, as a vesk script's lines would, then
/// restores the presenter.
class Presenter {
public:
    // While it lives, the global presenter runs drive on the dialog. It calls the confirmation
    // callback only if the dialog ended accepted and a callback was given. The hook receives
    // ownership of the dialog, so the dialog is destroyed when the hook returns.
    explicit Presenter(std::function<void(TfdlgBase&)> drive) {
        presentatoreDialoghi() = [drive](std::unique_ptr<TfdlgBase> d,
                                         DialogoConfermato confermato) {
            drive(*d);
            if (d->accepted() && confermato)
                confermato(*d);
        };
    }
    // Sets the hook to nullptr, not back to whatever it held before.
    ~Presenter() { presentatoreDialoghi() = nullptr; }
};

class DialoghiRigheTest : public ::testing::Test {
protected:
    // Records any message a dialog raises, such as the warning that a field is not modifiable.
    void SetUp() override { setCurrentPrompter(&m_prompter); }
    void TearDown() override { setCurrentPrompter(nullptr); }
    ScriptedPrompter m_prompter;
};

TEST_F(DialoghiRigheTest, RowsMoveWithTheirValuesAndConfirmingGivesTheNewOrder) {
    // Four columns but only three captions, so the last column has no caption of its own.
    TfdlgOrdinamentoRighe d(s("TipoRigo;IdProdotto;Descrizione;IdUm"),
                            {s("Tipo rigo"), s("Prodotto"), s("Descrizione")}, righe());
    EXPECT_EQ(d.caption(), s("Ordinamento righe"));
    QStringList captions;
    // Every row field is read-only: the dialog reorders rows and never edits them.
    for (const FieldDef& f : *d.rowFields()) {
        captions << f.caption;
        EXPECT_TRUE(f.readOnly) << f.name.toStdString();
    }
    // A caption not given is the column's name.
    EXPECT_EQ(captions, (QStringList{s("Tipo rigo"), s("Prodotto"), s("Descrizione"), s("IdUm")}));
    EXPECT_EQ(d.currentRow(), 0);
    // Nothing goes up from the top.
    EXPECT_FALSE(d.isActionEnabled(s("Su")));
    EXPECT_FALSE(d.isActionEnabled(s("Primo")));
    EXPECT_FALSE(d.trigger(s("Su")));

    // Steps build on the order left by the one before. From 11,12,13,14, selecting the third row
    // (13) and moving it up gives 11,13,12,14 with the cursor on row 2. Su again puts 13 first,
    // and Ultimo then sends it last: 11,12,14,13, cursor 4.
    const struct {
        int select; // 1-based, as "rows.select"; 0 keeps the current row
        const char* action;
        std::initializer_list<int> order;
        int current; // 1-based
    } steps[] = {
        {3, "Su", {11, 13, 12, 14}, 2},     {0, "Su", {13, 11, 12, 14}, 1},
        {0, "Ultimo", {11, 12, 14, 13}, 4}, {2, "Giu", {11, 14, 12, 13}, 3},
        {0, "Primo", {12, 11, 14, 13}, 1},  {0, "Giu", {11, 12, 14, 13}, 2},
    };
    for (const auto& st : steps) {
        if (st.select > 0)
            ASSERT_TRUE(d.selectRow(st.select - 1));
        ASSERT_TRUE(d.trigger(s(st.action))) << st.action;
        EXPECT_EQ(d.ordineAttuale(), ids(st.order)) << st.action;
        EXPECT_EQ(d.currentRow() + 1, st.current) << st.action;
    }
    // The values travel with their row.
    EXPECT_EQ(d.rowValue(3, s("descrizione")), QVariant(s("Rullo di trascinamento")));
    EXPECT_EQ(d.rowValue(3, s("IdUm")), QVariant(s("NR")));
    ASSERT_TRUE(d.selectRow(3));
    EXPECT_FALSE(d.isActionEnabled(s("Giu")));
    EXPECT_FALSE(d.isActionEnabled(s("Ultimo")));
    EXPECT_TRUE(d.isActionEnabled(s("Primo")));
    // Index 4 is past the last row, so the selection is refused.
    EXPECT_FALSE(d.selectRow(4));

    // ordine stays empty until Conferma, while ordineAttuale follows every move.
    EXPECT_TRUE(d.ordine().isEmpty()); // not confirmed yet
    ASSERT_TRUE(d.trigger(s("Conferma")));
    EXPECT_TRUE(d.accepted());
    EXPECT_EQ(d.ordine(), ids({11, 12, 14, 13}));
    EXPECT_TRUE(m_prompter.texts().isEmpty()) << m_prompter.texts().join(u'|').toStdString();
}

TEST_F(DialoghiRigheTest, TheOrderingDialogGivesNothingOnAnnullaAndTheOrderOnConferma) {
    int calls = 0;
    QVariantList got;
    const auto done = [&](const QVariantList& ordine) {
        ++calls;
        got = ordine;
    };
    {
        Presenter p([](TfdlgBase& d) {
            d.selectRow(0);
            d.trigger(s("Giu"));
            d.trigger(s("Annulla"));
        });
        // ordinaRighe shows the dialog through the hook. After Annulla, done is never called, and
        // the move made before it is lost.
        ordinaRighe(s("TipoRigo;IdProdotto;Descrizione;IdUm"), {}, righe(), done);
    }
    EXPECT_EQ(calls, 0);
    {
        Presenter p([](TfdlgBase& d) {
            d.selectRow(3);
            d.trigger(s("Primo"));
            d.trigger(s("Conferma"));
        });
        ordinaRighe(s("TipoRigo;IdProdotto;Descrizione;IdUm"), {}, righe(), done);
    }
    EXPECT_EQ(calls, 1);
    // Moving the fourth row (14) to the top and confirming hands done the order 14,11,12,13,
    // exactly once.
    EXPECT_EQ(got, ids({14, 11, 12, 13}));

    // Without rows nothing moves, and confirming gives an empty order.
    TfdlgOrdinamentoRighe empty(s("Descrizione"), {s("Descrizione")}, {});
    // With no rows, the current row is -1.
    EXPECT_EQ(empty.currentRow(), -1);
    EXPECT_FALSE(empty.isActionEnabled(s("Giu")));
    EXPECT_TRUE(empty.trigger(s("Conferma")));
    EXPECT_TRUE(empty.ordine().isEmpty());
}

TEST_F(DialoghiRigheTest, TheMemoDialogReturnsTheTypedTextOnlyWhenConfirmed) {
    const QString before = s("Sostituito il rullo.");
    const QString after = s("Sostituito il rullo.\nPulizia del gruppo fusore.");
    {
        TfdlgMemo d(s("Descrizione aggiuntiva fattura"), before, false);
        EXPECT_EQ(d.caption(), s("Descrizione aggiuntiva fattura"));
        EXPECT_EQ(d.fields().require(s("Testo")).caption, s("Descrizione aggiuntiva fattura"));
        EXPECT_EQ(d.value(s("Testo")), QVariant(before));
        d.setText(s("Testo"), after);
        // testo keeps the initial text while typing goes on; Conferma copies the typed text into
        // it, and Annulla leaves it as it was. The dialog's title also labels its single Testo
        // field.
        EXPECT_EQ(d.testo(), before); // not confirmed yet
        ASSERT_TRUE(d.trigger(s("Conferma")));
        EXPECT_EQ(d.testo(), after);
    }
    {
        TfdlgMemo d(s("Descrizione aggiuntiva fattura"), before, false);
        d.setText(s("Testo"), after);
        ASSERT_TRUE(d.trigger(s("Annulla")));
        EXPECT_FALSE(d.accepted());
        EXPECT_EQ(d.testo(), before);
    }
    int calls = 0;
    QString got;
    const auto done = [&](const QString& t) {
        ++calls;
        got = t;
    };
    {
        Presenter p([&](TfdlgBase& d) {
            d.setText(s("Testo"), after);
            d.trigger(s("Annulla"));
        });
        // modificaTesto shows the memo through the hook and calls done only when the dialog is
        // confirmed, passing the typed text.
        modificaTesto(s("Descrizione guasto"), before, false, done);
    }
    EXPECT_EQ(calls, 0);
    {
        Presenter p([&](TfdlgBase& d) {
            d.setText(s("Testo"), after);
            d.trigger(s("Conferma"));
        });
        modificaTesto(s("Descrizione guasto"), before, false, done);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, after);
}

TEST_F(DialoghiRigheTest, ABrowsedMemoIsShownButNotChanged) {
    const QString before = s("Note del guasto");
    TfdlgMemo d(s("Descrizione guasto"), before, true);
    EXPECT_TRUE(d.isReadOnly(s("Testo")));
    // With the browse flag set, typing is refused with a message built from the dialog's title,
    // and the value is unchanged.
    EXPECT_FALSE(d.trySetText(s("Testo"), s("altro")));
    EXPECT_EQ(m_prompter.texts().join(u'|'),
              s("Il campo \"Descrizione guasto\" non è modificabile"));
    EXPECT_EQ(d.value(s("Testo")), QVariant(before));
    ASSERT_TRUE(d.trigger(s("Conferma")));
    EXPECT_EQ(d.testo(), before);

    int calls = 0;
    Presenter p([](TfdlgBase& d) { d.trigger(s("Conferma")); });
    // In browse mode, modificaTesto never calls back, even though the dialog is confirmed.
    modificaTesto(s("Descrizione guasto"), before, true, [&](const QString&) { ++calls; });
    EXPECT_EQ(calls, 0);
}

} // namespace
