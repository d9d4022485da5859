#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "catalogue/cadastro/TCampoData.h"
#include "catalogue/cadastro/TCampoLista.h"
#include "catalogue/cadastro/TCampoNumero.h"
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
    void SetUp() override
    {
        executar(QStringLiteral("CREATE TABLE TESTE_CAMPOS (ID INTEGER PRIMARY KEY, CPF VARCHAR(14), "
                                "UNIDADE VARCHAR(6), PESO NUMERIC(18,4), QTDE INTEGER, VALIDADE DATE)"));
        executar(QStringLiteral("INSERT INTO TESTE_CAMPOS VALUES (1, '12345678901', 'KG', 2.5, 7, '2026-03-01')"));
        buffer.setSql(QStringLiteral("SELECT * FROM TESTE_CAMPOS"));
        buffer.setTable(QStringLiteral("TESTE_CAMPOS"), QStringLiteral("ID"));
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
    EXPECT_EQ(cpf.text(), QStringLiteral("123.456.789-01"));
    EXPECT_EQ(unidade.currentText(), QStringLiteral("Quilo"));
    EXPECT_EQ(peso.text(), QStringLiteral("2,50"));
    EXPECT_EQ(qtde.text(), QStringLiteral("7"));
    EXPECT_EQ(validade.text(), QStringLiteral("01/03/2026"));
    EXPECT_TRUE(cpf.isReadOnly());
    EXPECT_FALSE(unidade.isEnabled());

    buffer.edit();
    EXPECT_FALSE(cpf.isReadOnly());
    EXPECT_TRUE(unidade.isEnabled());
    cpf.selectAll();
    QTest::keyClicks(&cpf, QStringLiteral("98765432100"));
    EXPECT_EQ(buffer.field(QStringLiteral("CPF")).asString(), QStringLiteral("98765432100"));  // without literals
    unidade.setCurrentIndex(1);
    Q_EMIT unidade.activated(1);
    EXPECT_EQ(buffer.field(QStringLiteral("UNIDADE")).asString(), QStringLiteral("UN"));
    peso.selectAll();
    QTest::keyClicks(&peso, QStringLiteral("1.234,567"));
    EXPECT_EQ(buffer.field(QStringLiteral("PESO")).asCurrency(), Currency::fromRaw(12345670));
    QTest::keyClicks(&peso, QStringLiteral("x"));  // refused by the edit
    EXPECT_EQ(buffer.field(QStringLiteral("PESO")).asCurrency(), Currency::fromRaw(12345670));
    // Emptied editors store NULL; so does a date that does not exist.
    qtde.selectAll();
    QTest::keyClick(&qtde, Qt::Key_Backspace);
    EXPECT_TRUE(buffer.field(QStringLiteral("QTDE")).isNull());
    validade.setCursorPosition(0);
    QTest::keyClicks(&validade, QStringLiteral("31022026"));
    EXPECT_TRUE(buffer.field(QStringLiteral("VALIDADE")).isNull());
    validade.setCursorPosition(0);
    QTest::keyClicks(&validade, QStringLiteral("28022026"));
    EXPECT_EQ(buffer.field(QStringLiteral("VALIDADE")).asDateTime().date(), QDate(2026, 2, 28));
    cpf.selectAll();
    QTest::keyClick(&cpf, Qt::Key_Backspace);
    EXPECT_TRUE(buffer.field(QStringLiteral("CPF")).isNull());
    buffer.post();
    EXPECT_EQ(valor(QStringLiteral("SELECT COALESCE(CPF, '-') || '|' || UNIDADE || '|' || PESO || '|' || "
                                   "COALESCE(QTDE, -1) || '|' || VALIDADE FROM TESTE_CAMPOS")),
              QStringLiteral("-|UN|1234.5670|-1|2026-02-28"));

    // A value set by code shows at once; a stored value of no item shows none.
    buffer.edit();
    buffer.setValue(QStringLiteral("UNIDADE"), QStringLiteral("CX"));
    EXPECT_EQ(unidade.currentIndex(), -1);
    buffer.setValue(QStringLiteral("PESO"), 3);
    EXPECT_EQ(peso.text(), QStringLiteral("3,00"));
    buffer.cancel();
    EXPECT_EQ(unidade.currentText(), QStringLiteral("Unidade"));
}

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
