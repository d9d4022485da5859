// The shipping-volume label's rules on a real database: the phone rule, the shipping rows of an
// invoice with the copies following the selected row, the invoice search held to the session
// company, and the label itself as the report layer lays it out (its PDF read by pdftotext) and
// hands it to the preview with the copies.

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "catalogue/etiquetas/TFrmEtiquetaCaixaLogica.h"
#include "catalogue/pesquisa/TFrmPesquisaLogica.h"
#include "platform/print/ReportOutput.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingPreviewer.h"
#include "tests/support/TestCatalogo.h"

namespace {

TEST(EtiquetaCaixaFone, ThePhoneShowsWithItsAreaCodeWhenBothArePresent)
{
    struct Caso
    {
        int ddd;
        QString fone;
        QString esperado;
    };
    // The area code is padded to two digits. A zero area code drops the parentheses, and a blank
    // or spaces-only phone shows "NÃO INFORMADO" even when an area code is present.
    const Caso casos[] = {{11, QStringLiteral("3333-4444"), QStringLiteral("(11) 3333-4444")},
                          {1, QStringLiteral("3333-4444"), QStringLiteral("(01) 3333-4444")},
                          {0, QStringLiteral("3333-4444"), QStringLiteral("3333-4444")},
                          {11, QStringLiteral("  "), QStringLiteral("NÃO INFORMADO")},
                          {0, QString(), QStringLiteral("NÃO INFORMADO")}};
    for (const Caso& c : casos)
        EXPECT_EQ(TFrmEtiquetaCaixaLogica::FoneFormatado(c.ddd, c.fone), c.esperado) << c.ddd;
}

// An NF-e as the wizard leaves it: issued and closed ('FECHADO', sent) unless another state
// is given (STATUS, OPERACAO, NFE_TRANSMITIDO and NFE_SITUACAOCODIGO as the program writes them).
struct TEstado
{
    const char* status = "FECHADO";
    const char* operacao = "SAIDA";
    const char* transmitido = "SIM";
    const char* situacao = "100";
};

class EtiquetaCaixaTeste : public TestCatalogo
{
protected:
    void SetUp() override
    {
        // The session company's address and phone are what the label prints as the sender.
        prepararEmpresa(1, {{"RAZAO_SOCIAL", QStringLiteral("MERCADO BOM PREÇO LTDA")},
                            {"TELEFONE", QStringLiteral("(11) 4000-1234")},
                            {"END_ENDERECO", QStringLiteral("RUA DAS FLORES 10")},
                            {"END_BAIRRO", QStringLiteral("CENTRO")},
                            {"END_CIDADE", QStringLiteral("CAMPINAS")},
                            {"END_UF", QStringLiteral("SP")},
                            {"END_CEP", QStringLiteral("13010-000")}});
        // Company 2's invoices share numbers with company 1's, so they test that company 1's view
        // is isolated from them.
        inserirOutraEmpresa(2);
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, DDD_FONE, FONE, END_ENDERECO, END_NUMERO,"
                                " END_BAIRRO, END_CIDADE, END_UF, END_CEP) VALUES (501, 1, 'JOANA PEREIRA', '11',"
                                " '3333-4444', 'AV. BRASIL', '200', 'JARDIM AMÉRICA', 'SOROCABA', 'SP', '18000-000')"));
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, FONE) VALUES (502, 2, 'OUTRO CLIENTE',"
                                " '')"));
        // Every invoice points to this carrier: ID_TRANSPORTADORA is fixed to 7 in the insert
        // below.
        executar(QStringLiteral("INSERT INTO CAD_TRANSPORTADORA (CODIGO, EMPRESA, NOME) VALUES (7, 1, 'RÁPIDO SUL')"));
    }

    // An NF-e issued and closed unless another state is given.
    void nota(int emp, int numero, const char* serie, int cliente, const char* volumes, TEstado estado = TEstado(),
              const char* tipo = "NFE")
    {
        // TOTAL_NF 150.5 and the issue date are the same for every invoice. The volumes go into
        // FRETE_QUANTIDADE, which later supplies the copy count.
        executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, STATUS, TIPO_NF, MODELO, SERIE, NUMERO_NOTAFISCAL, ID_CLIENTE,"
                                " ID_TRANSPORTADORA, FRETE_QUANTIDADE, TOTAL_NF, EMISSAO, OPERACAO, CFOP, NFE_TRANSMITIDO,"
                                " NFE_SITUACAOCODIGO) VALUES (:E, :ST, :TIPO, '55', :S, :N, :C, 7, :V, 150.5, '2025-07-30',"
                                " :O, 5102, :T, :SC)"),
                 {{"TIPO", QString::fromLatin1(tipo)},
                  {"E", emp}, {"ST", QString::fromLatin1(estado.status)}, {"S", QString::fromLatin1(serie)}, {"N", numero},
                  {"C", cliente}, {"V", moeda(volumes)}, {"O", QString::fromLatin1(estado.operacao)},
                  {"T", QString::fromLatin1(estado.transmitido)}, {"SC", QString::fromLatin1(estado.situacao)}});
    }

    // The logic is bound to company 1 and never sees company 2's rows.
    TFrmEtiquetaCaixaLogica logica{dm.DBConexao, 1};
};

