/*
 * Checks that editors bound by column name to an EditBuffer show the current row formatted, are
 * read-only or disabled while browsing, and write what is typed or chosen into the buffer once it
 * is editing. post() stores those values, and cancel() shows the stored row again. The fixture
 * makes a one-row table, opens the buffer over it and then binds a text, list, number and date
 * editor. A second test does the same for a check box and radio groups on a table of its own. A
 * plain test checks that TextoSemMascara strips a mask's literals and blanks.
 */
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "catalogue/cadastro/TCampoData.h"
#include "catalogue/cadastro/TCampoLista.h"
#include "catalogue/cadastro/TCampoMarcador.h"
#include "catalogue/cadastro/TCampoNumero.h"
#include "catalogue/cadastro/TCampoOpcoes.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "core/TUtilitarios.h"
#include "platform/db/EditBuffer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSessoes.h"

namespace {

// Editors bound by column name to a register's buffer: what they show and what they store.
class CamposLigados : public TestSessoes
{
protected:
    // Order matters here: the buffer gets its SQL and key column before opening, and the editors
    // are bound after it is open. The list's items come before its binding, so the stored 'KG'
    // already has an item to show.
    void SetUp() override
    {
        executar(QStringLiteral("CREATE TABLE TESTE_CAMPOS (ID INTEGER PRIMARY KEY, CPF VARCHAR(14), "
                                "UNIDADE VARCHAR(6), PESO NUMERIC(18,4), QTDE INTEGER, VALIDADE DATE)"));
        executar(QStringLiteral("INSERT INTO TESTE_CAMPOS VALUES (1, '12345678901', 'KG', 2.5, 7, '2026-03-01')"));
        buffer.setSql(QStringLiteral("SELECT * FROM TESTE_CAMPOS"));
        buffer.setTable(QStringLiteral("TESTE_CAMPOS"), QStringLiteral("ID"));
        // Connected before open(), so the formatting runs on the first opening too and again on
        // every later one.
        QObject::connect(&buffer, &EditBuffer::opened, [this] { TUtilitarios::FormataCampo(&buffer.model()); });
        buffer.open();
        cpf.Ligar(&buffer, QStringLiteral("CPF"));
        unidade.AdicionarItem(QStringLiteral("Quilo"), QStringLiteral("KG"));
        unidade.AdicionarItem(QStringLiteral("Unidade"), QStringLiteral("UN"));
        unidade.Ligar(&buffer, QStringLiteral("UNIDADE"));
        peso.Ligar(&buffer, QStringLiteral("PESO"));
        qtde.Ligar(&buffer, QStringLiteral("QTDE"));
        validade.Ligar(&buffer, QStringLiteral("VALIDADE"));
    }

