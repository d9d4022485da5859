// Messages as a new shop finds them: a table of product and register faults against the text each
// shows. The product's fiscal data (an NCM the NCM table does not know, an empty PIS or COFINS
// situation) is named with the product and the field, in the product form when it is saved and in
// the refusal the counter shows (what the NFC-e service reports before a number is taken); a
// 5000-character name stops at its column and a longer text is refused naming its field; a
// computer or a terminal with no printer says there is no printer.

#include <functional>

#include <QLineEdit>
#include <QPrinter>
#include <QTest>

#include <gtest/gtest.h>

#include "catalogue/cadastro/TCampoTexto.h"
#include "catalogue/partes/TFrmCadParte.h"
#include "catalogue/produtos/TDadosFiscaisProduto.h"
#include "catalogue/produtos/TFrmCadProdutos.h"
#include "platform/devices/TFisPosPrinter.h"
#include "platform/print/ReportLayout.h"
#include "platform/print/ReportOutput.h"
#include "tests/catalogue/produtos/JanelaCatalogoTeste.h"
#include "tests/support/QtPrinters.h"

namespace {

class LojaComoEncontradaMensagens : public JanelaCatalogoTeste
{
protected:
    void SetUp() override
    {
        JanelaCatalogoTeste::SetUp();
        empresa.DefinirEmpresaAtiva(1);
        executar(QStringLiteral("INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22030000', 'CERVEJA')"));
    }
    // The last message shown, without the user's name in front.
    QString ultima() const
    {
        const auto m = tela.messages();
        return m.isEmpty() ? QString() : m.last().text.section(QStringLiteral("\r\n"), -1);
    }
    QString todaUltima() const
    {
        const auto m = tela.messages();
        return m.isEmpty() ? QString() : m.last().text;
    }
};

struct CasoProduto
{
    const char* nome;
    const char* ncm;
    int pis;
    int cofins;
    const char* mensagem;  // the text after "O produto "CERVEJA PILSEN" (referência CERV)"
};

const CasoProduto kProdutos[] = {
    {"NcmDesconhecido", "99999999", 1, 1,
     " tem o NCM 99999999, que não está na tabela NCM.\r\nCorrija o campo NCM no cadastro do produto."},
    {"PisVazio", "22030000", 0, 1,
     " está sem a situação tributária do PIS.\r\nInforme o campo CST PIS no cadastro do produto."},
    {"CofinsVazio", "2203.00.00", 1, 0,
     " está sem a situação tributária da COFINS.\r\nInforme o campo CST COFINS no cadastro do produto."},
};

// The product form refuses the save with the message, and a sale of the product already
// registered is refused at the counter with the same words.
TEST_F(LojaComoEncontradaMensagens, ProductFaultsNameTheProductAndTheField)
{
    auto* j = abrir<TFrmCadProdutos>();
    for (const CasoProduto& c : kProdutos) {
        SCOPED_TRACE(c.nome);
        const QString esperado = QStringLiteral("O produto \"CERVEJA PILSEN\" (referência CERV)") + QString::fromUtf8(c.mensagem);

        tecla(Qt::Key_F2);
        ASSERT_TRUE(j->QryCadastro->isEditing());
        EditBuffer& p = *j->QryCadastro;
        p.setValue(QStringLiteral("REFERENCIA"), QStringLiteral("CERV"));
        p.setValue(QStringLiteral("DESCRICAO"), QStringLiteral("CERVEJA PILSEN"));
        p.setValue(QStringLiteral("ID_NCM"), QString::fromLatin1(c.ncm));
        p.setValue(QStringLiteral("ID_CST_PIS"), c.pis > 0 ? QVariant(c.pis) : QVariant());
        p.setValue(QStringLiteral("ID_CST_COFINS"), c.cofins > 0 ? QVariant(c.cofins) : QVariant());
        j->ExecutarSalvar();
        EXPECT_TRUE(p.isEditing());
        EXPECT_EQ(todaUltima().section(QStringLiteral(", \r\n"), -1), esperado);
        tela.answer(true);
        j->ExecutarCancelar();

        // At the counter: a sale of the same product as the program writes it.
        executar(QStringLiteral("DELETE FROM VENDAS_ITENS"));
        executar(QStringLiteral("DELETE FROM VENDAS"));
        executar(QStringLiteral("DELETE FROM CAD_PRODUTOS"));
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, ID_NCM, ID_CST_PIS, "
                                "ID_CST_COFINS, ATIVO, TIPO) VALUES (900, 1, 'CERV', 'CERVEJA PILSEN', :N, :P, :C, 'SIM', "
                                "'PRODUTO')"),
                 {{"N", QString::fromLatin1(c.ncm)},
                  {"P", c.pis > 0 ? QVariant(c.pis) : QVariant()},
                  {"C", c.cofins > 0 ? QVariant(c.cofins) : QVariant()}});
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, NOME_TERMINAL) VALUES (800, 1, 'ABERTO', "
                                "'CAIXA-01')"));
        executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, QUANTIDADE) VALUES "
                                "(800, 1, 1, 900, 1)"));
        EXPECT_EQ(TDadosFiscaisProduto::FalhaDaVenda(dm.DBConexao, 800), esperado);
    }
    // A complete product passes both.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_NCM = '22030000', ID_CST_PIS = 1, ID_CST_COFINS = 1"));
    EXPECT_EQ(TDadosFiscaisProduto::FalhaDaVenda(dm.DBConexao, 800), QString());
}