TEST_F(EtiquetaCaixaTeste, AnInvoiceWithTwoShippingRowsListsBothAndTheCopiesFollowTheRow)
{
    nota(1, 123, "1", 501, "3");
    nota(1, 123, "2", 501, "5");
    // The same number in company 2 must not appear in the list.
    nota(2, 123, "1", 502, "9");
    logica.FormCreate();
    EXPECT_EQ(logica.QryNotasFiscais->rowCount(), 0);
    // With no invoice chosen, the list is empty and the copy count is "1".
    EXPECT_EQ(logica.Copias(), QStringLiteral("1"));
    logica.AbrirLista(123);
    ASSERT_EQ(logica.QryNotasFiscais->rowCount(), 2);
    // The copy count is the selected row's volume count.
    EXPECT_EQ(logica.Copias(), logica.QryNotasFiscais->field(QStringLiteral("TRANSPORTADORA_VOLUME")).asString());
    QStringList copias;
    for (int i = 0; i < 2; ++i) {
        logica.QryNotasFiscais->setCurrentRow(i);
        copias.append(logica.Copias());
    }
    // Row order is not part of the rule, so the counts are sorted before comparing.
    copias.sort();
    EXPECT_EQ(copias, QStringList({QStringLiteral("3"), QStringLiteral("5")}));
    const QueryModel& m = logica.QryNotasFiscais->model();
    EXPECT_EQ(m.field(0, QStringLiteral("CLIENTE_FONE_FORMATADO")).asString(), QStringLiteral("(11) 3333-4444"));
    // The formatted text keeps a single decimal, while the model shows VLR_TOTAL with two, as
    // 150,50.
    EXPECT_EQ(m.field(0, QStringLiteral("VLR_TOTAL_FORMATADO")).asString(), QStringLiteral("R$ 150,5"));
    EXPECT_EQ(m.data(m.index(0, m.columnIndex(QStringLiteral("VLR_TOTAL")))).toString(), QStringLiteral("150,50"));
    EXPECT_EQ(m.field(0, QStringLiteral("TRANSPORTADORA_NOME")).asString(), QStringLiteral("RÁPIDO SUL"));
}

// Named for the rule every figure of the sales reads: only an NF-e in force ships.
TEST_F(EtiquetaCaixaTeste, CadaNumeroPelaRegra_OnlyAnNfeInForceGetsLabels)
{
    struct Caso
    {
        const char* nome;
        TEstado estado;
        int linhas;
    };
    const Caso casos[] = {
        {"issued and closed", {}, 1},
        {"cancelled", {"CANCELADO", "CANCELADO", "SIM", "3"}, 0},
        {"denied", {"ABERTO", "SAIDA", "NAO", "302"}, 0},
        {"draft", {"ABERTO", "SAIDA", "NAO", "1"}, 0},
    };
    // Each case gets its own number, so AbrirLista finds only that case's invoice.
    int numero = 200;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        nota(1, ++numero, "1", 501, "4", c.estado);
        logica.AbrirLista(numero);
        EXPECT_EQ(logica.QryNotasFiscais->rowCount(), c.linhas);
    }
}