    // Members are destroyed in reverse order, so the editors go before the buffer they are bound
    // to.
    EditBuffer buffer{dm.DBConexao};
    TCampoTexto cpf;
    TCampoLista unidade;
    TCampoNumero peso;
    TCampoNumero qtde;
    TCampoData validade;
};

TEST_F(CamposLigados, ShowTheRecordAndStoreWhatIsTyped)
{
    // The column's mask and edit format; read-only while browsing.
    EXPECT_EQ(cpf.inputMask(), QStringLiteral("999.999.999-99;_"));
    // The stored '12345678901' is shown through the CPF mask.
    EXPECT_EQ(cpf.text(), QStringLiteral("123.456.789-01"));
    EXPECT_EQ(unidade.currentText(), QStringLiteral("Quilo"));
    // The stored 2.5 is shown with a decimal comma and two places.
    EXPECT_EQ(peso.text(), QStringLiteral("2,50"));
    EXPECT_EQ(qtde.text(), QStringLiteral("7"));
    EXPECT_EQ(validade.text(), QStringLiteral("01/03/2026"));
    EXPECT_TRUE(cpf.isReadOnly());
    EXPECT_FALSE(unidade.isEnabled());

    buffer.edit();
    EXPECT_FALSE(cpf.isReadOnly());
    EXPECT_TRUE(unidade.isEnabled());
    // Selecting everything first makes the typed digits replace the whole text instead of being
    // inserted into it.
    cpf.selectAll();
    QTest::keyClicks(&cpf, QStringLiteral("98765432100"));
    EXPECT_EQ(buffer.field(QStringLiteral("CPF")).asString(), QStringLiteral("98765432100"));  // without literals
    unidade.setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // signal is sent by hand to reach the buffer.
    Q_EMIT unidade.activated(1);
    EXPECT_EQ(buffer.field(QStringLiteral("UNIDADE")).asString(), QStringLiteral("UN"));
    peso.selectAll();
    QTest::keyClicks(&peso, QStringLiteral("1.234,567"));
    // 1.234,567 is read as 1234.567; at four decimal places, as the NUMERIC(18,4) column reads
    // back 1234.5670, that is raw 12345670.
    EXPECT_EQ(buffer.field(QStringLiteral("PESO")).asCurrency(), Currency::fromRaw(12345670));
    QTest::keyClicks(&peso, QStringLiteral("x"));  // refused by the edit
    EXPECT_EQ(buffer.field(QStringLiteral("PESO")).asCurrency(), Currency::fromRaw(12345670));
    // Emptied editors store NULL; so does a date that does not exist.
    qtde.selectAll();
    // Backspace on the selected text leaves the editor empty.
    QTest::keyClick(&qtde, Qt::Key_Backspace);
    EXPECT_TRUE(buffer.field(QStringLiteral("QTDE")).isNull());
    validade.setCursorPosition(0);
    // The cursor goes back to 0 so the eight digits fill the date mask from its start; 31/02/2026
    // is not a date.
    QTest::keyClicks(&validade, QStringLiteral("31022026"));
    EXPECT_TRUE(buffer.field(QStringLiteral("VALIDADE")).isNull());
    validade.setCursorPosition(0);
    QTest::keyClicks(&validade, QStringLiteral("28022026"));
    EXPECT_EQ(buffer.field(QStringLiteral("VALIDADE")).asDateTime().date(), QDate(2026, 2, 28));
    cpf.selectAll();
    QTest::keyClick(&cpf, Qt::Key_Backspace);
    EXPECT_TRUE(buffer.field(QStringLiteral("CPF")).isNull());
    buffer.post();
    // COALESCE turns the NULLs into '-' and -1, because concatenating a NULL would make the whole
    // result NULL.
    EXPECT_EQ(valor(QStringLiteral("SELECT COALESCE(CPF, '-') || '|' || UNIDADE || '|' || PESO || '|' || "
                                   "COALESCE(QTDE, -1) || '|' || VALIDADE FROM TESTE_CAMPOS")),
              QStringLiteral("-|UN|1234.5670|-1|2026-02-28"));

    // A value set by code shows at once; a stored value of no item shows none.
    buffer.edit();
    // 'CX' matches no item, so the list shows no selection.
    buffer.setValue(QStringLiteral("UNIDADE"), QStringLiteral("CX"));
    EXPECT_EQ(unidade.currentIndex(), -1);
    buffer.setValue(QStringLiteral("PESO"), 3);
    EXPECT_EQ(peso.text(), QStringLiteral("3,00"));
    // Cancelling brings back the posted 'UN', shown as its item "Unidade".
    buffer.cancel();
    EXPECT_EQ(unidade.currentText(), QStringLiteral("Unidade"));
}

// A check box and radio groups read the stored flag of each row and store their items' values.
TEST_F(CamposLigados, FlagsAndOptionsStoreTheirItemsValues)
{
    executar(QStringLiteral("CREATE TABLE TESTE_OPCOES (ID INTEGER PRIMARY KEY, ATIVO VARCHAR(3), "
                            "TIPO VARCHAR(10), NIVEL SMALLINT)"));
    executar(QStringLiteral("INSERT INTO TESTE_OPCOES VALUES (1, 'SIM', 'JURIDICA', 2)"));
    executar(QStringLiteral("INSERT INTO TESTE_OPCOES VALUES (2, 'NAO', 'FISICA', 0)"));
    // 'X' and NULL match no item, so the third row checks nothing in any editor.
    executar(QStringLiteral("INSERT INTO TESTE_OPCOES VALUES (3, 'X', 'OUTRO', NULL)"));
    EditBuffer opcoes(dm.DBConexao);
    opcoes.setSql(QStringLiteral("SELECT * FROM TESTE_OPCOES ORDER BY ID"));
    opcoes.setTable(QStringLiteral("TESTE_OPCOES"), QStringLiteral("ID"));
    opcoes.open();
    TCampoMarcador ativo(QStringLiteral("Ativo"));
    ativo.Ligar(&opcoes, QStringLiteral("ATIVO"));
    TCampoOpcoes tipo(QStringLiteral("Tipo"));
    tipo.AdicionarItem(QStringLiteral("Jurídica"), QStringLiteral("JURIDICA"));
    tipo.AdicionarItem(QStringLiteral("Física"), QStringLiteral("FISICA"));
    tipo.Ligar(&opcoes, QStringLiteral("TIPO"));
    TCampoOpcoes nivel(QStringLiteral("Nível"));
    nivel.DefinirColunas(3);
    // Each level's item stores its integer, matching the SMALLINT column.
    for (int n = 0; n < 3; ++n)
        nivel.AdicionarItem(QString::number(n), n);
    nivel.Ligar(&opcoes, QStringLiteral("NIVEL"));

    // Each row as stored: a value of no item checks nothing; browsing leaves them disabled.
    struct Linha
    {
        bool ativo;
        int tipo;
        int nivel;
    };
    // Row 1 ('SIM', 'JURIDICA', 2) checks the box, item 0 and item 2. Row 2 checks item 1 and item
    // 0, and row 3 checks none.
    const Linha linhas[] = {{true, 0, 2}, {false, 1, 0}, {false, -1, -1}};
    for (int i = 0; i < 3; ++i) {
        opcoes.setCurrentRow(i);
        EXPECT_EQ(ativo.isChecked(), linhas[i].ativo) << i;
        EXPECT_EQ(tipo.ItemIndex(), linhas[i].tipo) << i;
        EXPECT_EQ(nivel.ItemIndex(), linhas[i].nivel) << i;
        EXPECT_FALSE(ativo.isEnabled() || tipo.isEnabled() || nivel.isEnabled()) << i;
    }

    // What the user chooses is stored as the item's value; unchecking stores 'NAO'.
    opcoes.setCurrentRow(0);
    opcoes.edit();
    ASSERT_TRUE(ativo.isEnabled() && tipo.isEnabled() && nivel.isEnabled());
    ativo.click();
    EXPECT_EQ(opcoes.field(QStringLiteral("ATIVO")).asString(), QStringLiteral("NAO"));
    // The second button is Física, as the following ItemIndex of 1 shows.
    tipo.findChildren<QRadioButton*>().at(1)->click();
    EXPECT_EQ(tipo.ItemIndex(), 1);
    nivel.findChildren<QRadioButton*>().at(1)->click();
    opcoes.post();
    opcoes.setCurrentRow(2);
    opcoes.edit();
    // Row 3 held 'X', so the box starts unchecked and this click stores 'SIM'; its level stays
    // NULL and reads back as -1.
    ativo.click();
    tipo.findChildren<QRadioButton*>().at(0)->click();
    opcoes.post();
    // LIST joins the rows in the subquery's ID order, so the expected string runs row 1, row 2,
    // row 3; row 2 was never edited.
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(ATIVO || ':' || TIPO || ':' || COALESCE(NIVEL, -1), ',') FROM "
                                   "(SELECT * FROM TESTE_OPCOES ORDER BY ID)")),
              QStringLiteral("NAO:FISICA:1,NAO:FISICA:0,SIM:JURIDICA:-1"));

    // Other stored values for a check box; cancelling shows the stored row again.
    ativo.DefinirValores(QStringLiteral("S"), QStringLiteral("N"));
    // Row 2 holds 'NAO', which is neither new value, so the box shows unchecked.
    opcoes.setCurrentRow(1);
    opcoes.edit();
    EXPECT_FALSE(ativo.isChecked());
    ativo.click();
    EXPECT_EQ(opcoes.field(QStringLiteral("ATIVO")).asString(), QStringLiteral("S"));
    opcoes.cancel();
    // After cancelling, both editors show row 2's stored 'NAO' and 'FISICA' again.
    EXPECT_FALSE(ativo.isChecked());
    EXPECT_EQ(tipo.ItemIndex(), 1);
}

// TextoSemMascara returns only what was typed, with no literals or blanks, for a full, partial or
// empty entry. Without a mask, the text comes back as it was typed, commas included.
TEST(TextoSemMascara, LiteralsAndBlanksLeave)
{
    struct Caso
    {
        const char* mascara;
        const char* digitado;
        const char* esperado;
    };
    const Caso casos[] = {
        {"999.999.999-99;_", "12345678901", "12345678901"},
        {"999.999.999-99;_", "123", "123"},
        {"999.999.999-99;_", "", ""},
        {"99999-999;_", "01310100", "01310100"},
        {"", "livre, texto", "livre, texto"},
    };
    for (const Caso& c : casos) {
        QLineEdit edicao;
        edicao.setInputMask(QString::fromLatin1(c.mascara));
        edicao.setText(QString::fromLatin1(c.digitado));
        EXPECT_EQ(TLigacaoCampo::TextoSemMascara(&edicao), QString::fromLatin1(c.esperado)) << c.mascara << c.digitado;
    }
}

} // namespace