// An IBS or CBS rate on a situation whose items carry no IBS/CBS group would be charged and never
// declared: the sale is refused with the product and the situation named; the same rate on a
// taxed situation passes.
TEST_F(LojaComoEncontradaMensagens, DocumentoSomaAliquotaSemGrupoRecusada)
{
    executar(QStringLiteral("INSERT INTO CAD_CST_IBS_CBS (ID, CST_CODIGO, NOME, CCLASSTRIB, PRED_IBS, PRED_CBS, ATIVO) "
                            "VALUES (700, '410', 'Imune', '410901', 0, 0, 'SIM')"));
    executar(QStringLiteral("INSERT INTO CAD_CST_IBS_CBS (ID, CST_CODIGO, NOME, CCLASSTRIB, PRED_IBS, PRED_CBS, ATIVO) "
                            "VALUES (701, '000', 'Integral', '000901', 0, 0, 'SIM')"));
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, ID_NCM, ID_CST_PIS, "
                            "ID_CST_COFINS, ATIVO, TIPO, CUSTOM_ID_CST_IBS_CBS, CUSTOM_ALIQ_CBS) VALUES (900, 1, 'LIVRO', "
                            "'LIVRO', '22030000', 1, 1, 'SIM', 'PRODUTO', 700, 0.9)"));
    executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, NOME_TERMINAL) VALUES (800, 1, 'ABERTO', "
                            "'CAIXA-01')"));
    executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, QUANTIDADE) VALUES "
                            "(800, 1, 1, 900, 1)"));
    const QString falha = TDadosFiscaisProduto::FalhaDaVenda(dm.DBConexao, 800);
    EXPECT_TRUE(falha.contains(QStringLiteral("CST IBS/CBS 410, que não leva IBS nem CBS"))) << falha.toStdString();
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET CUSTOM_ID_CST_IBS_CBS = 701 WHERE CODIGO = 900"));
    EXPECT_EQ(TDadosFiscaisProduto::FalhaDaVenda(dm.DBConexao, 800), QString());
}

// A name of 5000 characters typed into the supplier's name stops at the column's 255; a longer
// text put into the record another way is refused naming the field, in Portuguese.
TEST_F(LojaComoEncontradaMensagens, ATextLongerThanItsColumnStopsOrIsRefusedNamingTheField)
{
    auto* j = abrir<TFrmCadFornecedor>();
    tecla(Qt::Key_F2);
    ASSERT_TRUE(j->QryCadastro->isEditing());
    TCampoTexto* nome = j->EditNome;
    nome->setFocus();
    QTest::keyClicks(nome, QString(5000, u'X'));
    EXPECT_EQ(nome->text().size(), 255);
    EXPECT_EQ(j->QryCadastro->field(QStringLiteral("NOME")).asString().size(), 255);

    j->QryCadastro->setValue(QStringLiteral("NOME"), QString(5000, u'Y'));
    j->ExecutarSalvar();
    EXPECT_TRUE(j->QryCadastro->isEditing());
    EXPECT_EQ(ultima(), QStringLiteral("O campo \"Nome | Razão Social\" aceita no máximo 255 caracteres (foram informados 5000)."));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_FORNECEDOR")).toInt(), 0);

    j->QryCadastro->setValue(QStringLiteral("NOME"), QString(255, u'Z'));
    j->ExecutarSalvar();
    EXPECT_EQ(valor(QStringLiteral("SELECT CHAR_LENGTH(NOME) FROM CAD_FORNECEDOR")).toInt(), 255);
}

// No printer: a report printed on a computer without one, and a receipt on a terminal whose
// receipt printer is not set, say so.
TEST_F(LojaComoEncontradaMensagens, NoPrinterSaysThereIsNoPrinter)
{
    // No print server answers: the computer has no printer.
    const QByteArray servidor = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", "/nonexistent/zavo-sem-cups.sock");
    ReportDefinition definicao;
    definicao.title = QStringLiteral("Extrato");
    definicao.addBand(ReportBandKind::Title, 40);
    const ReportDocument documento = LayoutReport(definicao, nullptr);
    QPrinter impressora(QPrinter::HighResolution);
    QString relatorio;
    try {
        PrintReport(documento, impressora);
    } catch (const std::exception& e) {
        relatorio = QString::fromUtf8(e.what());
    }
    if (servidor.isNull())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", servidor);
    EXPECT_EQ(relatorio, QStringLiteral("Nenhuma impressora instalada neste computador.\r\n"
                                        "Instale uma impressora no sistema ou exporte o relatório em PDF."));

    TFisPosPrinter cupom;
    QString recibo;
    try {
        cupom.Ativar();
    } catch (const std::exception& e) {
        recibo = QString::fromUtf8(e.what());
    }
    EXPECT_EQ(recibo, QStringLiteral("Nenhuma impressora de cupom configurada neste terminal.\r\n"
                                     "Informe a porta da impressora (ESC/POS) nas configurações do terminal."));
}

} // namespace