TEST_F(EtiquetaCaixaTeste, TheSearchOffersOnlyTheSessionCompanysNfe)
{
    nota(1, 123, "1", 501, "3");
    nota(2, 123, "1", 502, "9");
    // An NFC-e of company 2 and one of company 1 are both left out of the search.
    nota(2, 124, "1", 502, "9", TEstado(), "NFCE");
    nota(1, 125, "1", 501, "1", TEstado(), "NFCE");
    const TConfigPesquisa c = TFrmEtiquetaCaixaLogica::ConfigPesquisaNotas(1);
    // Ten columns, with their titles checked in order.
    ASSERT_EQ(c.Campos.size(), 10);
    QStringList titulos;
    for (const TCampoPesquisa& f : c.Campos)
        titulos.append(f.Titulo);
    EXPECT_EQ(titulos.join(u'|'), QStringLiteral("PEDIDO:|NOTA FISCAL:|EMISSÃO:|CFOP:|IMPRESSO:|OPERAÇÃO:|CLIENTE:|"
                                                 "QTDE PRODUTOS:|VALOR PRODUTOS:|VALOR NF:"));
    TFrmPesquisaLogica pesquisa(dm.DBConexao, c);
    // Only company 1's NF-e 123 matches, because company 2 shares the number.
    pesquisa.Pesquisar(1, QStringLiteral("123"));
    ASSERT_EQ(pesquisa.QryPesquisa().rowCount(), 1);
    EXPECT_EQ(pesquisa.LinhaAtual().Campo(QStringLiteral("CLIENTE_NOME")).asString(), QStringLiteral("JOANA PEREIRA"));
    // An empty text lists every match, and it is still only company 1's one NF-e.
    pesquisa.Pesquisar(1, QString());
    EXPECT_EQ(pesquisa.QryPesquisa().rowCount(), 1);
}

TEST_F(EtiquetaCaixaTeste, TheLabelNamesTheRecipientTheVolumesAndTheSenderAndStartsAtTheCopies)
{
    nota(1, 123, "1", 501, "3");
    RecordingPreviewer preview;
    logica.FormCreate();
    // Right after opening: a label with empty recipient fields.
    logica.BtnImprimirClick();
    ASSERT_EQ(preview.shown().size(), 1);
    const QString vazio = preview.shown()[0].text();
    EXPECT_TRUE(vazio.contains(QStringLiteral("DESTINATÁRIO:"))) << vazio.toStdString();
    EXPECT_FALSE(vazio.contains(QStringLiteral("JOANA"))) << vazio.toStdString();
    EXPECT_TRUE(vazio.contains(QStringLiteral("MERCADO BOM PREÇO LTDA")));
    // That first print never opened the client query.
    EXPECT_FALSE(logica.QryClientes->isOpen());

    logica.AbrirLista(123);
    // The copy count typed here overrides the three volumes stored on the invoice.
    logica.setCopias(QStringLiteral("4"));
    logica.BtnImprimirClick();
    ASSERT_EQ(preview.shown().size(), 2);
    const RecordingPreviewer::Shown& r = preview.shown()[1];
    EXPECT_EQ(r.pageCount, 1);
    // The copies travel on the document, which stays a single page.
    EXPECT_EQ(r.document.copies(), 4);
    EXPECT_EQ(tela.messages().size(), 0);

    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("volume.pdf"));
    ExportReportPdf(r.document, arquivo);
    // QFile::copy does not overwrite an existing file, so the old copy is removed first.
    QFile::remove(QStringLiteral(ZAVO_BINARY_DIR "/test-output/etiqueta-volumes.pdf"));
    QFile::copy(arquivo, QStringLiteral(ZAVO_BINARY_DIR "/test-output/etiqueta-volumes.pdf"));
    // With "-layout" pdftotext keeps each label and its value on one line, and "-" sends the text
    // to standard output.
    const ToolResult t = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    ASSERT_TRUE(t.ok()) << t.errors.toStdString();
    const QString texto = QString::fromUtf8(t.output);
    for (const QString& s : {QStringLiteral("DESTINATÁRIO:"), QStringLiteral("Nota Fiscal:"), QStringLiteral("123"),
                             QStringLiteral("JOANA PEREIRA"), QStringLiteral("3333-4444"),
                             QStringLiteral("AV. BRASIL, 200"), QStringLiteral("JARDIM AMÉRICA"),
                             QStringLiteral("SOROCABA / SP"), QStringLiteral("18000-000"), QStringLiteral("QTDE VOLUMES:"),
                             QStringLiteral("REMETENTE:"), QStringLiteral("MERCADO BOM PREÇO LTDA"),
                             QStringLiteral("(11) 4000-1234"), QStringLiteral("RUA DAS FLORES 10"),
                             QStringLiteral("CENTRO"), QStringLiteral("CAMPINAS / SP"), QStringLiteral("13010-000")})
        EXPECT_TRUE(texto.contains(s)) << s.toStdString() << "\n" << texto.toStdString();
    // "\b" after the 3 keeps a larger number such as 30 from matching.
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("QTDE VOLUMES:\\s+3\\b")))) << texto.toStdString();
}

} // namespace
